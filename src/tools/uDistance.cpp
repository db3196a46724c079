/*
 * Turns clicked map points into measured segments: AddPoint() pairs them, AddSegment() stores each
 * pair as an arc in the drafting layer and lists its length, and ComputeArea() rebuilds a polygon
 * from those arcs. The map owns that layer; FLayer only borrows it until EndMeasuring() removes
 * it. The constructor disables the host's commands, and EndMeasuring(), reached from closing or
 * from destruction, restores them.
 */
#include "tools/uDistance.h"
#include "uikit/uHelpContext.h"

#include "engine/GisLayerVector.h"
#include "engine/GisMap.h"
#include "engine/GisMeasure.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <cmath>

namespace {

const QString kDrafting = QStringLiteral("Drafting");

// The origin (0, 0) stands for "no point yet", which matches both a default QPointF and
// FEmptyPoint.
bool isSet(QPointF p)
{
    return !(p.x() == 0 && p.y() == 0);
}

} // namespace

QString TfrmDistance::FormatMeasure(double value)
{
    // Rounds in whole hundredths: 7.254 becomes 725.4, then 725, then 7.25. A tiny negative value
    // rounds to negative zero, which the comparison below turns into a plain 0.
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
    // Closing also destroys the window, so a plain pointer to it must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Click on map to measure distance"));
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(11);
    setFont(arial);
    setFixedSize(249, 182);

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
    connect(EnableArea, &QCheckBox::clicked, this, &TfrmDistance::EnableAreaClick);

    // Below the main window's toolbars, at its left.
    if (owner)
        move(owner->geometry().left() + 10, owner->geometry().top() + 2 * FHost.toolbarHeight);
    lblTotal->setText(QStringLiteral("0 ") + FUnit);
    Label1->setText(QStringLiteral("Segment length in ") + FUnit);

    // Every command of the main window is off while measuring; End puts them back.
    for (QAction *action : std::as_const(FHost.actions)) {
        // The state is read before the action is disabled. This list and FActions are parallel:
        // the same index means the same action in both.
        FSavedActionStates << QString::fromLatin1(action->isEnabled() ? "1" : "0");
        FActions << action;
        action->setEnabled(false);
    }
    if (FHost.captionToolbar)
        FHost.captionToolbar->setEnabled(false);

    // The clicked path, measured in the map's coordinate system (British National Grid when
    // the map names none).
    auto layer = std::make_unique<gis::GisLayerVector>(QString(), kDrafting);
    layer->setUseConfig(false);
    // A map with WKT but no EPSG code keeps its code of 0, so that the WKT set next describes the
    // system; 27700 is used only when both are missing.
    layer->setEpsg(map.epsg() > 0 || !map.wkt().isEmpty() ? map.epsg() : 27700);
    layer->setWkt(map.wkt());
    layer->setOverlay(true);
    layer->setDefaultShapeType(gis::GisShapeType::Arc);
    // Built while `layer` still holds the object, because the move in the next line leaves that
    // pointer empty.
    FMeasure = std::make_unique<gis::GisMeasure>(layer->epsg(), layer->wkt());
    FLayer = static_cast<gis::GisLayerVector *>(FMap.add(std::move(layer)));
}

TfrmDistance::~TfrmDistance()
{
    // Covers a window destroyed without a close event, for example by its owner; after a normal
    // close the call returns at once.
    EndMeasuring();
}

QStringList TfrmDistance::Lines() const
{
    QStringList lines;
    for (int i = 0; i < lstDistance->count(); ++i)
        lines << lstDistance->item(i)->text();
    return lines;
}

