/*
 * Measures a path clicked on the map, segment by segment, and lists the lengths, their total and,
 * if ticked, the enclosed area. Points come in through AddPoint(); once a start and an end are
 * held, AddSegment() draws the line on the drafting layer, lists its length and moves the start
 * on. The area is rebuilt from the lines on that layer, so the layer is the record of the path as
 * well as its picture. FLayer is shared by all these steps and may turn null between clicks, which
 * is why they reach the layer through DraftingLayer(). Closing or destroying the window ends the
 * measuring.
 */
#include "tools/uDistance.h"
#include "uikit/uHelpContext.h"

#include "engine/GisLayerVector.h"
#include "engine/GisMap.h"
#include "engine/GisMeasure.h"
#include "projects/FixedLayerNames.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace {


// The point (0, 0) stands for "no point yet", the value a QPointF starts with and the one
// FEmptyPoint puts back.
bool isSet(QPointF p)
{
    return !(p.x() == 0 && p.y() == 0);
}

} // namespace

QString TfrmDistance::FormatMeasure(double value)
{
    // For example 7.254 becomes 725.4, then 725, then 7.25. A tiny negative such as -0.001 rounds
    // to minus zero, which the test below turns into a plain "0".
    const double rounded = std::round(value * 100.0) / 100.0;
    // Fifteen significant digits, as a sum of listed texts is shown without its float noise.
    return QString::number(rounded == 0 ? 0.0 : rounded, 'g', 15);
}

