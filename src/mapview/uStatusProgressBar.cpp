/*
 * Keeps a progress bar laid over one status bar panel for the lifetime of the object. An event
 * filter on the panel's label repeats the placement whenever the label moves or is resized.
 */
#include "mapview/uStatusProgressBar.h"

#include "uikit/uStatusPanels.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>

TQBStatusPBar::TQBStatusPBar(TStatusPanels &statusBar, int panel) : FPanel(panel), FStatusBar(statusBar)
{
    // The status bar is the Qt parent and may delete the bar first; FProgressBar is a QPointer, so
    // the other methods test it before use.
    FProgressBar = new QProgressBar(&FStatusBar);
    FProgressBar->setObjectName(QStringLiteral("StatusProgressBar"));
    FProgressBar->setTextVisible(false);
    FProgressBar->setRange(0, 100);
    FProgressBar->setValue(0);
    // Follow the panel when the status bar lays it out again.
    if (QLabel *label = FStatusBar.panel(FPanel))
        label->installEventFilter(this);
    placeOverPanel();
    FProgressBar->show();
    FProgressBar->raise();
}

TQBStatusPBar::~TQBStatusPBar()
{
    // Set first, so that events arriving during teardown no longer place the bar.
    FDestroying = true;
    if (QLabel *label = FStatusBar.panel(FPanel))
        label->removeEventFilter(this);
    if (FProgressBar) {
        FProgressBar->setValue(0);
        FProgressBar->hide();
        delete FProgressBar;
    }
    FStatusBar.update();
}

void TQBStatusPBar::SetMax(int maximum)
{
    if (FProgressBar)
        FProgressBar->setMaximum(maximum);
}

int TQBStatusPBar::Max() const
{
    // Reads as 0 once the progress bar is gone.
    return FProgressBar ? FProgressBar->maximum() : 0;
}

void TQBStatusPBar::SetPosition(int position)
{
    if (FProgressBar)
        FProgressBar->setValue(position);
}

int TQBStatusPBar::Position() const
{
    return FProgressBar ? FProgressBar->value() : 0;
}

bool TQBStatusPBar::eventFilter(QObject *watched, QEvent *event)
{
    // The watched object needs no check, as the filter is installed on the panel's label alone.
    if (!FDestroying && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        placeOverPanel();
    return QObject::eventFilter(watched, event);
}

void TQBStatusPBar::placeOverPanel()
{
    if (FProgressBar && !FDestroying)
        FProgressBar->setGeometry(FStatusBar.panelRect(FPanel));
}
