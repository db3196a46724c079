// The record browser, used as a user uses it: clicks on its titles, cells, toolbar buttons and
// right-click menu, keys, the wheel, and its dialogs answered through their own controls.
#include "BrowserFixture.h"
#include "RecordsFixture.h"

#include "records/uRecordActions.h"
#include "records/ufrmDBbase.h"

#include "data/uRecordset.h"
#include "projects/DatasetSession.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSemaphore>
#include <QTableView>
#include <QThread>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using browsertest::FindsTable;
using browsertest::whenModal;

namespace {

/// Types `path` into a file dialog's name box and clicks its Save button.
void typeFileName(QWidget *dialog, const QString &path)
{
    // `fileNameEdit` is a child of Qt's own file dialog; a native one has no such widgets, and the
    // assertion would then return with nothing typed or clicked.
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    auto *buttons = dialog->findChild<QDialogButtonBox *>();
    ASSERT_TRUE(name && buttons);
    name->setFocus();
    name->setText(path);
    QTest::mouseClick(buttons->button(QDialogButtonBox::Save), Qt::LeftButton);
}

class Browser : public ::testing::Test {
protected:
    explicit Browser(int extraRows = 0) : table(extraRows) {}
    explicit Browser(const QString &tableSql) : table(tableSql) {}

    void SetUp() override
    {
        QObject::connect(&session, &DatasetSession::message, [this](const QString &text, bool) { messages << text; });
        browser = new TfrmDBBase(session, nullptr);
        browser->setDataSource(table.query());
        browser->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(browser));
        QApplication::setActiveWindow(browser); // keys reach its shortcuts
        grid = browser->findChild<QTableView *>(QStringLiteral("dbgMain"));
        ASSERT_TRUE(grid);
    }
    void TearDown() override
    {
        releaseExports(); // a test that failed half-way leaves no export waiting
        delete browser;
    }

    data::Recordset &rows() { return table.query().recordset(); }
    // The index serves as the model column and as the header's logical section. It stays the same
    // when a column is dragged, so the helpers still find a field after dragTitleToFront.
    int field(const char *name) { return rows().fieldIndex(QString::fromLatin1(name)); }

