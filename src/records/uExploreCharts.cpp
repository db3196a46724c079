/*
 * Draws two charts from one search result and lets the bars narrow the query. show() stores the
 * index, the result and the profile, mark() stores the picked rows, and both then rebuild the
 * charts whole from what is stored. Picking another facet in the combo box rebuilds the bars
 * alone. A click on a bar is passed on as barClicked with the bar's value; the charts change no
 * query themselves.
 */
#include "records/uExploreCharts.h"

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QImage>
#include <QLineSeries>
#include <QPainter>
#include <QSaveFile>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Values past the twelfth get no bar, so the bars can add up to fewer finds than the query holds.
constexpr int kMostBars = 12;

QChart *freshChart(const QString &title)
{
    auto *chart = new QChart;
    chart->setTitle(title);
    chart->legend()->hide();
    chart->setMargins(QMargins(2, 2, 2, 2));
    return chart;
}

} // namespace

TExploreCharts::TExploreCharts(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_facet = new QComboBox(this);
    m_facet->setObjectName(QStringLiteral("cboChartFacet"));
    // Weight and object count are left out. The facet's number is kept as the item's data because,
    // once some are skipped, an item's row need not equal the facet's number.
    for (int f = 0; f < explore::kFacets; ++f) {
        if (explore::Facet(f) != explore::Facet::Weight && explore::Facet(f) != explore::Facet::ObjectCount)
            m_facet->addItem(explore::facetCaption(explore::Facet(f)), f);
    }
    m_barView = new QChartView(freshChart(QString()), this);
    m_barView->setObjectName(QStringLiteral("chtFacet"));
    m_barView->setMinimumHeight(160);
    m_barView->setRenderHint(QPainter::Antialiasing);
    m_profileView = new QChartView(freshChart(tr("Date profile")), this);
    m_profileView->setObjectName(QStringLiteral("chtProfile"));
    m_profileView->setMinimumHeight(160);
    layout->addWidget(m_facet);
    layout->addWidget(m_barView, 1);
    layout->addWidget(m_profileView, 1);
    // Connected only now: adding the first item changes the current index, and drawBars() would
    // then run before m_barView is set.
    connect(m_facet, &QComboBox::currentIndexChanged, this, [this]() { drawBars(); });
}

explore::Facet TExploreCharts::barFacet() const
{
    return explore::Facet(m_facet->currentData().toInt());
}

// Keeps the index by address, not as a copy: it must stay alive until the next show(), since
// mark() and a change of facet read it again. The marks are dropped because they are row numbers
// of the earlier index.
void TExploreCharts::show(const explore::FindIndex *index, const explore::SearchResult &result,
                          const std::vector<explore::ProfileBin> &profile)
{
    m_index = index;
    m_result = index ? result : explore::SearchResult{};
    m_profile = index ? profile : std::vector<explore::ProfileBin>{};
    m_marked.clear();
    drawBars();
    drawProfile();
}

// Replaces the earlier marks. Both charts are drawn again, as each shows the marked finds as a
// second series.
void TExploreCharts::mark(const std::vector<std::uint32_t> &rows)
{
    m_marked = rows;
    drawBars();
    drawProfile();
}

void TExploreCharts::drawBars()
{
    const explore::Facet facet = barFacet();
    QChart *chart = freshChart(tr("Finds by %1").arg(explore::facetCaption(facet).toLower()));
    m_barValues.clear();
    if (m_index) {
        // The bars count the query's own finds (not the counts beside the facet's values).
        std::vector<std::uint32_t> counts(facet == explore::Facet::Date ? m_index->dateTerms.size() : m_index->list(facet).size(), 0);
        std::vector<std::uint32_t> marked(counts.size(), 0);
        // Dates are counted by their vocabulary term, which has a list of its own beside the
        // facets' lists. A row's code is used as a position in counts, so it must lie within that
        // list.
        const auto codeOf = [&](std::uint32_t row) {
            return facet == explore::Facet::Date ? m_index->dateTerm[row] : m_index->code(facet, row);
        };
        for (std::uint32_t row : m_result.rows)
            ++counts[codeOf(row)];
        for (std::uint32_t row : m_marked)
            ++marked[codeOf(row)];
        // Values without finds are dropped and the rest sorted by falling count, equal counts by
        // the lower code, which keeps the order the same at each redraw. Counts of 3, 0, 7 and 3
        // for codes 0 to 3 give the order 2, 0, 3.
        std::vector<std::uint32_t> order;
        for (std::uint32_t c = 0; c < counts.size(); ++c) {
            if (counts[c] > 0)
                order.push_back(c);
        }
        std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return counts[a] != counts[b] ? counts[a] > counts[b] : a < b; });
        if (order.size() > std::size_t(kMostBars))
            order.resize(std::size_t(kMostBars));
        auto *all = new QBarSet(tr("Finds"));
        auto *picked = new QBarSet(tr("Picked in the grid"));
        all->setColor(QColor(70, 110, 170));
        picked->setColor(QColor(220, 90, 30));
        const explore::ValueList &list = facet == explore::Facet::Date ? m_index->dateTerms : m_index->list(facet);
        for (std::uint32_t c : order) {
            m_barValues << list.displayValue(c);
            *all << counts[c];
            *picked << marked[c];
        }
        auto *series = new QBarSeries;
        series->append(all);
        if (!m_marked.empty())
            series->append(picked);
        chart->addSeries(series);
        auto *x = new QBarCategoryAxis;
        x->append(m_barValues);
        auto *y = new QValueAxis;
        y->setLabelFormat(QStringLiteral("%d"));
        y->setMin(0);
        chart->addAxis(x, Qt::AlignBottom);
        chart->addAxis(y, Qt::AlignLeft);
        series->attachAxis(x);
        series->attachAxis(y);
        connect(series, &QBarSeries::clicked, this, [this, facet](int index, QBarSet *) {
            // The index is a position in m_barValues, which is refilled at each draw; the facet is
            // captured as it was when these bars were drawn.
            if (index >= 0 && index < m_barValues.size())
                Q_EMIT barClicked(facet, m_barValues[index]);
        });
    }
    // setChart() hands the earlier chart back to the caller, so it must be deleted here, and only
    // after the view has let go of it.
    QChart *old = m_barView->chart();
    m_barView->setChart(chart);
    delete old;
}

