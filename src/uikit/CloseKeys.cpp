/*
 * Gives a window an action, owned by it, whose shortcuts close it.
 */
#include "CloseKeys.h"

#include <QAction>
#include <QKeySequence>
#include <QList>
#include <QWidget>

namespace closekeys {

void addCloseKeys(QWidget *window, bool withEscape)
{
    auto *close = new QAction(window);
    close->setObjectName(QStringLiteral("aCloseWindow"));
    QList<QKeySequence> keys{QKeySequence(Qt::CTRL | Qt::Key_W)};
    if (withEscape)
        keys << QKeySequence(Qt::Key_Escape);
    close->setShortcuts(keys);
    close->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(close, &QAction::triggered, window, &QWidget::close);
    // Being the window's child is not enough: the shortcuts work only once a widget holds the
    // action.
    window->addAction(close);
}

} // namespace closekeys
