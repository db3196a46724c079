// Opening real Access files: the copy's values, the cache, and every way a file can fail.
#include "data/uAttributeDatabase.h"
#include "data/uConnectionString.h"
#include "data/uDataError.h"
#include "data/uMdbCache.h"
#include "data/uMdbFileCheck.h"
#include "data/uMdbImporter.h"

#include "mdb/MdbWriter.h"

#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <stdexcept>

using namespace data;
using testsupport::fixturePath;

namespace {

QByteArray sha1(const QString &path)
{
    // The whole content is hashed, so two equal results mean the file has the same bytes.
    return QCryptographicHash::hash(testsupport::readFile(path), QCryptographicHash::Sha1);
}

/// Every table of an SQLite file in the order it was made, with its definition and its rows
/// in their order, each value with its storage class: two copies are equal only when they
/// hold the same values in the same places.
QByteArray contents(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    QByteArray out;
    QList<QByteArray> tables;
    const auto each = [db](const QByteArray &sql, const std::function<void(sqlite3_stmt *)> &row) {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            row(stmt);
        sqlite3_finalize(stmt);
    };
    each("SELECT type, name, sql FROM sqlite_master ORDER BY rowid", [&](sqlite3_stmt *stmt) {
        for (int c = 0; c < 3; ++c)
            out += QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c))) + '|';
        out += '\n';
        if (QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))) == "table")
            tables << QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1)));
    });
    for (const QByteArray &table : tables) {
        if (table == "delvescope_import")
            continue; // where and when the copy was made
        each("SELECT * FROM \"" + table + "\" ORDER BY rowid", [&](sqlite3_stmt *stmt) {
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                out += QByteArray::number(sqlite3_column_type(stmt, c)) + ':';
                const auto *bytes = static_cast<const char *>(sqlite3_column_blob(stmt, c));
                out += QByteArray(bytes, sqlite3_column_bytes(stmt, c)).toHex() + '|';
            }
            out += '\n';
        });
    }
    sqlite3_close(db);
    return out;
}

// Each test gets a new fixture object and so its own folder. The import program is chosen through
// an environment variable, which lets a test swap in a script or a missing path between two
// openings.
class MdbImport : public ::testing::Test {
protected:
    void SetUp() override
    {
        importer = testsupport::builtProgram(QStringLiteral("delvescope-mdb-import"));
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a
        // missing program.
        ASSERT_TRUE(QFileInfo(importer).isExecutable()) << "set DELVESCOPE_BIN_DIR: " << qPrintable(importer);
        qputenv("DELVESCOPE_MDB_IMPORT", QFile::encodeName(importer));
    }
    // The variable belongs to the whole process. Left set, it would carry one test's script over
    // to whatever runs next.
    void TearDown() override { qunsetenv("DELVESCOPE_MDB_IMPORT"); }

    /// A copy of a fixture in the test's folder, so it may be touched.
    QString copyOf(const QString &fixture)
    {
        // Only the file name is kept, and QFile::copy refuses to overwrite. A test can therefore
        // copy each fixture once; a second copy of the same one fails the check below.
        const QString path = dir.filePath(QFileInfo(fixture).fileName());
        EXPECT_TRUE(QFile::copy(fixturePath(QStringLiteral("access/") + fixture), path));
        // QFile::copy takes over the source's permissions, so a read-only fixture would give a
        // copy whose time cannot be set.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return path;
    }

    /// A script standing in for the import program.
    QString fakeImporter(const QByteArray &body)
    {
        // The name is fixed, so a later script in the same test takes the place of the earlier
        // one, and a variable already pointing here needs no change.
        const QString path = dir.filePath(QStringLiteral("fake-import.sh"));
        testsupport::writeFile(path, "#!/bin/sh\n" + body + "\n");
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }

