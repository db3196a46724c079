#pragma once

// The dialogs the legend's windows ask the user through. Each is a function so that tests can
// answer them; the defaults show Qt's dialogs.

#include <QColor>
#include <QString>

#include <functional>

class QWidget;

struct TLegendDialogs {
    /// Asks for any colour starting at `initial`; an invalid colour when the user cancels.
    std::function<QColor(const QColor &initial, QWidget *parent)> chooseColour;
    /// An information box with one OK button.
    std::function<void(const QString &text, QWidget *parent)> showMessage;

    /// Qt's dialogs for every function not set.
    void fillDefaults();
};
