/*
 * Turns toolbar commands, pointer movement, clicks and the wheel into calls on the map viewer. The
 * zoom commands change the view or mode under a wait cursor, while pan and select only change the
 * mode. A released button goes to selectDispatch, which finds the shape under the pointer, flashes
 * it and passes its feature number to the sink. Wheel turns and the middle button are handed to
 * FMouseWheel.
 */
#include "mapview/uMapNavigation.h"

#include "uikit/OverrideCursor.h"

#include "engine/GisLayerVector.h"
#include "enginewidgets/GisViewerWnd.h"
#include "uikit/uStatusPanels.h"
#include "projects/FixedLayerNames.h"


namespace {

const QString kFeatureField = QStringLiteral("Feature");
constexpr double kSelectTolerancePixels = 5;

} // namespace

TMapNavigation::TMapNavigation(gis::GisViewerWnd &viewer, TStatusPanels &statusBar)
    : FViewer(viewer), FStatusBar(statusBar), FMouseWheel(viewer)
{
}

void TMapNavigation::aZoomExtentsExecute()
{
    const OverrideCursor wait;
    FViewer.fullExtent();
}

void TMapNavigation::aZoomWindowExecute()
{
    const OverrideCursor wait;
    FViewer.setMode(gis::GisViewerWnd::Mode::Zoom);
}

// Exactly undoes one zoom in: from 4 to 2, and back to 4.
void TMapNavigation::aZoomOutExecute()
{
    const OverrideCursor wait;
    FViewer.setZoom(FViewer.zoom() / 2);
}

void TMapNavigation::aZoomInExecute()
{
    const OverrideCursor wait;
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
    // Asked first, so that focus is requested only when the map does not already have it.
    if (!FViewer.hasFocus())
        FViewer.setFocus();
}

void TMapNavigation::GISMouseUp(Qt::MouseButton button, QPoint pos)
{
    if (FViewer.map().isEmpty())
        return;
    // A middle click also runs on into selectDispatch, which ignores every button but the left.
    if (button == Qt::MiddleButton)
        FMouseWheel.TogglePan();
    selectDispatch(button, pos);
}

void TMapNavigation::selectDispatch(Qt::MouseButton button, QPoint pos)
{
    // The cast gives null for another tool and for no tool at all, so both end here.
    if (!qobject_cast<gis::GisSelectTool *>(FViewer.tool()) || button != Qt::LeftButton)
        return;
    const auto &layers = FViewer.map().layers();
    for (std::size_t i = 0; i < layers.size(); ++i) {
        // Only the layer named exactly so; "features" in another case is someone else's.
        if (layers[i]->name() != layernames::Features)
            continue;
        const auto *features = dynamic_cast<const gis::GisLayerVector *>(layers[i].get());
        if (!features)
            continue;
        // The tolerance is in screen pixels, so the reach on the ground shrinks as the user zooms
        // in.
        const std::optional<std::uint32_t> shape = FViewer.locate(*features, pos, kSelectTolerancePixels);
        if (!shape)
            return;
        // The shape flashes even when no sink is set to open its record.
        FViewer.flash(*features, *shape);
        const QString feature = features->attributeText(*shape, kFeatureField);
        if (FFeatureSink) {
            const OverrideCursor wait;
            FFeatureSink->ShowFeatureRecord(feature);
        }
    }
}

void TMapNavigation::FormMouseWheel(QPointF globalPos, bool towardsUser)
{
    // Over the legend or the category tree the wheel is theirs.
    const QPointF local = FViewer.mapFromGlobal(globalPos);
    // The rounded point serves only for the hit test; the wheel handler gets the unrounded one as
    // its zoom centre.
    if (!FViewer.rect().contains(local.toPoint()))
        return;
    if (towardsUser)
        FMouseWheel.MouseWheelDown(local);
    else
        FMouseWheel.MouseWheelUp(local);
}
