// The grid model over a recordset follows its sort and filter.
#include "data/uAttributeDatabase.h"
#include "data/uRecordsetModel.h"

#include "DataFixtures.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace data;

// Runs against the seven finds of the sample copy. The display label is set before the model is
// built, and the header shows it in place of the field name.
TEST(RecordsetModel, ShowsLabelsAndDisplayTextsAndFollowsTheRecordset)
{
    testsupport::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("site.sqlite"));
    ASSERT_TRUE(datatest::makeExcavationCopy(path));
    AttributeDatabase db;
    db.openCopy(path);
    std::shared_ptr<Recordset> finds = db.openRecordset(datatest::allFindsSql());
    finds->fieldByName(QStringLiteral("FabricGroup")).setDisplayLabel(QStringLiteral("Fabric Group"));
    RecordsetModel model(finds);
    EXPECT_EQ(model.rowCount(), 7);
    EXPECT_EQ(model.columnCount(), 32);
    const int fabric = finds->fieldIndex(QStringLiteral("FabricGroup"));
    const int memo = finds->fieldIndex(QStringLiteral("FindDescription"));
    const int number = finds->fieldIndex(QStringLiteral("Object Number"));
    EXPECT_EQ(model.headerData(fabric, Qt::Horizontal).toString(), QStringLiteral("Fabric Group"));
    // Row 1 holds a text of thirty characters and is still cut, so the limit for a memo cell lies
    // below thirty. The tooltip carries the whole text without the appended hint.
    EXPECT_TRUE(model.data(model.index(1, memo)).toString().endsWith(QStringLiteral(".... Double-click to read more")));
    EXPECT_EQ(model.data(model.index(1, memo), Qt::ToolTipRole).toString(), QStringLiteral("Exactly thirty characters long"));
    // The user role hands out the stored number as a 64-bit integer, while the display role
    // further down gives text, "9006".
    EXPECT_EQ(model.data(model.index(0, number), Qt::UserRole), QVariant(qlonglong(9001)));

    // The spy is attached after the model is built, so it counts what follows: one reset for the
    // filter, one for the sort by number, none for the memo column. That makes 2.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    finds->setFilter(QStringLiteral("[Deposit]=103"));
    EXPECT_EQ(model.rowCount(), 2);
    model.sort(number, Qt::DescendingOrder);
    EXPECT_EQ(model.data(model.index(0, number)).toString(), QStringLiteral("9006"));
    model.sort(memo, Qt::AscendingOrder); // memo columns are not sorted
    EXPECT_EQ(model.data(model.index(0, number)).toString(), QStringLiteral("9006"));
    EXPECT_EQ(resets.count(), 2);
    // Row 5 existed among the seven rows but lies past the two left by the filter, so it must give
    // an invalid value rather than a stale one.
    EXPECT_FALSE(model.data(model.index(5, number)).isValid());
}

TEST(RecordsetModel, TakesInTheRowsOfARecordsetThatLoadsInBlocks)
{
    testsupport::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("site.sqlite"));
    ASSERT_TRUE(datatest::makeExcavationCopy(path));
    // Enough finds for several blocks, stored against the query's order (by deposit).
    ASSERT_TRUE(datatest::execSql(path, {QStringLiteral(
        "WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 9000) "
        "INSERT INTO FindsSummaries (SourceRecID, \"Object Number\", Deposit, Material) "
        "SELECT 100 + k, 20000 + k, 9000 - k, 'Bulk' FROM n")}));
    // The inserted rows run backwards: k = 1 stores deposit 8999 first and k = 9000 stores deposit
    // 0 last. Rows read in stored order therefore have to be put into the query's order
    // afterwards.
    AttributeDatabase db;
    db.openCopy(path);
    // Loaded in one go, this recordset is the reference for row count, order and values in all
    // later comparisons.
    const std::unique_ptr<Recordset> whole = db.openRecordset(datatest::allFindsSql());

    std::shared_ptr<Recordset> blocks = db.openRecordsetInBlocks(datatest::allFindsSql());
    blocks->fieldByName(QStringLiteral("FabricGroup")).setDisplayLabel(QStringLiteral("Fabric Group"));
    RecordsetModel model(blocks);
    // Both spies must exist before the event loop runs in the wait below, or the first block would
    // go uncounted.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy loaded(blocks.get(), &Recordset::loaded);
    EXPECT_TRUE(blocks->isLoading());
    // The columns are known while the rows are still on their way, so a view can lay out its
    // header at once.
    EXPECT_EQ(model.columnCount(), whole->fieldCount());
    // The rows arrive while the events run, the first block small.
    ASSERT_TRUE(loaded.wait(20000));
    EXPECT_FALSE(blocks->isLoading());
    EXPECT_GE(inserted.size(), 3);
    ASSERT_FALSE(inserted.isEmpty());
    // Arguments 1 and 2 of rowsInserted are the first and last row, both included: 0 to 127 makes
    // 127 - 0 + 1 = 128 rows, the most allowed here.
    EXPECT_LE(inserted.first().at(2).toInt() - inserted.first().at(1).toInt() + 1, 128);
    // In the end the same rows in the query's order, with the display settings kept.
    ASSERT_EQ(model.rowCount(), whole->recordCount());
    // A step of 97 through 9007 rows checks 93 of them, in every column, which samples the whole
    // range without comparing each cell.
    for (int row = 0; row < whole->recordCount(); row += 97) {
        for (int f = 0; f < whole->fieldCount(); ++f)
            ASSERT_EQ(blocks->value(row, f), whole->value(row, f)) << row << " " << f;
    }
    EXPECT_EQ(model.headerData(blocks->fieldIndex(QStringLiteral("FabricGroup")), Qt::Horizontal).toString(),
              QStringLiteral("Fabric Group"));

    // With an index on the key, SQLite reads the rows in order: nothing is reordered at the end.
    ASSERT_TRUE(datatest::execSql(path, {QStringLiteral("CREATE INDEX FindsByDeposit ON FindsSummaries (Deposit)")}));
    db.openCopy(path);
    std::unique_ptr<Recordset> indexed = db.openRecordsetInBlocks(datatest::allFindsSql());
    // Watching starts before the load is waited for, so a reordering at the end could not slip by
    // unseen.
    QSignalSpy reordered(indexed.get(), &Recordset::reordered);
    indexed->waitUntilLoaded();
    EXPECT_TRUE(reordered.isEmpty());
    ASSERT_EQ(indexed->recordCount(), whole->recordCount());
    for (int row = 0; row < whole->recordCount(); row += 89)
        ASSERT_EQ(indexed->value(row, 0), whole->value(row, 0)) << row;

    // Sorting or filtering while rows arrive waits for them; a recordset dropped while loading
    // stops its reader.
    std::unique_ptr<Recordset> sorted = db.openRecordsetInBlocks(datatest::allFindsSql());
    // Filtering needs the full set of rows, so the call returns only when loading is over; the
    // 9000 bulk rows then remain out of 9007.
    sorted->setFilter(QStringLiteral("[Material]='Bulk'"));
    EXPECT_FALSE(sorted->isLoading());
    EXPECT_EQ(sorted->recordCount(), 9000);
    // Each temporary is destroyed right after opening, most likely in mid-load; five rounds give a
    // reader that outlives its recordset more chances to show up.
    for (int k = 0; k < 5; ++k)
        db.openRecordsetInBlocks(datatest::allFindsSql()).reset();
    // A bad statement must fail in the opening call itself, not later when the rows would arrive.
    EXPECT_THROW(db.openRecordsetInBlocks(QStringLiteral("SELECT * FROM NoSuchTable")), DataError);
}

