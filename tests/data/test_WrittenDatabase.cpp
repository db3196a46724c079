// An excavation database written as an Access file by the sample generator's writer, read
// back through the import program: saved queries standing in for tables, the number
// search, and the version table present or absent.
#include "data/uAttributeDatabase.h"
#include "data/uDataError.h"

#include "DataFixtures.h"
#include "mdb/MdbWriter.h"
#include "support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace data;
using namespace mdbwriter;

namespace {

// Size matters for text columns, which pass 25 or 50; the other types leave it at 0.
Column col(const char *name, ColumnType type, int size = 0)
{
    return Column{QString::fromLatin1(name), type, size};
}

// Builds the database in memory. The number 1234 is used on purpose as a feature, a stratigraphic
// group and a sample, so that one search term touches each branch of the union. Cells are typed
// explicitly, with std::monostate standing for Null.
Database excavation(bool withVersion)
{
    Database db;
    // Feature 1234 is the one to be found; 500 is there to be left out.
    db.tables.push_back(Table::fromRows(
        QStringLiteral("Features"),
        {col("Feature", ColumnType::Long), col("HasPhotos", ColumnType::Boolean), col("HasSections", ColumnType::Boolean),
         col("HasPlans", ColumnType::Boolean)},
        {{std::int64_t(1234), true, false, false}, {std::int64_t(500), false, true, false}}));
    // Group 1234 lies in feature 1234, so its number equals its feature and the search's
    // inequality drops it. Group 1300 differs from its feature but does not match the term.
    db.tables.push_back(Table::fromRows(
        QStringLiteral("StratigraphicGroups"),
        {col("SG Number", ColumnType::Long), col("Feature", ColumnType::Long), col("SGRank", ColumnType::Long),
         col("SGRankLabel", ColumnType::Double)},
        {{std::int64_t(1234), std::int64_t(1234), std::int64_t(1), 1.5},
         {std::int64_t(1300), std::int64_t(1234), std::monostate{}, std::monostate{}}}));
    // Context 102 is a fill of 101, which is the number the search returns for a sample taken from
    // 102.
    db.tables.push_back(Table::fromRows(
        QStringLiteral("ContextData"),
        {col("Context Number", ColumnType::Long), col("SG Number", ColumnType::Long), col("Fill of", ColumnType::Long),
         col("Interpretation", ColumnType::Text, 50)},
        {{std::int64_t(101), std::int64_t(1300), std::int64_t(101), QStringLiteral("Cut")},
         {std::int64_t(102), std::int64_t(1300), std::int64_t(101), QStringLiteral("Fill")}}));
    // The finds live in a table of another name; FindsSummaries is a saved query over it.
    db.tables.push_back(Table::fromRows(
        QStringLiteral("tblFinds"),
        {col("Object Number", ColumnType::Long), col("Deposit", ColumnType::Long), col("Material", ColumnType::Text, 25),
         col("Weight", ColumnType::Long), col("FindDescription", ColumnType::Memo)},
        {{std::int64_t(9001), std::int64_t(102), QStringLiteral("Pottery"), std::int64_t(12), QStringLiteral("Rim sherd")},
         {std::int64_t(9002), std::int64_t(102), QStringLiteral("Bone"), std::monostate{}, std::monostate{}}}));
    // The query passes the columns of tblFinds through under their own names, so field types and
    // sizes can be checked on the far side.
    db.queries.push_back({QStringLiteral("FindsSummaries"),
                          QStringLiteral("SELECT tblFinds.[Object Number], tblFinds.Deposit, tblFinds.Material, tblFinds.Weight, "
                                         "tblFinds.FindDescription FROM tblFinds ORDER BY tblFinds.[Object Number];")});
    // Sample 1234 leads through context 102 to the number 101.
    db.tables.push_back(Table::fromRows(
        QStringLiteral("RegisteredSamples"),
        {col("Sample Number", ColumnType::Long), col("Context Number", ColumnType::Long), col("Sample Type", ColumnType::Text, 50)},
        {{std::int64_t(1234), std::int64_t(102), QStringLiteral("Bulk")}}));
    if (withVersion)
        db.tables.push_back(
            Table::fromRows(QStringLiteral("tblDLV_Version"), {col("DatabaseVersion", ColumnType::Long)}, {{std::int64_t(2)}}));
    return db;
}

// Each test gets a new fixture object and with it a fresh folder. The environment variable names
// the import program and has to be set before a database file is opened; it is removed again so
// that later tests do not inherit it.
class WrittenDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("DELVESCOPE_MDB_IMPORT", QFile::encodeName(testsupport::builtProgram(QStringLiteral("delvescope-mdb-import"))));
    }
    void TearDown() override { qunsetenv("DELVESCOPE_MDB_IMPORT"); }

    /// Writes the database; skips the test while the writer cannot.
    QString write(bool withVersion)
    {
        const QString path = dir.filePath(withVersion ? QStringLiteral("v2.mdb") : QStringLiteral("v1.mdb"));
        QString error;
        // An empty path reports the failure. The skip itself has to stand in the test body,
        // because GTEST_SKIP returns from the function it is used in and this one returns a
        // string.
        if (!writeDatabase(excavation(withVersion), path, &error))
            return {};
        return path;
    }

    testsupport::TempDir dir;
};

