#pragma once

// The map view of the main window: navigation, status texts, the scale bar, printing, the
// current layer and the layer commands, wired to the window's controls and actions.

#include "mapview/uCaptionToolbar.h"
#include "mapview/uLayerCommands.h"
#include "mapview/uMapViewActions.h"
#include "mapview/uMapLabels.h"
#include "mapview/uMapNavigation.h"
#include "mapview/uMapPrint.h"
#include "mapview/uMapStatus.h"
#include "mapview/uMapViewDialogs.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QWidget;
class TStatusPanels;
class DatasetSession;

namespace gis {
class GisControlLegend;
class GisControlScale;
class GisLayer;
class GisViewerWnd;
} // namespace gis

/// What the map view needs of the main window. The pointers are not owned and must outlive
/// the subsystem; `GIS`, `GIS_Legend`, `StatusBar1`, `action` and `session` are required.
struct TMapViewParts {
    gis::GisViewerWnd *GIS = nullptr;
    gis::GisControlLegend *GIS_Legend = nullptr;
    gis::GisControlScale *GIS_ControlScale1 = nullptr;
    TStatusPanels *StatusBar1 = nullptr;
    QMenu *pmnuGIS = nullptr;
    QMenu *pmnuLegend = nullptr;
    /// The window dialogs belong to, and whose screen measures printed pages.
    QWidget *window = nullptr;
    /// The open dataset.
    DatasetSession *session = nullptr;
    /// The label-state check (see TLayerCommandHooks); the map view's own when not set.
    TLayerCommandHooks layerHooks;
};

class TMapViewSubsystem : public QObject {
    Q_OBJECT
public:
    /// Connects every map, legend and action handler of the map view. It asks through
    /// `dialogs` (Qt's over `parts.window` when null) and tells through the session's
    /// message(). Throws std::invalid_argument when a required part is missing. Destroy it
    /// before the widgets it was given (a std::unique_ptr member of the window does so).
    explicit TMapViewSubsystem(TMapViewParts parts, std::unique_ptr<TMapViewDialogs> dialogs = {});
    ~TMapViewSubsystem() override;

    /// The program-wide record of the field each layer is classified by.
    TCurrentFields &CurrentFields();
    TMapNavigation &Navigation() { return *FNavigation; }
    TMapStatus &Status() { return *FStatus; }
    TMapPrinter &Printer() { return *FPrinter; }
    TLayerCommands &Layers() { return *FLayers; }
    /// The map view's commands, for the window to place.
    const TMapViewActions &Actions() const { return FActions; }

    /// The caption toolbar, for the window to place.
    TCaptionToolbar &CaptionToolbar() { return *FCaptionBar; }
    TMapLabels &Labels() { return *FLabels; }
    /// Applies the caption toolbar's choices to the map; tells the user when the chosen layer
    /// is missing, and shows the window if it is hidden.
    void Relabel();
    /// Selects a labelling choice (TLabelLook::Choice) and applies it.
    void SelectLabels(int choice);
    /// Selects "No Labels" and applies it, unless it is chosen already.
    void LabelsOff();
    /// Switches the configured labels of the legend's selected layer off or on.
    void aCaptionsExecute();


    /// Runs `command`; an unexpected error is told as an error through the session instead of
    /// leaving the event handler.
    void Guarded(const std::function<void()> &command) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    /// Sets the enabled state and captions of the map view's commands and the caption
    /// toolbar's tools from the session.
    /// Runs on the signals of what the states depend on (the session, its modal state), and
    /// is the only writer of the states.
    void updateActions();
    void connectAction(QAction *action, std::function<void()> command);
    void connectMap();
    void connectLegend();

    TMapViewParts FParts;
    QPointer<gis::GisViewerWnd> FViewerAlive;
    QPointer<gis::GisControlLegend> FLegendAlive;
    std::unique_ptr<TMapViewDialogs> FDialogs;
    TMapViewActions FActions;
    std::unique_ptr<TMapNavigation> FNavigation;
    std::unique_ptr<TMapStatus> FStatus;
    std::unique_ptr<TMapPrinter> FPrinter;
    std::unique_ptr<TLayerCommands> FLayers;
    std::unique_ptr<TMapLabels> FLabels;
    QPointer<TCaptionToolbar> FCaptionBar;
};
