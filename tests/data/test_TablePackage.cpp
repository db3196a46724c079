// The attribute database as CSV tables with a Table Schema, and the copy made again from them;
// an Access 2007 (.accdb) database opened as a .mdb one is.
#include "data/SqliteHandles.h"
#include "data/uAttributeDatabase.h"
#include "data/uConnectionString.h"
#include "data/uDataError.h"
#include "data/uJetSql.h"
#include "data/uMdbCache.h"
#include "data/uTablePackage.h"

#include "mdb/MdbWriter.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace data;
using testsupport::fixturePath;

namespace {

/// A database of awkward names and values: spaces, brackets (round ones: Access allows no square ones) and non-ASCII letters in table
/// and field names, memo text with line breaks and quotes, Null beside empty text, dates
/// before 1900, currency, Yes/No.
mdbwriter::Database awkwardDatabase()
{
    using mdbwriter::Column;
    using mdbwriter::ColumnType;
    using V = mdbwriter::Value;
    // Access counts days from 30 December 1899, so this date is stored as a negative number, and
    // its time of day must still come back right.
    const QDateTime early(QDate(1850, 6, 1), QTime(12, 30, 5));
    const QDateTime modern(QDate(2006, 2, 3), QTime(8, 0, 0));
    mdbwriter::Database db;
    // Currency holds ten-thousandths: 123456 is 12.3456 and -5 is -0.0005. Rows 2 and 3 mirror
    // each other: row 2 has empty text in the second field and Null in Note, row 3 the reverse, so
    // a mix-up of the two shows in both field types.
    db.tables.push_back(mdbwriter::Table::fromRows(
        QString::fromUtf8("Finds (Été) 2024"),
        {{"Find No", ColumnType::Long}, {QString::fromUtf8("Matériau"), ColumnType::Text, 40}, {"Note", ColumnType::Memo},
         {"Weight (g)", ColumnType::Double}, {"Value", ColumnType::Currency}, {"Found", ColumnType::DateTime},
         {"Kept", ColumnType::Boolean}, {"Box", ColumnType::Integer}},
        {
            {V(std::int64_t(1)), V(QString::fromUtf8("Céramique")), V(QStringLiteral("Rim, \"decorated\"\r\nsecond line")),
             V(0.1), V(mdbwriter::Currency{123456}), V(modern), V(true), V(std::int64_t(-3))},
            {V(std::int64_t(2)), V(QString()), V(std::monostate()), V(1.0 / 3.0), V(std::monostate()), V(early), V(false),
             V(std::monostate())},
            {V(std::int64_t(3)), V(std::monostate()), V(QStringLiteral("")), V(1e20), V(mdbwriter::Currency{-5}),
             V(std::monostate()), V(false), V(std::int64_t(32767))},
        }));
    // A table with no rows must still give a CSV file with its header and come back as a table.
    db.tables.push_back(mdbwriter::Table::fromRows("Empty table", {{"Only", ColumnType::Text, 10}}, {}));
    // Only context 8 has Kept set, so the saved query below gives exactly one row and a wrong
    // reading of Yes/No would change it.
    db.tables.push_back(mdbwriter::Table::fromRows("Context List", {{"Context No", ColumnType::Long}, {"Kept", ColumnType::Boolean}},
                                                   {{V(std::int64_t(7)), V(false)}, {V(std::int64_t(8)), V(true)}}));
    db.queries.push_back({"qryKept", "SELECT [Context No] FROM [Context List] WHERE Kept"});
    return db;
}

/// Writes every table of the copy `copyPath` as a package in `folder`; returns datapackage.json.
QString writePackage(const QString &copyPath, const QString &folder)
{
    // Opened read-only, so exporting cannot change the copy that is later compared with the one
    // made from the package.
    sqlite3 *raw = nullptr;
    sqlite3_open_v2(QFile::encodeName(copyPath).constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    const SqliteDatabase db(raw);
    // The tables' paths begin with tables/, so that folder has to be there before the first CSV is
    // written; mkpath makes the package folder along with it.
    QDir().mkpath(folder + "/tables");
    QJsonArray resources;
    // The CSV is written first and what writeTableCsv returns goes into the resource, so the
    // description is made from the file just written.
    for (const PackageTable &table : packageTables(db.get()))
        resources.append(tableResource(table, writeTableCsv(db.get(), table, folder + "/" + table.path)));
    // The CSV files carry only tables, so the saved queries travel in an entry of their own in the
    // JSON.
    const QJsonObject package{{"name", "test"},
                              {"resources", resources},
                              {"delvescope", QJsonObject{{"savedQueries", savedQueries(db.get())}}}};
    const QString path = folder + "/datapackage.json";
    // EXPECT and not ASSERT, because gtest's fatal checks return without a value and cannot be
    // used in a function that returns one.
    EXPECT_TRUE(testsupport::writeFile(path, QJsonDocument(package).toJson()));
    return path;
}

/// Every object of the copy (type, name, SQL) and every cell of every table, as text that
/// tells storage classes apart.
QStringList everything(const QString &copyPath)
{
    sqlite3 *raw = nullptr;
    sqlite3_open_v2(QFile::encodeName(copyPath).constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    const SqliteDatabase db(raw);
    QStringList out;
    QStringList tables;
    // Sorting by type and name makes two copies comparable even when their objects were created in
    // a different order. SQLite's own objects and the delvescope_import table are left out, so a
    // difference there does not count.
    const SqliteStatement objects = prepareStatement(
        db.get(), "SELECT type, name, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite%' AND name <> 'delvescope_import' "
                  "ORDER BY type, name");
    while (sqlite3_step(objects.get()) == SQLITE_ROW) {
        const QString type = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(objects.get(), 0)));
        const QString name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(objects.get(), 1)));
        out << type + " " + name + ": " + QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(objects.get(), 2)));
        // Only tables have their cells read; other objects are compared by their SQL alone.
        if (type == "table")
            tables << name;
    }
    for (const QString &table : tables) {
        // The order of rows is part of the comparison, while the rowid values themselves are not.
        // The name is quoted because these databases have tables with spaces and brackets in their
        // names.
        const SqliteStatement rows = prepareStatement(db.get(), ("SELECT * FROM " + sqliteQuotedName(table) + " ORDER BY rowid").toUtf8());
        int row = 0;
        while (sqlite3_step(rows.get()) == SQLITE_ROW) {
            ++row;
            for (int c = 0; c < sqlite3_column_count(rows.get()); ++c) {
                QString cell;
                // The storage class goes in front of the value, so a whole number 1, a real 1 and
                // the text 1 give "int 1", "real 1" and "text 1" and never compare equal.
                switch (sqlite3_column_type(rows.get(), c)) {
                case SQLITE_NULL: cell = "null"; break;
                case SQLITE_INTEGER: cell = "int " + QString::number(sqlite3_column_int64(rows.get(), c)); break;
                // 17 significant digits tell any two different doubles apart, so a last-bit change
                // on the way through CSV is caught.
                case SQLITE_FLOAT: cell = "real " + QString::number(sqlite3_column_double(rows.get(), c), 'g', 17); break;
                case SQLITE_TEXT:
                    // The byte count is passed so that text holding a zero character is not cut
                    // short there.
                    cell = "text " + QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(rows.get(), c)),
                                                       sqlite3_column_bytes(rows.get(), c));
                    break;
                default:
                    cell = "blob " + QString::fromLatin1(QByteArray(static_cast<const char *>(sqlite3_column_blob(rows.get(), c)),
                                                                    sqlite3_column_bytes(rows.get(), c))
                                                             .toHex());
                }
                // The field name and the cell go in with one arg() call, so a percent sign with a
                // digit in the name is not taken for the cell's place.
                out << QStringLiteral("%1[%2].%3 = %4").arg(table).arg(row).arg(QString::fromUtf8(sqlite3_column_name(rows.get(), c)), cell);
            }
        }
    }
    return out;
}

