/*
 * Hands each wheel turn to the viewer's zoom, with a flag that tells the direction.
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