    /// Clicks the title of the column of field `name`.
    void clickTitle(const char *name)
    {
        QHeaderView *titles = grid->horizontalHeader();
        const int logical = field(name);
        const QPoint at(titles->sectionViewportPosition(logical) + titles->sectionSize(logical) / 2, titles->height() / 2);
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, at);
    }
    /// Drags the title of field `name` to the far left, as a user moves a column.
    void dragTitleToFront(const char *name)
    {
        QHeaderView *titles = grid->horizontalHeader();
        const int logical = field(name);
        const int y = titles->height() / 2;
        const QPoint from(titles->sectionViewportPosition(logical) + titles->sectionSize(logical) / 2, y);
        const QPoint to(titles->sectionViewportPosition(titles->logicalIndex(0)) + 5, y);
        QTest::mousePress(titles->viewport(), Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(to), titles->viewport()->mapToGlobal(QPointF(to)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(titles->viewport(), &move);
        QTest::mouseRelease(titles->viewport(), Qt::LeftButton, {}, to);
        QCoreApplication::processEvents();
    }
    /// Clicks the cell of row `row` (as shown) in the column of field `name`.
    void clickCell(int row, const char *name)
    {
        QApplication::setActiveWindow(browser); // back from a dialog
        const QModelIndex index = grid->model()->index(row, field(name));
        grid->scrollTo(index);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
    }
    /// Clicks the toolbar button of `action`.
    void clickButton(QAction *action)
    {
        auto *bar = browser->findChild<QToolBar *>(QStringLiteral("tbarMain"));
        QWidget *button = bar->widgetForAction(action);
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    /// Right-clicks cell (row, name) and clicks the menu line of `action`.
    void popupCommand(int row, const char *name, QAction *action)
    {
        clickCell(row, name);
        const QModelIndex index = grid->model()->index(row, field(name));
        const QPoint at = grid->visualRect(index).center();
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
        QApplication::sendEvent(grid->viewport(), &menuEvent);
        auto *menu = browser->findChild<QMenu *>(QStringLiteral("PopupMenu1"));
        ASSERT_TRUE(menu && menu->isVisible());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    }
    QString cellText(int row, const char *name) { return grid->model()->index(row, field(name)).data().toString(); }
    QString status(int panel)
    {
        auto *panels = browser->findChild<QWidget *>(QStringLiteral("StatusBar1"));
        return panels->findChildren<QLabel *>().value(panel)->text();
    }
    /// Answers the export dialog with `path` typed into its name box, then waits until the
    /// export has ended.
    void exportTo(const QString &path)
    {
        startExport(path);
        ASSERT_TRUE(QTest::qWaitFor([this]() { return !browser || !browser->isExporting(); }, 20000));
    }
    /// Answers the export dialog with `path` typed into its name box; the export then runs.
    void startExport(const QString &path)
    {
        whenModal([path](QWidget *modal) {
            typeFileName(modal, path);
        });
        clickButton(browser->aExport);
    }
    /// Holds an export at its first row until release(): the display text of "Material",
    /// asked on the export's thread, waits for the gate (the grid's own painting never does).
    /// Set before the export starts.
    void holdExports()
    {
        auto gate = m_gate;
        auto reached = m_reached;
        rows().field(field("Material")).setDisplayTextHook([gate, reached](const QVariant &value) {
            if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
                *reached = true;
                if (gate->tryAcquire(1, 20000))
                    gate->release(); // open for every row after
            }
            return value.toString();
        });
    }
    /// True once a held export waits at the gate.
    bool exportHeld() const { return *m_reached; }
    void releaseExports() { m_gate->release(); }

    FindsTable table;
    DatasetSession session; ///< the channel the browser's messages go through
    std::shared_ptr<QSemaphore> m_gate = std::make_shared<QSemaphore>(0);
    std::shared_ptr<std::atomic<bool>> m_reached = std::make_shared<std::atomic<bool>>(false);
    QPointer<TfrmDBBase> browser; // a closed browser frees itself
    QTableView *grid = nullptr;
    QStringList messages;
};

// -- embedding --------------------------------------------------------------------------------

TEST(RecordBrowserEmbedded, FillsItsHostAndMovesItsControlsIntoTheHostsBar)
{
    DatasetSession session;
    FindsTable table;
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *bar = new QToolBar(&window);
    QAction *hostsOwn = bar->addAction(QStringLiteral("Photos"));
    auto *page = new QWidget(&window);
    layout->addWidget(bar);
    layout->addWidget(page);
    QPointer<TfrmDBBase> browser = new TfrmDBBase(session, &window, page);
    browser->setDataSource(table.query());
    browser->moveToolbarTo(bar);
    window.resize(500, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    EXPECT_TRUE(browser->isEmbedded());
    EXPECT_FALSE(browser->isWindow());
    EXPECT_EQ(browser->geometry(), page->rect());
    EXPECT_FALSE(browser->findChild<QWidget *>(QStringLiteral("cbarMain"))->isVisible());

    QWidget *find = bar->widgetForAction(browser->aFind);
    ASSERT_TRUE(find && find->isVisible());
    EXPECT_TRUE(browser->ownsControl(find));
    EXPECT_TRUE(browser->ownsControl(browser->aExport));
    EXPECT_FALSE(browser->ownsControl(hostsOwn));
    EXPECT_FALSE(browser->ownsControl(bar->widgetForAction(hostsOwn)));
    EXPECT_EQ(bar->actions().size(), 1 + 6 + 3); // the host's own, the toolbar commands, the separators

    // The buttons in the host's bar work on the browser's grid.
    auto *grid = browser->findChild<QTableView *>(QStringLiteral("dbgMain"));
    const QModelIndex bone = grid->model()->index(0, table.query().recordset().fieldIndex(QStringLiteral("Material")));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(bone).center());
    QTest::mouseClick(bar->widgetForAction(browser->aFilter), Qt::LeftButton);
    EXPECT_EQ(table.query().recordset().filter(), QStringLiteral("(([Material]='Bone'))"));
    QTest::mouseClick(bar->widgetForAction(browser->aFilterOff), Qt::LeftButton);
    EXPECT_FALSE(table.query().recordset().isFiltered());

    delete browser;
    EXPECT_EQ(bar->actions(), QList<QAction *>{hostsOwn});
}

TEST(RecordBrowserEmbedded, MovesItsToolbarIntoAPlainContainer)
{
    DatasetSession session;
    FindsTable table;
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *container = new QWidget(&window);
    new QHBoxLayout(container);
    auto *page = new QWidget(&window);
    layout->addWidget(container);
    layout->addWidget(page);
    QPointer<TfrmDBBase> browser = new TfrmDBBase(session, &window, page);
    browser->setDataSource(table.query());
    browser->moveToolbarTo(container);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto *toolbar = container->findChild<QToolBar *>(QStringLiteral("tbarMain"));
    ASSERT_TRUE(toolbar && toolbar->isVisible());
    EXPECT_TRUE(browser->ownsControl(toolbar));
    delete browser;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(container->findChild<QToolBar *>(QStringLiteral("tbarMain")));
}

TEST(RecordBrowserEmbedded, TheGridPointerFlagTurnsTheWheelIntoPageKeysForTheFocusedControl)
{
    DatasetSession session;
    FindsTable table(200);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *other = new QLineEdit(&window);
    auto *page = new QWidget(&window);
    layout->addWidget(other);
    layout->addWidget(page);
    auto *browser = new TfrmDBBase(session, &window, page);
    browser->setDataSource(table.query());
    window.resize(500, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto *grid = browser->findChild<QTableView *>(QStringLiteral("dbgMain"));
    grid->setFocus();
    data::Recordset &rows = table.query().recordset();
    ASSERT_EQ(rows.currentRow(), 0);

    const auto wheel = [](QWidget *over, int delta) {
        const QPoint at = over->rect().center();
        QWheelEvent event(at, over->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(over, &event);
    };
    browser->setGridPointer(true);
    EXPECT_TRUE(browser->gridPointer());
    // Over another control the wheel stays that control's, even with the flag set from outside.
    wheel(other, -120);
    EXPECT_EQ(rows.currentRow(), 0);
    wheel(grid->viewport(), -120); // over the grid: Page Down for the focused control
    const int paged = rows.currentRow();
    EXPECT_GT(paged, 3);
    wheel(grid->viewport(), -120);
    EXPECT_GT(rows.currentRow(), paged);
    wheel(grid->viewport(), 120);
    EXPECT_EQ(rows.currentRow(), paged);
    // With the focus elsewhere the key goes to the focused control, not to the grid.
    other->setFocus();
    wheel(grid->viewport(), -120);
    EXPECT_EQ(rows.currentRow(), paged);
    grid->setFocus();

    browser->setGridPointer(false);
    wheel(other, -120);
    EXPECT_EQ(rows.currentRow(), paged);

    // The pointer entering the grid sets the flag, leaving clears it.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(grid, &enter);
    EXPECT_TRUE(browser->gridPointer());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(grid, &leave);
    EXPECT_FALSE(browser->gridPointer());
}

// -- free-standing: status, sorting, filtering ------------------------------------------------

TEST_F(Browser, ShowsItsRowsWithTitlesMemoPreviewsAndStatus)
{
    EXPECT_EQ(grid->model()->rowCount(), 4);
    EXPECT_EQ(grid->model()->headerData(field("FabricGroup"), Qt::Horizontal).toString(), QStringLiteral("Fabric Group"));
    // The preview keeps the first 30 characters, up to "and", and adds the hint. The full text is
    // read by a double-click or in the export.
    EXPECT_EQ(cellText(1, "FindDescription"), QStringLiteral("A memo of forty characters and.... Double-click to read more"));
    EXPECT_EQ(status(0), QStringLiteral("4 records"));
    EXPECT_EQ(status(1), QStringLiteral("FILTER: Off"));
    EXPECT_TRUE(grid->horizontalHeader()->font().bold());
}

TEST_F(Browser, TitleClicksSortAscendingThenDescendingAndAMemoTitleDoesNothing)
{
    // The weights are 12, Null, 5 and 7, so ascending order gives Null, 5, 7, 12 and descending
    // order starts with 12.
    clickTitle("Weight");
    EXPECT_EQ(rows().sort(), QStringLiteral("[Weight] ASC"));
    EXPECT_EQ(cellText(0, "Weight"), QString()); // Null first
    EXPECT_EQ(cellText(1, "Weight"), QStringLiteral("5"));
    clickTitle("Weight");
    EXPECT_EQ(rows().sort(), QStringLiteral("[Weight] DESC"));
    EXPECT_EQ(cellText(0, "Weight"), QStringLiteral("12"));
    clickTitle("FindDescription");
    EXPECT_EQ(rows().sort(), QStringLiteral("[Weight] DESC"));

    // The toolbar sorts the selected column; not a memo column.
    clickCell(0, "Material");
    clickButton(browser->aSortAscending);
    EXPECT_EQ(rows().sort(), QStringLiteral("[Material] ASC"));
    clickButton(browser->aSortDescending);
    EXPECT_EQ(rows().sort(), QStringLiteral("[Material] DESC"));
    EXPECT_EQ(cellText(0, "Material"), QStringLiteral("Pottery"));
    clickCell(0, "FindDescription");
    clickButton(browser->aSortAscending);
    EXPECT_EQ(rows().sort(), QStringLiteral("[Material] DESC"));
}

TEST_F(Browser, ADraggedColumnIsNoTitleClick)
{
    dragTitleToFront("Weight");
    EXPECT_EQ(grid->horizontalHeader()->visualIndex(field("Weight")), 0);
    // The release after a drag ends on a title too; it must not count as a click, or moving a
    // column would also sort the rows.
    EXPECT_EQ(rows().sort(), QString());
    clickTitle("Weight"); // the next click sorts
    EXPECT_EQ(rows().sort(), QStringLiteral("[Weight] ASC"));
}

TEST_F(Browser, FiltersOnTheSelectedCellWithTheExactTexts)
{
    clickCell(0, "Material");
    clickButton(browser->aFilter);
    EXPECT_EQ(rows().filter(), QStringLiteral("(([Material]='Bone'))"));
    EXPECT_EQ(grid->model()->rowCount(), 2); // Bone and bone
    EXPECT_EQ(status(0), QStringLiteral("2 records (filtered)"));
    EXPECT_EQ(status(1), QStringLiteral("FILTER: On"));

    // Row 0 is Bone in context 1234 and the other match is bone in context 1300, so leaving out
    // 1234 keeps one row. The filter in force gets a further pair of brackets and the new
    // condition is joined with And; a number goes in without quotes.
    popupCommand(0, "Context Number", browser->aFilterExclude); // Bone, 1234
    EXPECT_EQ(rows().filter(), QStringLiteral("((([Material]='Bone'))) And (([Context Number]<>1234))"));
    EXPECT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(status(0), QStringLiteral("1 records (filtered)"));

    popupCommand(0, "Material", browser->aFilterOff);
    EXPECT_FALSE(rows().isFiltered());
    EXPECT_EQ(status(0), QStringLiteral("4 records"));
    EXPECT_EQ(status(1), QStringLiteral("FILTER: Off"));

    // A Null number gives the bare word Null; a quote in a text stays balanced.
    clickCell(1, "Weight");
    clickButton(browser->aFilter);
    EXPECT_EQ(rows().filter(), QStringLiteral("(([Weight]=Null))"));
    // Comparing with Null selects the one record without a weight, where standard SQL would select
    // none.
    EXPECT_EQ(grid->model()->rowCount(), 1);
    clickButton(browser->aFilterOff);
    clickCell(1, "Object");
    clickButton(browser->aFilter);
    // The text is put between single quotes, so the marks around the word no must not be single
    // ones. The row count of 1 shows that the filter still matches its record.
    EXPECT_EQ(rows().filter(), QStringLiteral("(([Object]='He said \"no\"'))"));
    EXPECT_EQ(grid->model()->rowCount(), 1);
    EXPECT_TRUE(messages.isEmpty());
}

// Finds with coordinates to more places than 15 digits show, dates, and empty cells:
//  1 Early Roman  452345.1234567891  2020-05-01 10:15:30
//  2 Null         452345.1234567892  2020-05-01           (the same as 1 at 15 digits)
//  3 Late Roman   0.1 + 0.2          Null
//  4 Early Roman  Null               2020-05-01 10:15:30
//  5 Null         452345.1234567891  Null
//  6 Iron Age     12.5               2021-02-03
// and a long note (a memo) on the first.
class CoordinatesBrowser : public Browser {
protected:
    CoordinatesBrowser()
        : Browser(QStringLiteral(
              "CREATE TABLE Finds (SourceRecID INTEGER, Period VARCHAR(30), XCoord DOUBLE, Found DATETIME, Note LONGTEXT);"
              "INSERT INTO Finds (SourceRecID, Period, XCoord, Found) VALUES (1, 'Early Roman', 452345.1234567891, '2020-05-01 10:15:30'),"
              "(2, NULL, 452345.1234567892, '2020-05-01'), (3, 'Late Roman', 0.1 + 0.2, NULL),"
              "(4, 'Early Roman', NULL, '2020-05-01 10:15:30'), (5, NULL, 452345.1234567891, NULL),"
              "(6, 'Iron Age', 12.5, '2021-02-03');"
              "UPDATE Finds SET Note = 'A note long enough to be shown as its preview' WHERE SourceRecID = 1;"))
    {
    }
    /// The record ids the grid shows.
    QList<int> shownIds()
    {
        QList<int> ids;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            ids << cellText(r, "SourceRecID").toInt();
        return ids;
    }
};

TEST_F(CoordinatesBrowser, FilteringOnADecimalOrDateCellKeepsItsRowAndExcludingKeepsTheEmptyCells)
{
    const struct {
        int row;
        const char *field;
        QList<int> filtered; ///< "Filter on Selected Value" (toolbar)
        QList<int> excluded; ///< "Filter excluding the selection" (right-click menu)
    } cases[] = {
        {0, "XCoord", {1, 5}, {2, 3, 4, 6}},
        {1, "XCoord", {2}, {1, 3, 4, 5, 6}},
        {2, "XCoord", {3}, {1, 2, 4, 5, 6}},
        {5, "XCoord", {6}, {1, 2, 3, 4, 5}},
        {0, "Found", {1, 4}, {2, 3, 5, 6}},
        {1, "Found", {2}, {1, 3, 4, 5, 6}},
        {0, "Period", {1, 4}, {2, 3, 5, 6}},
        {2, "Period", {3}, {1, 2, 4, 5, 6}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " of row " + std::to_string(c.row + 1));
        clickCell(c.row, c.field);
        clickButton(browser->aFilter);
        EXPECT_EQ(shownIds(), c.filtered) << rows().filter().toStdString();
        EXPECT_EQ(status(0), QStringLiteral("%1 records (filtered)").arg(c.filtered.size()));
        clickButton(browser->aFilterOff);
        popupCommand(c.row, c.field, browser->aFilterExclude);
        EXPECT_EQ(shownIds(), c.excluded) << rows().filter().toStdString();
        EXPECT_EQ(status(0), QStringLiteral("%1 records (filtered)").arg(c.excluded.size()));
        clickButton(browser->aFilterOff);
    }
    // The grid shows the value the filter is made of: all the places that tell 1 from 2.
    EXPECT_EQ(cellText(0, "XCoord"), QStringLiteral("452345.1234567891"));
    EXPECT_EQ(cellText(1, "XCoord"), QStringLiteral("452345.1234567892"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(CoordinatesBrowser, ColumnsAreWideEnoughForTheirTitlesAndValues)
{
    QHeaderView *titles = grid->horizontalHeader();
    for (int c = 0; c < rows().fieldCount(); ++c) {
        SCOPED_TRACE(rows().field(c).name().toStdString());
        // Room for the title and for the sort mark it shows once sorted.
        EXPECT_GE(grid->columnWidth(c), titles->sectionSizeHint(c) + titles->fontMetrics().height());
        for (int r = 0; r < rows().recordCount(); ++r)
            EXPECT_GT(grid->columnWidth(c), grid->fontMetrics().horizontalAdvance(cellText(r, rows().field(c).name().toLatin1().constData())))
                << r;
    }
    // A column the user sizes keeps its width when more rows arrive.
    grid->setColumnWidth(field("Period"), 30);
    rows().setFilter(QStringLiteral("[SourceRecID]<3"));
    EXPECT_EQ(grid->columnWidth(field("Period")), 30);
}

TEST_F(Browser, EscAndCtrlWCloseTheWindow)
{
    for (const QKeyCombination key : {QKeyCombination(Qt::Key_Escape), QKeyCombination(Qt::ControlModifier, Qt::Key_W)}) {
        if (!browser) {
            browser = new TfrmDBBase(session, nullptr);
            browser->setDataSource(table.query());
            browser->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(browser));
            grid = browser->findChild<QTableView *>(QStringLiteral("dbgMain"));
        }
        QApplication::setActiveWindow(browser);
        grid->setFocus();
        QTest::keyClick(grid, key.key(), key.keyboardModifiers());
        EXPECT_TRUE(!browser || browser->isHidden()) << QKeySequence(key).toString().toStdString();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(browser) << "a closed browser frees itself";
    }
}

/// A browser of a query large enough that its rows arrive in many blocks.
class LargeBrowser : public Browser {
protected:
    static constexpr int kExtraRows = 30000;
    LargeBrowser() : Browser(kExtraRows) {}
};

/// How many file descriptors of this process are open on the file at `path`.
int descriptorsOn(const QString &path)
{
    const QString target = QFileInfo(path).canonicalFilePath();
    const QDir fds(QStringLiteral("/proc/self/fd"));
    int count = 0;
    for (const QString &fd : fds.entryList(QDir::Files | QDir::System))
        count += QFileInfo(fds.filePath(fd)).symLinkTarget() == target ? 1 : 0;
    return count;
}

// Browsers of a large query closed by Esc as soon as they open or once the first rows are in,
// the query closed meanwhile as closing the dataset does (its reader gone with it), and opened
// again: the last one, left open, gets every row.
TEST_F(LargeBrowser, ClosedAndOpenedAgainWhileRowsArrive)
{
    ASSERT_TRUE(QTest::qWaitFor([this]() { return !rows().isLoading(); }, 20000));
    const QString copy = table.database().copyPath();
    const int ownDescriptors = descriptorsOn(copy); // the database's own connection
    const auto open = [this]() {
        browser = new TfrmDBBase(session, nullptr);
        browser->setDataSource(table.query());
        browser->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(browser));
        grid = browser->findChild<QTableView *>(QStringLiteral("dbgMain"));
    };
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        if (!browser)
            open();
        if (round % 2 == 1) {
            ASSERT_TRUE(QTest::qWaitFor([this]() { return grid->model()->rowCount() > 0; }, 20000));
        }
        QApplication::setActiveWindow(browser);
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(browser);
        if (round % 3 != 2) {
            table.query().close();
            EXPECT_EQ(descriptorsOn(copy), ownDescriptors) << "a reader still holds the copy";
        }
    }
    table.query().close();
    open();
    ASSERT_TRUE(QTest::qWaitFor([this]() { return !rows().isLoading(); }, 20000));
    EXPECT_EQ(grid->model()->rowCount(), 4 + kExtraRows);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

// -- find -------------------------------------------------------------------------------------

TEST_F(Browser, FindsByTheThreeMatchModesAlwaysFromTheFirstRecord)
{
    // One search and its expected outcome. Rows count from 0 in the unsorted table, whose
    // materials are Bone, Pottery, bone and Flint, so "POT" at the start of a field finds row 1.
    struct Case {
        const char *column;
        const char *text;
        int match; // the line of the match list
        int row;   // the record found, -1: none
    };
    const Case cases[] = {
        {"Material", "bone", 0, 0},      // whole field, without regard to case: Bone
        {"Material", "bone", 0, 0},      // again: from the first record, the same one
        {"Material", "pot", 0, -1},      // whole field only
        {"Material", "POT", 1, 1},       // start of field
        {"Object", "flake", 2, 2},       // any part
        {"Object", "CAF", 2, 3},         // any part, letters a to z without regard to case
        {"Object", "nothing", 2, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + c.text);
        messages.clear();
        // Clicking the cell chooses the field to search and makes row 0 current again, so no case
        // starts from the row that the one before it found.
        clickCell(0, c.column);
        QString caption;
        whenModal([&](QWidget *modal) {
            caption = modal->windowTitle();
            auto *edit = modal->findChild<QLineEdit *>(QStringLiteral("edtToFind"));
            auto *match = modal->findChild<QComboBox *>(QStringLiteral("cboMatch"));
            EXPECT_EQ(match->currentText(), QStringLiteral("Any part of field"));
            edit->selectAll();
            QTest::keyClicks(edit, QString::fromLatin1(c.text));
            // Choose the match line by keys from the last one.
            match->setFocus();
            for (int k = 2; k > c.match; --k)
                QTest::keyClick(match, Qt::Key_Up);
            QTest::mouseClick(modal->findChild<QPushButton *>(QStringLiteral("btnOk")), Qt::LeftButton);
        });
        QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier);
        EXPECT_EQ(caption, QStringLiteral("Find in field: ") + QString::fromLatin1(c.column));
        if (c.row >= 0) {
            EXPECT_TRUE(messages.isEmpty());
            EXPECT_EQ(rows().currentRow(), c.row);
            EXPECT_EQ(grid->currentIndex().row(), c.row);
        } else {
            EXPECT_EQ(messages, QStringList{QStringLiteral("The value ") + QString::fromLatin1(c.text)
                                            + QStringLiteral(" was not found in ") + QString::fromLatin1(c.column)});
        }
    }
    // The last text searched for fills the dialog; Cancel changes nothing.
    clickCell(0, "Material");
    QString prefilled;
    whenModal([&](QWidget *modal) {
        prefilled = modal->findChild<QLineEdit *>(QStringLiteral("edtToFind"))->text();
        QTest::mouseClick(modal->findChild<QPushButton *>(QStringLiteral("btnCancel")), Qt::LeftButton);
    });
    clickButton(browser->aFind);
    EXPECT_EQ(prefilled, QStringLiteral("nothing"));
    EXPECT_EQ(rows().currentRow(), 0);
}

// -- memo -------------------------------------------------------------------------------------

TEST_F(Browser, ADoubleClickOnAMemoShowsItsFullText)
{
    QString shown;
    whenModal([&](QWidget *modal) {
        shown = modal->findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))->toPlainText();
        modal->close();
    });
    const QModelIndex memo = grid->model()->index(1, field("FindDescription"));
    // The click makes the cell current before the double-click. The handler must close the dialog,
    // because mouseDClick does not return until it is gone.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(memo).center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(memo).center());
    EXPECT_EQ(shown, QStringLiteral("A memo of forty characters and more, to be read in full"));

    // A Null memo and other fields open nothing.
    for (const auto &[row, name] : {std::pair{2, "FindDescription"}, std::pair{1, "Object"}}) {
        const QModelIndex cell = grid->model()->index(row, field(name));
        // No handler is armed for these two cells, so nothing would answer a dialog if one opened.
        // Row 2 has an empty memo, and Object is not a memo field.
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        EXPECT_FALSE(QApplication::activeModalWidget());
    }
}

// -- export -----------------------------------------------------------------------------------

TEST_F(Browser, ExportsTheShownRowsAsCsvInTheGridsColumnOrder)
{
    testsupport::TempDir dir;
    dragTitleToFront("Object");
    clickTitle("SourceRecID");
    clickTitle("SourceRecID"); // descending: 4, 3, 2, 1; the column order stays
    const QString path = dir.filePath(QStringLiteral("finds"));
    exportTo(path); // typed without extension: the selected type's, in lower case
    ASSERT_EQ(messages, QStringList{QStringLiteral("Finished export to ") + path + QStringLiteral(".csv")});
    const QByteArray written = testsupport::readFile(path + QStringLiteral(".csv"));
    const QByteArray expected =
        "Object,SourceRecID,Material,Context Number,Weight,Fabric Group,FindDescription\r\n"
        "Caf\xe9,4,Flint,1300,7,,line 1  line 2\r\n"
        "Flint flake,3,bone,1300,5,Fabric B,\r\n"
        "He said 'no',2,Pottery,1234,,,\"A memo of forty characters and more, to be read in full\"\r\n"
        "\"Pot, rim\",1,Bone,1234,12,Fabric A,short memo\r\n";
    EXPECT_EQ(written, expected);
    EXPECT_EQ(rows().currentRow(), 3); // the last record is current
    EXPECT_TRUE(browser->aSortAscending->isEnabled());
}

TEST_F(Browser, ExportsXmlAndRefusesOtherExtensions)
{
    testsupport::TempDir dir;
    const QString xml = dir.filePath(QStringLiteral("finds.xml"));
    // The typed extension decides the format, although the type selected in the dialog is still
    // the CSV one.
    exportTo(xml);
    ASSERT_EQ(messages, QStringList{QStringLiteral("Finished export to ") + xml});
    const QByteArray text = testsupport::readFile(xml);
    EXPECT_TRUE(text.startsWith("<xml xmlns:s="));
    EXPECT_EQ(text.count("<z:row "), 4);

    messages.clear();
    const QString txt = dir.filePath(QStringLiteral("finds.txt"));
    exportTo(txt);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Unrecognized file extension: unable to carry out the requested export")});
    EXPECT_FALSE(QFile::exists(txt));
}

// The export runs beside the window: while it writes, the grid answers clicks, sorting,
// filtering, finding and a second export are off, Esc in another window is that window's, and
// what it writes is the rows as they were when it started, even when the shared recordset is
// sorted meanwhile.
TEST_F(Browser, AnExportRunsBesideTheWindowOnTheRowsOfItsStart)
{
    testsupport::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("finds.csv"));
    holdExports();
    startExport(path);
    ASSERT_TRUE(QTest::qWaitFor([this]() { return exportHeld(); }, 10000));
    ASSERT_TRUE(browser->isExporting());
    for (QAction *a : {browser->aSortAscending, browser->aSortDescending, browser->aFilter, browser->aFilterOff,
                       browser->aFilterExclude, browser->aFind, browser->aExport}) {
        SCOPED_TRACE(a->objectName().toStdString());
        EXPECT_FALSE(a->isEnabled());
    }
    EXPECT_TRUE(browser->findChild<QWidget *>(QStringLiteral("pbExport"))->isVisible());
    clickCell(2, "Object");
    EXPECT_EQ(rows().currentRow(), 2) << "the grid answers while the export writes";
    clickTitle("Weight");
    EXPECT_TRUE(rows().sort().isEmpty()) << "a title click sorts nothing while the export writes";
    rows().setSort(QStringLiteral("[SourceRecID] DESC")); // as another browser of the query would
    {
        QLineEdit elsewhere;
        elsewhere.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&elsewhere));
        QApplication::setActiveWindow(&elsewhere);
        elsewhere.setFocus();
        QTest::keyClick(&elsewhere, Qt::Key_Escape);
        EXPECT_TRUE(browser->isExporting()) << "Esc in another window cancels nothing here";
    }

    releaseExports();
    ASSERT_TRUE(QTest::qWaitFor([this]() { return !browser->isExporting(); }, 20000));
    EXPECT_EQ(messages, QStringList{QStringLiteral("Finished export to ") + path});
    const QList<QByteArray> lines = testsupport::readFile(path).split('\n');
    ASSERT_EQ(lines.size(), 6); // the titles, four rows, the end
    EXPECT_TRUE(lines[1].startsWith("1,Bone,")) << lines[1].toStdString();
    EXPECT_TRUE(lines[4].startsWith("4,Flint,")) << lines[4].toStdString();
    EXPECT_TRUE(browser->aSortAscending->isEnabled());
    EXPECT_TRUE(browser->aExport->isEnabled());
    EXPECT_FALSE(browser->findChild<QWidget *>(QStringLiteral("pbExport"))->isVisible());
}