// The first click only sets the start. Each later one completes a segment, because AddSegment()
// moves the end into the start and clears the end: clicks A, B, C give AB and BC.
void TfrmDistance::AddPoint(QPointF point)
{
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
        // The inner block releases this lock before the labels change and before ComputeArea()
        // takes its own.
        const gis::GisMapLock lock(FMap);
        const std::uint32_t arc = FLayer->createShape(gis::GisShapeType::Arc);
        FLayer->addPart(arc);
        FLayer->addPoint(arc, FStartPoint);
        FLayer->addPoint(arc, FEndPoint);
        FMap.updateOverlays();
    }
    lstDistance->addItem(FormatMeasure(FMeasure->length(FStartPoint, FEndPoint)));
    // Chains the segments: the start must be copied before the end is cleared, and the cleared end
    // lets AddPoint() accept the next click.
    FStartPoint = FEndPoint;
    FEndPoint = FEmptyPoint;

    // The total is the sum of the lengths as listed.
    double total = 0;
    // Adding the rounded texts keeps the total equal to what the user can add up: two lengths of
    // 1.004 are listed as 1 each and total 2, not 2.01.
    for (int i = 0; i < lstDistance->count(); ++i)
        total += lstDistance->item(i)->text().toDouble();
    lblTotal->setText(QString::number(total, 'g', 15) + QLatin1Char(' ') + FUnit);
    if (EnableArea->isChecked())
        ComputeArea();
}

void TfrmDistance::ComputeArea()
{
    const gis::GisMapLock lock(FMap);
    std::vector<std::uint32_t> arcs;
    // Deleted shapes still occupy an index, so they are skipped. The arcs are collected in index
    // order, which the ring below relies on as the order of clicking.
    for (std::uint32_t shape = 0; shape < FLayer->shapeCount(); ++shape) {
        if (FLayer->isDeleted(shape))
            continue;
        if (FLayer->shapeType(shape) == gis::GisShapeType::Arc)
            arcs.push_back(shape);
        else
            FLayer->deleteShape(shape); // the previous area
    }
    FAreaPolygon.reset();
    FMap.updateOverlays();
    // Two arcs, that is three clicked points, are the least that can enclose an area.
    if (arcs.size() < 2)
        return;

    // The clicked path closed back to its first point.
    std::vector<QPointF> ring;
    // Each arc starts where the one before it ended, so only the first gives its start point: AB
    // and BC yield A, B, C. The first point is not repeated at the end.
    for (std::size_t i = 0; i < arcs.size(); ++i) {
        const auto part = FLayer->geometry().part(arcs[i], 0);
        if (part.empty())
            continue;
        if (i == 0)
            ring.push_back(part.front());
        ring.push_back(part.back());
    }
    const std::uint32_t polygon = FLayer->createShape(gis::GisShapeType::Polygon);
    FLayer->addPart(polygon);
    for (const QPointF &p : ring)
        FLayer->addPoint(polygon, p);
    FAreaPolygon = polygon;
    gis::GisSection &look = FLayer->sections().defaultSection();
    look.area.pattern = gis::GisPattern::Transparent;
    look.area.outlineColor = 0;

    lblArea->setText(FormatMeasure(FMeasure->area(ring)) + QLatin1Char(' ') + FUnit + QLatin1Char('2'));
    lblArea->show();
}

// Switches only the transparency of the drafting layer; the polygon and its label are produced by
// ComputeArea() when a segment is added.
void TfrmDistance::EnableAreaClick()
{
    if (EnableArea->isChecked()) {
        const gis::GisMapLock lock(FMap);
        FLayer->setTransparency(20);
    } else {
        const gis::GisMapLock lock(FMap);
        FLayer->setTransparency(100);
    }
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
    // Set before the host's callback runs, so a close or destruction triggered from there cannot
    // end the measuring twice.
    FEnded = true;
    // Looked up by name first, since the layer may already have left the map. FLayer is cleared
    // afterwards because it must not be used once the layer is removed.
    if (FMap.find(kDrafting))
        FMap.remove(kDrafting);
    FLayer = nullptr;
    if (FHost.ended)
        FHost.ended();
    for (qsizetype i = 0; i < FSavedActionStates.size(); ++i) {
        // An action deleted in the meantime reads as null and is skipped; the index still
        // advances, so the remaining states stay with their own actions.
        if (FActions[i])
            FActions[i]->setEnabled(FSavedActionStates[i] == QLatin1String("1"));
    }
    if (FHost.captionToolbar)
        FHost.captionToolbar->setEnabled(true);
}