    // Opens a file that must fail and returns the kind of its DataError. The message is filled
    // only on that path, and exceptions of other types go on to gtest. A short stallMs lets a test
    // see a silent reader given up quickly.
    DataErrorKind openError(const QString &path, QString *message = nullptr, int stallMs = 60000)
    {
        try {
            ensureCachedCopy(path, {}, stallMs);
        } catch (const DataError &error) {
            if (message)
                *message = error.message();
            return error.kind();
        }
        ADD_FAILURE() << "opened " << qPrintable(path);
        // No caller expects this kind, so the caller's comparison fails too, after the failure
        // recorded above.
        return DataErrorKind::SqlError;
    }

    testsupport::TempDir dir;
    // Kept so that a test which has pointed the variable elsewhere can put the real program back.
    QString importer;
};

TEST_F(MdbImport, CopiesTypesNullsAndTextsOfRealFiles)
{
    AttributeDatabase db;
    db.openFile(fixturePath(QStringLiteral("access/testAccess2_2000.mdb")));
    auto rs = db.openRecordset(QStringLiteral("SELECT * FROM Table1 ORDER BY ID"));
    ASSERT_EQ(rs->recordCount(), 2);
    // Columns are looked up by name because SELECT * leaves their order to the table. The lambda
    // holds rs by reference and so follows it when it is given another recordset.
    const auto f = [&rs](const char *name) { return rs->fieldIndex(QString::fromLatin1(name)); };
    EXPECT_EQ(rs->field(f("ShortTextField")).type(), FieldType::Text);
    EXPECT_EQ(rs->field(f("ShortTextField")).size(), 255);
    EXPECT_EQ(rs->field(f("PlainTextMemo")).type(), FieldType::Memo);
    EXPECT_EQ(rs->field(f("YesNoField")).type(), FieldType::Boolean);
    EXPECT_EQ(rs->field(f("DateField")).type(), FieldType::DateTime);
    EXPECT_EQ(rs->field(f("CurrencyField")).type(), FieldType::Currency);
    EXPECT_EQ(rs->field(f("OLEObject")).type(), FieldType::Binary);
    EXPECT_EQ(rs->text(0, f("ShortTextField")), QStringLiteral("the quick"));
    EXPECT_EQ(rs->text(0, f("CurrencyField")), QStringLiteral("6.23"));
    EXPECT_EQ(rs->value(0, f("YesNoField")), QVariant(true));
    EXPECT_EQ(rs->value(1, f("YesNoField")), QVariant(false));
    // A date with no time of day prints as the date alone; the project date further down has one
    // and prints as "2006-02-03 08:00:00".
    EXPECT_EQ(rs->text(0, f("DateField")), QStringLiteral("2015-06-24"));
    // The exact byte count shows that a long binary value arrives whole.
    EXPECT_EQ(rs->value(0, f("OLEObject")).toByteArray().size(), 121036);
    EXPECT_EQ(rs->text(1, f("ShortTextField")), QStringLiteral("普林斯顿大学"));
    // An empty memo is not Null; a missing date is.
    EXPECT_FALSE(rs->isNull(1, f("PlainTextMemo")));
    // A Null's text is empty as well, so this comparison alone could not tell the two apart; the
    // isNull check above does.
    EXPECT_EQ(rs->text(1, f("PlainTextMemo")), QString());
    EXPECT_TRUE(rs->isNull(1, f("DateField")));
    EXPECT_TRUE(rs->isNull(1, f("OLEObject")));

    // The same object is opened on a second file without a close in between, and must then answer
    // from the new one.
    db.openFile(fixturePath(QStringLiteral("access/test2V2003.mdb")));
    rs = db.openRecordset(QStringLiteral("SELECT PROJ_PROP_AUTHOR, PROJ_OPT_CURRENCY_SYMBOL, PROJ_PROP_CATEGORY, "
                                         "RESERVED_BINARY_DATA, PROJ_INFO_CURRENT_DATE FROM MSP_PROJECTS"));
    ASSERT_EQ(rs->recordCount(), 1);
    // 348 characters is more than the 255 of a text field, so a memo cut to that size would show
    // here.
    EXPECT_EQ(rs->text(0, 0).size(), 348); // a memo on its own page
    EXPECT_TRUE(rs->text(0, 0).startsWith(QStringLiteral("Jon Iles this is a a vawesrasoih")));
    EXPECT_EQ(rs->text(0, 1), QStringLiteral("£"));
    EXPECT_TRUE(rs->isNull(0, 2));
    EXPECT_EQ(rs->value(0, 3).toByteArray().size(), 22970);
    EXPECT_EQ(rs->text(0, 4), QStringLiteral("2006-02-03 08:00:00"));
}