TfrmDistance::TfrmDistance(gis::GisMap &map, TDistanceHost host, QWidget *owner)
    : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::MSWindowsFixedSizeDialogHint),
      FMap(map), FHost(std::move(host))
{
    setObjectName(QStringLiteral("frmDistance"));
    help::setHelpContext(this, help::MeasuringWindow);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Click on map to measure distance"));
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(11);
    setFont(arial);
    // As designed, but wide enough that a title bar shows the whole caption (in the desktop's
    // title font, usually bold, beside the bar's own buttons).
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    const int captionWidth = QFontMetrics(titleFont).horizontalAdvance(windowTitle()) + 100;
    // 249 is the least width: a caption of 120 pixels gives 220 and the window stays at 249, one
    // of 220 gives 320.
    setFixedSize(std::max(249, captionWidth), 182);

    EnableArea = new QCheckBox(QStringLiteral("Calculate Area"), this);
    EnableArea->setObjectName(QStringLiteral("EnableArea"));
    EnableArea->setToolTip(QStringLiteral("Tick to calculate the area"));
    EnableArea->setGeometry(8, 6, 130, 18);
    lblArea = new QLabel(this);
    lblArea->setObjectName(QStringLiteral("lblArea"));
    lblArea->setToolTip(QStringLiteral("Shows the area within the outline measured"));
    lblArea->setGeometry(140, 6, 105, 18);
    lblArea->hide();
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(8, 28, 160, 16);
    lstDistance = new QListWidget(this);
    lstDistance->setObjectName(QStringLiteral("lstDistance"));
    lstDistance->setToolTip(QStringLiteral("Shows the distance measured for each segment"));
    lstDistance->setFrameShape(QFrame::NoFrame);
    lstDistance->setStyleSheet(QStringLiteral("QListWidget { background: palette(button); }"));
    lstDistance->setGeometry(8, 46, 150, 128);
    Label2 = new QLabel(QStringLiteral("Total Distance"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(166, 46, 80, 16);
    lblTotal = new QLabel(this);
    lblTotal->setObjectName(QStringLiteral("lblTotal"));
    lblTotal->setToolTip(QStringLiteral("Shows the total distance measured for all segments"));
    lblTotal->setGeometry(166, 64, 80, 16);
    cmdEnd = new QPushButton(QStringLiteral("End"), this);
    cmdEnd->setObjectName(QStringLiteral("cmdEnd"));
    cmdEnd->setToolTip(QStringLiteral("Click to end measurement mode"));
    cmdEnd->setGeometry(166, 146, 75, 25);
    for (QWidget *w : std::initializer_list<QWidget *>{cmdEnd, lblTotal, EnableArea}) {
        QFont bold = w->font();
        bold.setBold(true);
        w->setFont(bold);
    }
    connect(cmdEnd, &QPushButton::clicked, this, &QWidget::close);

    // Below the main window's toolbars, at its left.
    if (owner)
        move(owner->geometry().left() + 10, owner->geometry().top() + 2 * FHost.toolbarHeight);
    lblTotal->setText(QStringLiteral("0 ") + FUnit);
    Label1->setText(QStringLiteral("Segment length in ") + FUnit);

    // The layer is the map's: whatever takes it off the map (a new project, say) leaves this
    // window without it, and the next segment puts a new one on.
    const auto forget = [this](gis::GisLayer *layer) {
        // The signal comes for every layer of the map, so the pointer is dropped only when the one
        // going is this window's own.
        if (layer == FLayer)
            FLayer = nullptr;
    };
    connect(&FMap, &gis::GisMap::layerAboutToBeRemoved, this, forget);
    connect(&FMap, &gis::GisMap::aboutToBeReset, this, [this]() { FLayer = nullptr; });

    // The clicked path, measured in the map's coordinate system (British National Grid when
    // the map names none).
    DraftingLayer();
    // Takes its coordinate system from the layer, so DraftingLayer() has to run first: FLayer is
    // null until then.
    FMeasure = std::make_unique<gis::GisMeasure>(FLayer->epsg(), FLayer->wkt());
}

gis::GisLayerVector &TfrmDistance::DraftingLayer()
{
    if (FLayer)
        return *FLayer;
    auto layer = std::make_unique<gis::GisLayerVector>(QString(), layernames::Drafting);
    layer->setUseConfig(false);
    // A map known only by its WKT keeps its EPSG code here, even 0, and the WKT follows on the
    // next line. The British grid is used only when the map has neither.
    layer->setEpsg(FMap.epsg() > 0 || !FMap.wkt().isEmpty() ? FMap.epsg() : kBritishNationalGrid);
    layer->setWkt(FMap.wkt());
    layer->setOverlay(true);
    layer->setDefaultShapeType(gis::GisShapeType::Arc);
    // The path and the area are drawn black and opaque, two pixels wide, at once.
    gis::GisSection &look = layer->sections().defaultSection();
    look.line.color = 0;
    look.line.width = -2;
    look.area.pattern = gis::GisPattern::Transparent;
    look.area.outlineColor = 0;
    look.area.outlineWidth = -2;
    // The map owns the layer from here on. FLayer only points at it, and the two connections made
    // in the constructor clear it when the map lets the layer go.
    FLayer = static_cast<gis::GisLayerVector *>(FMap.add(std::move(layer)));
    return *FLayer;
}

TfrmDistance::~TfrmDistance()
{
    // Covers a window destroyed without being closed, as when its owner goes first. After a normal
    // close this does nothing, as FEnded is already set.
    EndMeasuring();
}

QStringList TfrmDistance::Lines() const
{
    QStringList lines;
    for (int i = 0; i < lstDistance->count(); ++i)
        lines << lstDistance->item(i)->text();
    return lines;
}

void TfrmDistance::AddPoint(QPointF point)
{
    // The first click only sets the start. The second sets the end and completes a segment, after
    // which AddSegment() leaves a start but no end, so that one more click makes the next segment.
    if (!isSet(FStartPoint)) {
        FStartPoint = point;
    } else if (!isSet(FEndPoint)) {
        FEndPoint = point;
        AddSegment();
    }
}

void TfrmDistance::AddSegment()
{
    {
        const gis::GisMapLock lock(FMap);
        // Asked for again at each segment, since the map may have dropped the layer after the last
        // one.
        gis::GisLayerVector &layer = DraftingLayer();
        const std::uint32_t arc = layer.createShape(gis::GisShapeType::Arc);
        layer.addPart(arc);
        layer.addPoint(arc, FStartPoint);
        layer.addPoint(arc, FEndPoint);
        FMap.updateOverlays();
    }
    lstDistance->addItem(FormatMeasure(FMeasure->length(FStartPoint, FEndPoint)));
    // The end of this segment starts the next, so clicks A, B, C give the segments A-B and B-C.
    FStartPoint = FEndPoint;
    FEndPoint = FEmptyPoint;

    // The total is the sum of the lengths as listed.
    double total = 0;
    // Adding the rounded texts keeps the total equal to what the user can add up: two segments of
    // 10.004 are listed as 10 and 10 and total 20, not 20.01.
    for (int i = 0; i < lstDistance->count(); ++i)
        total += lstDistance->item(i)->text().toDouble();
    lblTotal->setText(QString::number(total, 'g', 15) + QLatin1Char(' ') + FUnit);
    // The box is looked at here, when a segment is added, so ticking it shows an area with the
    // next segment and not at once.
    if (EnableArea->isChecked())
        ComputeArea();
}

void TfrmDistance::ComputeArea()
{
    const gis::GisMapLock lock(FMap);
    gis::GisLayerVector &layer = DraftingLayer();
    std::vector<std::uint32_t> arcs;
    for (std::uint32_t shape = 0; shape < layer.shapeCount(); ++shape) {
        if (layer.isDeleted(shape))
            continue;
        // The layer holds the segments as arcs and at most the last area as a polygon, so whatever
        // is not an arc is the area to replace.
        if (layer.shapeType(shape) == gis::GisShapeType::Arc)
            arcs.push_back(shape);
        else
            layer.deleteShape(shape); // the previous area
    }
    FAreaPolygon.reset();
    FMap.updateOverlays();
    // One segment encloses nothing; an area needs at least two, which is three points. The old
    // polygon has been deleted by now.
    if (arcs.size() < 2)
        return;

    // The clicked path closed back to its first point.
    std::vector<QPointF> ring;
    for (std::size_t i = 0; i < arcs.size(); ++i) {
        const auto part = layer.geometry().part(arcs[i], 0);
        if (part.empty())
            continue;
        // Each arc starts where the one before it ended, so only the first gives both its ends:
        // arcs A-B and B-C make the ring A, B, C.
        if (i == 0)
            ring.push_back(part.front());
        ring.push_back(part.back());
    }
    const std::uint32_t polygon = layer.createShape(gis::GisShapeType::Polygon);
    layer.addPart(polygon);
    for (const QPointF &p : ring)
        layer.addPoint(polygon, p);
    FAreaPolygon = polygon;

    lblArea->setText(FormatMeasure(FMeasure->area(ring)) + QLatin1Char(' ') + FUnit + QLatin1Char('2'));
    lblArea->show();
}

void TfrmDistance::closeEvent(QCloseEvent *event)
{
    EndMeasuring();
    event->accept();
}

void TfrmDistance::EndMeasuring()
{
    if (FEnded)
        return;
    // Set before the layer is removed and the host is called, so that a call coming back here from
    // either finds the measuring already ended and the host is told once.
    FEnded = true;
    if (FLayer)
        FMap.remove(FLayer->name());
    FLayer = nullptr;
    if (FHost.ended)
        FHost.ended();
}
