#pragma once

// The dialogs the legend's windows ask the user through: Qt's by default. A test answers them
// by overriding the ones it meets (TThematicDisplay::SetDialogs).

#include <QColor>
#include <QString>

#include <memory>

class QWidget;

class TLegendDialogs {
public:
    virtual ~TLegendDialogs();

    /// Asks for any colour starting at `initial`; an invalid colour when the user cancels.
    virtual QColor chooseColour(const QColor &initial, QWidget *parent);
    /// An information box with one OK button over `parent` (a dialog of the legend's).
    virtual void showMessage(const QString &text, QWidget *parent);

    /// `dialogs`, or Qt's when it is null.
    static std::shared_ptr<TLegendDialogs> orDefault(std::shared_ptr<TLegendDialogs> dialogs);
};
