#pragma once

#include <QIcon>
#include <QString>

/// The icon named `name`: the desktop theme's icon `themeName` when the theme has one, else
/// the program's own drawing (":/icons/<name>.svg"), so that a desktop without an icon
/// theme still shows every button.
QIcon appIcon(const QString &name, const QString &themeName = {});
