#pragma once

// What the user does with the map directly: the zoom, pan and select commands, the wheel, the
// pointer's coordinates in the status bar, and the select click.

#include "mapview/uGISMouseWheel.h"
#include "mapview/uMapClickSinks.h"

#include <QPoint>
#include <QPointF>

#include <functional>

class QPainter;
class TStatusPanels;

namespace gis {
class GisViewerWnd;
}

class TMapNavigation {
public:
    /// Works on `viewer` and writes coordinates into `statusBar` (both not owned, both must
    /// outlive this object).
    TMapNavigation(gis::GisViewerWnd &viewer, TStatusPanels &statusBar);

    // Commands; the zooms show the hourglass until they end, also when the map fails.
    void aZoomExtentsExecute();
    void aZoomWindowExecute();
    /// Halves the zoom about the map's centre.
    void aZoomOutExecute();
    /// Doubles the zoom about the map's centre.
    void aZoomInExecute();
    void aPanExecute();
    void aSelectExecute();

    /// Pointer at map-window pixel `pos`: "X: %.2f" / "Y: %.2f" in panels 3 and 4, keyboard
    /// focus to the map. Nothing while the map has no extent.
    void GISMouseMove(QPoint pos);
    /// Button released at map-window pixel `pos`: the middle button toggles pan; the left
    /// button with the select tool opens the record of the nearest "Features" shape within five
    /// pixels (other tools, measuring say, take their clicks themselves). Nothing while the map
    /// is empty.
    void GISMouseUp(Qt::MouseButton button, QPoint pos);
    /// The wheel of the main window at screen point `globalPos`; `towardsUser` for a turn
    /// towards the user. Zooms about the pointer only when it is over the map.
    void FormMouseWheel(QPointF globalPos, bool towardsUser);
    void FormMouseWheelDown(QPointF globalPos) { FormMouseWheel(globalPos, true); }
    void FormMouseWheelUp(QPointF globalPos) { FormMouseWheel(globalPos, false); }

    /// Help contexts: 13 once the map is clicked, 1 when it loses the focus.
    void GISClick() { FHelpContext = 13; }
    void GISExit() { FHelpContext = 1; }
    int HelpContext() const { return FHelpContext; }

    /// Where select clicks go (not owned; null: nowhere).
    void SetFeatureSink(IFeatureRecordSink *sink) { FFeatureSink = sink; }
    TQBGISMouseWheel &MouseWheel() { return FMouseWheel; }

private:
    void selectDispatch(Qt::MouseButton button, QPoint pos);

    gis::GisViewerWnd &FViewer;
    TStatusPanels &FStatusBar;
    TQBGISMouseWheel FMouseWheel;
    IFeatureRecordSink *FFeatureSink = nullptr;
    int FHelpContext = 1;
};
