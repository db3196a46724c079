/*
 * Gives each dialog function that is still empty a default, and leaves those already set alone.
 */
#include "legend/uLegendDialogs.h"

#include "uikit/OverrideCursor.h"

#include <QColorDialog>
#include <QMessageBox>

void TLegendDialogs::fillDefaults()
{
    // Calling an empty std::function throws, so fillDefaults must run before either function is
    // used.
    if (!chooseColour)
        chooseColour = [](const QColor &initial, QWidget *parent) {
            const OverrideCursor arrow(Qt::ArrowCursor); // the normal cursor while a dialog is open
            return QColorDialog::getColor(initial, parent);
        };
    if (!showMessage)
        showMessage = [](const QString &text, QWidget *parent) {
            const OverrideCursor arrow(Qt::ArrowCursor);
            QMessageBox::information(parent, QStringLiteral("Delvescope"), text);
        };
}
