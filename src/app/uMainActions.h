#pragma once

// The commands of the main window, as one table: name, caption, hint, whether enabled in
// the window's design, icon, shortcut.

#include <QKeySequence>
#include <QString>

#include <vector>

struct MainActionSpec {
    const char *name;
    const char *caption;
    const char *hint;
    bool enabled;
    const char *icon;        ///< the program's own icon, or nullptr
    const char *themeIcon;   ///< the desktop theme's name for it, or nullptr
    QKeySequence shortcut;
    bool checkable;
};

/// Every action of the main window's action list, in the list's order.
const std::vector<MainActionSpec> &mainActionSpecs();
