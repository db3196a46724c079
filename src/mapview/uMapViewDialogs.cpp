#include "mapview/uMapViewDialogs.h"

#include "uikit/OverrideCursor.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>

namespace {

const QString kTitle = QStringLiteral("Delvescope");

} // namespace

void TMapViewDialogs::fillDefaults(QWidget *parent)
{
    const QPointer<QWidget> owner(parent);
    if (!askOpenFile)
        askOpenFile = [owner](const QString &filter, const QString &defaultSuffix) {
            const OverrideCursor arrow(Qt::ArrowCursor); // the normal cursor while a dialog is open
            QFileDialog dialog(owner, QString(), QString(), filter);
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setFileMode(QFileDialog::ExistingFile);
            dialog.setDefaultSuffix(defaultSuffix);
            if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
                return QString();
            return dialog.selectedFiles().constFirst();
        };
    if (!confirm)
        confirm = [owner](const QString &question) {
            const OverrideCursor arrow(Qt::ArrowCursor); // the normal cursor while a dialog is open
            return QMessageBox::question(owner, kTitle, question, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
        };
    if (!showMessage)
        showMessage = [owner](const QString &text) {
            const OverrideCursor arrow(Qt::ArrowCursor); // the normal cursor while a dialog is open
            QMessageBox::information(owner, kTitle, text);
        };
    if (!reportError)
        reportError = [owner](const QString &text) {
            const OverrideCursor arrow(Qt::ArrowCursor); // the normal cursor while a dialog is open
            QMessageBox::critical(owner, kTitle, text);
        };
    if (!printPreview)
        printPreview = [owner](QPrinter &printer, const std::function<void(QPrinter *)> &paint) {
            const OverrideCursor arrow(Qt::ArrowCursor); // the normal cursor while a dialog is open
            QPrintPreviewDialog dialog(&printer, owner);
            dialog.setWindowTitle(QStringLiteral("Print Preview"));
            dialog.resize(640, 480);
            if (const QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen())
                dialog.move(screen->availableGeometry().center() - QPoint(320, 240));
            QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&paint](QPrinter *target) { paint(target); });
            dialog.exec();
        };
}