// The tables are read by several readers in runs of pages; the copy must hold what one reader
// walking each table whole makes of it, row for row: on every real file, and on a written one
// whose large table spans many pages with memos, Nulls and empty texts.
TEST_F(MdbImport, ReadersSideBySideCopyEveryValueInItsPlace)
{
    QStringList sources;
    const QDir fixtures(fixturePath(QStringLiteral("access")));
    for (const QString &name : fixtures.entryList({QStringLiteral("*.mdb")}, QDir::Files))
        sources << fixtures.filePath(name);
    ASSERT_GE(sources.size(), 9);

    mdbwriter::Table finds;
    finds.name = QStringLiteral("Finds");
    finds.columns = {{QStringLiteral("Number"), mdbwriter::ColumnType::Long, 0},
                     {QStringLiteral("Material"), mdbwriter::ColumnType::Text, 30},
                     {QStringLiteral("Description"), mdbwriter::ColumnType::Memo, 0},
                     {QStringLiteral("Weight"), mdbwriter::ColumnType::Double, 0}};
    finds.rowCount = 6000;
    finds.row = [](std::int64_t i, std::vector<mdbwriter::Value> &v) {
        v[0] = std::int64_t(i);
        v[1] = i % 7 == 0 ? mdbwriter::Value(std::monostate{}) : mdbwriter::Value(i % 5 == 0 ? QString() : QStringLiteral("Flint %1").arg(i));
        v[2] = i % 3 == 0 ? mdbwriter::Value(std::monostate{}) : mdbwriter::Value(QStringLiteral("A long note ").repeated(int(i % 40)));
        v[3] = double(i) / 3.0;
    };
    mdbwriter::Database written;
    written.tables.push_back(finds);
    const QString writtenPath = dir.filePath(QStringLiteral("Written.mdb"));
    QString error;
    ASSERT_TRUE(mdbwriter::writeDatabase(written, writtenPath, &error)) << qPrintable(error);
    sources << writtenPath;

    const struct {
        const char *what;
        ImportReading reading;
    } splits[] = {{"three readers, one page each", {3, 1}}, {"two readers, runs of five pages", {2, 5}}};
    for (const QString &source : sources) {
        SCOPED_TRACE(qPrintable(QFileInfo(source).fileName()));
        const QString whole = dir.filePath(QStringLiteral("whole.sqlite"));
        QFile::remove(whole);
        QString message;
        ASSERT_EQ(importMdbToSqlite(source, whole, {}, &message, {1, 0}), kImportOk) << qPrintable(message);
        const QByteArray expected = contents(whole);
        for (const auto &split : splits) {
            SCOPED_TRACE(split.what);
            const QString copy = dir.filePath(QStringLiteral("split.sqlite"));
            QFile::remove(copy);
            ASSERT_EQ(importMdbToSqlite(source, copy, {}, &message, split.reading), kImportOk) << qPrintable(message);
            EXPECT_TRUE(contents(copy) == expected) << "the copies differ";
        }
    }
}