// Each test gets its own folder with a freshly written awkward.mdb and runs with the environment
// naming the built importer program.
class TablePackage : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString importer = testsupport::builtProgram(QStringLiteral("delvescope-mdb-import"));
        // A fatal failure in SetUp keeps the test body from running, so a missing importer is
        // reported once, here, and not as a puzzling import error.
        ASSERT_TRUE(QFileInfo(importer).isExecutable()) << "set DELVESCOPE_BIN_DIR: " << qPrintable(importer);
        qputenv("DELVESCOPE_MDB_IMPORT", QFile::encodeName(importer));
        QString error;
        ASSERT_TRUE(mdbwriter::writeDatabase(awkwardDatabase(), dir.filePath("awkward.mdb"), &error)) << error.toStdString();
    }
    // The environment belongs to the whole process, so without this the setting would reach tests
    // that run later.
    void TearDown() override { qunsetenv("DELVESCOPE_MDB_IMPORT"); }

    testsupport::TempDir dir;
};

} // namespace

TEST_F(TablePackage, EveryCellOfEveryTableSurvivesTheRoundTrip)
{
    const QStringList databases = {dir.filePath("awkward.mdb"), fixturePath("access/testUnicodeCompV2003.mdb"),
                                   fixturePath("access/test2V2003.mdb"), fixturePath("access/weirdObjectNames.mdb"),
                                   fixturePath("access/testAccess2_2000.mdb"), fixturePath("access/fixedNumericTestV2000.mdb")};
    for (const QString &mdb : databases) {
        SCOPED_TRACE(QFileInfo(mdb).fileName().toStdString());
        const QString original = ensureCachedCopy(mdb);
        // Each database has a folder of its own, so no package mixes with files of the one before.
        const QString folder = dir.filePath(QFileInfo(mdb).completeBaseName());
        const QString package = writePackage(original, folder);
        const QString again = folder + "/again.sqlite";
        ASSERT_NO_THROW(importDataPackage(package, again));
        const QStringList before = everything(original);
        const QStringList after = everything(again);
        // Two empty lists would compare equal and prove nothing.
        ASSERT_FALSE(before.isEmpty());
        // The sizes are settled first because the loop indexes both lists by `before`; a lost row
        // stops here and not with a read past the end.
        ASSERT_EQ(before.size(), after.size());
        for (qsizetype k = 0; k < before.size(); ++k)
            ASSERT_EQ(before[k], after[k]);
    }
}

