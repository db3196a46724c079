#pragma once

#include <QApplication>

/// A cursor over the whole program for the lifetime of the object: the hourglass while work
/// runs, or the arrow while a dialog asks something in the middle of it. Restored on every path
/// out of a scope, also when an error is thrown.
class OverrideCursor {
public:
    explicit OverrideCursor(Qt::CursorShape shape = Qt::WaitCursor) { QApplication::setOverrideCursor(shape); }
    ~OverrideCursor() { QApplication::restoreOverrideCursor(); }
    OverrideCursor(const OverrideCursor &) = delete;
    OverrideCursor &operator=(const OverrideCursor &) = delete;
};