TEST_F(MdbImport, UnicodeDatesBefore1900AndOddNames)
{
    AttributeDatabase db;
    db.openFile(fixturePath(QStringLiteral("access/testUnicodeCompV2003.mdb")));
    // TABLE is a reserved word in SQL, so the table's name works only in brackets.
    auto rs = db.openRecordset(QStringLiteral("SELECT [Unicode] FROM [Table] ORDER BY ID"));
    ASSERT_EQ(rs->recordCount(), 8);
    EXPECT_EQ(rs->text(1, 0), QStringLiteral("ääkkösiä"));
    EXPECT_EQ(rs->text(2, 0), QStringLiteral("Мир"));
    // "ϰαὶ τότ' ἐγὼ Κύϰλωπα" with the polytonic accents Access stored
    EXPECT_EQ(rs->text(3, 0), QString::fromUtf8(QByteArray::fromHex(
                                  "CFB0CEB1E1BDB620CF84E1BDB9CF842720E1BC90CEB3E1BDBC20CE9AE1BDBBCFB0CEBBCF89CF80CEB1")));
    EXPECT_EQ(rs->text(4, 0), QStringLiteral("漢字仮名交じり文"));
    QString all;
    for (int c = 1; c <= 255; ++c)
        all += QChar(c);
    // The last row holds the characters 1 to 255 in order, control characters such as tab and line
    // feed among them, so none may be trimmed or translated on the way.
    EXPECT_EQ(rs->text(7, 0), all);

    db.openFile(fixturePath(QStringLiteral("access/meza_test.mdb")));
    rs = db.openRecordset(QStringLiteral("SELECT [Date of order of Court], Freedom FROM merchant_taylors WHERE [Id No]=1"));
    ASSERT_EQ(rs->recordCount(), 1);
    // Access counts days from 30 December 1899, so a date in 1760 is a negative number and has to
    // be turned back with its sign.
    EXPECT_EQ(rs->text(0, 0), QStringLiteral("1760-06-05"));
    EXPECT_EQ(rs->text(0, 1), QStringLiteral("1760-07-03"));

    db.openFile(fixturePath(QStringLiteral("access/weirdObjectNames.mdb")));
    EXPECT_TRUE(db.hasTable(QStringLiteral("19 MB 01 BEZAHLT ???")));
    // The brackets must cover the question marks too: outside a quoted name, SQLite reads each one
    // as a parameter.
    rs = db.openRecordset(QStringLiteral("SELECT * FROM [19 MB 01 BEZAHLT ???]"));
    EXPECT_EQ(rs->recordCount(), 1);

    db.openFile(fixturePath(QStringLiteral("access/compIndexTestV2000.mdb")));
    rs = db.openRecordset(QStringLiteral("SELECT Count(*), Count(CD_AGENTE) FROM Table1"));
    EXPECT_EQ(rs->text(0, 0), QStringLiteral("512"));
    // Count(*) counts rows while Count(column) leaves out Nulls, so 512 against 510 means that
    // exactly two Nulls came through as Nulls.
    EXPECT_EQ(rs->text(0, 1), QStringLiteral("510"));
}

TEST_F(MdbImport, SavedSelectQueriesBecomeViews)
{
    AttributeDatabase db;
    db.openFile(fixturePath(QStringLiteral("access/queryTestV2003.mdb")));
    EXPECT_TRUE(db.hasTable(QStringLiteral("SelectQuery")));
    auto rs = db.openRecordset(QStringLiteral("SELECT * FROM SelectQuery"));
    // The query selects no rows, yet the view still has to open and list its columns.
    EXPECT_EQ(rs->recordCount(), 0);
    EXPECT_GE(rs->fieldCount(), 4);
    // Action queries are not views; asking for one says why.
    EXPECT_FALSE(db.hasTable(QStringLiteral("DeleteQuery")));
    try {
        db.openRecordset(QStringLiteral("SELECT * FROM DeleteQuery"));
        // Reached only if the opening did not throw.
        ADD_FAILURE();
    } catch (const DataError &error) {
        EXPECT_EQ(error.kind(), DataErrorKind::MissingTable);
        EXPECT_TRUE(error.message().contains(QStringLiteral("not a select query"))) << qPrintable(error.message());
    }
}

