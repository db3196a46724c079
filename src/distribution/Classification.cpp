/*
 * Sorts numbers into classes, each known by its inclusive upper bound, and finds and words the
 * class of a value. The overload for optional values strips what is missing and hands the rest to
 * the plain one, which sorts a copy, lets classifySorted choose the bounds and then marks whether
 * all is whole. Natural breaks first shrink the data to weighted groups, then search these for the
 * best division. Everything below the sort relies on ascending order. Lookup and range texts read
 * the finished bounds, numbering classes from 1.
 */
#include "distribution/Classification.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace distribution {
namespace {

/// Distinct values with how often each occurs, ascending.
struct Groups {
    std::vector<double> value;   ///< the mean of the group
    std::vector<double> weight;  ///< how many values it stands for
    std::vector<double> last;    ///< its largest value
};

// `sorted` must be ascending, since equal values are found as runs. Up to `limit` distinct values
// stay exact; beyond that the result is approximate and can slightly exceed `limit`, because
// forced ends add groups.
Groups groupsOf(const std::vector<double> &sorted, std::size_t limit)
{
    Groups g;
    for (std::size_t i = 0; i < sorted.size();) {
        std::size_t j = i;
        while (j < sorted.size() && sorted[j] == sorted[i])
            ++j;
        g.value.push_back(sorted[i]);
        g.weight.push_back(double(j - i));
        g.last.push_back(sorted[i]);
        i = j;
    }
    if (g.value.size() <= limit)
        return g;
    // Too many distinct values for the exact division: neighbours join into about `limit`
    // groups of about equal numbers of values, each standing at its mean. No group spans one
    // of the widest gaps between neighbouring values, where natural breaks are likeliest.
    std::vector<bool> forcedEnd(g.value.size(), false);
    {
        std::vector<std::pair<double, std::size_t>> gaps;
        gaps.reserve(g.value.size());
        for (std::size_t i = 0; i + 1 < g.value.size(); ++i)
            gaps.emplace_back(g.value[i + 1] - g.value[i], i);
        const std::size_t keep = std::min(gaps.size(), limit / 10);
        // Only the `keep` widest gaps need to come first, in no order among themselves, so a full
        // sort is spared.
        std::nth_element(gaps.begin(), gaps.begin() + std::ptrdiff_t(keep), gaps.end(), std::greater<>());
        for (std::size_t i = 0; i < keep; ++i)
            forcedEnd[gaps[i].second] = true;
    }
    Groups joined;
    const double total = double(sorted.size());
    double taken = 0;
    double sum = 0, weight = 0;
    double next = total / double(limit);
    for (std::size_t i = 0; i < g.value.size(); ++i) {
        sum += g.value[i] * g.weight[i];
        weight += g.weight[i];
        taken += g.weight[i];
        if (taken >= next || forcedEnd[i] || i + 1 == g.value.size()) {
            joined.value.push_back(sum / weight);
            joined.weight.push_back(weight);
            joined.last.push_back(g.last[i]);
            sum = weight = 0;
            // One heavy value can pass several marks at once. With a step of 3 and 7 values taken,
            // the mark moves from 3 over 6 to 9, so the next group is not closed too early.
            while (next <= taken)
                next += total / double(limit);
        }
    }
    return joined;
}

// Works on ascending bounds, where equal ones are neighbours. A repeated bound would make a class
// no value can reach, as classOf stops at the first match; dropping it may leave fewer classes
// than asked for.
void dropRepeats(std::vector<double> &upper)
{
    upper.erase(std::unique(upper.begin(), upper.end()), upper.end());
}

} // namespace

int Classes::classOf(double value) const
{
    if (upper.empty())
        return 0;
    // The first bound not below the value wins, so bounds belong to the class they close: with 10
    // and 20, 10 gives class 1 and 10.5 class 2. Values past the last bound join the last class.
    const auto it = std::lower_bound(upper.begin(), upper.end(), value);
    if (it == upper.end())
        return count();
    return int(it - upper.begin()) + 1;
}

QString Classes::rangeText(int k) const
{
    if (k < 1 || k > count())
        return {};
    // Whole numbers start one above the lower bound, so neighbouring classes don't share a number:
    // bounds 10 and 20 read 11 to 20.
    const double low = whole && k > 1 ? lowerOf(k) + 1 : lowerOf(k);
    const double high = upper[std::size_t(k - 1)];
    // Texts are compared, not numbers, so ends that differ only beyond the shown decimals print
    // once.
    if (numberText(low) == numberText(high))
        return numberText(high);
    return numberText(low) + QStringLiteral(" \u2013 ") + numberText(high);
}

