#include "mapview/uGISMouseWheel.h"

namespace {
constexpr double kWheelZoomIn = 1.2;
constexpr double kWheelZoomOut = 0.8;
} // namespace

TQBGISMouseWheel::TQBGISMouseWheel(gis::GisViewerWnd &viewer) : FViewer(viewer) {}

void TQBGISMouseWheel::MouseWheelDown(QPointF windowPoint)
{
    if (!FViewer.map().isEmpty())
        FViewer.zoomBy(kWheelZoomIn, windowPoint);
}

void TQBGISMouseWheel::MouseWheelUp(QPointF windowPoint)
{
    if (!FViewer.map().isEmpty())
        FViewer.zoomBy(kWheelZoomOut, windowPoint);
}

void TQBGISMouseWheel::TogglePan()
{
    if (FViewer.map().isEmpty())
        return;
    using Mode = gis::GisViewerWnd::Mode;
    if (FViewer.mode() == Mode::Drag) {
        FViewer.setMode(FSavedMode);
    } else {
        FSavedMode = FViewer.mode();
        FViewer.setMode(Mode::Drag);
    }
}