// The hash would show changed content, and the modification time a rewrite with the same bytes.
// The time matters in its own right, because the cached copy is judged by it.
TEST_F(MdbImport, OpeningNeverChangesTheFile)
{
    const QString path = fixturePath(QStringLiteral("access/test2V2003.mdb"));
    const QByteArray before = sha1(path);
    const QDateTime modified = QFileInfo(path).lastModified();
    AttributeDatabase db;
    db.openFile(path);
    db.openRecordset(QStringLiteral("SELECT * FROM MSP_PROJECTS"));
    // Closed before the comparison, so that anything written on closing would be noticed as well.
    db.close();
    EXPECT_EQ(sha1(path), before);
    EXPECT_EQ(QFileInfo(path).lastModified(), modified);
}

TEST_F(MdbImport, ConnectionStringWithBackslashesAndOtherCase)
{
    // The folder and file are created in a different case from the one the connection string uses.
    // On a case-sensitive file system, opening must find the real entries, and databasePath must
    // give their spelling.
    const QString root = dir.path() + QStringLiteral("/Dataset/");
    QDir().mkpath(root + QStringLiteral("attributedata"));
    ASSERT_TRUE(QFile::copy(fixturePath(QStringLiteral("access/testAccess2_2000.mdb")),
                            root + QStringLiteral("attributedata/mysite.MDB")));
    const QString cs = ConnectionString::forDataset(root, QStringLiteral("MySite"));
    // In C++ source the double backslash is a single one, so the string carries a Windows path
    // that has to be turned into a local one.
    EXPECT_TRUE(cs.contains(QStringLiteral("AttributeData\\MySite.mdb;Mode=Share Deny None")));
    AttributeDatabase db;
    db.open(cs);
    EXPECT_TRUE(db.isOpen());
    EXPECT_EQ(db.databasePath(), root + QStringLiteral("attributedata/mysite.MDB"));
    EXPECT_EQ(db.openRecordset(QStringLiteral("SELECT * FROM Table2"))->recordCount(), 1);
}

// The steps build on each other: a first import fills the cache, a missing import program proves
// whether the cache was used, and the real program is put back before the copies are spoiled.
TEST_F(MdbImport, CacheIsReusedAndRebuiltWhenStaleOrDamaged)
{
    const QString path = copyOf(QStringLiteral("testAccess2_2000.mdb"));
    const QString cache = ensureCachedCopy(path);
    EXPECT_TRUE(cache.startsWith(QDir(qEnvironmentVariable("XDG_CACHE_HOME")).absolutePath()));
    EXPECT_TRUE(isCachedCopyCurrent(cache, path));

    // With no import program at hand, the second opening must come from the cache.
    qputenv("DELVESCOPE_MDB_IMPORT", QFile::encodeName(dir.filePath(QStringLiteral("no-such-program"))));
    EXPECT_EQ(ensureCachedCopy(path), cache);

    // A changed database is imported again.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // The time goes an hour back, not forward. A check that only asked whether the source is newer
    // than the copy would still accept the old copy; any different time must count as a change,
    // even though the bytes are the same.
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    file.close();
    EXPECT_FALSE(isCachedCopyCurrent(cache, path));
    // The missing program is the proof here: this error can only come up if the stale copy was
    // passed over and an import was tried.
    EXPECT_EQ(openError(path), DataErrorKind::ImporterMissing);
    qputenv("DELVESCOPE_MDB_IMPORT", QFile::encodeName(importer));
    // The new import lands under the same path, so a changed source replaces its old copy instead
    // of adding another.
    EXPECT_EQ(ensureCachedCopy(path), cache);
    EXPECT_TRUE(isCachedCopyCurrent(cache, path));

    // A damaged or cut-short copy is made again.
    const QByteArray good = testsupport::readFile(cache);
    // The first damage has nothing of a database in it, while the second keeps a genuine beginning
    // and lacks the rest. Opening the file at the end of each round repairs the cache, so the
    // second round again starts from a good copy.
    for (const QByteArray &damage : {QByteArray("this is not a database at all"), good.left(good.size() / 2)}) {
        ASSERT_TRUE(testsupport::writeFile(cache, damage));
        EXPECT_FALSE(isCachedCopyCurrent(cache, path));
        AttributeDatabase db;
        db.openFile(path);
        EXPECT_EQ(db.openRecordset(QStringLiteral("SELECT * FROM Table1"))->recordCount(), 2);
    }
}

