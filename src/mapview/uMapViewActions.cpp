/*
 * Builds the map view's commands as QActions and hands them out as one list. Each entry gives
 * createAction its object name, caption and hint, then optional icon names, shortcut and flags. No
 * behaviour is attached here; TMapViewSubsystem connects the handlers.
 */
#include "mapview/uMapViewActions.h"

#include "uikit/ActionSpec.h"

#include <QAction>

TMapViewActions::TMapViewActions(QObject *owner)
    : aZoomExtents(createAction({"aZoomExtents", "Zoom Extents", "Zoom to the full extent of the map", "zoom-extents", "zoom-fit-best"}, owner)),
      aZoomWindow(createAction({"aZoomWindow", "Zoom Window", "Zoom in on the map using a window", "zoom-window"}, owner)),
      aZoomOut(createAction({"aZoomOut", "Zoom Out", "Zoom out from the map", "zoom-out", "zoom-out"}, owner)),
      aZoomIn(createAction({"aZoomIn", "Zoom In", "Zoom in on the map", "zoom-in", "zoom-in"}, owner)),
      aPan(createAction({"aPan", "Pan", "Pan around the map", "pan"}, owner)),
      aAddLayer(createAction({"aAddLayer", "Add Layer", "Add a layer", "add-layer"}, owner)),
      aDeleteLayer(createAction({"aDeleteLayer", "Remove Layer", "Remove a layer", "remove-layer"}, owner)),
      aSelect(createAction({"aSelect", "Select a feature...", "Select a feature for more information ", "select"}, owner)),
      aFont(createAction({"aFont", "Change Font", "Click to change the label font or font size"}, owner)),
      aPrint(createAction({"aPrint", "Print...", "", "print", "document-print", QKeySequence(Qt::CTRL | Qt::Key_P)}, owner)),
      aZoomLayer(createAction({"aZoomLayer", "Zoom to Active Layer", "Zooms to the extent of the active layer"}, owner)),
      aCaptions(createAction({"aCaptions", "No labels to toggle", ""}, owner)),
      aShowScaleBar(createAction({"aShowScaleBar", "Show scale bar", "Toggle the display of the scale bar on or off", nullptr, nullptr, {}, true}, owner))
{
    // Matches a scale bar that starts out visible. setChecked emits toggled but not triggered, so
    // a handler connected to triggered does not run for it.
    aShowScaleBar->setChecked(true);
}

// The list is kept by hand in the order of the members; a new command has to be added here too or
// callers of all() miss it.
QList<QAction *> TMapViewActions::all() const
{
    return {aZoomExtents, aZoomWindow, aZoomOut, aZoomIn, aPan, aAddLayer, aDeleteLayer, aSelect,
            aFont, aPrint, aZoomLayer, aCaptions, aShowScaleBar};
}
