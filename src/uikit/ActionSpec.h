#pragma once

// How a command of the program is described (name, caption, hint, icon, shortcut) and made.
// Each subsystem makes its own commands as typed members from such descriptions.

#include <QKeySequence>

class QAction;
class QObject;

struct ActionSpec {
    const char *name;
    const char *caption;
    const char *hint;
    const char *icon = nullptr;      ///< the program's own icon, or nullptr
    const char *themeIcon = nullptr; ///< the desktop theme's name for it, or nullptr
    QKeySequence shortcut = {};
    bool checkable = false;
};

/// A disabled action made from `spec`, owned by `parent`; its object name is `spec.name`.
QAction *createAction(const ActionSpec &spec, QObject *parent);
