#pragma once

class QToolBar;
class QWidget;

/// Gives every toolbar of `form` the program's look: fixed in place, flat, wrapping.
void NormaliseToolbars(QWidget *form);
/// The look of one toolbar.
void NormaliseToolBar(QToolBar *toolbar);
