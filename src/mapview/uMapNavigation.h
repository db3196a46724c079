#pragma once

// What the user does with the map directly: the zoom, pan and select commands, the pointer's
// coordinates in the status bar, and what a select click chooses: the feature under it becomes
// the session's chosen feature (which opens its record window).

#include <QPoint>

class DatasetSession;
class TStatusPanels;

namespace gis {
class GisLayerVector;
class GisViewerWnd;
}

class TMapNavigation {
public:
    /// Works on `viewer` and `session` and writes coordinates into `statusBar` (none owned, all
    /// must outlive this object). Select clicks choose from "Features", within five pixels.
    TMapNavigation(gis::GisViewerWnd &viewer, TStatusPanels &statusBar, DatasetSession &session);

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

    /// Help contexts: 13 once the map is clicked, 1 when it loses the focus.
    void GISClick() { FHelpContext = 13; }
    void GISExit() { FHelpContext = 1; }
    int HelpContext() const { return FHelpContext; }

private:
    /// A feature's shape was clicked with the select tool: its "Feature" value is chosen.
    void FeatureClicked(const gis::GisLayerVector &features, std::uint32_t shape);

    gis::GisViewerWnd &FViewer;
    TStatusPanels &FStatusBar;
    DatasetSession &FSession;
    int FHelpContext = 1;
};
