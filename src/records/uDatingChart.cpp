/*
 * Draws dated finds as horizontal arrows in a QChart and writes a chart view to a picture file.
 * Rows come out of a recordset through readRows() and go into setRows(), which rebuilds the
 * shafts, the arrow list and both axis ranges. Shafts are line series, while a graphics item above
 * them paints the heads from the arrow list. That item has to hear of a new plot area, range or
 * list, and the label step is recomputed after a new range or plot area.
 */
#include "records/uDatingChart.h"

#include "common/ErrorMessage.h"
#include "data/uRecordset.h"

#include <QCategoryAxis>
#include <QChartView>
#include <QFileInfo>
#include <QGraphicsItem>
#include <QImage>
#include <QLineSeries>
#include <QLocale>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

const QStringList kTitle = {
    QStringLiteral("Typologically datable finds plotted against stratigraphic position"),
    QStringLiteral("One arrow equals one finds record. Arrow extent indicates the"),
    QStringLiteral("earliest and latest dates for the typological date range"),
};
const QColor kPaleYellow(255, 255, 170);
constexpr double kHeadAcross = 10; // pixels across the arrow
constexpr double kHeadLength = 8;  // pixels along it
/// The room a label of the bottom axis takes, in pixels; steps of 100 years widen to 200, 500,
/// 1000... where labels every 100 years would not fit.
constexpr double kDateLabelRoom = 48;
/// The plot's width assumed before the chart is laid out.
constexpr double kDefaultPlotWidth = 600;

QFont boldFont(int pointSize)
{
    QFont font(QStringLiteral("Arial"), pointSize);
    font.setBold(true);
    return font;
}

} // namespace

/// The arrows' heads, drawn over the series where the chart places their upper dates.
class TDatingChart::ArrowHeads : public QGraphicsItem {
public:
    explicit ArrowHeads(TDatingChart &chart) : QGraphicsItem(&chart), m_chart(chart) { setZValue(1000); }

    QRectF boundingRect() const override
    {
        return m_chart.plotArea().adjusted(-kHeadAcross, -kHeadAcross, kHeadAcross, kHeadAcross);
    }

    void changed()
    {
        prepareGeometryChange();
        update();
    }

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        // mapToPosition() takes its axes from a series. The shafts share one pair of axes, so the
        // first series serves for the whole list.
        const QList<QAbstractSeries *> series = m_chart.series();
        if (series.isEmpty())
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setClipRect(m_chart.plotArea().adjusted(-1, -1, 1, 1));
        for (const Arrow &a : m_chart.m_arrows) {
            const QPointF from = m_chart.mapToPosition(a.from, series.front());
            const QPointF to = m_chart.mapToPosition(a.to, series.front());
            QLineF line(from, to);
            // A find dated to one year points to the right.
            const QPointF direction = line.length() > 0 ? (to - from) / line.length() : QPointF(1, 0);
            // The direction turned by a right angle. For an arrow ending at (200, 50) and pointing
            // right, across is (0, 1), the base lies at (192, 50) and the head's other corners at
            // (192, 55) and (192, 45).
            const QPointF across(-direction.y(), direction.x());
            const QPointF base = to - direction * kHeadLength;
            const QPolygonF head({to, base + across * (kHeadAcross / 2), base - across * (kHeadAcross / 2)});
            painter->setPen(QPen(a.color.darker(130), 1));
            painter->setBrush(a.color);
            painter->drawPolygon(head);
        }
        painter->restore();
    }

private:
    TDatingChart &m_chart;
};

