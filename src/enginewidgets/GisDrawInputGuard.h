#pragma once

// While the map window draws, it lets the program answer the user between pieces of the
// drawing. The window repaints, busy reports show and the pointer is followed, but input that
// could change the map under the drawing (clicks, keys, the wheel, shortcuts, closing a
// window) must wait: the guard holds it back and stops the draw, and the window hands it on as
// soon as the draw has stopped. Esc only stops the draw. A modal window opened meanwhile (by a
// timer, say) runs its own event loop above the draw and gets its input as usual.

#include <QObject>
#include <QPointer>
#include <QWindow>

#include <functional>
#include <memory>
#include <vector>

class QEvent;

namespace gis {

class GisDrawInputGuard : public QObject {
public:
    /// Watches all input of the application from now on; `stop` is called for input held back
    /// (`byEscape` true for Esc, which is not handed on).
    explicit GisDrawInputGuard(std::function<void(bool byEscape)> stop);
    ~GisDrawInputGuard() override;

    bool heldBack() const { return !m_held.empty(); }
    /// Posts the input held back to where it was going, in its order.
    void handOn();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Held {
        QPointer<QObject> receiver;
        std::unique_ptr<QEvent> event;
    };
    std::function<void(bool)> m_stop;
    QPointer<QWindow> m_modalAtStart;
    std::vector<Held> m_held;
};

} // namespace gis