namespace {

/// Whether a file descriptor of this process is open on the file at `canonicalPath` (removed
/// or not).
bool openHere(const QString &canonicalPath)
{
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::Files | QDir::System)) {
        if (QFileInfo(fds.filePath(fd)).symLinkTarget().startsWith(canonicalPath))
            return true;
    }
    return false;
}

} // namespace

// Reads in blocks started and ended one after another, as windows opened and closed at once
// do: whatever ends a read, its reader has stopped and let go of the database when the
// recordset is gone.
TEST(RecordsetModel, ReadsInBlocksEndedQuicklyOneAfterAnother)
{
    testsupport::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("site.sqlite"));
    ASSERT_TRUE(datatest::makeExcavationCopy(path));
    ASSERT_TRUE(datatest::execSql(path, {QStringLiteral(
        "WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 30000) "
        "INSERT INTO FindsSummaries (SourceRecID, \"Object Number\", Deposit, Material) "
        "SELECT 100 + k, 20000 + k, 30000 - k, 'Bulk' FROM n")}));
    enum class End {
        AtOnce,             // dropped as soon as it is opened
        OnFirstRows,        // dropped by a slot of the first rows
        SortedOnFirstRows,  // sorted by a slot of the first rows (waits for the rest), then dropped
        FilteredOnAnyRows,  // filtered by a slot of each arrival, then dropped
        DatabaseGoneFirst,  // the database closed and its copy removed while rows arrive
    };
    const struct {
        const char *name;
        End end;
    } cases[] = {
        {"at once", End::AtOnce},
        {"on first rows", End::OnFirstRows},
        {"sorted on first rows", End::SortedOnFirstRows},
        {"filtered on any rows", End::FilteredOnAnyRows},
        {"database gone first", End::DatabaseGoneFirst},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (int round = 0; round < 6; ++round) {
            const QString copy = dir.filePath(QStringLiteral("copy%1.sqlite").arg(round));
            ASSERT_TRUE(QFile::copy(path, copy));
            const QString canonical = QFileInfo(copy).canonicalFilePath();
            auto db = std::make_unique<AttributeDatabase>();
            db->openCopy(copy);
            std::unique_ptr<Recordset> rs = db->openRecordsetInBlocks(datatest::allFindsSql());
            bool ended = false;
            int appended = 0;
            QObject guard;
            QObject::connect(rs.get(), &Recordset::rowsAppended, &guard, [&]() {
                ++appended;
                switch (c.end) {
                case End::OnFirstRows:
                    rs.reset();
                    ended = true;
                    break;
                case End::SortedOnFirstRows:
                    EXPECT_TRUE(rs->setSort(QStringLiteral("[Object Number] DESC")));
                    EXPECT_FALSE(rs->isLoading());
                    EXPECT_EQ(rs->recordCount(), 30007);
                    ended = true;
                    break;
                case End::FilteredOnAnyRows:
                    rs->setFilter(QStringLiteral("[Material]='Bulk'"));
                    EXPECT_EQ(rs->recordCount(), 30000);
                    ended = true;
                    break;
                default:
                    break;
                }
            });
            if (c.end == End::DatabaseGoneFirst) {
                ASSERT_TRUE(QTest::qWaitFor([&]() { return appended > 0; }, 20000));
                db.reset();
                ASSERT_TRUE(QFile::remove(copy));
            } else if (c.end != End::AtOnce) {
                ASSERT_TRUE(QTest::qWaitFor([&]() { return ended; }, 20000));
            }
            rs.reset();
            db.reset();
            EXPECT_FALSE(openHere(canonical)) << "round " << round;
            QFile::remove(copy);
        }
    }
}
