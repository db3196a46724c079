#pragma once

// The keys that close a secondary window: Ctrl+W, and Esc for the windows that have no use of
// their own for it. They act wherever the focus is inside the window; a control that takes the
// key for itself first (an open drop-down list, for example) keeps it.

class QWidget;

namespace closekeys {

/// Lets Ctrl+W, and Esc when `withEscape`, close `window` (a top-level window).
void addCloseKeys(QWidget *window, bool withEscape);

} // namespace closekeys
