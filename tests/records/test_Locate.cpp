// The locate window, used as a user uses it: typing into the box, clicking its buttons and
// the lines of its result list, on the sample dataset.
#include "RecordsFixture.h"

#include "records/uRecordActions.h"
#include "records/ufrmLocate.h"

#include "engine/GisMap.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

#include <set>

using recordstest::SampleSession;

namespace {

// Each test gets a freshly made window over the sample dataset, already shown, with everything the
// session tells collected in `messages`. The tests act through the window's own controls, found by
// object name, and check the outcome on those controls, in `messages`, and in the map highlight
// that SampleSession gives access to.
class LocateWindow : public SampleSession {
protected:
    void SetUp() override
    {
        // Must come first: the window is built on the module that the base fixture prepares.
        SampleSession::SetUp();
        window = new TfrmLocate(module);
        // The window is the connection's context, so collecting ends when the window is deleted.
        QObject::connect(&session, &DatasetSession::message, window, [this](const QString &text, bool) { messages << text; });
        window->show();
        edit = window->findChild<QLineEdit *>("txtSearchTerm");
        search = window->findChild<QPushButton *>("cmdSearch");
        locate = window->findChild<QPushButton *>("cmdOk");
        results = window->findChild<QListWidget *>("lstResults");
        notMapped = window->findChild<QLabel *>("lblNotMapped");
        // A fatal failure in SetUp skips the test body, so a renamed control is reported here and
        // not met as a null pointer later. TearDown still runs.
        ASSERT_TRUE(edit && search && locate && results && notMapped);
    }
    // Deleting null does nothing, so a test whose window may free itself on closing must set
    // `window` to null, or it would be deleted twice here.
    void TearDown() override { delete window; }

