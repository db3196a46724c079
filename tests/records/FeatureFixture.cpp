/*
 * Builds a SQLite file of linked excavation records and opens it in the test session. SetUp passes
 * the whole list of statements to execSql, which runs them in order and stops at the first
 * failure, and the session opens the file only if all of them succeeded. The text from
 * controlCharacterComment is stored as the comment of group 12; the function lies outside the
 * unnamed namespace, so other code can ask for the same text to compare with.
 */
#include "FeatureFixture.h"

#include "data/SqliteHandles.h"

#include <QFile>

namespace recordstest {

namespace {

// Returns false on the first error. A failed statement is also reported with its text, while a
// failed open shows up only through the return value.
bool execSql(const QString &path, const QStringList &statements)
{
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open(QFile::encodeName(path).constData(), &raw);
    // Takes over the connection before rc is checked, because sqlite3_open usually hands out a
    // handle even when it fails, and that one has to be released too.
    const data::SqliteDatabase handle(raw);
    if (rc != SQLITE_OK)
        return false;
    for (const QString &statement : statements) {
        char *error = nullptr;
        if (sqlite3_exec(handle.get(), statement.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            // The message must be written out before sqlite3_free releases its memory.
            ADD_FAILURE() << statement.toStdString() << ": " << error;
            sqlite3_free(error);
            return false;
        }
    }
    return true;
}

} // namespace

QString controlCharacterComment()
{
    // Text that breaks careless RTF output: a control word in braces, a path whose "\par" reads as
    // a paragraph mark, two closing braces without a partner, letters outside Latin-1 and a CR LF
    // break.
    return QStringLiteral("Cut {\\b0 by} C:\\par\\fill }} \u00e9t\u00e9 \u20ac \u0141\u00f3d\u017a\r\nnext line");
}

void FeatureSession::SetUp()
{
    // Put into the text columns through %1, so that SQL comparisons on them ignore the case of
    // ASCII letters: 'Roman' equals 'roman'.
    const QString t = QStringLiteral(" COLLATE NOCASE");
    const QString path = dir.filePath("feature.sqlite");
    QString comment = controlCharacterComment();
    // Doubles single quotes for the SQL literal the text is placed in. The present text has none,
    // so this matters only once one is added.
    comment.replace('\'', "''");
    // The tables are linked by number. Find 9001 has Deposit 102, context 102 belongs to group 11,
    // and group 11 to feature 10. Feature 10 has groups 11, 12 and 13 with the ranks 2, NULL and
    // -1, while feature 20 has only group 21, which has no comments and no contexts. Changing a
    // number in one table therefore means changing it in the tables that refer to it.
    ASSERT_TRUE(execSql(path, {
        "CREATE TABLE Features (Feature INTEGER, HasPhotos BOOLEAN, HasSections BOOLEAN, HasPlans BOOLEAN)",
        "INSERT INTO Features VALUES (10,1,0,0),(20,NULL,1,0)",
        "CREATE TABLE StratigraphicGroups (\"SG Number\" INTEGER, Feature INTEGER, SGRank INTEGER, SGRankLabel DOUBLE)",
        "INSERT INTO StratigraphicGroups VALUES (11,10,2,2.11),(12,10,NULL,NULL),(13,10,-1,-1),(21,20,1,1.21)",
        QStringLiteral("CREATE TABLE SGData (\"SG Number\" INTEGER, Interpretation VARCHAR(50)%1, \"SGDeposit Date\" VARCHAR(50)%1, "
                       "\"Where date from\" VARCHAR(50)%1, \"Dating Probability\" VARCHAR(50)%1, \"Formation Category\" VARCHAR(50)%1)")
            .arg(t),
        "INSERT INTO SGData VALUES (11,'Ditch','Roman',NULL,NULL,'Backfill'),(12,NULL,NULL,NULL,NULL,'Silting'),"
        "(13,'Recut','Medieval',NULL,NULL,'Cut'),(21,'Pit',NULL,NULL,NULL,'Cut')",
        QStringLiteral("CREATE TABLE SGText (\"SG Number\" INTEGER, \"Comment Theme\" VARCHAR(50)%1, \"SG Comment\" LONGTEXT%1)").arg(t),
        QStringLiteral("INSERT INTO SGText VALUES (11,'Description','A dark fill.'),(11,'Dating','Roman pottery.'),"
                       "(12,'Notes','%1'),(13,'Description','A recut.')").arg(comment),
        QStringLiteral("CREATE TABLE ContextData (\"Context Number\" INTEGER, \"SG Number\" INTEGER, \"Fill of\" INTEGER, "
                       "Interpretation VARCHAR(50)%1)").arg(t),
        "INSERT INTO ContextData VALUES (101,11,101,'Cut'),(102,11,101,'Fill'),(103,12,101,'Fill'),(104,13,104,'Cut')",
        QStringLiteral("CREATE TABLE FindsSummaries (SourceRecID INTEGER, \"Object Number\" INTEGER, Deposit INTEGER, "
                       "Material VARCHAR(25)%1, FabricType VARCHAR(5)%1, Object VARCHAR(100)%1, \"Object Subgroup\" VARCHAR(200)%1, "
                       "Type VARCHAR(254)%1, \"Type Sub Type\" VARCHAR(254)%1, AB_Species VARCHAR(30)%1, W_Species VARCHAR(30)%1, "
                       "FlintClassification VARCHAR(140)%1, ObjectCount INTEGER, Weight INTEGER, TypeDate VARCHAR(50)%1, "
                       "FindDescription LONGTEXT%1)").arg(t),
        "INSERT INTO FindsSummaries (SourceRecID, \"Object Number\", Deposit, Material, Object, ObjectCount, TypeDate, "
        "FindDescription) VALUES (1,9001,102,'Pottery','Sherd',3,'Roman','A description of more than thirty characters.'),"
        "(2,9002,102,'Metal','Brooch',1,'Iron Age',NULL),(3,9003,103,'Bone','Rib',1,NULL,NULL),"
        "(4,9004,104,'Pottery','Rim',1,'Roman',NULL)",
        QStringLiteral("CREATE TABLE PermittedDating (\"Specific Date\" VARCHAR(50)%1, \"Lower Date Value\" INTEGER, "
                       "\"Upper Date Value\" INTEGER)").arg(t),
        "INSERT INTO PermittedDating VALUES ('Roman',43,410),('Iron Age',-800,43)",
        QStringLiteral("CREATE TABLE RegisteredSamples (\"Sample Number\" INTEGER, \"Parent Sample\" INTEGER, \"Context Number\" INTEGER, "
                       "\"Sample Type\" VARCHAR(50)%1, \"Sample Collected for\" VARCHAR(50)%1, \"Whole of Deposit\" BOOLEAN, "
                       "\"Reason Collected\" VARCHAR(255)%1, \"Type of Process\" VARCHAR(50)%1, \"Processing Comments\" LONGTEXT%1, "
                       "FinalStatus VARCHAR(20)%1)").arg(t),
        "INSERT INTO RegisteredSamples VALUES (5001,NULL,102,'Bulk','Charcoal',1,'Dating','Flotation','Rich in charcoal','Done')",
    }));
    // Runs after execSql has returned, when its local connection handle is gone and the tables are
    // complete.
    session.database().openCopy(path);
}

} // namespace recordstest
