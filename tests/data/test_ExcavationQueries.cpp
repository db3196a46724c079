// The program's own query texts run against an excavation database laid out as the
// importer lays out its copies.
#include "data/uAttributeDatabase.h"
#include "data/uDataError.h"
#include "data/uJetSql.h"
#include "data/SqliteHandles.h"

#include <sqlite3.h>

#include "DataFixtures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace data;

namespace {

class ExcavationQueries : public ::testing::Test {
protected:
    void open(datatest::VersionTable version = datatest::VersionTable::Two)
    {
        const QString path = dir.filePath(QStringLiteral("site.sqlite"));
        db.close();
        ASSERT_TRUE(datatest::makeExcavationCopy(path, version));
        db.openCopy(path);
    }
    void SetUp() override { open(); }

    /// Lines "Status LocateNo" of the number search.
    QStringList search(qint64 number)
    {
        QueryParameters p;
        for (int i = 1; i <= 6; ++i)
            p.set(QStringLiteral("aSearchTerm%1").arg(i), number);
        auto rs = db.openRecordset(datatest::searchSql(), p);
        QStringList lines;
        const int status = rs->fieldIndex(QStringLiteral("Status"));
        const int locate = rs->fieldIndex(QStringLiteral("LocateNo"));
        for (rs->first(); !rs->isEof(); rs->next())
            lines << rs->fieldValue(status).toString() + QLatin1Char(' ') + rs->fieldValue(locate).toString();
        lines.sort();
        return lines;
    }

    /// The version read as the module reads it: the last row wins, a missing table is
    /// version 1, an empty one leaves the version as it was (here 0).
    int version()
    {
        try {
            auto rs = db.openRecordset(QStringLiteral("SELECT tblDLV_Version.DatabaseVersion From tblDLV_Version;"));
            int v = 0;
            for (rs->first(); !rs->isEof(); rs->next())
                v = rs->fieldValue(0).toInt();
            return v;
        } catch (const DataError &error) {
            return error.kind() == DataErrorKind::MissingTable ? 1 : -1;
        }
    }

    testsupport::TempDir dir;
    AttributeDatabase db;
};

TEST_F(ExcavationQueries, VersionTablePresentAbsentOrEmpty)
{
    EXPECT_EQ(version(), 2);
    open(datatest::VersionTable::Absent);
    EXPECT_EQ(version(), 1);
    open(datatest::VersionTable::Empty);
    EXPECT_EQ(version(), 0);
}

TEST_F(ExcavationQueries, NumberSearchUnion)
{
    // Both a feature and a sample; the group numbered as its feature is not a deposit.
    EXPECT_EQ(search(1234), (QStringList{QStringLiteral("Feature 1234"), QStringLiteral("Sample 101")}));
    // A context that is its own intervention is found as the intervention only.
    EXPECT_EQ(search(101), (QStringList{QStringLiteral("Intervention 101")}));
    EXPECT_EQ(search(102), (QStringList{QStringLiteral("Deposit 101")}));
    EXPECT_EQ(search(1300), (QStringList{QStringLiteral("Stratigraphic Group Deposit 1300")}));
    EXPECT_EQ(search(9004), (QStringList{QStringLiteral("Object 201")}));
    EXPECT_TRUE(search(424242).isEmpty());
    // A find whose context fills no intervention: the row is there, its LocateNo Null.
    QueryParameters p;
    for (int i = 1; i <= 6; ++i)
        p.set(QStringLiteral("aSearchTerm%1").arg(i), 9007);
    auto rs = db.openRecordset(datatest::searchSql(), p);
    EXPECT_EQ(rs->recordCount(), 0); // context 5000 is not in ContextData: the inner join drops it
}

TEST_F(ExcavationQueries, BrowserQueriesGiveTheirFields)
{
    auto finds = db.openRecordset(datatest::allFindsSql());
    ASSERT_EQ(finds->fieldCount(), 32);
    EXPECT_EQ(finds->recordCount(), 7);
    const Field &description = finds->field(finds->fieldIndex(QStringLiteral("FindDescription")));
    EXPECT_EQ(description.type(), FieldType::Memo);
    EXPECT_EQ(finds->field(finds->fieldIndex(QStringLiteral("FabricGroup"))).size(), 10);
    EXPECT_EQ(finds->field(finds->fieldIndex(QStringLiteral("XCoord"))).type(), FieldType::Double);
    EXPECT_EQ(finds->field(finds->fieldIndex(QStringLiteral("Object Number"))).type(), FieldType::Integer);
    EXPECT_EQ(finds->text(0, finds->fieldIndex(QStringLiteral("Deposit"))), QStringLiteral("102"));

    auto samples = db.openRecordset(datatest::allSamplesSql());
    ASSERT_EQ(samples->fieldCount(), 8);
    EXPECT_EQ(samples->field(7).name(), QStringLiteral("ResultQuantity"));
    EXPECT_EQ(samples->recordCount(), 3); // 1234 has two results, 4000 none
}

TEST_F(ExcavationQueries, FeatureWindowQueries)
{
    QueryParameters p;
    p.set(QStringLiteral("aFeature"), 1234);
    auto finds = db.openRecordset(datatest::featureFindsSql(), p);
    EXPECT_EQ(finds->fieldCount(), 22);
    EXPECT_EQ(finds->field(1).name(), QStringLiteral("Intervention"));
    EXPECT_GE(finds->recordCount(), 5);
    auto samples = db.openRecordset(datatest::featureSamplesSql(), p);
    EXPECT_EQ(samples->field(samples->fieldIndex(QStringLiteral("Whole of Deposit"))).type(), FieldType::Boolean);
    // The dating query takes its one parameter by position.
    QueryParameters byPosition;
    byPosition.set(0, 1234);
    auto dates = db.openRecordset(datatest::featureDatesSql(), byPosition);
    for (int r = 0; r < dates->recordCount(); ++r)
        EXPECT_NE(dates->text(r, dates->fieldIndex(QStringLiteral("SGRank"))), QStringLiteral("-1"));
    EXPECT_GE(dates->recordCount(), 3);

    auto narrative = db.openRecordset(datatest::narrativeSql(1234));
    ASSERT_EQ(narrative->recordCount(), 3);
    EXPECT_EQ(narrative->text(0, 1), QStringLiteral("1301")); // rank Null first
    QStringList texts{narrative->text(1, 4), narrative->text(2, 4)};
    texts.sort();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("A dark fill."), QStringLiteral("Roman pottery.")}));

    try {
        db.openRecordset(QStringLiteral("SELECT Features.Feature FROM Features WHERE (((Features.Feature)=:Feature));"), p);
        ADD_FAILURE() << "ran with the parameter of another name";
    } catch (const DataError &error) {
        EXPECT_EQ(error.kind(), DataErrorKind::MissingParameter);
    }
    QueryParameters feature;
    std::unique_ptr<Recordset> flags;
    feature.set(QStringLiteral("Feature"), 1234);
    flags = db.openRecordset(QStringLiteral("SELECT Features.Feature, Features.HasPhotos, Features.HasSections, Features.HasPlans\n"
                                            "FROM Features\nWHERE (((Features.Feature)=:Feature));"),
                             feature);
    ASSERT_EQ(flags->recordCount(), 1);
    EXPECT_EQ(flags->value(0, 1), QVariant(true));
    EXPECT_EQ(flags->value(0, 2), QVariant(false));
}