TDatingChart::TDatingChart(QGraphicsItem *parent) : QChart(parent)
{
    setTitle(kTitle.join(QStringLiteral("<br>")));
    setTitleFont(QFont(QStringLiteral("Arial"), 9));
    legend()->hide();
    setBackgroundRoundness(0);
    setDropShadowEnabled(false);
    QLinearGradient gradient(0, 0, 0, 1);
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    gradient.setColorAt(0, Qt::white);
    gradient.setColorAt(1, kPaleYellow);
    setBackgroundBrush(gradient);
    setPlotAreaBackgroundBrush(Qt::white);
    setPlotAreaBackgroundVisible(true);

    m_dates = new QValueAxis(this);
    m_dates->setTitleText(QStringLiteral("Date in years (BC is negative)"));
    m_dates->setTitleFont(boldFont(8));
    m_dates->setLabelFormat(QStringLiteral("%d"));
    // Dynamic ticks count from the anchor, not from the range's start, so labels fall on multiples
    // of the step, with year 0 among them when it is in range.
    m_dates->setTickType(QValueAxis::TicksDynamic);
    m_dates->setTickAnchor(0);
    m_dates->setTickInterval(100);
    m_dates->setMinorTickCount(1);
    m_dates->setMinorGridLineVisible(true);
    addAxis(m_dates, Qt::AlignBottom);

    m_ranks = new QCategoryAxis(this);
    m_ranks->setTitleText(QStringLiteral("Stratigraphic Rank.SG Number"));
    m_ranks->setTitleFont(boldFont(8));
    m_ranks->setLabelsFont(boldFont(8));
    // A category's label would otherwise stand midway through its interval; on the value it is
    // level with the arrows of that rank.
    m_ranks->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    addAxis(m_ranks, Qt::AlignLeft);

    m_heads = new ArrowHeads(*this);
    connect(this, &QChart::plotAreaChanged, this, [this]() {
        updateDateStep();
        m_heads->changed();
    });
    connect(m_dates, &QValueAxis::rangeChanged, this, [this]() { m_heads->changed(); });
    connect(m_ranks, &QValueAxis::rangeChanged, this, [this]() { m_heads->changed(); });
    setRows({});
}

TDatingChart::~TDatingChart() = default;

// Leaves the recordset's cursor at the end. If one of the three columns is missing, the result is
// empty and the cursor is not moved.
std::vector<TDatedFind> TDatingChart::readRows(data::Recordset &rows)
{
    const int label = rows.fieldIndex(QStringLiteral("SGRankLabel"));
    const int lower = rows.fieldIndex(QStringLiteral("Lower Date Value"));
    const int upper = rows.fieldIndex(QStringLiteral("Upper Date Value"));
    std::vector<TDatedFind> result;
    if (label < 0 || lower < 0 || upper < 0)
        return result;
    for (rows.first(); !rows.isEof(); rows.next()) {
        const QVariant rank = rows.fieldValue(label);
        if (!rank.isValid())
            continue;
        TDatedFind find;
        find.rankLabel = rank.toDouble();
        const QVariant from = rows.fieldValue(lower);
        const QVariant to = rows.fieldValue(upper);
        // One known date is not enough for an arrow, but the row is kept: setRows() still labels
        // its rank on the left axis.
        find.hasDates = from.isValid() && to.isValid();
        if (find.hasDates) {
            find.lower = from.toDouble();
            find.upper = to.toDouble();
        }
        result.push_back(find);
    }
    return result;
}

