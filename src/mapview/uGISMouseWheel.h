#pragma once

// Mouse-wheel zoom about the pointer and the middle-button pan toggle of the map.

#include "enginewidgets/GisViewerWnd.h"

#include <QPointF>

class TQBGISMouseWheel {
public:
    /// Drives `viewer` (not owned; it must outlive this object).
    explicit TQBGISMouseWheel(gis::GisViewerWnd &viewer);

    /// Wheel turned towards the user at a map-window point: zooms in by 1.2 about that point.
    /// Does nothing while the map is empty.
    void MouseWheelDown(QPointF windowPoint);
    /// Wheel turned away from the user: zooms out by 0.8 about the point. Nothing while empty.
    void MouseWheelUp(QPointF windowPoint);
    /// Middle click: from pan back to the mode and tool of before the last toggle (measuring
    /// goes on where it was); from anything else to pan. Does nothing while the map is empty.
    void TogglePan() { FViewer.togglePan(); }

private:
    gis::GisViewerWnd &FViewer;
};
