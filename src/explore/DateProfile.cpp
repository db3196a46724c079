/*
 * Builds the date histogram in three passes: count the rows per date term, find the range of bins
 * the used terms touch, then spread each term's count over its bins. Terms without a known span
 * are left out of both later passes, so the bins always reach as far as the spreading needs.
 */
#include "explore/DateProfile.h"

#include "explore/FindIndexLoader.h"

#include <QCoreApplication>

#include <algorithm>

namespace explore {
namespace {

/// The bin holding `year`: floor((year - 1) / 25).
int binOf(int year)
{
    // Integer division cuts towards zero, so the negative side is rounded away from it by hand:
    // year 1 gives bin 0, year 0 and year -24 give -1, year -25 gives -2.
    const int shifted = year - 1;
    return shifted >= 0 ? shifted / kProfileBinYears : -((-shifted + kProfileBinYears - 1) / kProfileBinYears);
}

int firstYearOf(int bin)
{
    return 1 + bin * kProfileBinYears;
}

} // namespace

std::vector<ProfileBin> dateProfile(const FindIndex &index, const std::vector<std::uint32_t> &rows, const StopCheck &stop)
{
    // Finds of one term share their years: count them per term, then spread each term once.
    std::vector<std::uint32_t> perTerm(index.termSpans.size(), 0);
    std::size_t done = 0;
    for (std::uint32_t row : rows) {
        if ((++done & 0xFFFF) == 0 && stop)
            stop();
        ++perTerm[index.dateTerm[row]];
    }
    int firstBin = std::numeric_limits<int>::max();
    int lastBin = std::numeric_limits<int>::min();
    for (std::size_t t = 0; t < perTerm.size(); ++t) {
        const DateSpan &span = index.termSpans[t];
        if (perTerm[t] == 0 || !span.known)
            continue;
        firstBin = std::min(firstBin, binOf(span.lower));
        lastBin = std::max(lastBin, binOf(span.upper));
    }
    std::vector<ProfileBin> bins;
    // With no dated find the two limits keep their starting values, which are in the wrong order.
    if (firstBin > lastBin)
        return bins;
    bins.resize(std::size_t(lastBin - firstBin + 1));
    for (std::size_t b = 0; b < bins.size(); ++b) {
        bins[b].first = firstYearOf(firstBin + int(b));
        bins[b].last = bins[b].first + kProfileBinYears - 1;
    }
    for (std::size_t t = 0; t < perTerm.size(); ++t) {
        const DateSpan &span = index.termSpans[t];
        if (perTerm[t] == 0 || !span.known)
            continue;
        // Both end years count. Two finds dated 20 to 59 give 2 / 40 = 0.05 a year: 0.3 for the 6
        // years up to 25, 1.25 for 26 to 50 and 0.45 for the 9 up to 59, together 2.
        const double perYear = double(perTerm[t]) / double(span.upper - span.lower + 1);
        for (int b = binOf(span.lower); b <= binOf(span.upper); ++b) {
            ProfileBin &bin = bins[std::size_t(b - firstBin)];
            const int years = std::min(bin.last, span.upper) - std::max(bin.first, span.lower) + 1;
            bin.sum += perYear * years;
        }
    }
    return bins;
}

QString yearText(int year)
{
    if (year < 0)
        return QCoreApplication::translate("explore::DateProfile", "%1 BC").arg(-year);
    return QCoreApplication::translate("explore::DateProfile", "AD %1").arg(year);
}

} // namespace explore