// Esc in the browser cancels a running export and keeps the window; closing the window cancels
// it, then the window closes. Either way no file is left, nothing is told, and another export
// can run.
TEST_F(Browser, EscOrClosingCancelsARunningExportAndLeavesNoFile)
{
    enum class Stop { Esc, Close };
    const struct Case {
        const char *name;
        const char *file;
        Stop stop;
    } cases[] = {
        {"Esc", "finds.csv", Stop::Esc},
        {"closing", "finds.csv", Stop::Close}, // last: the browser goes
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        *m_reached = false;
        m_gate = std::make_shared<QSemaphore>(0);
        testsupport::TempDir dir;
        const QString path = dir.filePath(QString::fromLatin1(c.file));
        holdExports();
        startExport(path);
        ASSERT_TRUE(QTest::qWaitFor([this]() { return exportHeld(); }, 10000));
        if (c.stop == Stop::Esc) {
            QApplication::setActiveWindow(browser);
            QTest::keyClick(grid, Qt::Key_Escape);
        } else {
            browser->close();
        }
        releaseExports();
        ASSERT_TRUE(QTest::qWaitFor([this]() { return !browser || !browser->isExporting(); }, 20000));
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
        EXPECT_TRUE(messages.isEmpty());
        if (c.stop == Stop::Esc) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ASSERT_TRUE(browser) << "Esc cancelled the export, not the window";
            EXPECT_TRUE(browser->isVisible());
            EXPECT_TRUE(browser->aExport->isEnabled());
        } else {
            EXPECT_TRUE(QTest::qWaitFor([this]() {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return !browser;
            }, 5000)) << "the window closes once the export has ended";
        }
    }
}