// Writes six decimals first, then trims: 1234.5 becomes "1,234.500000" and then "1,234.5"; 100
// becomes "100.000000", where the trimming stops at the point, and ends as "100".
QString TDatingChart::formatRankLabel(double value)
{
    // "#,##0.######": grouped thousands, at least one digit before the point, up to six after.
    QLocale english(QLocale::English);
    QString text = english.toString(value, 'f', 6);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

QColor TDatingChart::arrowColor(int n)
{
    static const QColor palette[] = {
        QColor(255, 0, 0),   QColor(0, 128, 0),   QColor(0, 0, 255),     QColor(255, 0, 255), QColor(0, 128, 128),
        QColor(0, 0, 128),   QColor(128, 0, 0),   QColor(128, 128, 0),   QColor(128, 0, 128), QColor(255, 128, 0),
        QColor(0, 160, 255), QColor(128, 128, 128), QColor(0, 0, 0),     QColor(160, 82, 45),
    };
    constexpr int count = int(std::size(palette));
    // The second modulo keeps a negative n inside the table: with 14 colours, -1 gives 13, and 14
    // gives 0 again.
    return palette[((n % count) + count) % count];
}

void TDatingChart::setRows(const std::vector<TDatedFind> &rows)
{
    removeAllSeries();
    m_arrows.clear();
    for (const QString &label : m_ranks->categoriesLabels())
        m_ranks->remove(label);

    // Sorted and free of duplicates, as the category axis needs: it takes a new category only if
    // its label is new and its value lies above the last.
    std::set<double> heights;
    double minDate = 0;
    double maxDate = 0;
    bool any = false;
    for (const TDatedFind &row : rows) {
        heights.insert(row.rankLabel);
        if (!row.hasDates)
            continue;
        const double from = std::min(row.lower, row.upper);
        const double to = std::max(row.lower, row.upper);
        minDate = any ? std::min(minDate, from) : from;
        maxDate = any ? std::max(maxDate, to) : to;
        any = true;
        const QColor color = arrowColor(int(m_arrows.size()));
        // The dates go in as given, not sorted, so a row whose lower date is the later one gets an
        // arrow pointing left.
        m_arrows.push_back({QPointF(row.lower, row.rankLabel), QPointF(row.upper, row.rankLabel), color});
        auto *shaft = new QLineSeries(this);
        shaft->append(row.lower, row.rankLabel);
        shaft->append(row.upper, row.rankLabel);
        shaft->setPen(QPen(color, 2));
        // The series must belong to the chart before axes can be attached; the chart then owns it,
        // and removeAllSeries() deletes it.
        addSeries(shaft);
        shaft->attachAxis(m_dates);
        shaft->attachAxis(m_ranks);
    }

    // Whole centuries; a find dated to one century still gets one.
    const double low = any ? std::floor(minDate / 100) * 100 : 0;
    // Dates from -150 to 320 give a range of -200 to 400. A single date of 200 gives 200 for both
    // ends, so the upper end moves to 300.
    double high = any ? std::ceil(maxDate / 100) * 100 : 100;
    if (high <= low)
        high = low + 100;
    m_dates->setRange(low, high);
    updateDateStep();

    if (heights.empty()) {
        m_ranks->setRange(0, 1);
    } else {
        const double bottom = *heights.begin();
        const double top = *heights.rbegin();
        // Half a unit at least keeps the range from collapsing when there is one height: 7 alone
        // gives 6.5 to 7.5, while 1 to 11 is padded by 1.
        const double pad = std::max(0.5, (top - bottom) * 0.1);
        m_ranks->setStartValue(bottom - pad);
        for (const double h : heights)
            m_ranks->append(formatRankLabel(h), h);
        m_ranks->setRange(bottom - pad, top + pad);
    }
    // An axis whose range stays the same emits no signal, so new arrows need this call.
    m_heads->changed();
}

void TDatingChart::updateDateStep()
{
    // Labels every 100 years, or every 200, 500, 1000... when a long range would crowd them.
    const double width = plotArea().width() > 0 ? plotArea().width() : kDefaultPlotWidth;
    const double labels = std::max(2.0, std::floor(width / kDateLabelRoom));
    const double range = m_dates->max() - m_dates->min();
    double step = 100;
    // Tries 100, 200, 500, then 1000 and on. A range of 2500 on 600 pixels has room for 12 labels:
    // a step of 100 needs 25, 200 needs 12.5, and 500 needs 5 and is kept.
    for (double scale = 100; range / step > labels; scale *= 10) {
        for (const double f : {1.0, 2.0, 5.0}) {
            step = f * scale;
            if (range / step <= labels)
                break;
        }
    }
    // This also runs from plotAreaChanged, so an unchanged step is not set again, lest it start
    // another layout.
    if (m_dates->tickInterval() != step)
        m_dates->setTickInterval(step);
}

QStringList TDatingChart::rankLabels() const
{
    return m_ranks->categoriesLabels();
}

double TDatingChart::dateMin() const
{
    return m_dates->min();
}

double TDatingChart::dateMax() const
{
    return m_dates->max();
}

double TDatingChart::dateStep() const
{
    return m_dates->tickInterval();
}

void saveChartView(QChartView &view, const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix != QLatin1String("png") && suffix != QLatin1String("svg"))
        throw ProgramError(QStringLiteral("A chart is saved as a PNG picture (.png) or an SVG drawing (.svg): ") + fileName);
    // QSaveFile writes to a temporary file and replaces the target at commit(), so a throw before
    // that leaves an existing file as it was. The extension is checked earlier, before anything is
    // opened.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw ProgramError(QStringLiteral("Cannot write ") + fileName + QStringLiteral(": ") + file.errorString());
    const QSize size = view.size();
    if (suffix == QLatin1String("png")) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            view.render(&painter, QRectF(QPointF(0, 0), size), view.viewport()->rect());
        }
        if (!image.save(&file, "PNG"))
            throw ProgramError(QStringLiteral("Cannot write ") + fileName);
    } else {
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        // CSS pixels: a browser shows the drawing at the size the window showed it.
        svg.setResolution(96);
        svg.setTitle(kTitle.front());
        {
            // The painter has to end before commit(): its end finishes the SVG document in the
            // file.
            QPainter painter(&svg);
            view.render(&painter, QRectF(QPointF(0, 0), size), view.viewport()->rect());
        }
    }
    // commit() also fails if an earlier write did, which is how write errors in the SVG branch
    // come to light.
    if (!file.commit())
        throw ProgramError(QStringLiteral("Cannot write ") + fileName + QStringLiteral(": ") + file.errorString());
}