TEST_F(TablePackage, TheCsvSaysNullEmptyTextDatesAndYesNoAsTheSchemaDescribes)
{
    const QString package = writePackage(ensureCachedCopy(dir.filePath("awkward.mdb")), dir.filePath("p"));
    const QJsonObject json = QJsonDocument::fromJson(testsupport::readFile(package)).object();
    const QJsonArray resources = json["resources"].toArray();
    // Three tables, the empty one included; the saved query is not a resource.
    ASSERT_EQ(resources.size(), 3);
    const QJsonObject finds = resources[0].toObject();
    EXPECT_EQ(finds["title"].toString(), QString::fromUtf8("Finds (Été) 2024"));
    // Each character that is not an ASCII letter or digit becomes one underscore: the space,
    // bracket and É after Finds give three, and é, bracket and space give three more. The resource
    // name is also put in lower case, while the path keeps its capitals.
    EXPECT_EQ(finds["name"].toString(), "finds___t___2024");
    EXPECT_EQ(finds["path"].toString(), "tables/Finds___t___2024.csv");
    const QJsonObject schema = finds["schema"].toObject();
    // A bare empty field means Null; empty text is told from it by being written as a pair of
    // quotes.
    EXPECT_EQ(schema["missingValues"].toArray(), QJsonArray{""});
    QStringList types;
    for (const QJsonValue &f : schema["fields"].toArray())
        types << f["name"].toString() + ":" + f["type"].toString();
    // The schema has fewer types than Access: Long and Integer both become integer, Double and
    // Currency both number, Text and Memo both string.
    EXPECT_EQ(types, QStringList({"Find No:integer", QString::fromUtf8("Matériau:string"), "Note:string", "Weight (g):number",
                                  "Value:number", "Found:datetime", "Kept:boolean", "Box:integer"}));

    const QByteArray csv = testsupport::readFile(dir.filePath("p/tables/Finds___t___2024.csv"));
    // Row 2 shows the rule for nothing: "" is the empty text and the bare field after it is the
    // Null Note; row 3 has them the other way round. Quotes inside text are doubled, a line break
    // stays inside its quotes, and 1/3 is written with the digits needed to read the same double
    // back.
    EXPECT_EQ(csv, QString::fromUtf8("Find No,Matériau,Note,Weight (g),Value,Found,Kept,Box\r\n"
                                     "1,Céramique,\"Rim, \"\"decorated\"\"\r\nsecond line\",0.1,12.3456,2006-02-03T08:00:00,true,-3\r\n"
                                     "2,\"\",,0.3333333333333333,,1850-06-01T12:30:05,false,\r\n"
                                     "3,,\"\",1e+20,-0.0005,,false,32767\r\n")
                       .toUtf8());
    EXPECT_EQ(testsupport::readFile(dir.filePath("p/tables/Empty_table.csv")), "Only\r\n");
}

