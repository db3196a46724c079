#pragma once

// The dialogs the map view asks the user through. Each is a function so that tests (and other
// callers) can answer them; the defaults show Qt's dialogs over `parent`.

#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>

class QPrinter;
class QWidget;

struct TMapViewDialogs {
    /// Asks for a file to open: `filter` in Qt's form, `defaultSuffix` without the dot.
    /// Returns the chosen file, or empty when the user cancels.
    std::function<QString(const QString &filter, const QString &defaultSuffix)> askOpenFile;
    /// Lets the user pick one of `items` (a file's layers); empty when the user cancels.
    std::function<QString(const QString &question, const QStringList &items)> chooseItem;
    /// A Yes/No question; true only for Yes.
    std::function<bool(const QString &question)> confirm;
    /// A plain message with one OK button.
    std::function<void(const QString &text)> showMessage;
    /// An unexpected error of a command (the program's general error report).
    std::function<void(const QString &text)> reportError;
    /// Shows the print preview for `printer`; `paint` draws the page onto a printer when the
    /// preview or the printing asks for it.
    std::function<void(QPrinter &printer, const std::function<void(QPrinter *)> &paint)> printPreview;
    /// Asks for a colour starting at `initial`; an invalid colour when the user cancels (Qt's
    /// colour dialog over the caption toolbar's window when not set).
    std::function<QColor(const QColor &initial)> chooseColour;

    /// Qt's dialogs over `parent` for every function not set.
    void fillDefaults(QWidget *parent);
};