void TExploreCharts::drawProfile()
{
    QChart *chart = freshChart(tr("Date profile (finds per 25 years)"));
    if (m_index && !m_profile.empty()) {
        // A histogram: each bin a step from its first year to the first year of the next.
        const auto steps = [](const std::vector<explore::ProfileBin> &bins, double &top) {
            // A bin of years 100 to 124 with the sum 2 gives the points (100, 2) and (125, 2). The
            // next bin starts at 125 with its own sum, which draws the upright edge between them.
            auto *line = new QLineSeries;
            for (const explore::ProfileBin &bin : bins) {
                line->append(bin.first, bin.sum);
                line->append(bin.last + 1, bin.sum);
                top = std::max(top, bin.sum);
            }
            return line;
        };
        double top = 0;
        auto *upper = steps(m_profile, top);
        // The area's lower edge runs along zero over the same years as the upper one.
        auto *lower = new QLineSeries;
        lower->append(m_profile.front().first, 0);
        lower->append(m_profile.back().last + 1, 0);
        auto *area = new QAreaSeries(upper, lower);
        area->setColor(QColor(120, 150, 90));
        area->setBorderColor(QColor(70, 100, 50));
        chart->addSeries(area);
        QAreaSeries *picked = nullptr;
        if (!m_marked.empty()) {
            // The marked finds get a profile of their own over their own bins. Its top is ignored:
            // the axis keeps the height of the whole query's profile, so the two can be compared.
            const std::vector<explore::ProfileBin> bins = explore::dateProfile(*m_index, m_marked);
            if (!bins.empty()) {
                double unused = 0;
                auto *base = new QLineSeries;
                base->append(bins.front().first, 0);
                base->append(bins.back().last + 1, 0);
                picked = new QAreaSeries(steps(bins, unused), base);
                picked->setColor(QColor(220, 90, 30, 200));
                picked->setBorderColor(QColor(220, 90, 30));
                chart->addSeries(picked);
            }
        }
        // Years labelled BC and AD at round steps.
        const int from = m_profile.front().first;
        const int to = m_profile.back().last + 1;
        // Takes the first step that gives at most six whole steps over the range. For 600 years,
        // 25 gives 24 and 50 gives 12, so 100 is taken; a range too long for all of them keeps
        // 5000.
        int step = 25;
        for (int s : {25, 50, 100, 250, 500, 1000, 2000, 5000}) {
            step = s;
            if ((to - from) / s <= 6)
                break;
        }
        auto *x = new QCategoryAxis;
        x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        x->setRange(from, to);
        // The division rounds towards zero. With a step of 50, a start at 130 gives 100, which
        // lies before the range and is skipped, while a start at -130 gives -100, the first round
        // year inside it.
        for (int year = (from / step) * step; year <= to; year += step) {
            if (year >= from)
                x->append(explore::yearText(year), year);
        }
        auto *y = new QValueAxis;
        // Leaves a twentieth of free space above the highest bin; a profile of zeros still gets an
        // axis of height 1.
        y->setRange(0, top > 0 ? top * 1.05 : 1);
        chart->addAxis(x, Qt::AlignBottom);
        chart->addAxis(y, Qt::AlignLeft);
        // An axis can be attached to a series only after both have been added to the chart.
        area->attachAxis(x);
        area->attachAxis(y);
        if (picked) {
            picked->attachAxis(x);
            picked->attachAxis(y);
        }
    }
    QChart *old = m_profileView->chart();
    m_profileView->setChart(chart);
    delete old;
}

// The picture has the view's size but is at least 400 by 240, so a view of 300 by 200 is drawn
// enlarged.
bool TExploreCharts::savePng(QChartView *view, const QString &path)
{
    QImage image(view->size().expandedTo(QSize(400, 240)), QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        // The painter must be gone before the image is saved, hence the block.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        view->render(&painter, QRectF(QPointF(0, 0), image.size()), view->rect());
    }
    // QSaveFile replaces the target only on commit(), so a failed save leaves an existing picture
    // as it was.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && image.save(&file, "PNG") && file.commit();
}
