/*
 * Supplies one constant table that describes the main window's commands as plain data. The rows
 * are filled by position in the order of the fields of MainActionSpec, so a field added or moved
 * there has to be matched in the rows. Nothing here creates or runs an action.
 */
#include "uMainActions.h"

// The table is built on the first call and later calls return the same one, so a caller may keep
// the reference, or a pointer to a row, until the program ends.
const std::vector<MainActionSpec> &mainActionSpecs()
{
    // The first flag is the enabled state and the last is checkable: aSaveProject starts disabled,
    // while aDistance starts enabled and can be checked. An empty {} means no shortcut; aPrint
    // alone has one. The two icon columns are independent: aPrint has both, aAbout just the
    // theme's and aFont neither. The screenshot scenes look for an action with the object name
    // aLegendFilter, so renaming that row affects them.
    static const std::vector<MainActionSpec> specs = {
        {"aOpen", "Open", "Open another project", true, "open", "document-open", {}, false},
        {"aSaveProject", "Save project", "Save the project", false, "save", "document-save", {}, false},
        {"aZoomExtents", "Zoom Extents", "Zoom to the full extent of the map", true, "zoom-extents", "zoom-fit-best", {}, false},
        {"aZoomWindow", "Zoom Window", "Zoom in on the map using a window", true, "zoom-window", nullptr, {}, false},
        {"aZoomOut", "Zoom Out", "Zoom out from the map", true, "zoom-out", "zoom-out", {}, false},
        {"aZoomIn", "Zoom In", "Zoom in on the map", true, "zoom-in", "zoom-in", {}, false},
        {"aPan", "Pan", "Pan around the map", true, "pan", nullptr, {}, false},
        {"aAddLayer", "Add Layer", "Add a layer", true, "add-layer", nullptr, {}, false},
        {"aDeleteLayer", "Remove Layer", "Remove a layer", false, "remove-layer", nullptr, {}, false},
        {"aSelect", "Select a feature...", "Select a feature for more information ", true, "select", nullptr, {}, false},
        {"aAbout", "About", "", true, nullptr, "help-about", {}, false},
        {"aFont", "Change Font", "Click to change the label font or font size", true, nullptr, nullptr, {}, false},
        {"aReset", "Reset Display (Landscapes)", "Click to reset the display of landscapes to the starting default", true, "reset", nullptr, {}, false},
        {"aFinds", "Browse Finds", "Click to browse the finds", true, nullptr, nullptr, {}, false},
        {"aSamples", "Browse samples", "Click to browse the environmental samples", true, nullptr, nullptr, {}, false},
        {"aLegendFilter", "Legend Filter", "Apply a filter", false, "legend-filter", nullptr, {}, false},
        {"aPrint", "Print...", "", true, "print", "document-print", QKeySequence(Qt::CTRL | Qt::Key_P), false},
        {"aExportLayer", "Export Map Layer...", "", true, nullptr, nullptr, {}, false},
        {"aColorChange", "Change Colours", "Change the coloring of the legend sub-categories", false, nullptr, nullptr, {}, false},
        {"aClearLegend", "Clear Legend Categories", "", false, nullptr, nullptr, {}, false},
        {"aDistance", "aDistance", "Click to measure distances and areas on the map", true, "distance", nullptr, {}, true},
        {"aMapLocate", "aMapLocate", "Use to locate a number on the map", true, "locate", nullptr, {}, false},
        {"aZoomLayer", "Zoom to Active Layer", "Zooms to the extent of the active layer", true, nullptr, nullptr, {}, false},
        {"aCaptions", "No labels to toggle", "", true, nullptr, nullptr, {}, false},
        {"aShowScaleBar", "Show scale bar", "Toggle the display of the scale bar on or off", true, nullptr, nullptr, {}, true},
    };
    return specs;
}
