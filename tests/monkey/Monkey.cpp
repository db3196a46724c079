/*
 * Exercises a running Qt program with random clicks, drags, wheel turns, keys, menu picks and
 * dialog answers until a time limit passes. Timers drive it: each step queues its successor, looks
 * for an open popup, then a modal window, then ordinary windows, and acts on the first kind it
 * finds. All choices draw on one generator seeded from the options, and each action is logged
 * before it is carried out. Once time is up, steps only close what is open, and the finish
 * callback runs when no popup or modal window is left.
 */
#include "Monkey.h"

#include <QAbstractPrintDialog>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPrintPreviewDialog>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

namespace {

/// The keys a run presses; letters and digits are added to them.
const Qt::Key kKeys[] = {Qt::Key_Left,     Qt::Key_Right,  Qt::Key_Up,     Qt::Key_Down,  Qt::Key_Space,  Qt::Key_Return,
                         Qt::Key_Escape,   Qt::Key_Tab,    Qt::Key_Backtab, Qt::Key_Delete, Qt::Key_Backspace, Qt::Key_Home,
                         Qt::Key_End,      Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Plus,  Qt::Key_Minus,  Qt::Key_F1,
                         Qt::Key_F2,       Qt::Key_F5,     Qt::Key_Insert,  Qt::Key_Asterisk};

/// Delivers a mouse event to the widget under it, as the window system does (the event goes up
/// to the parents when the widget does not take it).
void sendMouse(QWidget *widget, QEvent::Type type, const QPoint &pos, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers)
{
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, modifiers, QPointingDevice::primaryPointingDevice());
    // Sets the flag by which Qt tells window system input from events the program makes itself.
    // The helper comes from QtTest and is used here for mouse, wheel and context menu events,
    // despite its name.
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(widget, &event);
}

/// Dialogs a run only closes: clicks inside them could write files (a file dialog's new folder,
/// printing to a file).
bool closeOnly(const QWidget *modal)
{
    // The print preview is not in this list, so a run does click inside it; the print and page
    // setup dialogs it can open are closed.
    return qobject_cast<const QFileDialog *>(modal) || qobject_cast<const QAbstractPrintDialog *>(modal) ||
           qobject_cast<const QPageSetupDialog *>(modal);
}

} // namespace

// The seed is read from `m_options`, not from the parameter, which has been moved from by then.
// This needs `m_options` to be declared before `m_random`.
Monkey::Monkey(Options options) : m_options(std::move(options)), m_random(m_options.seed)
{
    m_log.setFileName(m_options.logFile);
    // Unbuffered, so each line is handed to the file at once and the last action is on record if
    // the program crashes. Append keeps the lines of earlier runs.
    if (!m_options.logFile.isEmpty())
        m_log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
}

// Returns at once; the steps run later from the event loop. `finished` must hold a callable, as it
// is called without a check.
void Monkey::start(std::function<void()> finished)
{
    m_finished = std::move(finished);
    m_clock.start();
    schedule();
}

void Monkey::schedule()
{
    // A single-shot timer of its own for every step: the next step comes even while this one
    // waits in the event loop of a modal window or menu it opened.
    QTimer::singleShot(below(4), [this]() { step(); });
}

