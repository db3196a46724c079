#include "mapview/uMapViewDialogs.h"

#include "uikit/OverrideCursor.h"
#include "uikit/uFileDialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLayout>
#include <QMessageBox>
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

TMapViewDialogs::TMapViewDialogs(QWidget *parent) : m_parent(parent) {}

TMapViewDialogs::~TMapViewDialogs() = default;

QString TMapViewDialogs::askOpenFile(const QString &filter, const QString &defaultSuffix)
{
    QFileDialog dialog(m_parent, QString(), QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(defaultSuffix);
    return filedialogs::exec(dialog, filedialogs::kMapLayers);
}

QString TMapViewDialogs::chooseItem(const QString &question, const QStringList &items)
{
    const OverrideCursor arrow(Qt::ArrowCursor); // the normal cursor while a dialog is open
    bool ok = false;
    const QString chosen = QInputDialog::getItem(m_parent, kTitle, question, items, 0, false, &ok);
    return ok ? chosen : QString();
}

bool TMapViewDialogs::confirm(const QString &question)
{
    const OverrideCursor arrow(Qt::ArrowCursor); // the normal cursor while a dialog is open
    return QMessageBox::question(m_parent, kTitle, question, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void TMapViewDialogs::printPreview(QPrinter &printer, const std::function<void(QPrinter *)> &paint)
{
    const OverrideCursor arrow(Qt::ArrowCursor); // the normal cursor while a dialog is open
    QPrintPreviewDialog dialog(&printer, m_parent);
    dialog.setWindowTitle(QStringLiteral("Print Preview"));
    const QScreen *screen = m_parent ? m_parent->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    dialog.resize(printPreviewSize(dialog, printer, available));
    if (available.isValid())
        dialog.move(available.center() - QRect(QPoint(0, 0), dialog.size()).center());
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&paint](QPrinter *target) { paint(target); });
    dialog.exec();
}

QColor TMapViewDialogs::chooseColour(const QColor &initial)
{
    return QColorDialog::getColor(initial, m_parent, QString(), QColorDialog::DontUseNativeDialog);
}
