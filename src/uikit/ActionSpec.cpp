/*
 * Fills a new QAction from a description, with fallbacks for an empty hint and a missing icon.
 */
#include "uikit/ActionSpec.h"

#include "uikit/uAppIcons.h"

#include <QAction>

QAction *createAction(const ActionSpec &spec, QObject *parent)
{
    auto *a = new QAction(QString::fromUtf8(spec.caption), parent);
    a->setObjectName(QString::fromLatin1(spec.name));
    const QString hint = QString::fromUtf8(spec.hint);
    // An empty hint shows the caption as the tool tip, while the status tip stays empty.
    a->setToolTip(hint.isEmpty() ? a->text() : hint);
    a->setStatusTip(hint);
    a->setEnabled(false);
    a->setCheckable(spec.checkable);
    // A theme name without an own icon is used only when the theme has it.
    if (spec.icon)
        a->setIcon(appIcon(QString::fromLatin1(spec.icon), spec.themeIcon ? QString::fromLatin1(spec.themeIcon) : QString()));
    else if (spec.themeIcon && QIcon::hasThemeIcon(QString::fromLatin1(spec.themeIcon)))
        a->setIcon(QIcon::fromTheme(QString::fromLatin1(spec.themeIcon)));
    if (!spec.shortcut.isEmpty())
        a->setShortcut(spec.shortcut);
    return a;
}
