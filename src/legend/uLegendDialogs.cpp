/*
 * Shows Qt's colour dialog and message box under the normal cursor, and supplies these defaults
 * when a caller brings no dialogs of its own.
 */
#include "legend/uLegendDialogs.h"

#include "uikit/OverrideCursor.h"

#include <QColorDialog>
#include <QMessageBox>

TLegendDialogs::~TLegendDialogs() = default;

QColor TLegendDialogs::chooseColour(const QColor &initial, QWidget *parent)
{
    // Lives until the function returns, so it covers the whole time the dialog is open.
    const OverrideCursor arrow(Qt::ArrowCursor); // the normal cursor while a dialog is open
    return QColorDialog::getColor(initial, parent);
}

void TLegendDialogs::showMessage(const QString &text, QWidget *parent)
{
    const OverrideCursor arrow(Qt::ArrowCursor);
    QMessageBox::information(parent, QStringLiteral("Delvescope"), text);
}

std::shared_ptr<TLegendDialogs> TLegendDialogs::orDefault(std::shared_ptr<TLegendDialogs> dialogs)
{
    return dialogs ? std::move(dialogs) : std::make_shared<TLegendDialogs>();
}
