/*
 * Passes the session's signals on to the status bar and looks after the scale bar laid over the
 * map. Status text goes to panel 1 and progress text to panel 0, while busy signals create, move
 * and remove a progress bar. The scale bar is placed from the viewer's size, and its own hidden
 * flag is the state that the toggle reverses.
 */
#include "mapview/uMapStatus.h"

#include "mapview/uStatusProgressBar.h"

#include "enginewidgets/GisControlScale.h"
#include "enginewidgets/GisViewerWnd.h"
#include "projects/DatasetSession.h"
#include "uikit/uStatusPanels.h"

#include <QAction>

TMapStatus::TMapStatus(gis::GisViewerWnd &viewer, TStatusPanels &statusBar, DatasetSession &session,
                       gis::GisControlScale *scaleBar, QAction *aShowScaleBar)
    : FViewer(viewer), FStatusBar(statusBar), FSession(session), FScaleBar(scaleBar), FShowScaleBar(aShowScaleBar)
{
    FStatusFollower = QObject::connect(&session, &DatasetSession::statusTextChanged, &statusBar,
                                       [&statusBar](const QString &text) { statusBar.setPanelText(1, text); });
    FBusyFollower = QObject::connect(&session, &DatasetSession::busy, &statusBar,
                                     [this](int position, int end) { GISBusy(position, end); });
    // The copy of a large database runs in a process of its own while the window repaints.
    FProgressFollower = QObject::connect(&session, &DatasetSession::progress, &statusBar,
                                         [&statusBar](const QString &text) { statusBar.setPanelText(0, text); });
}

TMapStatus::~TMapStatus()
{
    // The connections are tied to the status bar, which can live longer than this object, and the
    // busy handler uses `this`; they must end here.
    QObject::disconnect(FStatusFollower);
    QObject::disconnect(FBusyFollower);
    QObject::disconnect(FProgressFollower);
}

void TMapStatus::GISBusy(int position, int end)
{
    // The pair of numbers carries the state: (0, 0) starts, (30, 100) moves the bar, (-1, -1)
    // ends. A repeated start keeps the existing bar, and a move without a start is ignored.
    if (end <= 0 && position == 0) {
        if (!FProgress)
            FProgress = std::make_unique<TQBStatusPBar>(FStatusBar, 0);
    } else if (end == -1 && position == -1) {
        FProgress.reset();
    } else if (FProgress) {
        FProgress->SetMax(end);
        FProgress->SetPosition(position);
    }
}

void TMapStatus::GISResize()
{
    if (!FScaleBar || !FScaleBar->parentWidget())
        return;
    // The map's rectangle in the scale bar's parent's pixels.
    const QPoint origin = FScaleBar->parentWidget()->mapFromGlobal(FViewer.mapToGlobal(QPoint(0, 0)));
    const int W = FViewer.width();
    const int H = FViewer.height();
    // For a map of 1000 by 600 at origin (0, 0) this gives x 500, y 550 and width 400, so the bar
    // ends 100 pixels before the right edge. Its height is kept.
    FScaleBar->setGeometry(origin.x() + W / 2, origin.y() + H - H / 12, W / 2 - W / 10, FScaleBar->height());
    FScaleBar->raise();
}

bool TMapStatus::ScaleBarVisible() const
{
    // isHidden() tells only whether the bar itself was hidden, so this stays true while the window
    // around it is not on screen.
    return FScaleBar && !FScaleBar->isHidden();
}

QString TMapStatus::ScaleBarText(bool visible)
{
    return visible ? QStringLiteral("Scale bar visible: right click the map to hide it")
                   : QStringLiteral("Scale bar hidden: right click the map to show it");
}

void TMapStatus::aShowScaleBarExecute()
{
    if (!FScaleBar)
        return;
    // The new state is the opposite of the present one: a hidden bar gives true and is shown.
    const bool visible = FScaleBar->isHidden();
    FScaleBar->setVisible(visible);
    if (FShowScaleBar)
        FShowScaleBar->setChecked(visible);
    FSession.setStatusText(ScaleBarText(visible));
}