void Monkey::step()
{
    const bool timeUp = m_clock.elapsed() > m_options.seconds * 1000;
    // Popups are checked before modal windows because an open popup takes the input first, even
    // over a dialog.
    if (QWidget *popup = QApplication::activePopupWidget()) {
        // The successor is queued before acting: the action may open a menu or dialog and not
        // return until that closes, and only a step already queued can then close it.
        schedule();
        if (timeUp) {
            log(QStringLiteral("close popup %1 with Esc").arg(nameOf(popup)));
            QTest::keyClick(popup, Qt::Key_Escape);
        } else {
            handlePopup(popup);
        }
        return;
    }
    if (QWidget *modal = QApplication::activeModalWidget()) {
        schedule();
        // Once time is up handleModal() is not called at all, so the window is closed without
        // another action in it.
        if (timeUp || !handleModal(modal)) {
            log(QStringLiteral("close modal %1").arg(nameOf(modal)));
            // A dialog is rejected so that its caller sees it as cancelled; other modal windows
            // are just closed.
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                modal->close();
        }
        return;
    }
    if (timeUp) {
        // Steps can nest in the event loops of windows they opened, so more than one may arrive
        // here; the flag lets the callback run once. Nothing is queued on this path, which ends
        // the chain.
        if (!m_finishing) {
            m_finishing = true;
            log(QStringLiteral("time is up after %1 actions").arg(m_count));
            m_finished();
        }
        return;
    }
    schedule();
    QList<QWidget *> windows;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        // Tooltips, popups and splash screens are left out, and so is the main window, which is
        // weighed separately below: it gets 85 of 100 steps while others are open and every step
        // when none is.
        if (w->isVisible() && !w->isMinimized() && w != m_options.mainWindow && w->windowType() != Qt::ToolTip &&
            w->windowType() != Qt::Popup && w->windowType() != Qt::SplashScreen)
            windows << w;
    }
    // Mostly the main window; the others as they open.
    if (m_options.mainWindow && (windows.isEmpty() || chance(0.85)))
        act(visibleWidgetsOf(m_options.mainWindow));
    else if (!windows.isEmpty())
        act(visibleWidgetsOf(windows[below(int(windows.size()))]));
}

