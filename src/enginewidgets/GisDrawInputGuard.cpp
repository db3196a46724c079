/*
 * Filters the whole application's events while it exists, queues copies of user input and calls
 * the stop callback for each one. handOn() later posts the copies in the order they came.
 * Painting, timers and pointer moves are not in the list and pass through.
 */
#include "enginewidgets/GisDrawInputGuard.h"

#include <QGuiApplication>
#include <QKeyEvent>

namespace gis {
namespace {

bool mustWait(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::Close:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

} // namespace

// The modal window open at the start is remembered, so a draw begun under a dialog still holds
// back that dialog's input.
GisDrawInputGuard::GisDrawInputGuard(std::function<void(bool byEscape)> stop)
    : m_stop(std::move(stop)), m_modalAtStart(QGuiApplication::modalWindow())
{
    QCoreApplication::instance()->installEventFilter(this);
}

GisDrawInputGuard::~GisDrawInputGuard()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool GisDrawInputGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (!mustWait(event->type()) || QGuiApplication::modalWindow() != m_modalAtStart)
        return false;
    // Only the press is swallowed; the release of Esc is held like other keys.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        m_stop(true);
        return true;
    }
    // Qt owns the event and it ends with its delivery, so a copy is kept.
    m_held.push_back(Held{watched, std::unique_ptr<QEvent>(event->clone())});
    m_stop(false);
    return true;
}

void GisDrawInputGuard::handOn()
{
    for (Held &held : m_held) {
        // postEvent() takes ownership, hence release(). A receiver destroyed meanwhile reads as
        // null, and clear() frees its event. Delivery comes later from the event loop, and a guard
        // still alive then would hold the input again.
        if (held.receiver)
            QCoreApplication::postEvent(held.receiver, held.event.release());
    }
    m_held.clear();
}

} // namespace gis
