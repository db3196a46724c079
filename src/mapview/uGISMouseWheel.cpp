/*
 * Passes wheel turns to the viewer's zoom and switches between panning and the mode used before
 * it.
 */
#include "mapview/uGISMouseWheel.h"

TQBGISMouseWheel::TQBGISMouseWheel(gis::GisViewerWnd &viewer) : FViewer(viewer) {}

void TQBGISMouseWheel::MouseWheelDown(QPointF windowPoint)
{
    FViewer.wheelZoom(windowPoint, true);
}

void TQBGISMouseWheel::MouseWheelUp(QPointF windowPoint)
{
    FViewer.wheelZoom(windowPoint, false);
}

void TQBGISMouseWheel::TogglePan()
{
    if (FViewer.map().isEmpty())
        return;
    using Mode = gis::GisViewerWnd::Mode;
    if (FViewer.mode() == Mode::Drag) {
        FViewer.setMode(FSavedMode);
    } else {
        // Saved before switching; afterwards mode() would already give Drag.
        FSavedMode = FViewer.mode();
        FViewer.setMode(Mode::Drag);
    }
}
