#pragma once

// The dialogs the map view asks the user through: Qt's dialogs over the window given. A test
// answers them by overriding the ones it meets. Messages are not dialogs of the map view: they
// go through the session's message channel.

#include <QColor>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QPrinter;
class QWidget;

class TMapViewDialogs {
public:
    /// Qt's dialogs over `parent` (which may be null).
    explicit TMapViewDialogs(QWidget *parent = nullptr);
    virtual ~TMapViewDialogs();

    /// Asks for a file to open: `filter` in Qt's form, `defaultSuffix` without the dot.
    /// Returns the chosen file, or empty when the user cancels.
    virtual QString askOpenFile(const QString &filter, const QString &defaultSuffix);
    /// Lets the user pick one of `items` (a file's layers); empty when the user cancels.
    virtual QString chooseItem(const QString &question, const QStringList &items);
    /// A Yes/No question; true only for Yes.
    virtual bool confirm(const QString &question);
    /// Shows the print preview for `printer`; `paint` draws the page onto a printer when the
    /// preview or the printing asks for it.
    virtual void printPreview(QPrinter &printer, const std::function<void(QPrinter *)> &paint);
    /// Asks for a colour starting at `initial`; an invalid colour when the user cancels.
    virtual QColor chooseColour(const QColor &initial);

private:
    QPointer<QWidget> m_parent;
};
