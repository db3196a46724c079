#pragma once

// The current layer and the layer commands: what the window offers for the layer chosen in the
// legend (status text, enabled states and captions), adding a layer from a file, removing a
// layer the user added, zooming to a layer, and the legend's click, exit and menu handlers.

#include "projects/uCurrentField.h"
#include "mapview/uMapViewActions.h"
#include "mapview/uMapViewDialogs.h"

#include <QString>

#include <functional>

class QAction;
class TStatusPanels;
class DatasetSession;

namespace gis {
class GisControlLegend;
class GisLayer;
class GisViewerWnd;
} // namespace gis

/// What the layer commands ask of the label logic.
struct TLayerCommandHooks {
    /// The label-state check of a vector layer: true when the label toggle applies to it, with
    /// the toggle's caption in `caption` (which holds "No labels to toggle" on entry). Until
    /// the label logic sets it, no layer's labels can be toggled.
    std::function<bool(gis::GisLayer &layer, QString *caption)> labelStateCheck;
};

class TLayerCommands {
public:
    /// None of the objects is owned; all must outlive this one.
    TLayerCommands(gis::GisViewerWnd &viewer, gis::GisControlLegend &legend, TStatusPanels &statusBar,
                   const TMapViewActions &actions, DatasetSession &session, TMapViewDialogs &dialogs, TLayerCommandHooks hooks);

    /// Makes `name` the current layer of the session (empty: none), which sets the state of
    /// every layer command; the map view then shows it (ShowCurrentLayer()).
    void RefreshCurrentLayer(const QString &name);
    /// Shows the session's current layer `name`: selected in the legend, named in status
    /// panel 0. Runs on the session's currentLayerChanged().
    void ShowCurrentLayer(const QString &name);
    QString CurrentLayerName() const;
    /// Sets the enabled state and captions of the map view's layer commands (remove, zoom to
    /// the layer, the label toggle) from the session's current layer and its modal state.
    void updateActions();

    // Legend events.
    /// A click: help context 11, and the selected layer, if any, becomes current.
    void GIS_LegendClick();
    /// The legend lost the focus: help context 1.
    void GIS_LegendExit() { FHelpContext = 1; }
    /// The legend's menu opens: with layers in the map, the selected layer (or none) becomes
    /// current; with none, nothing changes.
    void pmnuLegendPopup();
    int HelpContext() const { return FHelpContext; }

    /// Asks for a file and adds it as a layer (see AddLayerFile); of a GeoPackage holding
    /// several layers the user chooses one.
    void aAddLayerExecute();
    /// Adds the file `fileName` as a layer on top of the drawing order (a raster goes to its
    /// place under the vector layers), makes it current, keeps the view where it was. A file
    /// that cannot be read adds nothing and shows "An error occurred: unable to open file "
    /// with the file's name and the reason. "FILE.gpkg|LAYER" adds one layer of a file, named
    /// "LAYER (FILE.gpkg)". Returns the layer, or null on failure.
    gis::GisLayer *AddLayerFile(const QString &fileName);
    /// Asks, then removes the current layer; never a project layer or a layer of fixed role.
    /// Throws the map's GisError when no layer of that name exists.
    void aDeleteLayerExecute();
    /// Zooms to the legend's selected layer and makes it active; nothing when none is selected.
    void aZoomLayerExecute();

    /// The open dialog's filter: pairs of a description and its patterns, joined by '|'.
    static const QString &AddLayerFilter();
    /// The same filter in Qt's form ("Description (*.A *.a);;..."), each pattern also in
    /// lower case so that file names match in either case.
    static QString QtFilter(const QString &pairs);

private:
    void updateLayerActions();
    gis::GisViewerWnd &FViewer;
    gis::GisControlLegend &FLegend;
    TStatusPanels &FStatusBar;
    const TMapViewActions &FActions;
    DatasetSession &FSession;
    TMapViewDialogs &FDialogs;
    TLayerCommandHooks FHooks;
    int FHelpContext = 1;
};
