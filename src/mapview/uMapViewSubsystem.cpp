/*
 * Builds the map view's helper objects and routes the window's signals and events to them. The
 * constructor checks the required parts, makes the helpers in the order they need one another,
 * then connects the actions, the map, the legend and the session. A triggered action runs through
 * Guarded, which turns a standard exception into a message told by the session. For labelling, the
 * caption toolbar's look goes to FLabels, and a changed text colour comes back to the toolbar.
 * Enabled states are worked out afresh from the session in updateActions.
 */
#include "mapview/uMapViewSubsystem.h"

#include "common/ErrorMessage.h"

#include "enginewidgets/GisControlLegend.h"
#include "enginewidgets/GisControlScale.h"
#include "engine/GisError.h"
#include "enginewidgets/GisViewerWnd.h"
#include "projects/DatasetSession.h"
#include "uikit/OverrideCursor.h"
#include "uikit/uStatusPanels.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

#include <stdexcept>

TMapViewSubsystem::TMapViewSubsystem(TMapViewParts parts, std::unique_ptr<TMapViewDialogs> dialogs)
    : FParts(std::move(parts)), FDialogs(std::move(dialogs)), FActions(this)
{
    // The code below dereferences these four pointers; the menus, the scale bar and the window are
    // optional.
    if (!FParts.GIS || !FParts.GIS_Legend || !FParts.StatusBar1 || !FParts.session)
        throw std::invalid_argument("TMapViewSubsystem needs the map, the legend, the status bar and the session");
    if (!FDialogs)
        FDialogs = std::make_unique<TMapViewDialogs>(FParts.window);
    // The destructor must know whether these widgets still exist, which the plain pointers in
    // FParts cannot tell; a QPointer turns null when its widget is deleted.
    FViewerAlive = FParts.GIS;
    FLegendAlive = FParts.GIS_Legend;

    gis::GisViewerWnd &viewer = *FParts.GIS;
    FNavigation = std::make_unique<TMapNavigation>(viewer, *FParts.StatusBar1, *FParts.session);
    FStatus = std::make_unique<TMapStatus>(viewer, *FParts.StatusBar1, *FParts.session, FParts.GIS_ControlScale1,
                                           FActions.aShowScaleBar);
    // Captured as a QPointer, so the resolution falls back to 96 pixels per inch when there is no
    // window or it has been deleted.
    const QPointer<QWidget> window(FParts.window);
    FPrinter = std::make_unique<TMapPrinter>(viewer, FParts.GIS_Legend, FParts.GIS_ControlScale1,
                                             [this](QPrinter &printer, const std::function<void(QPrinter *)> &paint) {
                                                 FDialogs->printPreview(printer, paint);
                                             },
                                             [window]() { return window ? double(window->logicalDpiX()) : 96.0; });
    FLabels = std::make_unique<TMapLabels>(FParts.session->map());
    // A hook set by the caller wins. The fallback must be in place before FLayers is built,
    // because the hooks are handed over there.
    if (!FParts.layerHooks.labelStateCheck) {
        FParts.layerHooks.labelStateCheck = [this](gis::GisLayer &layer, QString *caption) {
            return FLabels->LabelStateCheck(layer, caption);
        };
    }
    FLayers = std::make_unique<TLayerCommands>(viewer, *FParts.GIS_Legend, *FParts.StatusBar1, FActions, *FParts.session,
                                               *FDialogs, FParts.layerHooks);
    // Made without a parent here; once placed, a parent widget may delete it first, and the
    // QPointer then turns null.
    FCaptionBar = new TCaptionToolbar([this](const QColor &initial) { return FDialogs->chooseColour(initial); });
    // The map gets the keyboard focus back even when relabelling throws a standard exception,
    // because Guarded catches it first.
    connect(FCaptionBar, &TCaptionToolbar::captionChosen, this, [this]() {
        Guarded([this]() { Relabel(); });
        FParts.GIS->setFocus();
    });
    connect(FCaptionBar, &TCaptionToolbar::lookChanged, this, [this]() { Guarded([this]() { Relabel(); }); });

    connectAction(FActions.aZoomExtents, [this]() { FNavigation->aZoomExtentsExecute(); });
    connectAction(FActions.aZoomWindow, [this]() { FNavigation->aZoomWindowExecute(); });
    connectAction(FActions.aZoomOut, [this]() { FNavigation->aZoomOutExecute(); });
    connectAction(FActions.aZoomIn, [this]() { FNavigation->aZoomInExecute(); });
    connectAction(FActions.aPan, [this]() { FNavigation->aPanExecute(); });
    connectAction(FActions.aSelect, [this]() { FNavigation->aSelectExecute(); });
    connectAction(FActions.aShowScaleBar, [this]() { FStatus->aShowScaleBarExecute(); });
    connectAction(FActions.aPrint, [this]() { FPrinter->aPrintExecute(); });
    connectAction(FActions.aZoomLayer, [this]() { FLayers->aZoomLayerExecute(); });
    connectAction(FActions.aAddLayer, [this]() { FLayers->aAddLayerExecute(); });
    connectAction(FActions.aDeleteLayer, [this]() { FLayers->aDeleteLayerExecute(); });
    connectAction(FActions.aFont, [this]() { Relabel(); });
    connectAction(FActions.aCaptions, [this]() { aCaptionsExecute(); });
    connectMap();
    connectLegend();

    DatasetSession &session = *FParts.session;
    connect(&session, &DatasetSession::opened, this, [this]() {
        FLayers->RefreshCurrentLayer(QString());
        FParts.session->setStatusText(TMapStatus::ScaleBarText(true));
    });
    connect(&session, &DatasetSession::closed, this, &TMapViewSubsystem::updateActions);
    connect(&session, &DatasetSession::currentLayerChanged, this, [this](const QString &name) {
        FLayers->ShowCurrentLayer(name);
        updateActions();
    });
    // A layer of the category tree added for a classification shows without labels.
    connect(&session, &DatasetSession::labelsOffRequested, this, &TMapViewSubsystem::LabelsOff);
    connect(&session.modalState(), &ModalState::changed, this, &TMapViewSubsystem::updateActions);
    updateActions();
}

