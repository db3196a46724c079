/*
 * Turns map commands and pointer events into calls on the viewer, the status bar and the session.
 * The constructor aims the select tool at one layer and connects its signal; from then on a click
 * without Ctrl passes the shape to FeatureClicked(), which reads its number and hands it to the
 * session's selection. The zoom, pan and select commands act on the viewer alone.
 */
#include "mapview/uMapNavigation.h"

#include "uikit/OverrideCursor.h"

#include "engine/GisLayerVector.h"
#include "enginewidgets/GisViewerWnd.h"
#include "uikit/uStatusPanels.h"
#include "projects/DatasetSession.h"
#include "projects/FixedLayerNames.h"


namespace {

const QString kFeatureField = QStringLiteral("Feature");
constexpr double kSelectTolerancePixels = 5;

} // namespace

TMapNavigation::TMapNavigation(gis::GisViewerWnd &viewer, TStatusPanels &statusBar, DatasetSession &session)
    : FViewer(viewer), FStatusBar(statusBar), FSession(session)
{
    gis::GisSelectTool &select = viewer.selectTool();
    select.setTarget(layernames::Features, kSelectTolerancePixels);
    QObject::connect(&select, &gis::GisSelectTool::shapeSelected, &select,
                     [this](const gis::GisLayerVector &features, std::uint32_t shape, Qt::KeyboardModifiers modifiers) {
                         // Ctrl+click narrows the finds explored instead (the Explore panel's).
                         if (!modifiers.testFlag(Qt::ControlModifier))
                             FeatureClicked(features, shape);
                     });
}

void TMapNavigation::aZoomExtentsExecute()
{
    const OverrideCursor wait;
    FViewer.fullExtent();
}

void TMapNavigation::aZoomWindowExecute()
{
    // The hourglass covers only the change of mode, not the user's drawing of the window
    // afterwards.
    const OverrideCursor wait;
    FViewer.setMode(gis::GisViewerWnd::Mode::Zoom);
}

void TMapNavigation::aZoomOutExecute()
{
    const OverrideCursor wait;
    // Exact inverse of aZoomInExecute(): a zoom of 3 becomes 1.5, and zooming in makes it 3 again.
    FViewer.setZoom(FViewer.zoom() / 2);
}

void TMapNavigation::aZoomInExecute()
{
    const OverrideCursor wait;
    FViewer.setZoom(FViewer.zoom() * 2);
}

void TMapNavigation::aPanExecute()
{
    FViewer.setMode(gis::GisViewerWnd::Mode::Drag);
}

void TMapNavigation::aSelectExecute()
{
    FViewer.setMode(gis::GisViewerWnd::Mode::Select);
}

void TMapNavigation::GISMouseMove(QPoint pos)
{
    // Returning here also leaves the keyboard focus where it is.
    if (FViewer.map().extent().isEmpty())
        return;
    const QPointF point = FViewer.screenToMap(pos);
    // Rounded to two decimals: 1234.567 shows as "X: 1234.57".
    FStatusBar.setPanelText(3, QString::asprintf("X: %.2f", point.x()));
    FStatusBar.setPanelText(4, QString::asprintf("Y: %.2f", point.y()));
    if (!FViewer.hasFocus())
        FViewer.setFocus();
}

void TMapNavigation::FeatureClicked(const gis::GisLayerVector &features, std::uint32_t shape)
{
    const QString text = features.attributeText(shape, kFeatureField);
    // Without a number the user is told the text found, and the earlier choice stays.
    const std::optional<qint64> number = SelectionModel::numberOf(text);
    if (!number) {
        FSession.tell(QStringLiteral("The feature clicked has no feature number (") + text + QStringLiteral(")."), true);
        return;
    }
    // Declared after the check, so the message above is given without the hourglass.
    const OverrideCursor wait;
    FSession.selection().choose(SelectionModel::Kind::Feature, *number);
}