bool Monkey::handlePopup(QWidget *popup)
{
    // One draw is split into bands: 30% Esc, 10% a click outside, 10% an arrow key, and the
    // remaining half a pick from the menu or a click in another kind of popup.
    const double r = std::uniform_real_distribution<double>(0, 1)(m_random);
    if (r < 0.3) {
        log(QStringLiteral("Esc on popup %1").arg(nameOf(popup)));
        QTest::keyClick(popup, Qt::Key_Escape);
    } else if (r < 0.4) {
        // Outside the popup: it closes.
        const QPoint outside(popup->width() + 5 + below(50), popup->height() + 5 + below(50));
        // The point lies 5 to 54 pixels beyond the lower right corner, in the popup's own
        // coordinates.
        log(QStringLiteral("click outside popup %1").arg(nameOf(popup)));
        // The press may close or even delete the popup. QPointer turns null on deletion, and the
        // visibility test covers a popup that was only hidden.
        const QPointer<QWidget> alive(popup);
        sendMouse(popup, QEvent::MouseButtonPress, outside, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        if (alive && alive->isVisible())
            sendMouse(popup, QEvent::MouseButtonRelease, outside, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    } else if (r < 0.5) {
        const Qt::Key k = chance(0.5) ? Qt::Key_Down : Qt::Key_Up;
        log(QStringLiteral("key %1 on popup %2").arg(QKeySequence(k).toString(), nameOf(popup)));
        QTest::keyClick(popup, k);
    } else if (auto *menu = qobject_cast<QMenu *>(popup)) {
        pickFromMenu(menu);
    } else {
        // A combo box's list and the like: a click somewhere in it.
        const QList<QWidget *> inside = visibleWidgetsOf(popup);
        // The list begins with the popup itself, so a popup without visible children is still
        // clicked.
        QWidget *target = pick(inside);
        click(target ? target : popup, somewhereIn(target ? target : popup), false);
    }
    return true;
}

// Clicks a random entry at its place in the menu, as a user would, instead of triggering the
// action directly. Disabled entries stay among the choices, while the forbidden action and entries
// without an area are left out.
void Monkey::pickFromMenu(QMenu *menu)
{
    QList<QAction *> choices;
    for (QAction *a : menu->actions()) {
        if (a->isVisible() && !a->isSeparator() && a != m_options.forbidden && !menu->actionGeometry(a).isEmpty())
            choices << a;
    }
    // Esc closes a menu that offers nothing, so the run does not keep coming back to it.
    if (choices.isEmpty()) {
        log(QStringLiteral("Esc on empty menu %1").arg(nameOf(menu)));
        QTest::keyClick(menu, Qt::Key_Escape);
        return;
    }
    QAction *a = choices[below(int(choices.size()))];
    const QPoint at = menu->actionGeometry(a).center();
    log(QStringLiteral("pick \"%1\"%2 from menu %3").arg(a->text(), a->isEnabled() ? QString() : QStringLiteral(" (disabled)"),
                                                         nameOf(menu)));
    // Choosing an entry can run a whole dialog before sendMouse() returns, and the menu may be
    // gone afterwards.
    const QPointer<QMenu> alive(menu);
    sendMouse(menu, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    if (alive && alive->isVisible())
        sendMouse(menu, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
}

// Returns true when it has acted on the window and false when step() should close it.
bool Monkey::handleModal(QWidget *modal)
{
    if (auto *files = qobject_cast<QFileDialog *>(modal)) {
        // Opening a file of the dataset now and then; never saving over one.
        if (files->acceptMode() == QFileDialog::AcceptOpen && !m_options.files.isEmpty() && chance(0.5)) {
            const QString file = m_options.files[below(int(m_options.files.size()))];
            log(QStringLiteral("choose %1 in file dialog").arg(file));
            files->selectFile(file);
            // accept() is protected in QFileDialog, so it is called by name through the
            // meta-object system.
            QMetaObject::invokeMethod(files, "accept"); // as its Open button does
            return true;
        }
        // Saving: mostly a new file of the type offered (an export starts, and the run goes on
        // while it is written), now and then a file of the dataset, which must be refused.
        if (files->acceptMode() == QFileDialog::AcceptSave && !m_options.saveFolder.isEmpty() && chance(0.5)) {
            QString file;
            // A fifth of the half that save at all, so about one save dialog in ten is given an
            // existing file of the dataset.
            if (!m_options.files.isEmpty() && chance(0.2)) {
                file = m_options.files[below(int(m_options.files.size()))];
            } else {
                const QString suffix = files->defaultSuffix().isEmpty() ? QStringLiteral("csv") : files->defaultSuffix();
                // The counter makes each name new within the run: saved-1.csv, saved-2.csv and so
                // on, with csv standing in when the dialog has no default suffix.
                file = QStringLiteral("%1/saved-%2.%3").arg(m_options.saveFolder).arg(++m_saved).arg(suffix);
            }
            log(QStringLiteral("save as %1 in file dialog").arg(file));
            files->selectFile(file);
            QMetaObject::invokeMethod(files, "accept");
            return true;
        }
        return false;
    }
    // Ordinary dialogs are closed on about 3 visits in 10 and acted on otherwise, so the run does
    // not stay in one for long.
    if (closeOnly(modal) || chance(0.3))
        return false;
    act(visibleWidgetsOf(modal));
    return true;
}

// Performs one random action in the window that `targets` belong to. The widgets must share one
// window, because points are converted through its coordinates.
void Monkey::act(const QList<QWidget *> &targets)
{
    if (targets.isEmpty())
        return;
    QWidget *window = targets.front()->window();
    // A point somewhere in the window, or in one of its widgets; the event goes to the widget
    // that is there.
    QPoint inWindow;
    // Half of the points are spread over the window, which favours large widgets; the other half
    // start from a random widget, so small buttons get their share.
    if (chance(0.5)) {
        inWindow = somewhereIn(window);
    } else {
        QWidget *w = pick(targets);
        inWindow = w->mapTo(window, somewhereIn(w));
    }
    // Looks up the widget at the point again, since the one picked may be covered or have a child
    // there.
    QWidget *target = window->childAt(inWindow);
    if (!target)
        target = window;
    const QPoint at = target->mapFrom(window, inWindow);

    // Out of 100: 30 clicks, 5 double clicks, 12 right clicks, 10 drags, 15 wheel turns, 26 keys
    // and 2 resizes. In windows other than the main one, those last 2 do nothing.
    const int r = below(100);
    if (r < 30)
        click(target, at, false);
    else if (r < 35)
        click(target, at, true);
    else if (r < 47)
        rightClick(target, at);
    else if (r < 57) {
        QWidget *w = pick(targets);
        // The end point may lie in another widget, but it is expressed in the coordinates of the
        // one where the drag starts, because that widget receives the moves and the release.
        drag(target, at, target->mapFrom(window, w->mapTo(window, somewhereIn(w))));
    } else if (r < 72)
        wheel(target, at);
    else if (r < 98)
        key(window);
    else if (window == m_options.mainWindow)
        resizeMainWindow();
}

void Monkey::click(QWidget *target, const QPoint &at, bool twice)
{
    // One click in ten carries a modifier, Shift or Ctrl with equal chance.
    const Qt::KeyboardModifiers modifiers = chance(0.1) ? (chance(0.5) ? Qt::ShiftModifier : Qt::ControlModifier) : Qt::NoModifier;
    log(QStringLiteral("%1 at %2 (%3,%4)%5")
            .arg(twice ? QStringLiteral("double click") : QStringLiteral("click"), nameOf(target))
            .arg(at.x())
            .arg(at.y())
            .arg(modifiers ? QStringLiteral(" with a modifier") : QString()));
    // A click can delete its own target, a button that closes its dialog for instance, so the
    // pointer is tested before each further event.
    const QPointer<QWidget> alive(target);
    sendMouse(target, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, modifiers);
    if (alive)
        sendMouse(target, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, modifiers);
    // A double click arrives from Qt as press, release, double click, release; the second press is
    // replaced, not added.
    if (twice && alive)
        sendMouse(target, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton, modifiers);
    if (twice && alive)
        sendMouse(target, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, modifiers);
}

void Monkey::rightClick(QWidget *target, const QPoint &at)
{
    log(QStringLiteral("right click at %1 (%2,%3)").arg(nameOf(target)).arg(at.x()).arg(at.y()));
    // As on X11: the press, the context menu event, the release.
    const QPointer<QWidget> alive(target);
    sendMouse(target, QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    if (alive) {
        // The handler may show a menu and wait in its event loop here, so the target is tested
        // once more before the release.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
        QSpontaneKeyEvent::setSpontaneous(&menu);
        qApp->notify(target, &menu);
    }
    if (alive)
        sendMouse(target, QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton, Qt::NoModifier);
}

void Monkey::drag(QWidget *target, const QPoint &from, const QPoint &to)
{
    const Qt::MouseButton button = chance(0.85) ? Qt::LeftButton : (chance(0.5) ? Qt::RightButton : Qt::MiddleButton);
    log(QStringLiteral("drag with button %1 at %2 from (%3,%4) to (%5,%6)")
            .arg(int(button))
            .arg(nameOf(target))
            .arg(from.x())
            .arg(from.y())
            .arg(to.x())
            .arg(to.y()));
    const QPointer<QWidget> alive(target);
    sendMouse(target, QEvent::MouseButtonPress, from, button, button, Qt::NoModifier);
    const int moves = 1 + below(4);
    for (int i = 1; i <= moves && alive; ++i) {
        // The moves are evenly spaced and the last one is exactly `to`. From (0,0) to (30,0) in 3
        // moves gives (10,0), (20,0) and (30,0).
        const QPoint p = from + (to - from) * i / moves;
        // A move reports no button of its own; the one held down is passed in the set of pressed
        // buttons.
        sendMouse(target, QEvent::MouseMove, p, Qt::NoButton, button, Qt::NoModifier);
    }
    if (alive)
        sendMouse(target, QEvent::MouseButtonRelease, to, button, Qt::NoButton, Qt::NoModifier);
}

void Monkey::wheel(QWidget *target, const QPoint &at)
{
    // One or two notches in either direction: 120, 240, -120 or -240.
    const int delta = (chance(0.5) ? 120 : -120) * (1 + below(2));
    const Qt::KeyboardModifiers modifiers = chance(0.1) ? Qt::ControlModifier : Qt::NoModifier;
    log(QStringLiteral("wheel %1 at %2 (%3,%4)").arg(delta).arg(nameOf(target)).arg(at.x()).arg(at.y()));
    QWheelEvent event(QPointF(at), QPointF(target->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(target, &event);
}

void Monkey::key(QWidget *window)
{
    Qt::Key k;
    // 70% come from the table, 20% are letters and 10% digits; the letter and digit key codes are
    // consecutive, so an offset is enough.
    const int r = below(100);
    if (r < 70)
        k = kKeys[below(int(std::size(kKeys)))];
    else if (r < 90)
        k = Qt::Key(Qt::Key_A + below(26));
    else
        k = Qt::Key(Qt::Key_0 + below(10));
    // 70% without a modifier, 15% Ctrl, 10% Shift and 5% Alt.
    const int m = below(100);
    const Qt::KeyboardModifiers modifiers = m < 70 ? Qt::NoModifier
                                            : m < 85 ? Qt::ControlModifier
                                            : m < 95 ? Qt::ShiftModifier
                                                     : Qt::AltModifier;
    // The window the user types into is the active one.
    if (QApplication::activeWindow() != window)
        window->activateWindow();
    // Activation may take effect only later, so the focus can still be in another window; the key
    // then goes to the window itself.
    QWidget *focus = QApplication::focusWidget();
    QWidget *target = focus && focus->window() == window ? focus : window;
    log(QStringLiteral("key %1 on %2").arg(QKeySequence(QKeyCombination(modifiers, k)).toString(), nameOf(target)));
    QTest::keyClick(target, k, modifiers);
}

void Monkey::resizeMainWindow()
{
    QWidget *w = m_options.mainWindow;
    // Gives widths from 700 to 1399 and heights from 522 to 921.
    const QSize size(700 + below(700), 522 + below(400));
    log(QStringLiteral("resize the main window to %1x%2").arg(size.width()).arg(size.height()));
    w->resize(size);
}

// The window always comes first, even when it has no visible children; act() and handlePopup()
// rely on the list not being empty.
QList<QWidget *> Monkey::visibleWidgetsOf(QWidget *window) const
{
    QList<QWidget *> widgets{window};
    for (QWidget *w : window->findChildren<QWidget *>()) {
        // findChildren() also returns the contents of dialogs owned by this window, which the
        // window() test drops.
        if (w->isVisible() && w->window() == window && !w->rect().isEmpty())
            widgets << w;
    }
    return widgets;
}

QWidget *Monkey::pick(const QList<QWidget *> &widgets)
{
    return widgets.isEmpty() ? nullptr : widgets[below(int(widgets.size()))];
}

QPoint Monkey::somewhereIn(const QWidget *widget)
{
    // At least 1 is passed to below(), so a widget without width or height yields 0 instead of an
    // empty range.
    return {below(std::max(1, widget->width())), below(std::max(1, widget->height()))};
}

void Monkey::log(const QString &text)
{
    // Counts actions even when no log file is open, since the closing message reports the total.
    ++m_count;
    if (m_log.isOpen())
        m_log.write(QStringLiteral("%1 %2 ms: %3\n").arg(m_count).arg(m_clock.elapsed()).arg(text).toUtf8());
}

// Gives a widget a name for the log: its own if the program set one, otherwise its class and the
// nearest named parent, such as "QToolButton in tools".
QString Monkey::nameOf(const QWidget *widget)
{
    if (!widget)
        return QStringLiteral("?");
    // Qt's own parts are named "qt_..."; the nearest parent the program named tells where they are.
    const auto named = [](const QWidget *w) { return !w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")); };
    if (named(widget))
        return widget->objectName();
    const QString name = QString::fromLatin1(widget->metaObject()->className());
    if (widget->isWindow())
        return name;
    for (const QWidget *p = widget->parentWidget(); p; p = p->parentWidget()) {
        if (named(p))
            return name + QStringLiteral(" in ") + p->objectName();
        // The search ends at the window: if that has no name either, its class name is used.
        if (p->isWindow())
            return name + QStringLiteral(" in ") + QString::fromLatin1(p->metaObject()->className());
    }
    return name;
}