TEST_F(WrittenDatabase, SavedQueryStandsInForATableAndTheSearchUnionRuns)
{
    const QString path = write(true);
    if (path.isEmpty())
        GTEST_SKIP() << "the Access writer cannot write this database yet";
    AttributeDatabase db;
    db.openFile(path);
    // The saved query must count as a table although no table of that name was written.
    ASSERT_TRUE(db.hasTable(QStringLiteral("FindsSummaries")));
    auto finds = db.openRecordset(datatest::allFindsSql());
    ASSERT_EQ(finds->recordCount(), 2);
    // Memo type and text size 25 come from tblFinds and must survive both the query and the
    // import.
    EXPECT_EQ(finds->field(finds->fieldIndex(QStringLiteral("FindDescription"))).type(), FieldType::Memo);
    EXPECT_EQ(finds->field(finds->fieldIndex(QStringLiteral("Material"))).size(), 25);
    // Row 1 is find 9002, written without a weight; it must come back as Null, not as 0.
    EXPECT_TRUE(finds->isNull(1, finds->fieldIndex(QStringLiteral("Weight"))));

    // Feature 1234 is also sample 1234; its group has its number and is not a deposit.
    const QString search = QStringLiteral(
        "SELECT Features.Feature AS SearchTerm, Features.Feature AS LocateNo, \"Feature\" AS Status FROM Features "
        "WHERE (((Features.Feature)=:aSearchTerm1));\n\n"
        "UNION SELECT StratigraphicGroups.[SG Number] AS SearchTerm, StratigraphicGroups.[SG Number] AS LocateOn, "
        "\"Stratigraphic Group Deposit\" AS Status FROM StratigraphicGroups WHERE (((StratigraphicGroups.[SG "
        "Number])=:aSearchTerm4 And (StratigraphicGroups.[SG Number])<>[Feature]));\n\n"
        "UNION SELECT RegisteredSamples.[Sample Number] AS SearchTerm, ContextData.[Fill of] AS LocateNo, \"Sample\" AS Status "
        "FROM RegisteredSamples INNER JOIN ContextData ON RegisteredSamples.[Context Number] = ContextData.[Context Number] "
        "WHERE (((RegisteredSamples.[Sample Number])=:aSearchTerm6));");
    // For 1234 the first branch gives feature 1234, the second nothing, and the third goes from
    // the sample to context 102 and its "Fill of", 101. The parameter names are set without the
    // colon they carry in the statement.
    QueryParameters p;
    for (const char *name : {"aSearchTerm1", "aSearchTerm4", "aSearchTerm6"})
        p.set(QString::fromLatin1(name), 1234);
    auto rs = db.openRecordset(search, p);
    QStringList lines;
    for (int r = 0; r < rs->recordCount(); ++r)
        lines << rs->text(r, 2) + QLatin1Char(' ') + rs->text(r, 1);
    // The union promises no row order, so the lines are sorted before they are compared.
    lines.sort();
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Feature 1234"), QStringLiteral("Sample 101")}));

    auto version = db.openRecordset(QStringLiteral("SELECT tblDLV_Version.DatabaseVersion From tblDLV_Version;"));
    ASSERT_EQ(version->recordCount(), 1);
    EXPECT_EQ(version->value(0, 0).toInt(), 2);
}

// A database without the version table still opens; the failure comes from the query and must be
// recognisable by its kind.
TEST_F(WrittenDatabase, WithoutVersionTableTheReadFailsAsMissingTable)
{
    const QString path = write(false);
    if (path.isEmpty())
        GTEST_SKIP() << "the Access writer cannot write this database yet";
    AttributeDatabase db;
    db.openFile(path);
    // Written as try and catch because the error's kind is checked too; reaching the line after
    // the query means nothing was thrown.
    try {
        db.openRecordset(QStringLiteral("SELECT tblDLV_Version.DatabaseVersion From tblDLV_Version;"));
        ADD_FAILURE();
    } catch (const DataError &error) {
        EXPECT_EQ(error.kind(), DataErrorKind::MissingTable);
    }
}

} // namespace
