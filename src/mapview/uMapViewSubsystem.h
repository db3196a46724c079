#pragma once

// The map view of the main window: navigation, status texts, the scale bar, printing, the
// current layer and the layer commands, wired to the window's controls and actions.

#include "mapview/uCurrentField.h"
#include "mapview/uLayerCommands.h"
#include "mapview/uMapViewActions.h"
#include "mapview/uMapClickSinks.h"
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
    /// The label-state check (see TLayerCommandHooks).
    TLayerCommandHooks layerHooks;
};

class TMapViewSubsystem : public QObject {
    Q_OBJECT
public:
    /// Connects every map, legend and action handler of the map view. Dialogs not set in
    /// `dialogs` are Qt's, over `parts.window`. Takes over the wheel from the map. Throws
    /// std::invalid_argument when a required part is missing. Destroy it before the widgets
    /// it was given (a std::unique_ptr member of the window does so).
    explicit TMapViewSubsystem(TMapViewParts parts, TMapViewDialogs dialogs = {});
    ~TMapViewSubsystem() override;

    /// The program-wide record of the field each layer is classified by.
    TCurrentFields &CurrentFields() { return FCurrentFields; }
    TMapNavigation &Navigation() { return *FNavigation; }
    TMapStatus &Status() { return *FStatus; }
    TMapPrinter &Printer() { return *FPrinter; }
    TLayerCommands &Layers() { return *FLayers; }
    TMapViewDialogs &Dialogs() { return FDialogs; }
    /// The map view's commands, for the window to place.
    const TMapViewActions &Actions() const { return FActions; }
    /// Sets the enabled state and captions of the map view's commands from the session.
    void updateActions();

    /// Where select clicks go (not owned; null: nowhere).
    void SetFeatureSink(IFeatureRecordSink *sink) { FNavigation->SetFeatureSink(sink); }

    /// Runs `command`; an unexpected error goes to the general error report instead of
    /// leaving the event handler.
    void Guarded(const std::function<void()> &command) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void connectAction(QAction *action, std::function<void()> command);
    void connectMap();
    void connectLegend();

    TMapViewParts FParts;
    QPointer<gis::GisViewerWnd> FViewerAlive;
    QPointer<gis::GisControlLegend> FLegendAlive;
    TMapViewDialogs FDialogs;
    TMapViewActions FActions;
    TCurrentFields FCurrentFields;
    std::unique_ptr<TMapNavigation> FNavigation;
    std::unique_ptr<TMapStatus> FStatus;
    std::unique_ptr<TMapPrinter> FPrinter;
    std::unique_ptr<TLayerCommands> FLayers;
};
