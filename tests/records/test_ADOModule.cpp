/*
 * Checks the attribute-database module against small Access files that each test writes for itself
 * with the mdb writer. Each test puts a module on a new session; where a database is needed,
 * ConnectDatabase takes the dataset's root folder and name and has to come before reading. The
 * tests cover the version number, which the module stores and which can outlive a change of
 * database, the errors when the file is missing or nothing is open, and number searches whose line
 * has no intervention to locate.
 */
#include "projects/uADOModule.h"
#include "projects/DatasetSession.h"
#include "sampledata/mdb/MdbWriter.h"
#include "support/TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace mdbwriter;

namespace {

/// A dataset folder holding only AttributeData/Site.mdb with the given version rows
/// (no version table at all when `rows` is null).
QString datasetWithVersions(const testsupport::TempDir &dir, const QString &name, const std::vector<std::int64_t> *rows)
{
    // A null `rows` and an empty list are different cases: null leaves the version table out,
    // while an empty list writes the table without rows.
    Database db;
    db.tables.push_back(Table::fromRows("Features", {{"Feature", ColumnType::Long, 0}}, {{std::int64_t(1)}}));
    if (rows) {
        std::vector<std::vector<Value>> values;
        for (std::int64_t v : *rows)
            values.push_back({v});
        db.tables.push_back(Table::fromRows("tblDLV_Version", {{"DatabaseVersion", ColumnType::Long, 0}}, values));
    }
    // The final separator belongs to the root, as the paths below and ConnectDatabase's callers
    // simply append to it.
    const QString root = dir.filePath(name) + "/";
    QDir().mkpath(root + "AttributeData");
    QString error;
    EXPECT_TRUE(writeDatabase(db, root + "AttributeData/" + name + ".mdb", &error)) << error.toStdString();
    return root;
}

} // namespace

TEST(ADOModule, ReadsTheDatabaseVersion)
{
    testsupport::TempDir dir;
    const std::vector<std::int64_t> two = {2};
    const std::vector<std::int64_t> several = {2, 3};
    const std::vector<std::int64_t> none;
    // `before` works as a flag: when it is not 0, a database with the versions 2 and 3 is read
    // first, which stores 3 in the module. The empty table then has no row to replace it, so 3
    // remains, while a missing table gives 1.
    const struct { const char *name; const std::vector<std::int64_t> *rows; int before; int expected; } cases[] = {
        {"NoTable", nullptr, 0, 1},
        {"Two", &two, 0, 2},
        {"LastRowWins", &several, 0, 3},
        {"EmptyKeepsWhatWasStored", &none, 3, 3},
    };
    for (const auto &c : cases) {
        DatasetSession session;
        TADOModule module(session);
        if (c.before) {
            // The first database gets a name of its own, so that the second connection opens
            // another file and not the same one again.
            module.ConnectDatabase(datasetWithVersions(dir, QString(c.name) + "Before", &several), QString(c.name) + "Before");
            module.ReadDatabaseVersion();
        }
        module.ConnectDatabase(datasetWithVersions(dir, c.name, c.rows), c.name);
        EXPECT_EQ(module.ReadDatabaseVersion(), c.expected) << c.name;
        EXPECT_EQ(module.version(), c.expected) << c.name;
    }
}

TEST(ADOModule, AMissingDatabaseIsAClearError)
{
    testsupport::TempDir dir;
    DatasetSession session;
    TADOModule module(session);
    try {
        module.ConnectDatabase(dir.path() + "/", "Nowhere");
        // Reached only when ConnectDatabase throws nothing; without it a silent success would pass
        // the test.
        FAIL() << "no error";
    } catch (const data::DataError &error) {
        EXPECT_EQ(error.kind(), data::DataErrorKind::FileMissing);
        EXPECT_FALSE(error.message().isEmpty());
    }
}

TEST(ADOModule, AnyOtherFailureOfTheVersionReadIsMinusOne)
{
    DatasetSession session;
    TADOModule module(session);
    // No database open: the read fails with a code of its own.
    const int code = module.ReadDatabaseVersion();
    // The two results differ on purpose: the stored version becomes -1, while the call returns the
    // error's own negative code, so a caller can tell why the read failed.
    EXPECT_EQ(module.version(), -1);
    EXPECT_EQ(code, data::oleErrorCode(data::DataErrorKind::NotOpen));
    EXPECT_LT(code, 0);
}

TEST(ADOModule, ASearchLineWhoseContextFillsNoInterventionHasNoNumberToLocate)
{
    testsupport::TempDir dir;
    const auto longs = [](std::initializer_list<const char *> names) {
        std::vector<Column> columns;
        for (const char *n : names)
            columns.push_back({n, ColumnType::Long, 0});
        return columns;
    };
    const Value null;
    Database db;
    db.tables.push_back(Table::fromRows("Features", longs({"Feature"}), {{std::int64_t(1)}}));
    // Context 5000 has Null in "Fill of" and context 101 fills 101. Both belong to group 1 of
    // feature 1, so only that column separates the two.
    db.tables.push_back(Table::fromRows("ContextData", longs({"Context Number", "SG Number", "Fill of"}),
                                        {{std::int64_t(5000), std::int64_t(1), null}, {std::int64_t(101), std::int64_t(1), std::int64_t(101)}}));
    db.tables.push_back(Table::fromRows("StratigraphicGroups", longs({"SG Number", "Feature"}), {{std::int64_t(1), std::int64_t(1)}}));
    // Object 9007 lies in context 5000 and so leads to no intervention; object 9008 lies in
    // context 101 and leads to 101.
    db.tables.push_back(Table::fromRows("FindsSummaries", longs({"Object Number", "Deposit"}),
                                        {{std::int64_t(9007), std::int64_t(5000)}, {std::int64_t(9008), std::int64_t(101)}}));
    db.tables.push_back(Table::fromRows("RegisteredSamples", longs({"Sample Number", "Context Number"}), {{std::int64_t(1), std::int64_t(5000)}}));
    const QString root = dir.filePath("Null") + "/";
    QDir().mkpath(root + "AttributeData");
    QString error;
    ASSERT_TRUE(writeDatabase(db, root + "AttributeData/Null.mdb", &error)) << error.toStdString();

    DatasetSession session;
    TADOModule module(session);
    module.ConnectDatabase(root, "Null");
    // The object is still listed when there is nothing to locate; its number is nullopt, not 0.
    EXPECT_EQ(module.SearchNumber(9007), (std::vector<TSearchResult>{{"Object", std::nullopt}}));
    EXPECT_EQ(module.SearchNumber(9008), (std::vector<TSearchResult>{{"Object", 101}}));
    // The number 1 is both a feature and a sample, and the search returns a line for each. It is
    // also a group number, but that adds no line.
    const std::vector<TSearchResult> one = module.SearchNumber(1);
    EXPECT_EQ(one.size(), 2u); // the feature, and the sample whose context fills nothing
    EXPECT_NE(std::find(one.begin(), one.end(), TSearchResult{"Sample", std::nullopt}), one.end());
    // An unknown number gives one line that says so, with 0 as its number, which keeps it apart
    // from a match that has nothing to locate.
    EXPECT_EQ(module.SearchNumber(77), (std::vector<TSearchResult>{{"No match found", 0}}));
}