    /// Types `text` over what the box holds and presses Search.
    void searchFor(const QString &text)
    {
        // Selecting everything and pressing Delete empties the box even after an earlier search.
        // The text must be a number the window accepts, since a click on a disabled Search does
        // nothing.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
        QTest::mouseClick(search, Qt::LeftButton);
    }
    QStringList lines() const
    {
        QStringList out;
        for (int i = 0; i < results->count(); ++i)
            out << results->item(i)->text();
        return out;
    }
    // The caption must match exactly one line in full. The assertion leaves only this helper, so
    // the calling test goes on after a failure.
    void clickLine(const QString &caption)
    {
        const QList<QListWidgetItem *> items = results->findItems(caption, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << caption.toStdString();
        // visualItemRect() is in viewport coordinates, so the click goes to the viewport and not
        // to the list widget.
        QTest::mouseClick(results->viewport(), Qt::LeftButton, {}, results->visualItemRect(items.front()).center());
    }

    TfrmLocate *window = nullptr;
    QLineEdit *edit = nullptr;
    QPushButton *search = nullptr;
    QPushButton *locate = nullptr;
    QListWidget *results = nullptr;
    QLabel *notMapped = nullptr;
    QStringList messages;
};

} // namespace

TEST_F(LocateWindow, StartsReadyForANumber)
{
    EXPECT_EQ(window->windowTitle(), "Locate a number");
    EXPECT_EQ(window->size(), QSize(225, 369));
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(window->isModal());
    EXPECT_FALSE(search->isEnabled());
    EXPECT_FALSE(locate->isEnabled());
    EXPECT_TRUE(notMapped->isHidden());
    EXPECT_EQ(search->text(), "Search");
    EXPECT_EQ(locate->text(), "Locate");
    EXPECT_TRUE(search->font().bold());
}

TEST_F(LocateWindow, OnlyNumbersCanBeSearched)
{
    QTest::keyClicks(edit, "12");
    EXPECT_TRUE(search->isEnabled());
    EXPECT_TRUE(messages.isEmpty());
    QTest::keyClick(edit, Qt::Key_A);
    EXPECT_EQ(messages, QStringList{"Value must be numeric"});
    EXPECT_FALSE(search->isEnabled());
    // The box goes from "12a" to "12ab", then by Backspace to "12a" again: three changes leaving a
    // non-number, three messages. The next Backspace gives "12", which is accepted without one.
    QTest::keyClick(edit, Qt::Key_B);
    EXPECT_EQ(messages.size(), 2) << "at every change that leaves a non-number";
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(messages.size(), 3) << "\"12a\" is no number either";
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_TRUE(search->isEnabled());
    // From "12" through "1" to nothing: an empty box disables Search but adds no message, so the
    // count stays at 3.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_FALSE(search->isEnabled()) << "an empty box";
    EXPECT_EQ(messages.size(), 3);
}

TEST_F(LocateWindow, ANumberBeyondTheRangeIsToldSoNotCalledNonNumeric)
{
    // Both ends of the signed 32-bit range, each with its neighbour just outside, then a much
    // longer number and a text that stops being a number at its last key.
    const struct {
        const char *typed;
        const char *message; ///< at the last key; empty: none, and Search enabled
    } cases[] = {
        {"2147483647", ""},
        {"2147483648", "The number is too large: numbers go up to 2147483647"},
        {"99999999999999999999999", "The number is too large: numbers go up to 2147483647"},
        {"-2147483648", ""},
        {"-2147483649", "The number is too small: numbers go down to -2147483648"},
        {"21474836x", "Value must be numeric"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        const QString typed = QString::fromLatin1(c.typed);
        // Everything but the last key is typed first and its messages dropped, so that only the
        // last key's message is compared. "2147483648" is first typed as "214748364", still in
        // range, and the final 8 takes it over the limit.
        QTest::keyClicks(edit, typed.chopped(1));
        messages.clear();
        QTest::keyClicks(edit, typed.right(1));
        const QString expected = QString::fromLatin1(c.message);
        // No message means an empty list; a list holding one empty string would not compare equal
        // to it.
        EXPECT_EQ(messages, expected.isEmpty() ? QStringList() : QStringList{expected});
        EXPECT_EQ(search->isEnabled(), expected.isEmpty());
    }
}

TEST_F(LocateWindow, CtrlWCloses)
{
    // Closing may hide the window or free it at once. The QPointer turns null in the second case,
    // so both can be checked without touching a deleted object.
    const QPointer<TfrmLocate> alive(window);
    // The shortcut is only delivered to the active window.
    QApplication::setActiveWindow(window);
    QTest::keyClick(edit, Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(!alive || alive->isHidden());
    if (!alive)
        window = nullptr;
}

TEST_F(LocateWindow, TheKeyboardAloneSearchesLocatesAndCloses)
{
    edit->setFocus();
    QTest::keyClicks(edit, "1");
    QTest::keyClick(edit, Qt::Key_Return);
    // Fatal, because the next lines take the front of the "Feature" matches, which must not be
    // empty.
    ASSERT_TRUE(lines().contains("Feature")) << "Return in the box searches";
    results->setFocus();
    // Making the line current also selects it, which is what enables Locate without a mouse.
    results->setCurrentItem(results->findItems("Feature", Qt::MatchExactly).front());
    ASSERT_TRUE(locate->isEnabled());
    QTest::keyClick(results, Qt::Key_Return);
    EXPECT_EQ(highlighted(), 1) << "Return on a line locates it";
    const QPointer<TfrmLocate> alive(window);
    QTest::keyClick(results, Qt::Key_Escape);
    EXPECT_TRUE(!alive || alive->isHidden()) << "Esc closes the window";
    if (!alive)
        window = nullptr;
}

TEST_F(LocateWindow, SeveralResultsWaitForAChoice)
{
    // Number 1 is a feature, a sample and a find.
    searchFor("1");
    EXPECT_TRUE(lines().contains("Feature"));
    EXPECT_TRUE(lines().contains("Sample"));
    EXPECT_FALSE(locate->isEnabled());
    EXPECT_TRUE(results->selectedItems().isEmpty());

    clickLine("Feature");
    ASSERT_TRUE(locate->isEnabled());
    // Kept for comparing widths: merely moving the map would leave the width as it was, while
    // zooming changes it.
    const gis::GisExtent before = viewport.visibleExtent();
    QTest::mouseClick(locate, Qt::LeftButton);
    EXPECT_EQ(highlighted(), 1);
    EXPECT_NE(viewport.visibleExtent().width(), before.width()) << "zoomed to the feature";
    EXPECT_TRUE(notMapped->isHidden());

    clickLine("Sample");
    QTest::mouseClick(locate, Qt::LeftButton);
    EXPECT_EQ(highlighted(), 2) << "highlights accumulate";
}

TEST_F(LocateWindow, ADepositIsLocatedThroughItsInterventionAndAnUnmappedOneIsNamed)
{
    // The sample must hold at least one deposit. Its `fillOf` is the intervention it lies in, used
    // below both to find the shapes and in the expected sentence.
    const sample::Context &deposit = *std::find_if(site().contexts.begin(), site().contexts.end(),
                                                   [](const auto &c) { return !c.isIntervention(); });
    gis::GisLayerVector &base = layer("Archaeological base mapping");
    {
        // The map is locked only while the intervention's shapes are removed; the block ends
        // before the window searches and locates.
        const gis::GisMapLock locked(session.map());
        for (std::uint32_t shape : base.findShapes(base.extent(), QStringLiteral("Context_ID In (%1)").arg(deposit.fillOf)))
            base.deleteShape(shape);
    }
    searchFor(QString::number(deposit.number));
    ASSERT_GE(lines().size(), 2); // a find carries the number too
    EXPECT_FALSE(locate->isEnabled());
    clickLine("Deposit");
    ASSERT_TRUE(locate->isEnabled());
    QTest::mouseClick(locate, Qt::LeftButton);
    EXPECT_FALSE(notMapped->isHidden());
    EXPECT_EQ(notMapped->text(), QStringLiteral("%1 is located in %2 which is not mapped").arg(deposit.number).arg(deposit.fillOf));
    EXPECT_EQ(notMapped->width(), 185);
    EXPECT_EQ(highlighted(), 0);

    // A search without match changes neither the Locate button nor what it locates; the sentence goes.
    searchFor("99999999");
    EXPECT_EQ(lines(), QStringList{"No match found"});
    // The "No match found" line is itself the selected one, yet Locate keeps the deposit chosen
    // before.
    EXPECT_EQ(results->selectedItems().size(), 1);
    EXPECT_TRUE(notMapped->isHidden());
    EXPECT_TRUE(locate->isEnabled());
    // The sentence now combines the number last searched for with the intervention of the line
    // located earlier.
    QTest::mouseClick(locate, Qt::LeftButton);
    EXPECT_EQ(notMapped->text(), QStringLiteral("99999999 is located in %1 which is not mapped").arg(deposit.fillOf));
}

TEST_F(LocateWindow, ASingleResultIsChosenAtOnce)
{
    const sample::Find &find = site().finds.back();
    searchFor(QString::number(find.objectNumber));
    ASSERT_EQ(lines(), QStringList{"Object"});
    // Selected without a click, unlike the searches with several results.
    EXPECT_EQ(results->selectedItems().size(), 1);
    ASSERT_TRUE(locate->isEnabled());
    QTest::mouseClick(locate, Qt::LeftButton);
    EXPECT_TRUE(notMapped->isHidden());
    ASSERT_EQ(highlighted(), 1);
    // The intervention that holds the find's deposit.
    const auto deposit = std::find_if(site().contexts.begin(), site().contexts.end(), [&](const auto &c) { return c.number == find.deposit; });
    // The find's deposit number leads to a context, its `fillOf` to the intervention, and that to
    // the shape on the base map. The highlight must have the same extent as that shape.
    gis::GisLayerVector &base = layer("Archaeological base mapping");
    const auto shapes = base.findShapes(base.extent(), QStringLiteral("Context_ID In (%1)").arg(deposit->fillOf));
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(highlight()->shapeExtent(0), base.shapeExtent(shapes.front()));
}

TEST_F(LocateWindow, ALineWithoutInterventionSaysSoAndCannotBeLocated)
{
    // A find whose deposit fills no intervention (the search gives it no number to locate).
    window->AddResult("Object", std::nullopt);
    ASSERT_EQ(lines().size(), 1);
    EXPECT_TRUE(lines().front().startsWith("Object ("));
    // The whole caption is passed, since clickLine() matches exactly. The line can be selected,
    // but selection alone does not enable Locate when there is no number behind it.
    clickLine(lines().front());
    EXPECT_EQ(results->selectedItems().size(), 1);
    EXPECT_FALSE(locate->isEnabled());
}

// Built on SampleSession directly, because here the command opens the window and not the fixture.
TEST_F(SampleSession, MapLocateOpensOneWindowAtATime)
{
    TRecordActions actions(session);
    QWidget owner;
    // `owner` becomes the window's parent, which lets its children be counted below.
    actions.setDatabaseModule(&module, &owner);
    QToolBar bar;
    bar.addAction(actions.aMapLocate);
    bar.show();
    QWidget *button = bar.widgetForAction(actions.aMapLocate);
    ASSERT_TRUE(button && actions.aMapLocate->isEnabled());

    QTest::mouseClick(button, Qt::LeftButton);
    QPointer<TfrmLocate> first = actions.locateWindow();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    // A second click while the window is open must give the same window and add no other child to
    // the owner.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(actions.locateWindow(), first.data());
    EXPECT_EQ(owner.findChildren<TfrmLocate *>().size(), 1);

    QTest::mouseClick(first->findChild<QPushButton *>("cmdCancel"), Qt::LeftButton);
    // The window is freed by a deferred delete, which would otherwise wait for the event loop;
    // sending it now lets the pointer be checked at once.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first) << "Cancel closes and frees the window";
    EXPECT_EQ(actions.locateWindow(), nullptr);
    // After closing, the command must be able to open a new window.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_NE(actions.locateWindow(), nullptr);
}