QString numberText(double value)
{
    if (std::abs(value - std::round(value)) < 1e-9)
        return QString::number(std::llround(value));
    QString text = QString::number(value, 'f', 2);
    // Two decimals are always present here, so the point stops the loop before it reaches zeros of
    // the whole part: 100.001 becomes "100.00", then "100.", then "100".
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

// Finds the division with the least total squared deviation from the class means, by dynamic
// programming over the groups. Time grows with the square of their number, hence the cap of 3000.
std::vector<double> naturalBreaks(const std::vector<double> &sorted, int classes)
{
    if (sorted.empty() || classes < 1)
        return {};
    const Groups g = groupsOf(sorted, 3000);
    const std::size_t n = g.value.size();
    // No class may be empty, so there are at most as many classes as groups.
    const std::size_t k = std::min<std::size_t>(std::size_t(classes), n);
    // Prefix sums of weight, weighted value and weighted square give the squared deviation of
    // any run of groups at once.
    std::vector<double> w(n + 1, 0), s(n + 1, 0), q(n + 1, 0);
    for (std::size_t i = 0; i < n; ++i) {
        w[i + 1] = w[i] + g.weight[i];
        s[i + 1] = s[i] + g.weight[i] * g.value[i];
        q[i + 1] = q[i] + g.weight[i] * g.value[i] * g.value[i];
    }
    auto deviation = [&](std::size_t from, std::size_t to) { // groups from .. to - 1
        const double weight = w[to] - w[from];
        const double sum = s[to] - s[from];
        // Values 1 and 3 give 10 - 4 * 4 / 2 = 2. Rounding can push the difference just below
        // zero, so it is held at 0.
        return std::max(0.0, (q[to] - q[from]) - sum * sum / weight);
    };
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // cost[c][i]: the least deviation of the first i groups in c classes; from[c][i]: where the
    // last of those classes starts.
    std::vector<std::vector<double>> cost(k + 1, std::vector<double>(n + 1, kInf));
    std::vector<std::vector<std::size_t>> from(k + 1, std::vector<std::size_t>(n + 1, 0));
    cost[0][0] = 0;
    for (std::size_t c = 1; c <= k; ++c) {
        // Each of the c classes needs a group, and k - c groups must remain for the later classes.
        for (std::size_t i = c; i <= n - (k - c); ++i) {
            double best = kInf;
            std::size_t where = c - 1;
            for (std::size_t j = c - 1; j < i; ++j) {
                // In the first round only j = 0 is reachable, which makes class one start at the
                // first group.
                if (cost[c - 1][j] == kInf)
                    continue;
                const double d = cost[c - 1][j] + deviation(j, i);
                if (d < best) {
                    best = d;
                    where = j;
                }
            }
            cost[c][i] = best;
            from[c][i] = where;
        }
    }
    std::vector<double> upper(k);
    std::size_t end = n;
    // Walks back from the last class; `end` is one past its final group. Groups 1, 2, 10 in two
    // classes give bound 10, then `end` = 2 and bound 2. The bound is the group's largest value,
    // not its mean, so the whole group falls inside the class.
    for (std::size_t c = k; c >= 1; --c) {
        upper[c - 1] = g.last[end - 1];
        end = from[c][end];
    }
    dropRepeats(upper);
    return upper;
}

Classes classify(const std::vector<std::optional<double>> &values, ClassMethod method, int classes)
{
    std::vector<double> present;
    present.reserve(values.size());
    int nulls = 0;
    for (const auto &v : values) {
        // NaN and infinities count as nulls; NaN would also break the ordering the sort depends
        // on.
        if (v && std::isfinite(*v))
            present.push_back(*v);
        else
            ++nulls;
    }
    Classes result = classify(present, method, classes);
    result.nullCount = nulls;
    return result;
}

namespace {

bool isWhole(double v) { return std::abs(v - std::round(v)) < 1e-9; }

Classes classifySorted(const std::vector<double> &sorted, ClassMethod method, int classes);

} // namespace

Classes classify(const std::vector<double> &values, ClassMethod method, int classes)
{
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    Classes result = classifySorted(sorted, method, classes);
    // The bounds must be whole too: 0 to 10 in four equal intervals has a bound at 2.5, and
    // rangeText must not add 1 to that.
    result.whole = std::all_of(sorted.begin(), sorted.end(), isWhole) && std::all_of(result.upper.begin(), result.upper.end(), isWhole);
    return result;
}

namespace {

Classes classifySorted(const std::vector<double> &sorted, ClassMethod method, int classes)
{
    Classes result;
    if (sorted.empty())
        return result;
    classes = std::clamp(classes, kMinClasses, kMaxClasses);
    result.minimum = sorted.front();
    const double maximum = sorted.back();
    if (maximum == result.minimum) {
        // Every unit holds the same: one class, whatever was asked.
        result.upper = {maximum};
        return result;
    }
    const std::size_t n = sorted.size();
    switch (method) {
    case ClassMethod::EqualInterval:
        for (int c = 1; c < classes; ++c)
            result.upper.push_back(result.minimum + (maximum - result.minimum) * c / classes);
        // The maximum itself is used, not a computed bound, so rounding cannot leave the largest
        // value above the last class.
        result.upper.push_back(maximum);
        // A class whose interval holds no value stays: equal intervals are equal.
        return result;
    case ClassMethod::Quantile:
        for (int c = 1; c <= classes; ++c) {
            // The position of the last value in the first c shares: 10 values in 4 classes end at
            // indexes 2, 4, 7 and 9. Bounds are data values, so equal values stay in one class.
            const std::size_t at = std::size_t(std::ceil(double(c) * double(n) / classes)) - 1;
            result.upper.push_back(sorted[std::min(at, n - 1)]);
        }
        break;
    case ClassMethod::NaturalBreaks:
        result.upper = naturalBreaks(sorted, classes);
        break;
    }
    dropRepeats(result.upper);
    // The first class may end where the smallest value is; that class then holds it alone.
    return result;
}

} // namespace

QString methodKey(ClassMethod method)
{
    switch (method) {
    case ClassMethod::EqualInterval:
        return QStringLiteral("equal");
    case ClassMethod::Quantile:
        return QStringLiteral("quantile");
    case ClassMethod::NaturalBreaks:
        break;
    }
    return QStringLiteral("breaks");
}

std::optional<ClassMethod> methodFromKey(const QString &key)
{
    // Compares against methodKey, so both directions agree; a new method must join this list to be
    // found. Unknown keys give nullopt.
    for (ClassMethod m : {ClassMethod::EqualInterval, ClassMethod::Quantile, ClassMethod::NaturalBreaks})
        if (key.compare(methodKey(m), Qt::CaseInsensitive) == 0)
            return m;
    return std::nullopt;
}

} // namespace distribution
