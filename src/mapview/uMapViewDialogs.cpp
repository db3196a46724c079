#include "mapview/uMapViewDialogs.h"

#include "uikit/OverrideCursor.h"
#include "uikit/uFileDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>
#include <QToolBar>

#include <algorithm>
#include <cmath>

namespace {

const QString kTitle = QStringLiteral("Delvescope");

/// A size at which the print preview shows its whole toolbar (Print is its last button, the
/// first to be hidden behind the toolbar's overflow arrow) and the page across the preview's
/// width, within `available` (the screen's free area).
QSize printPreviewSize(QPrintPreviewDialog &dialog, const QPrinter &printer, const QRect &available)
{
    const QToolBar *toolbar = dialog.findChild<QToolBar *>();
    const QSize bar = toolbar ? toolbar->sizeHint() : QSize();
    const QMargins margins = dialog.layout() ? dialog.layout()->contentsMargins() : QMargins();
    const int sides = margins.left() + margins.right();
    // Wide enough for the toolbar, and a page of a readable size.
    int width = std::max(bar.width() + sides, 800);
    const QSizeF page = printer.pageLayout().fullRectPoints().size();
    const double aspect = page.height() > 0 ? page.width() / page.height() : std::sqrt(2.0);
    // The preview leaves a band around the page.
    constexpr int kBand = 2 * 12;
    int height = bar.height() + margins.top() + margins.bottom() + int(std::lround((width - sides - kBand) / aspect)) + kBand;
    if (available.isValid()) {
        // The window frame takes some of the screen.
        const QSize room = available.size() - QSize(16, 48);
        width = std::max(std::min(width, room.width()), bar.width() + sides);
        height = std::min(height, room.height());
    }
    return {width, height};
}

} // namespace

void TMapViewDialogs::fillDefaults(QWidget *parent)
{
    const QPointer<QWidget> owner(parent);
    if (!askOpenFile)
        askOpenFile = [owner](const QString &filter, const QString &defaultSuffix) {
            QFileDialog dialog(owner, QString(), QString(), filter);
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setFileMode(QFileDialog::ExistingFile);
            dialog.setDefaultSuffix(defaultSuffix);
            return filedialogs::exec(dialog, filedialogs::kMapLayers);
        };
    if (!chooseItem)
        chooseItem = [owner](const QString &question, const QStringList &items) {
            const OverrideCursor arrow(Qt::ArrowCursor); // the normal cursor while a dialog is open
            bool ok = false;
            const QString chosen = QInputDialog::getItem(owner, kTitle, question, items, 0, false, &ok);
            return ok ? chosen : QString();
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
            const QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
            const QRect available = screen ? screen->availableGeometry() : QRect();
            dialog.resize(printPreviewSize(dialog, printer, available));
            if (available.isValid())
                dialog.move(available.center() - QRect(QPoint(0, 0), dialog.size()).center());
            QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&paint](QPrinter *target) { paint(target); });
            dialog.exec();
        };
}
