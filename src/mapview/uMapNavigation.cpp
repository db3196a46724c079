#include "mapview/uMapNavigation.h"

#include "mapview/uWaitCursor.h"

#include "engine/GisLayerVector.h"
#include "enginewidgets/GisViewerWnd.h"
#include "uikit/uStatusPanels.h"

#include <QPainter>

namespace {

const QString kFeaturesLayer = QStringLiteral("Features");
const QString kFeatureField = QStringLiteral("Feature");
constexpr double kSelectTolerancePixels = 5;

} // namespace

TMapNavigation::TMapNavigation(gis::GisViewerWnd &viewer, TStatusPanels &statusBar, std::function<bool()> distanceDown)
    : FViewer(viewer), FStatusBar(statusBar), FDistanceDown(std::move(distanceDown)), FMouseWheel(viewer)
{
}

void TMapNavigation::aZoomExtentsExecute()
{
    TWaitCursor wait;
    FViewer.fullExtent();
}

void TMapNavigation::aZoomWindowExecute()
{
    TWaitCursor wait;
    FViewer.setMode(gis::GisViewerWnd::Mode::Zoom);
}

void TMapNavigation::aZoomOutExecute()
{
    TWaitCursor wait;
    FViewer.setZoom(FViewer.zoom() / 2);
}

void TMapNavigation::aZoomInExecute()
{
    TWaitCursor wait;
    FViewer.setZoom(FViewer.zoom() * 2);
}

void TMapNavigation::aPanExecute()
{
    FViewer.setMode(gis::GisViewerWnd::Mode::Drag);
}

void TMapNavigation::aSelectExecute()
{
    FViewer.setMode(gis::GisViewerWnd::Mode::Select);
}

void TMapNavigation::GISMouseMove(QPoint pos)
{
    if (FViewer.map().extent().isEmpty())
        return;
    const QPointF point = FViewer.screenToMap(pos);
    FStatusBar.setPanelText(3, QString::asprintf("X: %.2f", point.x()));
    FStatusBar.setPanelText(4, QString::asprintf("Y: %.2f", point.y()));
    if (FMeasure.Active) {
        FMeasure.LastPointer = pos;
        // The band is drawn over the map image: only the overlay repaints.
        if (FMeasure.SegmentStarted)
            FViewer.updateOverlay();
    }
    if (!FViewer.hasFocus())
        FViewer.setFocus();
}

void TMapNavigation::GISMouseUp(Qt::MouseButton button, QPoint pos)
{
    if (FViewer.map().isEmpty())
        return;
    if (button == Qt::MiddleButton)
        FMouseWheel.TogglePan();
    if (FDistanceDown && FDistanceDown())
        measureDispatch(button, pos);
    else
        selectDispatch(button, pos);
}

void TMapNavigation::selectDispatch(Qt::MouseButton button, QPoint pos)
{
    if (FViewer.mode() != gis::GisViewerWnd::Mode::Select || button != Qt::LeftButton)
        return;
    const auto &layers = FViewer.map().layers();
    for (std::size_t i = 0; i < layers.size(); ++i) {
        // Only the layer named exactly so; "features" in another case is someone else's.
        if (layers[i]->name() != kFeaturesLayer)
            continue;
        const auto *features = dynamic_cast<const gis::GisLayerVector *>(layers[i].get());
        if (!features)
            continue;
        const std::optional<std::uint32_t> shape = FViewer.locate(*features, pos, kSelectTolerancePixels);
        if (!shape)
            return;
        FViewer.flash(*features, *shape);
        const QString feature = features->attributeText(*shape, kFeatureField);
        if (FFeatureSink) {
            TWaitCursor wait;
            FFeatureSink->ShowFeatureRecord(feature);
        }
    }
}

void TMapNavigation::measureDispatch(Qt::MouseButton button, QPoint pos)
{
    if (button != Qt::LeftButton || !FMeasure.Active)
        return;
    FMeasure.SegmentStarted = true;
    FMeasure.Anchor = pos;
    FMeasure.LastPointer = pos;
    FViewer.updateOverlay();
    if (FMeasureSink)
        FMeasureSink->AddPoint(FViewer.screenToMap(pos));
}

void TMapNavigation::FormMouseWheel(QPointF globalPos, bool towardsUser)
{
    // Over the legend or the category tree the wheel is theirs.
    const QPointF local = FViewer.mapFromGlobal(globalPos);
    if (!FViewer.rect().contains(local.toPoint()))
        return;
    if (towardsUser)
        FMouseWheel.MouseWheelDown(local);
    else
        FMouseWheel.MouseWheelUp(local);
}

void TMapNavigation::PaintOverlay(QPainter &painter) const
{
    if (!FMeasure.Active || !FMeasure.SegmentStarted)
        return;
    painter.save();
    painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
    painter.drawLine(FMeasure.Anchor, FMeasure.LastPointer);
    painter.restore();
}