// -- the main window's commands ---------------------------------------------------------------

class BrowseCommands : public recordstest::SampleSession {};

TEST_F(BrowseCommands, OpenOneFreeStandingBrowserOfEachAndEnableTheCommandWhenItCloses)
{
    QWidget mainWindow;
    TRecordActions actions(session);
    actions.setDatabaseModule(&module, &mainWindow);
    ASSERT_TRUE(actions.aFinds->isEnabled());
    actions.aFinds->trigger();
    QPointer<TfrmDBBase> finds = actions.findsBrowser();
    ASSERT_TRUE(finds);
    // The main window was handed over with the module, yet the browser is a window of its own and
    // not a page inside it.
    EXPECT_TRUE(finds->isWindow());
    EXPECT_EQ(finds->windowTitle(), QStringLiteral("Browsing Finds"));
    // The disabled command is what keeps a second browser of the same kind from being opened.
    EXPECT_FALSE(actions.aFinds->isEnabled());
    // Compares addresses: the browser works on the module's own recordset, not on a copy. That is
    // why a filter set through the module outlasts the browser.
    EXPECT_EQ(finds->recordset(), &module.ADOAllFinds.recordset());
    // This title belongs to the browser opened by the command; the fixture's plain browser shows
    // the field name FindDescription.
    EXPECT_EQ(finds->findChild<QTableView *>(QStringLiteral("dbgMain"))->model()->headerData(
                  module.ADOAllFinds.recordset().fieldIndex(QStringLiteral("FindDescription")), Qt::Horizontal),
              QStringLiteral("Description"));

    actions.aSamples->trigger();
    QPointer<TfrmDBBase> samples = actions.samplesBrowser();
    ASSERT_TRUE(samples);
    EXPECT_EQ(samples->windowTitle(), QStringLiteral("Browsing Environmental Samples"));
    EXPECT_FALSE(actions.aSamples->isEnabled());

    // The filter stays on the shared query for the next browser.
    module.ADOAllFinds.recordset().setFilter(QStringLiteral("(([Material]='Bone'))"));
    finds->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(finds);
    EXPECT_TRUE(actions.aFinds->isEnabled());
    EXPECT_FALSE(actions.aSamples->isEnabled());
    actions.aFinds->trigger();
    EXPECT_TRUE(actions.findsBrowser()->recordset()->isFiltered());

    // Closing the dataset closes the browsers.
    session.close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Covers the finds browser opened second and the samples browser open since the start; the
    // finds command stays disabled while no dataset is open.
    EXPECT_FALSE(actions.findsBrowser());
    EXPECT_FALSE(samples);
    EXPECT_FALSE(actions.aFinds->isEnabled());
}

} // namespace

