/*
 * Builds the small SQLite database and the matching map facts that the explore tests load as a
 * find index. smallIndex ties the steps together: it picks the facts, has writeDatabase create the
 * file in a temporary folder, and passes the path and the facts to the loader. The names in
 * leaveOut switch off groups of tables or the map facts, so that a test can see how an index
 * behaves with less data.
 */
#include "ExploreFixture.h"

#include <sqlite3.h>

#include <QFile>

#include <gtest/gtest.h>

namespace exploretest {
namespace {

// A failed statement is recorded as a non-fatal test failure, so the statements after it still
// run. SQLite allocates the message, which is why it goes back through sqlite3_free; it can be
// null, and streaming a null string must be avoided.
void exec(sqlite3 *db, const char *sql)
{
    char *message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        ADD_FAILURE() << sql << ": " << (message ? message : "");
        sqlite3_free(message);
    }
}

} // namespace

QString writeDatabase(const testsupport::TempDir &dir, const QStringList &leaveOut)
{
    const QString path = dir.filePath(QStringLiteral("small.sqlite"));
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    exec(db, "CREATE TABLE FindsSummaries ([Object Number] INTEGER, Deposit INTEGER, Material TEXT, Specialism TEXT, "
             "Object TEXT, Condition TEXT, Completeness TEXT, [Object Subgroup] TEXT, Type TEXT, FindDescription TEXT, "
             "TypeDate TEXT, Weight INTEGER, ObjectCount INTEGER, XCoord REAL, YCoord REAL)");
    // Some rows are deliberately awkward: deposit 99 has no row in ContextData, 'late iron age'
    // differs in case from its vocabulary entry, and 'Unknown term' has no entry at all.
    exec(db, "INSERT INTO FindsSummaries VALUES "
             "(1, 11, 'Pottery', 'Roman pottery', 'Rim sherd', 'Good', 'Fragment', NULL, 'Rim', 'A rim of a jar', 'AD1-400', 10, 1, 100.5, 200.5),"
             "(2, 11, 'Pottery', 'Roman pottery', 'Body sherd', 'Poor', 'Fragment', 'Burnt', 'Body', 'Body sherd', 'One bin', 20, 2, NULL, NULL),"
             "(3, 20, 'Flint', 'Lithics', 'Flake', 'Good', 'Complete', NULL, 'Flake', 'Worked flint flake', 'late iron age', 5, 1, 300, 400),"
             "(4, 99, 'Bone', 'Animal bone', 'Rib', 'Poor', NULL, NULL, NULL, NULL, NULL, NULL, 3, NULL, NULL),"
             "(5, 10, 'Pottery', 'Prehistoric pottery', 'Rim sherd', 'Good', 'Complete', NULL, 'Rim', NULL, 'Unknown term', 40, 1, NULL, NULL)");
    if (!leaveOut.contains(QStringLiteral("ContextData"))) {
        exec(db, "CREATE TABLE ContextData ([Context Number] INTEGER, [SG Number] INTEGER, [Fill of] INTEGER, Interpretation TEXT)");
        // Context 11 is a fill of 10, so finds 1 and 2 lead to intervention 10, and through group
        // 1 to feature 100. Contexts 10 and 20 name themselves.
        exec(db, "INSERT INTO ContextData VALUES (10, 1, 10, 'Pit cut'), (11, 1, 10, 'Pit fill'), (20, 2, 20, 'Ditch cut')");
        exec(db, "CREATE TABLE SGData ([SG Number] INTEGER, Interpretation TEXT)");
        exec(db, "INSERT INTO SGData VALUES (1, 'Pit'), (2, 'Ditch')");
        exec(db, "CREATE TABLE StratigraphicGroups ([SG Number] INTEGER, Feature INTEGER)");
        exec(db, "INSERT INTO StratigraphicGroups VALUES (1, 100), (2, 200)");
    }
    if (!leaveOut.contains(QStringLiteral("PermittedDating"))) {
        exec(db, "CREATE TABLE PermittedDating ([Specific Date] TEXT, [Lower Date Value] INTEGER, [Upper Date Value] INTEGER)");
        // Both end years count, so -100..43 covers 144 years. No find uses 'Span BC'.
        exec(db, "INSERT INTO PermittedDating VALUES ('AD1-400', 1, 400), ('One bin', 26, 50), ('Late Iron Age', -100, 43), "
                 "('Span BC', -49, 25)");
    }
    sqlite3_close(db);
    return path;
}

explore::MapFacts mapFacts()
{
    explore::MapFacts facts;
    facts.hasFeatures = true;
    facts.hasBaseMapping = true;
    facts.featureLandscape = {{100, QStringLiteral("Fen edge")}, {200, QStringLiteral("Roddon")}};
    // Intervention 20 is left out, so find 3 has a feature with a landscape but no shape of its
    // own.
    facts.mappedInterventions = {10};
    return facts;
}

std::shared_ptr<const explore::FindIndex> smallIndex(const QStringList &leaveOut)
{
    // Declared here so that the folder outlives the load, which needs the file.
    testsupport::TempDir dir;
    // "map" is handled only here; writeDatabase receives the same list but looks for its two table
    // names alone.
    const explore::MapFacts facts = leaveOut.contains(QStringLiteral("map")) ? explore::MapFacts{} : mapFacts();
    return explore::loadFindIndex(writeDatabase(dir, leaveOut), facts);
}

} // namespace exploretest
