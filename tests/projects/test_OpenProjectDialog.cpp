// The Open Project dialog, driven offscreen.
#include "opening/uOpenProjectList.h"
#include "opening/ufrmOpenProject.h"
#include "support/TestSupport.h"

#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class OpenProjectDialogTest : public ::testing::Test {
protected:
    // May be called again within a test. The new dialog then replaces the old one, and earlier
    // pointers to its view or buttons are no longer valid. The ASSERT leaves only this function,
    // so if the window never appears, view is not updated.
    void show(const QStringList &names, const QStringList &descriptions)
    {
        dialog = std::make_unique<TOpenProjectDialog>(nullptr, names, descriptions);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        view = dialog->List();
    }
    // The rectangle is in viewport coordinates, which is why click sends its event to the viewport
    // and not to the list itself.
    QRect rowRect(int row) const { return view->visualRect(view->model()->index(row, 0)); }
    void click(int row) { QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rowRect(row).center()); }

    std::unique_ptr<TOpenProjectDialog> dialog;
    // Belongs to the dialog and lives only as long as it does.
    QListView *view = nullptr;
};

// Long enough to need at least three lines at the dialog's width; the tooltip check looks for
// "Bronze Age" in it.
const QString kLong = QStringLiteral(
    "Excavations at Wendlow Fen between 1998 and 2004 uncovered a Bronze Age timber platform, a causeway of "
    "split oak, several burnt mounds and a wealth of finds preserved in the peat, among them a spearhead, "
    "wooden bowls and the remains of a fish weir. This dataset holds the full record.");

} // namespace

TEST_F(OpenProjectDialogTest, ListsTwoRowsPerDatasetSizedToTheirText)
{
    // Dataset n takes rows 2n for its name and 2n + 1 for its description, so Fen, at index 1,
    // fills rows 2 and 3.
    show({"Wendlow", "Fen"}, {"Short", kLong});
    EXPECT_EQ(dialog->windowTitle(), "Please select the project to open");
    EXPECT_EQ(dialog->size(), QSize(363, 435));
    EXPECT_EQ(dialog->OpenButton()->text(), "Open");
    EXPECT_EQ(dialog->CloseButton()->text(), "Cancel");
    EXPECT_TRUE(dialog->OpenButton()->font().bold());
    // Nothing is selected when the dialog appears, so there is nothing to open yet.
    EXPECT_FALSE(dialog->OpenButton()->isEnabled());
    EXPECT_TRUE(view->hasFocus());

    ASSERT_EQ(view->model()->rowCount(), 4);
    const QAbstractItemModel &model = *view->model();
    EXPECT_EQ(model.index(0, 0).data().toString(), "Wendlow");
    EXPECT_EQ(model.index(1, 0).data().toString(), "Short");
    EXPECT_EQ(model.index(2, 0).data().toString(), "Fen");
    EXPECT_EQ(model.index(3, 0).data().toString(), kLong);
    // Both rows of a dataset show its description as a wrapping tooltip.
    EXPECT_TRUE(model.index(2, 0).data(Qt::ToolTipRole).toString().contains("Bronze Age"));
    EXPECT_EQ(model.index(2, 0).data(Qt::ToolTipRole), model.index(3, 0).data(Qt::ToolTipRole));

    EXPECT_EQ(rowRect(0).height(), 40);
    EXPECT_EQ(rowRect(2).height(), 40);
    // Name rows have a fixed height of 40, while description rows follow their text plus 5 pixels.
    // Measuring with the delegate's own font keeps the check independent of the fonts installed.
    // The wrapped text gets only a lower limit, because its line count depends on the font.
    const QFontMetrics metrics(TOpenProjectDelegate::DescriptionFont(view->font()));
    EXPECT_EQ(rowRect(1).height(), metrics.height() + 5);
    EXPECT_GE(rowRect(3).height(), 3 * metrics.height() + 5); // the long text wraps
    EXPECT_GT(rowRect(1).bottom(), rowRect(0).bottom());

    const QFont name = TOpenProjectDelegate::NameFont(view->font());
    EXPECT_TRUE(name.bold() && name.italic() && name.underline());
    EXPECT_EQ(name.pointSize(), 11);
    EXPECT_EQ(TOpenProjectDelegate::DescriptionFont(view->font()).pointSize(), 8);
}

TEST_F(OpenProjectDialogTest, ClickChoosesTheRowsDataset)
{
    show({"Wendlow", "", "Fen"}, {"W", "Nameless", "F"});
    // Row 5 belongs to dataset 5 / 2 = 2, so a click on a description counts for the name above
    // it. Row 2 gives dataset 1, the one without a name, and the button is disabled again.
    click(5); // the description row of the third dataset
    EXPECT_EQ(dialog->SelectedProject(), "Fen");
    EXPECT_EQ(dialog->SelectedDetails(), "F");
    EXPECT_TRUE(dialog->OpenButton()->isEnabled());
    click(2); // a dataset without a name cannot be opened
    EXPECT_EQ(dialog->SelectedProject(), "");
    EXPECT_FALSE(dialog->OpenButton()->isEnabled());
    click(0);
    QTest::mouseClick(dialog->OpenButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->SelectedProject(), "Wendlow");
}

TEST_F(OpenProjectDialogTest, EnterConfirmsOnlyWithASelection)
{
    show({"Wendlow", "Fen"}, {"W", "F"});
    QSignalSpy accepted(dialog.get(), &QDialog::accepted);
    // Without a selection the key is swallowed: the dialog neither closes nor reports success.
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(accepted.count(), 0);

    // Sets the current row without a mouse click, as the arrow keys would; row 3 is Fen's
    // description.
    view->setCurrentIndex(view->model()->index(3, 0));
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_EQ(dialog->SelectedProject(), "Fen");
    EXPECT_EQ(dialog->SelectedDetails(), "F");
}

TEST_F(OpenProjectDialogTest, EnterOnAButtonAlsoChoosesFromTheList)
{
    show({"Wendlow", "Fen"}, {"W", "F"});
    click(1);
    // Even with the focus on Cancel, Enter accepts the selected dataset instead of pressing the
    // button.
    dialog->CloseButton()->setFocus();
    QTest::keyClick(dialog->CloseButton(), Qt::Key_Enter);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->SelectedProject(), "Wendlow");
}

TEST_F(OpenProjectDialogTest, DoubleClickConfirmsAndCancelDoesNot)
{
    // Both datasets have the same name, so only the details show which one was chosen. Row 2 must
    // lead to the second folder.
    show({"Site", "Site"}, {"First folder", "Second folder"});
    QSignalSpy doubled(view, &QListView::doubleClicked);
    // A real double click: press and release, then the second press as a double click.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rowRect(2).center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, rowRect(2).center());
    EXPECT_EQ(doubled.count(), 1);
    // A dataset covers two rows, but only the clicked one is selected.
    EXPECT_EQ(view->selectionModel()->selectedIndexes().size(), 1);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->SelectedDetails(), "Second folder");

    show({"Site"}, {"Only"});
    QTest::mouseClick(dialog->CloseButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(dialog->SelectedProject(), "");
}