TCurrentFields &TMapViewSubsystem::CurrentFields()
{
    return FParts.session->layerFields();
}

void TMapViewSubsystem::updateActions()
{
    // Both conditions must hold: with a dataset open, a modal state that forbids commands still
    // disables what is set here.
    const bool open = FParts.session->isOpen() && FParts.session->modalState().allowsCommands();
    // aZoomLayer, aDeleteLayer and aCaptions are left out of this list, so an open dataset alone
    // does not enable them here.
    for (QAction *a : {FActions.aZoomExtents, FActions.aZoomWindow, FActions.aZoomOut, FActions.aZoomIn, FActions.aPan,
                       FActions.aAddLayer, FActions.aSelect, FActions.aFont, FActions.aPrint, FActions.aShowScaleBar})
        a->setEnabled(open);
    for (QWidget *tool : FCaptionBar->tools())
        tool->setEnabled(open);
    FLayers->updateActions();
}

void TMapViewSubsystem::Relabel()
{
    {
        const OverrideCursor wait;
        TLabelLook look = FCaptionBar->look();
        // FLabels may replace the text colour in the look, so the earlier colour is kept and the
        // toolbar is written to only when the two differ.
        const quint32 textColour = look.textColor;
        const TMapLabels::Result result = FLabels->Relabel(look);
        if (look.textColor != textColour)
            FCaptionBar->setTextColour(look.textColor);
        if (result == TMapLabels::Result::NoLayer)
            FParts.session->tell(QStringLiteral("There is no layer to label"), false);
    }
    // The window stays hidden while a dataset opens; labelling is the last step that shows it.
    if (FParts.window && !FParts.window->isVisible())
        FParts.window->show();
}

