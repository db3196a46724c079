#include "records/uExploreCharts.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>

namespace {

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
    connect(m_facet, &QComboBox::currentIndexChanged, this, [this]() { drawBars(); });
}

explore::Facet TExploreCharts::barFacet() const
{
    return explore::Facet(m_facet->currentData().toInt());
}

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
        const auto codeOf = [&](std::uint32_t row) {
            return facet == explore::Facet::Date ? m_index->dateTerm[row] : m_index->code(facet, row);
        };
        for (std::uint32_t row : m_result.rows)
            ++counts[codeOf(row)];
        for (std::uint32_t row : m_marked)
            ++marked[codeOf(row)];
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
            if (index >= 0 && index < m_barValues.size())
                Q_EMIT barClicked(facet, m_barValues[index]);
        });
    }
    QChart *old = m_barView->chart();
    m_barView->setChart(chart);
    delete old;
}

void TExploreCharts::drawProfile()
{
    QChart *chart = freshChart(tr("Date profile (finds per 25 years)"));
    if (m_index && !m_profile.empty()) {
        auto *sums = new QBarSet(tr("Finds"));
        sums->setColor(QColor(120, 150, 90));
        auto *picked = new QBarSet(tr("Picked in the grid"));
        picked->setColor(QColor(220, 90, 30));
        const std::vector<explore::ProfileBin> markedBins = m_marked.empty() ? std::vector<explore::ProfileBin>{}
                                                                             : explore::dateProfile(*m_index, m_marked);
        QStringList labels;
        double top = 0;
        for (const explore::ProfileBin &bin : m_profile) {
            *sums << bin.sum;
            top = std::max(top, bin.sum);
            double mark = 0;
            for (const explore::ProfileBin &m : markedBins) {
                if (m.first == bin.first)
                    mark = m.sum;
            }
            *picked << mark;
            labels << explore::yearText(bin.first);
        }
        auto *series = new QBarSeries;
        series->setBarWidth(1.0);
        series->append(sums);
        if (!m_marked.empty())
            series->append(picked);
        chart->addSeries(series);
        // The bins as categories, labelled about every tenth bin with its first year.
        auto *x = new QBarCategoryAxis;
        QStringList shown;
        const qsizetype step = std::max<qsizetype>(1, labels.size() / 8);
        for (qsizetype i = 0; i < labels.size(); ++i)
            shown << (i % step == 0 ? labels[i] : QString(qsizetype(i), QChar(0x200B)));
        x->append(shown);
        auto *y = new QValueAxis;
        y->setRange(0, top > 0 ? top * 1.05 : 1);
        chart->addAxis(x, Qt::AlignBottom);
        chart->addAxis(y, Qt::AlignLeft);
        series->attachAxis(x);
        series->attachAxis(y);
    }
    QChart *old = m_profileView->chart();
    m_profileView->setChart(chart);
    delete old;
}

bool TExploreCharts::savePng(QChartView *view, const QString &path)
{
    QImage image(view->size().expandedTo(QSize(400, 240)), QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        view->render(&painter, QRectF(QPointF(0, 0), image.size()), view->rect());
    }
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && image.save(&file, "PNG") && file.commit();
}
