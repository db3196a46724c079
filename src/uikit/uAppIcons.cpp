/*
 * Picks an icon from the desktop theme or the built-in drawings.
 */
#include "uAppIcons.h"

// Q_INIT_RESOURCE must be used outside any namespace; the static local runs it once.
static void initIconResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(uAppIcons);
        return true;
    }();
    (void)done;
}

QIcon appIcon(const QString &name, const QString &themeName)
{
    initIconResources();
    const QIcon own(QStringLiteral(":/icons/%1.svg").arg(name));
    if (!themeName.isEmpty() && QIcon::hasThemeIcon(themeName))
        return QIcon::fromTheme(themeName, own);
    return own;
}