void TMapViewSubsystem::SelectLabels(int choice)
{
    // The choice goes to the toolbar first because Relabel reads the look back from there.
    FCaptionBar->setChoice(choice);
    Relabel();
}

void TMapViewSubsystem::LabelsOff()
{
    // Without this test a repeated request would label the map again and, through Relabel, could
    // show the window while it is still meant to be hidden.
    if (FCaptionBar->look().choice != TLabelLook::NoLabels)
        SelectLabels(TLabelLook::NoLabels);
}

void TMapViewSubsystem::aCaptionsExecute()
{
    if (gis::GisLayer *layer = FParts.GIS_Legend->selectedLayer())
        FLabels->ToggleLabels(*layer);
}

TMapViewSubsystem::~TMapViewSubsystem()
{
    // The toolbar goes while FDialogs still exists, as its colour chooser calls into it. If a
    // parent has already deleted it, the pointer is null and the delete does nothing.
    delete FCaptionBar.data();
    // The filters come off before the members that eventFilter uses are destroyed; a widget
    // already gone is skipped.
    if (FViewerAlive)
        FViewerAlive->removeEventFilter(this);
    if (FLegendAlive)
        FLegendAlive->removeEventFilter(this);
}

void TMapViewSubsystem::Guarded(const std::function<void()> &command) const
{
    // The text is kept and told after the catch block, so the exception is finished with before a
    // message may wait for the user. Exceptions not derived from std::exception pass through.
    QString failure;
    try {
        command();
        return;
    } catch (const std::exception &error) {
        failure = errorMessage(error);
    }
    FParts.session->tell(failure, true);
}

void TMapViewSubsystem::connectAction(QAction *action, std::function<void()> command)
{
    connect(action, &QAction::triggered, this, [this, command = std::move(command)]() { Guarded(command); });
}

void TMapViewSubsystem::connectMap()
{
    gis::GisViewerWnd *viewer = FParts.GIS;
    // Size, position and focus changes reach this object as events, through eventFilter; the rest
    // comes by signals.
    viewer->installEventFilter(this);
    connect(viewer, &gis::GisViewerWnd::mouseMoved, this,
            [this](QMouseEvent *event) { FNavigation->GISMouseMove(event->position().toPoint()); });
    connect(viewer, &gis::GisViewerWnd::mousePressed, this, [this](QMouseEvent *) { FNavigation->GISClick(); });
    connect(viewer, &gis::GisViewerWnd::mouseReleased, this, [this](QMouseEvent *event) {
        if (event->button() == Qt::RightButton && FParts.pmnuGIS)
            FParts.pmnuGIS->popup(event->globalPosition().toPoint());
    });
    connect(viewer, &gis::GisViewerWnd::busy, this, [this](int position, int end) { FStatus->GISBusy(position, end); });
    // What a draw could not read (a category's query, a layer's file) is told, each once, after
    // the draw has ended (a message box waits for the user: not inside the drawing's own path).
    connect(
        viewer, &gis::GisViewerWnd::warned, this,
        [this](const QStringList &problems) {
            FParts.session->tell(QStringLiteral("Some of the map could not be read and is not shown as it should be:\n\n") +
                                     problems.join(QLatin1Char('\n')),
                                 false);
        },
        Qt::QueuedConnection);
    // The filter sees later changes of size or place, so the scale bar is placed once here for the
    // present ones.
    FStatus->GISResize();
}

void TMapViewSubsystem::connectLegend()
{
    gis::GisControlLegend *legend = FParts.GIS_Legend;
    legend->installEventFilter(this);
    connect(legend, &gis::GisControlLegend::layerClicked, this, [this]() { FLayers->GIS_LegendClick(); });
    if (FParts.pmnuLegend) {
        // The popup() call below also emits aboutToShow, so FLayers can prepare the menu before it
        // appears.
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
    // The base class returns false, so the widget still receives the event after it has been acted
    // on here.
    return QObject::eventFilter(watched, event);
}
