/*
 * Opens the real print preview dialog and inspects it from inside its own modal event loop: the
 * toolbar must show its Print button, the page must be fitted to the view, and the window must fit
 * the screen.
 */
#include "mapview/uMapViewDialogs.h"

#include <QApplication>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

TEST(PrintPreview, OpensAtASizeThatShowsItsWholeToolbarAndThePage)
{
    QWidget owner;
    owner.resize(700, 500);
    owner.show();
    TMapViewDialogs dialogs(&owner);
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    bool inspected = false;
    // Queued before printPreview() is called, because that call blocks while the dialog is open;
    // the timer fires in the dialog's event loop.
    QTimer::singleShot(0, [&]() {
        auto *dialog = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        inspected = true;
        auto *toolbar = dialog->findChild<QToolBar *>();
        ASSERT_TRUE(toolbar);
        // Print, the toolbar's last button, is on the toolbar, not behind its overflow arrow.
        auto *overflow = toolbar->findChild<QToolButton *>("qt_toolbar_ext_button");
        EXPECT_FALSE(overflow && overflow->isVisible()) << "toolbar " << toolbar->width() << " needs " << toolbar->sizeHint().width();
        QAction *print = nullptr;
        for (QAction *a : toolbar->actions())
            if (a->text() == "Print")
                print = a;
        ASSERT_TRUE(print);
        ASSERT_TRUE(toolbar->widgetForAction(print));
        EXPECT_TRUE(toolbar->widgetForAction(print)->isVisible());
        // The whole page shows, across most of the preview's width.
        auto *preview = dialog->findChild<QPrintPreviewWidget *>();
        ASSERT_TRUE(preview);
        EXPECT_EQ(preview->zoomMode(), QPrintPreviewWidget::FitInView);
        // Points / 72 gives inches, and these times dots per inch and zoom give pixels. A page 792
        // points wide is 11 inches; at 96 dpi and a zoom of 0.5 it takes 528 pixels.
        const double shownWidth = printer.pageLayout().fullRectPoints().width() / 72.0 * preview->logicalDpiX() * preview->zoomFactor();
        EXPECT_GT(shownWidth, 0.75 * preview->width()) << "page " << shownWidth << " px in a preview " << preview->width() << " px wide";
        // And the window fits the screen.
        EXPECT_TRUE(dialog->screen()->availableGeometry().contains(dialog->geometry()));
        // Ends the modal loop so that printPreview() can return.
        dialog->reject();
    });
    dialogs.printPreview(printer, [](QPrinter *target) {
        QPainter painter(target);
        painter.fillRect(QRect(0, 0, 100, 100), Qt::red);
    });
    // Without this, a dialog that never appeared would leave the checks above unrun and the test
    // passing.
    EXPECT_TRUE(inspected);
}