// Each case is built from one good file so that it has a single fault, and checks the kind of
// error; most also look for a telling word in the message.
TEST_F(MdbImport, EachBadFileHasItsOwnError)
{
    const QByteArray good = testsupport::readFile(fixturePath(QStringLiteral("access/test2V2003.mdb")));
    QString message;

    EXPECT_EQ(openError(dir.filePath(QStringLiteral("absent.mdb")), &message), DataErrorKind::FileMissing);
    EXPECT_TRUE(message.contains(QStringLiteral("not found")));

    const QString text = dir.filePath(QStringLiteral("text.mdb"));
    // The 21 characters repeated 1000 times give 21,000 bytes, more than five pages of 4096, so
    // shortness cannot be the reason for refusing it.
    testsupport::writeFile(text, QByteArray("Feature,Name\n1,Ditch\n").repeated(1000));
    EXPECT_EQ(openError(text, &message), DataErrorKind::NotAccessDatabase);
    EXPECT_TRUE(message.contains(QStringLiteral("not an Access database")));
    const QString empty = dir.filePath(QStringLiteral("empty.mdb"));
    testsupport::writeFile(empty, QByteArray());
    // A file without any bytes counts as no Access database, not as a truncated one.
    EXPECT_EQ(openError(empty), DataErrorKind::NotAccessDatabase);

    const QString cut = dir.filePath(QStringLiteral("cut.mdb"));
    // With whole pages of 4096 bytes, half the file is a multiple of 2048, and the extra 1000
    // bytes put the cut inside a page.
    testsupport::writeFile(cut, good.left(good.size() / 2 + 1000));
    EXPECT_EQ(openError(cut, &message), DataErrorKind::Truncated);
    EXPECT_TRUE(message.contains(QStringLiteral("incomplete")));
    // Cut at a page boundary: only the reader can tell.
    const QString cutPages = dir.filePath(QStringLiteral("cutpages.mdb"));
    // Ten whole pages, 40,960 bytes: the size looks regular, and what is missing shows only when a
    // later page is needed.
    testsupport::writeFile(cutPages, good.left(4096 * 10));
    EXPECT_EQ(openError(cutPages), DataErrorKind::Truncated);

    const QString corrupt = dir.filePath(QStringLiteral("corrupt.mdb"));
    QByteArray scrambled = good;
    // The first two pages stay as they are, so the file is still recognised, and the length does
    // not change, so it is not truncated. The formula gives the same bytes on every run, beginning
    // 243, 130, 17.
    for (qsizetype i = 8192; i < scrambled.size(); ++i)
        scrambled[i] = static_cast<char>((i * 7919) % 251);
    testsupport::writeFile(corrupt, scrambled);
    EXPECT_EQ(openError(corrupt, &message), DataErrorKind::Damaged);
    EXPECT_TRUE(message.contains(QStringLiteral("damaged")));

    const QString locked = dir.filePath(QStringLiteral("locked.mdb"));
    QByteArray withPassword = good;
    // Only the first page is exchanged; the data pages remain those of the good file.
    withPassword.replace(0, 4096, jet4HeaderWithPassword(good.left(4096), QStringLiteral("secret")));
    // The password is read back before the file is used, and the untouched header must give none,
    // so a failure further down is not due to a badly made header.
    EXPECT_EQ(jet4PasswordFromHeader(withPassword.left(4096)), QStringLiteral("secret"));
    EXPECT_TRUE(jet4PasswordFromHeader(good.left(4096)).isEmpty());
    testsupport::writeFile(locked, withPassword);
    EXPECT_EQ(openError(locked, &message), DataErrorKind::PasswordProtected);
    EXPECT_TRUE(message.contains(QStringLiteral("password")));
    EXPECT_EQ(oleErrorCode(DataErrorKind::PasswordProtected), -2147217843);
}

