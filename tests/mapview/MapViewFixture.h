#pragma once

// A stand-in for the main window: the map, legend, scale bar, status bar and menus, with the
// map view and the legend's commands wired to them and every dialog answered by the test.

#include "mapview/uMapViewSubsystem.h"
#include "legend/uLegendActions.h"

#include "enginewidgets/GisControlLegend.h"
#include "enginewidgets/GisControlScale.h"
#include "engine/GisLayerVector.h"
#include "enginewidgets/GisViewerWnd.h"
#include "projects/DatasetSession.h"
#include "uikit/uStatusPanels.h"

#include <QAction>
#include <QColor>
#include <QMenu>
#include <QRectF>
#include <QStringList>
#include <QWidget>

#include <map>
#include <memory>

namespace mvtest {

/// Every action the map view touches, named as the main window names them.
inline const QStringList &actionNames()
{
    static const QStringList names = {"aZoomExtents", "aZoomWindow", "aZoomOut", "aZoomIn", "aZoomLayer", "aPan",
                                      "aSelect", "aShowScaleBar", "aPrint", "aAddLayer", "aDeleteLayer", "aLegendFilter",
                                      "aColorChange", "aClearLegend", "aCaptions", "aReset"};
    return names;
}

/// An in-memory vector layer holding one square polygon over `extent`, with `sections`
/// display sections and a "Feature" field valued `feature`.
std::unique_ptr<gis::GisLayerVector> squareLayer(const QString &name, const QRectF &extent, int sections = 1,
                                                 const QString &feature = QStringLiteral("1"));

/// A small RGB GeoTIFF covering `extent` (map units; y up).
QString writeRaster(const QString &path, const QRectF &extent);

/// The dialogs' answers and what they were asked, and the messages the session told.
struct DialogLog {
    QStringList nextFiles;  ///< answers of the open dialog, first first; empty: cancel
    bool answerYes = true;
    QStringList questions;
    QStringList messages;
    QStringList errors;
    QStringList fileFilters;
    std::function<void(QPrinter &, const std::function<void(QPrinter *)> &)> preview;
    QList<QColor> colourInitials; ///< the colours the colour dialog started at
    QColor colourAnswer;          ///< the colour dialog's answer; invalid: cancel
    QList<QStringList> choices;   ///< the items each choice offered
    QString choiceAnswer;         ///< the choice's answer; empty: cancel

    /// Dialogs that answer from this log.
    std::unique_ptr<TMapViewDialogs> dialogs();
    /// Keeps the messages `session` tells (errors apart).
    void listen(DatasetSession &session);
};

class Host {
public:
    Host();
    ~Host();

    QAction *action(const QString &name) const;
    gis::GisMap &map() { return session.map(); }
    /// Adds a layer to the map; returns it.
    gis::GisLayer *add(std::unique_ptr<gis::GisLayer> layer);

    DatasetSession session; ///< declared first: it outlives the widgets showing its map
    QWidget window;
    QWidget *pnlMain = nullptr;
    gis::GisControlLegend *legend = nullptr;
    gis::GisViewerWnd *viewer = nullptr;
    gis::GisControlScale *scale = nullptr;
    TStatusPanels *status = nullptr;
    QMenu *pmnuGIS = nullptr;
    QMenu *pmnuLegend = nullptr;
    DialogLog log;
    /// The label-state check's answer for every vector layer (false: not offered).
    bool labelsApply = false;
    /// The map view's own label-state check instead of labelsApply.
    bool realLabelCheck = false;
    std::unique_ptr<TMapViewSubsystem> mapView;
    std::unique_ptr<TLegendActions> legendActions;

};

} // namespace mvtest