TEST_F(ExcavationQueries, ImageAndHighlightQueries)
{
    for (bool version1 : {true, false}) {
        auto photos = db.openRecordset(datatest::imagesSql(true, version1, 1300));
        ASSERT_EQ(photos->recordCount(), 1) << version1;
        EXPECT_EQ(photos->text(0, 2), QStringLiteral("11"));
        EXPECT_EQ(photos->text(0, 3), QStringLiteral("Ditch section"));
        auto sections = db.openRecordset(datatest::imagesSql(false, version1, 1300));
        ASSERT_EQ(sections->recordCount(), 2) << version1;
        EXPECT_EQ(sections->text(0, 3), QString()); // "" AS Description is the empty text
        EXPECT_FALSE(sections->isNull(0, 3));
    }
    QueryParameters section;
    section.set(QStringLiteral("aSection"), 7);
    auto interventions = db.openRecordset(
        QStringLiteral("SELECT ContextSections.[Section Number], ContextSections.Intervention\nFROM ContextSections\n"
                       "WHERE (((ContextSections.[Section Number])=:aSection));"),
        section);
    EXPECT_EQ(interventions->recordCount(), 2);
    QueryParameters group;
    group.set(QStringLiteral("aSGDeposit"), 1300);
    auto fills = db.openRecordset(QStringLiteral("SELECT ContextData.[Fill of], ContextData.[SG Number]\nFROM ContextData\n"
                                                 "WHERE (((ContextData.[SG Number])= :aSGDeposit));"),
                                  group);
    EXPECT_EQ(fills->recordCount(), 2); // repeated Fill of values are kept
}

/// The rows of a statement as sorted "a|b|c" lines, read with SQLite itself; `feature`
/// is bound to every parameter.
QStringList rawRows(sqlite3 *db, const QString &sql, int feature)
{
    QStringList rows;
    const data::SqliteStatement statement = data::prepareStatement(db, sql.toUtf8());
    EXPECT_NE(statement, nullptr) << sqlite3_errmsg(db);
    sqlite3_stmt *stmt = statement.get();
    for (int i = 1; i <= sqlite3_bind_parameter_count(stmt); ++i)
        sqlite3_bind_int(stmt, i, feature);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        QStringList cells;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, c));
            cells << (text ? QString::fromUtf8(text) : QStringLiteral("<null>"));
        }
        rows << cells.join(QLatin1Char('|'));
    }
    rows.sort();
    return rows;
}

TEST_F(ExcavationQueries, RewrittenJoinsGiveTheSameRowsAsWritten)
{
    // SQLite runs these texts as written too (brackets, RIGHT JOIN, parenthesised joins), only
    // slowly; the translation must not change a single row.
    for (const QString &sql : {datatest::featureFindsSql(), datatest::featureSamplesSql(), datatest::featureDatesSql(),
                               datatest::imagesSql(true, false, 1300), datatest::imagesSql(false, true, 1300)}) {
        const QString translated = translateJetSql(sql).sql;
        EXPECT_NE(translated.contains(QLatin1String("RIGHT JOIN")), true) << qPrintable(translated);
        for (int feature : {1234, 500, 77, 9}) {
            const QStringList asWritten = rawRows(db.handle(), QString(sql).replace(QStringLiteral(":aFeature"), QStringLiteral("?")), feature);
            EXPECT_EQ(rawRows(db.handle(), translated, feature), asWritten) << qPrintable(translated);
        }
    }
}

} // namespace
