#include "mapview/uMapViewSubsystem.h"

#include "enginewidgets/GisControlLegend.h"
#include "enginewidgets/GisControlScale.h"
#include "engine/GisError.h"
#include "enginewidgets/GisViewerWnd.h"
#include "projects/DatasetSession.h"
#include "uikit/uStatusPanels.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

#include <stdexcept>

TMapViewSubsystem::TMapViewSubsystem(TMapViewParts parts, TMapViewDialogs dialogs)
    : FParts(std::move(parts)), FDialogs(std::move(dialogs))
{
    if (!FParts.GIS || !FParts.GIS_Legend || !FParts.StatusBar1 || !FParts.action || !FParts.session)
        throw std::invalid_argument("TMapViewSubsystem needs the map, the legend, the status bar, the actions and the state");
    FDialogs.fillDefaults(FParts.window);
    FViewerAlive = FParts.GIS;
    FLegendAlive = FParts.GIS_Legend;

    gis::GisViewerWnd &viewer = *FParts.GIS;
    QAction *distance = FParts.action(QStringLiteral("aDistance"));
    const QPointer<QAction> distanceButton(distance);
    FNavigation = std::make_unique<TMapNavigation>(viewer, *FParts.StatusBar1,
                                                   [distanceButton]() { return distanceButton && distanceButton->isChecked(); });
    FStatus = std::make_unique<TMapStatus>(viewer, *FParts.StatusBar1, FParts.GIS_ControlScale1,
                                           FParts.action(QStringLiteral("aShowScaleBar")));
    const QPointer<QWidget> window(FParts.window);
    FPrinter = std::make_unique<TMapPrinter>(viewer, FParts.GIS_Legend, FParts.GIS_ControlScale1, FDialogs.printPreview,
                                             [window]() { return window ? double(window->logicalDpiX()) : 96.0; });
    FLayers = std::make_unique<TLayerCommands>(viewer, *FParts.GIS_Legend, *FParts.StatusBar1, FParts.action, *FParts.session,
                                               FCurrentFields, FDialogs, FParts.layerHooks);

    connectAction("aZoomExtents", [this]() { FNavigation->aZoomExtentsExecute(); });
    connectAction("aZoomWindow", [this]() { FNavigation->aZoomWindowExecute(); });
    connectAction("aZoomOut", [this]() { FNavigation->aZoomOutExecute(); });
    connectAction("aZoomIn", [this]() { FNavigation->aZoomInExecute(); });
    connectAction("aPan", [this]() { FNavigation->aPanExecute(); });
    connectAction("aSelect", [this]() { FNavigation->aSelectExecute(); });
    connectAction("aShowScaleBar", [this]() { FStatus->aShowScaleBarExecute(); });
    connectAction("aPrint", [this]() { FPrinter->aPrintExecute(); });
    connectAction("aZoomLayer", [this]() { FLayers->aZoomLayerExecute(); });
    connectAction("aAddLayer", [this]() { FLayers->aAddLayerExecute(); });
    connectAction("aDeleteLayer", [this]() { FLayers->aDeleteLayerExecute(); });
    connectMap();
    connectLegend();
}

TMapViewSubsystem::~TMapViewSubsystem()
{
    if (FViewerAlive) {
        FViewerAlive->setOverlayPainter({});
        FViewerAlive->removeEventFilter(this);
    }
    if (FLegendAlive)
        FLegendAlive->removeEventFilter(this);
}

void TMapViewSubsystem::Guarded(const std::function<void()> &command) const
{
    QString failure;
    try {
        command();
        return;
    } catch (const gis::GisError &error) {
        failure = error.message();
    } catch (const std::exception &error) {
        failure = QString::fromLocal8Bit(error.what());
    }
    if (FDialogs.reportError)
        FDialogs.reportError(failure);
}

void TMapViewSubsystem::connectAction(const char *name, std::function<void()> command)
{
    if (QAction *a = FParts.action(QString::fromLatin1(name)))
        connect(a, &QAction::triggered, this, [this, command = std::move(command)]() { Guarded(command); });
}

void TMapViewSubsystem::connectMap()
{
    gis::GisViewerWnd *viewer = FParts.GIS;
    viewer->setOverlayPainter([this](QPainter &painter) { FNavigation->PaintOverlay(painter); });
    viewer->installEventFilter(this);
    connect(viewer, &gis::GisViewerWnd::mouseMoved, this,
            [this](QMouseEvent *event) { FNavigation->GISMouseMove(event->position().toPoint()); });
    connect(viewer, &gis::GisViewerWnd::mousePressed, this, [this](QMouseEvent *) { FNavigation->GISClick(); });
    connect(viewer, &gis::GisViewerWnd::mouseReleased, this, [this](QMouseEvent *event) {
        const Qt::MouseButton button = event->button();
        const QPoint pos = event->position().toPoint();
        const QPoint global = event->globalPosition().toPoint();
        Guarded([this, button, pos]() { FNavigation->GISMouseUp(button, pos); });
        if (button == Qt::RightButton && FParts.pmnuGIS)
            FParts.pmnuGIS->popup(global);
    });
    connect(viewer, &gis::GisViewerWnd::busy, this, [this](int position, int end) { FStatus->GISBusy(position, end); });
    FStatus->GISResize();
}

void TMapViewSubsystem::connectLegend()
{
    gis::GisControlLegend *legend = FParts.GIS_Legend;
    legend->installEventFilter(this);
    connect(legend, &gis::GisControlLegend::layerClicked, this, [this]() { FLayers->GIS_LegendClick(); });
    if (FParts.pmnuLegend) {
        connect(FParts.pmnuLegend, &QMenu::aboutToShow, this, [this]() { FLayers->pmnuLegendPopup(); });
        connect(legend, &gis::GisControlLegend::layerRightClicked, this,
                [this](const QString &, const QPoint &globalPos) { FParts.pmnuLegend->popup(globalPos); });
    }
}

bool TMapViewSubsystem::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FParts.GIS) {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Move)
            FStatus->GISResize();
        else if (event->type() == QEvent::FocusOut)
            FNavigation->GISExit();
    } else if (watched == FParts.GIS_Legend && event->type() == QEvent::FocusOut) {
        FLayers->GIS_LegendExit();
    }
    return QObject::eventFilter(watched, event);
}