TEST_F(MdbImport, AReaderThatCrashesOrHangsCannotTakeTheViewerDown)
{
    const QString path = copyOf(QStringLiteral("delColTestV2000.mdb"));
    QString message;
    // $$ is the script's own shell, so the import process itself ends by a signal, as after a real
    // segmentation fault.
    qputenv("DELVESCOPE_MDB_IMPORT", QFile::encodeName(fakeImporter("kill -SEGV $$")));
    EXPECT_EQ(openError(path, &message), DataErrorKind::Damaged);
    EXPECT_TRUE(message.contains(QStringLiteral("delColTestV2000.mdb")));

    // One line of progress, then silence. With exec, sleep takes over the shell's process, so
    // ending the importer ends the sleeper too and leaves no child behind.
    qputenv("DELVESCOPE_MDB_IMPORT", QFile::encodeName(fakeImporter("echo progress Table1 0; exec sleep 30")));
    // Half a second without output must be enough to give up, long before the 30 seconds are over.
    EXPECT_EQ(openError(path, &message, 500), DataErrorKind::Damaged);
    EXPECT_TRUE(message.contains(QStringLiteral("did not finish")));
    // A failed import must leave nothing under the cache path that a later opening could take for
    // a copy.
    EXPECT_FALSE(QFileInfo::exists(cachedCopyPath(path)));
}

TEST_F(MdbImport, ProgressKeepsTheWatchdogQuietAndArrivesWholeLineByLine)
{
    // Lines come in pieces and the reader takes longer than the watchdog's time in all,
    // but never goes that long without a word.
    qputenv("DELVESCOPE_MDB_IMPORT",
            QFile::encodeName(fakeImporter("printf 'progress Finds'; sleep 0.3; printf ' 10\\nprogress Fin'; sleep 0.3\n"
                                           "printf 'ds 20\\n'; sleep 0.3; echo progress 'Small Finds' 5; sleep 0.3\n"
                                           "echo 'not progress' >&2; echo progress Done 1")));
    QStringList reports;
    const auto collect = [&reports](const QString &table, qint64 rows) {
        reports << table + QLatin1Char(':') + QString::number(rows);
    };
    // The script writes no output file, so an orderly exit is all that runMdbImport asks for here.
    EXPECT_NO_THROW(runMdbImport(copyOf(QStringLiteral("delColTestV2000.mdb")), dir.filePath(QStringLiteral("out.sqlite")),
                                 collect, 1000));
    // The table name runs up to the last space, as in "Small Finds" and 5. The line sent to
    // standard error must not turn up among the reports.
    EXPECT_EQ(reports, (QStringList{"Finds:10", "Finds:20", "Small Finds:5", "Done:1"}));

    // A progress function that throws ends the reading with its exception.
    qputenv("DELVESCOPE_MDB_IMPORT", QFile::encodeName(fakeImporter("echo progress Finds 1; exec sleep 30")));
    const auto stop = [](const QString &, qint64) { throw std::runtime_error("stopped"); };
    // Another fixture than above, because copyOf cannot write the same name twice into the test's
    // folder.
    const QString source = copyOf(QStringLiteral("testAccess2_2000.mdb"));
    EXPECT_THROW(runMdbImport(source, dir.filePath(QStringLiteral("stopped.sqlite")), stop), std::runtime_error);

    // A reader that cannot be started at all.
    const QString broken = fakeImporter({});
    // The file exists and may be executed, but its interpreter is missing, so the fault shows only
    // when the system tries to start it. The variable still points to this path from the step
    // before.
    testsupport::writeFile(broken, "#!/no/such/interpreter\n");
    QString message;
    EXPECT_EQ(openError(copyOf(QStringLiteral("test2V2003.mdb")), &message), DataErrorKind::ImporterMissing);
    EXPECT_TRUE(message.contains(QStringLiteral("cannot be started"))) << qPrintable(message);
}

} // namespace