// The dataset closes while the finds browser exports: the export is cancelled, no file is left,
// and the browser closes once it has ended, its rows gone with the dataset meanwhile.
TEST_F(BrowseCommands, ClosingTheDatasetDuringAnExportCancelsItAndClosesTheBrowser)
{
    QWidget mainWindow;
    TRecordActions actions(session);
    actions.setDatabaseModule(&module, &mainWindow);
    actions.aFinds->trigger();
    QPointer<TfrmDBBase> finds = actions.findsBrowser();
    ASSERT_TRUE(finds);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(finds));
    QStringList messages;
    QObject::connect(&session, &DatasetSession::message, finds, [&messages](const QString &text, bool) { messages << text; });
    data::Recordset &rows = module.ADOAllFinds.recordset();
    rows.waitUntilLoaded();
    // The export waits at its first row until the dataset has closed.
    auto gate = std::make_shared<QSemaphore>(0);
    auto reached = std::make_shared<std::atomic<bool>>(false);
    rows.field(rows.fieldIndex(QStringLiteral("Material"))).setDisplayTextHook([gate, reached](const QVariant &value) {
        if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
            *reached = true;
            if (gate->tryAcquire(1, 20000))
                gate->release();
        }
        return value.toString();
    });
    testsupport::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("finds.csv"));
    whenModal([path](QWidget *modal) { typeFileName(modal, path); });
    QTest::mouseClick(finds->findChild<QToolBar *>(QStringLiteral("tbarMain"))->widgetForAction(finds->aExport), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&reached]() { return reached->load(); }, 10000));

    session.close();
    EXPECT_EQ(finds->recordset(), nullptr) << "the rows went with the dataset";
    gate->release();
    EXPECT_TRUE(QTest::qWaitFor([&finds]() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !finds;
    }, 10000)) << "the browser closes once its export has ended";
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(actions.aFinds->isEnabled());
}