TEST_F(TablePackage, ADamagedTableFileIsNamedWithItsLine)
{
    const QString package = writePackage(ensureCachedCopy(dir.filePath("awkward.mdb")), dir.filePath("p"));
    const QString csv = dir.filePath("p/tables/Finds___t___2024.csv");
    struct Case {
        const char *bytes;
        const char *told;
    } cases[] = {
        {"Find No,Matériau,Note,Weight (g),Value,Found,Kept,Box\r\n1,\"open,,,,,,\r\n", "at line 2: a quoted value that starts on line 2 is not closed"},
        {"Find No,Matériau,Note,Weight (g),Value,Found,Kept,Box\r\n1,a,b,1,1,,maybe,1\r\n", "at line 2: \"maybe\" is not true or false"},
        {"Find No,Matériau,Note,Weight (g),Value,Found,Kept,Box\r\n1,a,b\r\n", "at line 2: it has 3 values where the table has 8 fields"},
        {"Find,Matériau\r\n", "at line 1: its header row is not the table's fields"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.told);
        // Only this CSV is overwritten; the JSON and the other tables stay as exported, so the
        // error can come from nowhere else.
        ASSERT_TRUE(testsupport::writeFile(csv, QByteArray(c.bytes)));
        // Removed before each case, so the check at the end of the loop speaks of this import and
        // not an earlier one.
        QFile::remove(dir.filePath("again.sqlite"));
        try {
            importDataPackage(package, dir.filePath("again.sqlite"));
            ADD_FAILURE() << "no error";
        } catch (const DataError &error) {
            EXPECT_TRUE(error.message().contains("Finds___t___2024.csv is damaged " + QString::fromUtf8(c.told)))
                << error.message().toStdString();
        }
        // An import that fails must leave no partly filled copy behind.
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("again.sqlite")));
    }
}

TEST_F(TablePackage, AnAccdbDatabaseOpensThroughTheSameImporter)
{
    // An Access 2007 file keeps the Jet 4 page layout under the ACE header; mdbtools reads both.
    QByteArray bytes = testsupport::readFile(dir.filePath("awkward.mdb"));
    // The new text has the same 15 bytes as the one it replaces, so nothing after it in the file
    // moves.
    bytes.replace(4, 15, "Standard ACE DB");
    bytes[0x14] = 2;
    const QString root = dir.filePath("Site/");
    // Only the .accdb is put in the dataset's folder, so opening has to turn to it when the .mdb
    // is not there.
    ASSERT_TRUE(testsupport::writeFile(root + "AttributeData/Site.accdb", bytes));
    AttributeDatabase db;
    ASSERT_NO_THROW(db.open(ConnectionString::forDataset(root, "Site")));
    EXPECT_EQ(QFileInfo(db.databasePath()).fileName(), "Site.accdb");
    const auto rows = db.openRecordset("SELECT [Context No] FROM qryKept");
    rows->first();
    ASSERT_FALSE(rows->isEof());
    // Context 7 has Kept unset, so a first row of 8 shows that the saved query was run and its
    // condition applied.
    EXPECT_EQ(rows->fieldValue("Context No").toLongLong(), 8);

    // With neither file there, the .mdb the program names is reported missing.
    try {
        // The same object, already open on the first site, is asked to open another that does not
        // exist.
        db.open(ConnectionString::forDataset(dir.filePath("Nowhere/"), "Site"));
        ADD_FAILURE() << "no error";
    } catch (const DataError &error) {
        EXPECT_EQ(error.kind(), DataErrorKind::FileMissing);
        EXPECT_TRUE(error.message().contains("Site.mdb")) << error.message().toStdString();
    }
}
