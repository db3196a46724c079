/*
 * Builds a small SQLite excavation database and the SQL texts that query its tables.
 * makeExcavationCopy gathers CREATE and INSERT statements, removes the old file and hands the list
 * to execSql, which runs it in one transaction. The rows hang together by number: features have
 * stratigraphic groups, groups have contexts, and finds, samples, photographs and sections refer
 * to contexts. The query functions only return text, in the Access dialect with bracketed names,
 * nested joins and double-quoted constants. A changed row therefore changes the result of each
 * query that reaches it through these links.
 */
#include "DataFixtures.h"

#include "data/SqliteHandles.h"

#include <QFile>

namespace datatest {

// Opens the database at path, creating it if needed, and runs the statements in order. The first
// failure ends the run, undoes the earlier statements and gives false, so a caller never gets half
// of the tables. The file itself may still exist afterwards.
bool execSql(const QString &path, const QStringList &statements)
{
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open(QFile::encodeName(path).constData(), &raw);
    // The handle takes over raw before rc is tested, because sqlite3_open usually leaves a
    // connection that must be closed even when it fails.
    const data::SqliteDatabase handle(raw);
    if (rc != SQLITE_OK)
        return false;
    sqlite3 *db = handle.get();
    bool ok = true;
    // The two settings come before BEGIN, since SQLite does not let them change inside a
    // transaction. Keeping the journal in memory and not waiting for the disk makes building
    // quick; the price, a file that may be damaged by a crash, does not matter for a fixture that
    // can be built again.
    sqlite3_exec(db, "PRAGMA journal_mode=MEMORY; PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr, nullptr);
    for (const QString &statement : statements) {
        char *error = nullptr;
        // SQLite allocates the error text, so it has to be given back with sqlite3_free, and only
        // after it has been logged.
        if (sqlite3_exec(db, statement.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            qWarning("SQL failed: %s: %s", qPrintable(statement), error);
            sqlite3_free(error);
            ok = false;
            break;
        }
    }
    sqlite3_exec(db, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
    return ok;
}

// Writes a fresh database to path, replacing a file that is there. The rows are chosen for their
// edge cases: feature 77 has no groups, group 1301 has no rank, group 1302 has rank -1, and find
// 9007 lies in deposit 5000, which is no context. The number 1234 is at once a feature, a group
// and a sample, so a query that mixes up the kinds shows it.
bool makeExcavationCopy(const QString &path, VersionTable version)
{
    // Put in for %1 after each text column, so that comparisons ignore the case of ASCII letters,
    // as Access does: the material 'bone' of find 9003 equals the 'Bone' of 9002.
    const QString t = QStringLiteral(" COLLATE NOCASE");
    // Yes/no columns use the Access values, -1 for true and 0 for false. The find descriptions lie
    // around a length of thirty: 29 characters for 9001, exactly 30 for 9002 and more for 9003,
    // while 9004 has NULL and 9005 an empty text. Find 9005 has a NULL material, but 9007 has the
    // word 'Null'. Contexts 103, 202 and 300 are not in ContextRegister, so an inner join with
    // that table loses them.
    QStringList sql = {
        QStringLiteral("CREATE TABLE Features (Feature INTEGER, HasPhotos BOOLEAN, HasSections BOOLEAN, HasPlans BOOLEAN)"),
        QStringLiteral("INSERT INTO Features VALUES (1234,-1,0,0),(500,0,-1,0),(77,0,0,0)"),
        QStringLiteral("CREATE TABLE StratigraphicGroups (\"SG Number\" INTEGER, Feature INTEGER, SGRank INTEGER, SGRankLabel DOUBLE)"),
        QStringLiteral("INSERT INTO StratigraphicGroups VALUES (1234,1234,1,1.1234),(1300,1234,2,2.13),(1301,1234,NULL,NULL),"
                       "(1302,1234,-1,-1),(501,500,1,1.501)"),
        QStringLiteral("CREATE TABLE SGData (\"SG Number\" INTEGER, Interpretation VARCHAR(50)%1, \"SGDeposit Date\" VARCHAR(50)%1, "
                       "\"Where date from\" VARCHAR(50)%1, \"Dating Probability\" VARCHAR(50)%1, \"Formation Category\" VARCHAR(50)%1)")
            .arg(t),
        QStringLiteral("INSERT INTO SGData VALUES (1234,'Ditch','Roman','Pottery','Likely','Natural'),"
                       "(1300,'Fill','Roman',NULL,NULL,'Backfill'),(1301,'Fill',NULL,NULL,NULL,'Silting'),"
                       "(1302,'Recut',NULL,NULL,NULL,'Cut'),(501,'Pit','Iron Age',NULL,NULL,'Cut')"),
        QStringLiteral("CREATE TABLE SGText (\"SG Number\" INTEGER, \"Comment Theme\" VARCHAR(50)%1, \"SG Comment\" LONGTEXT%1)").arg(t),
        QStringLiteral("INSERT INTO SGText VALUES (1300,'Description','A dark fill.'),(1300,'Dating','Roman pottery.'),"
                       "(1301,'Description','Silts.')"),
        QStringLiteral("CREATE TABLE ContextData (\"Context Number\" INTEGER, \"SG Number\" INTEGER, \"Fill of\" INTEGER, "
                       "Interpretation VARCHAR(50)%1)").arg(t),
        QStringLiteral("INSERT INTO ContextData VALUES (101,1300,101,'Cut'),(102,1300,101,'Fill'),(103,1301,101,'Fill'),"
                       "(201,501,201,'Cut'),(202,501,201,'Fill'),(300,1302,NULL,'Unphased')"),
        QStringLiteral("CREATE TABLE ContextRegister (\"Context Number\" INTEGER, \"Site Code\" VARCHAR(20)%1)").arg(t),
        QStringLiteral("INSERT INTO ContextRegister VALUES (101,'ABC01'),(102,'ABC01'),(201,'ABC02')"),
        QStringLiteral("CREATE TABLE FindsSummaries (SourceRecID INTEGER, Sourcetable VARCHAR(20)%1, \"Object Number\" INTEGER, "
                       "Deposit INTEGER, Material VARCHAR(25)%1, Specialism VARCHAR(25)%1, FabricGroup VARCHAR(10)%1, "
                       "FabricType VARCHAR(5)%1, Object VARCHAR(100)%1, \"Object Subgroup\" VARCHAR(200)%1, Type VARCHAR(254)%1, "
                       "\"Type Sub Type\" VARCHAR(254)%1, Pottery_Part VARCHAR(50)%1, AB_Species VARCHAR(30)%1, "
                       "W_Species VARCHAR(30)%1, FlintClassification VARCHAR(140)%1, Completeness VARCHAR(20)%1, "
                       "\"Object Length\" INTEGER, \"Object Width\" INTEGER, \"Object Thickness\" INTEGER, ObjectCount INTEGER, "
                       "Weight INTEGER, Condition VARCHAR(20)%1, PotteryDecoration VARCHAR(254)%1, TypeDate VARCHAR(50)%1, "
                       "MaterialDate VARCHAR(80)%1, FlintDate VARCHAR(50)%1, PotteryDate VARCHAR(50)%1, FindDescription LONGTEXT%1, "
                       "XCoord DOUBLE, YCoord DOUBLE, ZCoord DOUBLE)").arg(t),
        QStringLiteral("INSERT INTO FindsSummaries (SourceRecID, Sourcetable, \"Object Number\", Deposit, Material, Object, "
                       "ObjectCount, Weight, TypeDate, FindDescription, XCoord) VALUES "
                       "(1,'Pottery',9001,102,'Pottery','Sherd',3,12,'Roman','Twenty-nine characters long..',1.5),"
                       "(2,'Bone',9002,102,'Bone','Rib',1,NULL,NULL,'Exactly thirty characters long',NULL),"
                       "(3,'Bone',9003,103,'bone','Tooth',2,5,NULL,'A description of more than thirty characters.',2.5),"
                       "(4,'Metal',9004,202,'O''Brien''s metal','Pin',1,3,'Iron Age',NULL,NULL),"
                       "(5,'Flint',9005,202,NULL,'Flake',7,40,'Neolithic','',0.5),"
                       "(6,'Pottery',9006,103,'Pottery','Rim',1,8,'Roman','Pot, rim',3.0),"
                       "(7,'Misc',9007,5000,'Null','Odd',1,1,NULL,NULL,NULL)"),
        QStringLiteral("CREATE TABLE PermittedDating (\"Specific Date\" VARCHAR(50)%1, \"Lower Date Value\" INTEGER, "
                       "\"Upper Date Value\" INTEGER)").arg(t),
        QStringLiteral("INSERT INTO PermittedDating VALUES ('Roman',43,410),('Iron Age',-800,43),('Neolithic',-4000,-2500)"),
        QStringLiteral("CREATE TABLE RegisteredSamples (\"Sample Number\" INTEGER, \"Parent Sample\" INTEGER, \"Context Number\" INTEGER, "
                       "\"Sample Type\" VARCHAR(50)%1, \"Sample Collected for\" VARCHAR(50)%1, \"Whole of Deposit\" BOOLEAN, "
                       "\"Reason Collected\" VARCHAR(255)%1, \"Type of Process\" VARCHAR(50)%1, \"Processing Comments\" LONGTEXT%1, "
                       "FinalStatus VARCHAR(20)%1)").arg(t),
        QStringLiteral("INSERT INTO RegisteredSamples VALUES (1234,NULL,102,'Bulk','Charcoal',-1,'Dating','Flotation','Rich in charcoal',"
                       "'Done'),(4000,1234,202,'Spot','Snails',0,'Environment',NULL,NULL,'Pending')"),
        QStringLiteral("CREATE TABLE SampleResults (\"Sample Number\" INTEGER, EcofactResult VARCHAR(20)%1, ResultQuantity INTEGER)").arg(t),
        QStringLiteral("INSERT INTO SampleResults VALUES (1234,'Charcoal',30),(1234,'Seeds',4)"),
        QStringLiteral("CREATE TABLE Photographs (\"View Number\" DOUBLE, Description VARCHAR(255)%1, Scale VARCHAR(20)%1, "
                       "ViewFrom VARCHAR(20)%1)").arg(t),
        QStringLiteral("INSERT INTO Photographs VALUES (11,'Ditch section','1m','N'),(12,'Pit','2m','S')"),
        QStringLiteral("CREATE TABLE ContextsPhotos (Intervention INTEGER, \"View Number\" DOUBLE)"),
        QStringLiteral("INSERT INTO ContextsPhotos VALUES (101,11),(201,12)"),
        QStringLiteral("CREATE TABLE ContextSections (\"Section Number\" DOUBLE, Intervention INTEGER)"),
        QStringLiteral("INSERT INTO ContextSections VALUES (7,101),(7,201),(8,101)"),
    };
    // Three states can be built: no version table, a table without a row, and a table holding
    // version 2. Only Two adds the row.
    if (version != VersionTable::Absent)
        sql << QStringLiteral("CREATE TABLE tblDLV_Version (DatabaseVersion INTEGER)");
    if (version == VersionTable::Two)
        sql << QStringLiteral("INSERT INTO tblDLV_Version VALUES (2)");
    // CREATE TABLE would fail on tables left from an earlier run. The result is not needed, as the
    // file may well not exist yet.
    QFile::remove(path);
    return execSql(path, sql);
}

// The order is fixed only between deposits. Finds 9001 and 9002 share deposit 102, 9003 and 9006
// share 103, and 9004 and 9005 share 202, so a test should not count on the order within such a
// pair.
QString allFindsSql()
{
    return QStringList{QStringLiteral("SELECT FindsSummaries.*"), QStringLiteral("FROM FindsSummaries"),
                       QStringLiteral("ORDER BY FindsSummaries.Deposit;")}
        .join(QLatin1Char('\n'));
}

// The left join keeps samples without results. Sample 1234 appears twice, with Charcoal 30 and
// Seeds 4, and sample 4000 once with NULL in both result columns, which makes three rows.
QString allSamplesSql()
{
    return QStringList{
        QStringLiteral("SELECT RegisteredSamples.[Sample Number], RegisteredSamples.[Parent Sample], RegisteredSamples.[Context "
                       "Number], RegisteredSamples.[Sample Type], RegisteredSamples.[Sample Collected for], "
                       "RegisteredSamples.[Reason Collected], SampleResults.EcofactResult, SampleResults.ResultQuantity"),
        QStringLiteral("FROM RegisteredSamples "), QStringLiteral("LEFT JOIN SampleResults "),
        QStringLiteral("ON RegisteredSamples.[Sample Number] = SampleResults.[Sample Number];")}
        .join(QLatin1Char('\n'));
}

// Looks up one number among six kinds of record and gives the number to locate it by. Each SELECT
// has a parameter of its own, so a caller must set aSearchTerm1 to aSearchTerm6 to the same value.
// The second column is spelled LocateNo, LocateOn and LocateNO, but a UNION takes its column names
// from the first SELECT. A semicolon stands before each UNION, where plain SQLite would end the
// statement.
QString searchSql()
{
    // Searching 102 gives a Deposit located at 101, the context it fills. Searching 101 gives only
    // an Intervention: the second part drops a context that fills itself, and DISTINCT folds the
    // three rows filling 101 into one. Searching 1234 gives the Feature and the Sample, whose
    // context 102 leads to 101; the group 1234 is left out because it equals its feature. Object
    // 9007 gives nothing, as its deposit has no context.
    return QStringList{
        QStringLiteral("SELECT Features.Feature AS SearchTerm, Features.Feature AS LocateNo, \"Feature\" AS Status"),
        QStringLiteral("FROM Features"),
        QStringLiteral("WHERE (((Features.Feature)=:aSearchTerm1));"),
        QString(),
        QStringLiteral("UNION SELECT ContextData.[Context Number] AS SearchTerm, ContextData.[Fill of] AS LocateNo, \"Deposit\" AS Status"),
        QStringLiteral("FROM ContextData"),
        QStringLiteral("WHERE (((ContextData.[Context Number])=:aSearchTerm2 And (ContextData.[Context Number])<>[Fill of]));"),
        QString(),
        QStringLiteral("UNION SELECT DISTINCT ContextData.[Fill of] AS SearchTerm, ContextData.[Fill of] AS LocateNo, \"Intervention\" AS Status"),
        QStringLiteral("FROM ContextData"),
        QStringLiteral("WHERE (((ContextData.[Fill of])=:aSearchTerm3));"),
        QString(),
        QStringLiteral("UNION SELECT StratigraphicGroups.[SG Number] AS SearchTerm, StratigraphicGroups.[SG Number] AS LocateOn, "
                       "\"Stratigraphic Group Deposit\" AS Status"),
        QStringLiteral("FROM StratigraphicGroups"),
        QStringLiteral("WHERE (((StratigraphicGroups.[SG Number])=:aSearchTerm4 And (StratigraphicGroups.[SG Number])<>[Feature]));"),
        QString(),
        QStringLiteral("UNION SELECT FindsSummaries.[Object Number] AS SearchTerm, ContextData.[Fill of] AS LocateNO, \"Object\" AS Status"),
        QStringLiteral("FROM FindsSummaries INNER JOIN ContextData ON FindsSummaries.Deposit = ContextData.[Context Number]"),
        QStringLiteral("WHERE (((FindsSummaries.[Object Number])=:aSearchTerm5));"),
        QString(),
        QStringLiteral("UNION SELECT RegisteredSamples.[Sample Number] AS SearchTerm, ContextData.[Fill of] AS LocateNo, \"Sample\" AS Status"),
        QStringLiteral("FROM RegisteredSamples INNER JOIN ContextData ON RegisteredSamples.[Context Number] = ContextData.[Context Number]"),
        QStringLiteral("WHERE (((RegisteredSamples.[Sample Number])=:aSearchTerm6));"),
    }
        .join(QLatin1Char('\n'));
}

// Lists the groups of a feature with the dated finds in them, highest rank first. The outer joins
// keep groups without contexts or finds, but the test on SGRank then removes rank -1 and NULL as
// well, since NULL <> -1 is not true. Feature 77, which has no groups, therefore gives no rows.
QString featureDatesSql()
{
    // For feature 1234 four rows remain. Group 1300 gives three: context 101 without a find, find
    // 9001 with Roman and 43 to 410, and find 9002 without dates. Group 1234 follows with one row
    // that has no find. The Roman find 9006 is missing because its group 1301 has no rank.
    return QStringList{
        QStringLiteral("SELECT Features.Feature, StratigraphicGroups.SGRankLabel, StratigraphicGroups.[SG Number], "
                       "StratigraphicGroups.SGRank, FindsSummaries.TypeDate, PermittedDating.[Lower Date Value], "
                       "PermittedDating.[Upper Date Value], FindsSummaries.Object, FindsSummaries.ObjectCount"),
        QStringLiteral("FROM (Features LEFT JOIN ((StratigraphicGroups LEFT JOIN ContextData ON StratigraphicGroups.[SG Number] = "
                       "ContextData.[SG Number]) LEFT JOIN FindsSummaries ON ContextData.[Context Number] = FindsSummaries.Deposit) "
                       "ON Features.Feature = StratigraphicGroups.Feature) LEFT JOIN PermittedDating ON FindsSummaries.TypeDate = "
                       "PermittedDating.[Specific Date]"),
        QStringLiteral("WHERE (((Features.Feature)=:aFeature) AND ((StratigraphicGroups.SGRank)<>-1))"),
        QStringLiteral("ORDER BY Features.Feature, StratigraphicGroups.SGRank DESC;")}
        .join(QLatin1Char('\n'));
}

// Lists the finds of a feature by group and context. Unlike featureDatesSql it does not test
// SGRank, so groups 1301 and 1302 stay in. The RIGHT JOIN keeps the side of the features: feature
// 77 still gives one row, with NULL in each column, and a reader of the result must not take that
// row for a find.
QString featureFindsSql()
{
    // For feature 1234 this makes seven rows: three for group 1300, two for 1301 with finds 9003
    // and 9006, and one each for 1302 and 1234, which have no finds. The line break put in by join
    // is enough to separate the lines that do not end in a blank.
    return QStringList{
        QStringLiteral("SELECT StratigraphicGroups.[SG Number], ContextData.[Fill of] AS Intervention, "),
        QStringLiteral("ContextData.[Context Number], StratigraphicGroups.SGRank, "),
        QStringLiteral("ContextData.Interpretation, SGData.[Formation Category], "),
        QStringLiteral("FindsSummaries.Material, FindsSummaries.[Object Number], "),
        QStringLiteral("FindsSummaries.FabricType, FindsSummaries.Object, "),
        QStringLiteral("FindsSummaries.[Object Subgroup], FindsSummaries.Type, "),
        QStringLiteral("FindsSummaries.[Type Sub Type], FindsSummaries.AB_Species, "),
        QStringLiteral("FindsSummaries.W_Species, FindsSummaries.FlintClassification, "),
        QStringLiteral("FindsSummaries.ObjectCount, FindsSummaries.Weight, "),
        QStringLiteral("FindsSummaries.FindDescription,"),
        QStringLiteral("FindsSummaries.TypeDate, PermittedDating.[Lower Date Value], "),
        QStringLiteral("PermittedDating.[Upper Date Value]"),
        QStringLiteral("FROM (SGData LEFT JOIN ((ContextData LEFT JOIN FindsSummaries ON ContextData.[Context Number] = "
                       "FindsSummaries.Deposit) LEFT JOIN PermittedDating ON FindsSummaries.TypeDate = PermittedDating.[Specific "
                       "Date]) ON SGData.[SG Number] = ContextData.[SG Number]) RIGHT JOIN (Features LEFT JOIN StratigraphicGroups ON "
                       "Features.Feature = StratigraphicGroups.Feature) ON SGData.[SG Number] = StratigraphicGroups.[SG Number]"),
        QStringLiteral("WHERE (((Features.Feature)=:aFeature))"),
        QStringLiteral("ORDER BY Features.Feature, StratigraphicGroups.SGRank DESC;")}
        .join(QLatin1Char('\n'));
}

// Has the same shape as featureFindsSql, with samples in place of finds: contexts without a sample
// and groups without a context still give a row. A row holds a sample only if its Sample Number is
// not NULL.
QString featureSamplesSql()
{
    // Feature 1234 gives five rows, one for each of the contexts 101, 102, 103 and 300 and one for
    // group 1234, which has no context. Only the row of context 102 has a sample, number 1234.
    // Sample 4000 belongs to context 202 and so to feature 500.
    return QStringList{
        QStringLiteral("SELECT StratigraphicGroups.[SG Number], ContextData.[Fill of] AS Intervention, ContextData.[Context Number], "
                       "StratigraphicGroups.SGRank, ContextData.Interpretation, SGData.[Formation Category], "
                       "RegisteredSamples.[Sample Number], RegisteredSamples.[Parent Sample], RegisteredSamples.[Sample Type], "
                       "RegisteredSamples.[Sample Collected for], RegisteredSamples.[Whole of Deposit], "
                       "RegisteredSamples.[Reason Collected], RegisteredSamples.[Type of Process], "
                       "RegisteredSamples.[Processing Comments], RegisteredSamples.FinalStatus"),
        QStringLiteral("FROM (Features LEFT JOIN ((SGData LEFT JOIN ContextData ON SGData.[SG Number] = ContextData.[SG Number]) RIGHT "
                       "JOIN StratigraphicGroups ON SGData.[SG Number] = StratigraphicGroups.[SG Number]) ON Features.Feature = "
                       "StratigraphicGroups.Feature) LEFT JOIN RegisteredSamples ON ContextData.[Context Number] = "
                       "RegisteredSamples.[Context Number]"),
        QStringLiteral("WHERE (((Features.Feature)=:aFeature))"),
        QStringLiteral("ORDER BY Features.Feature, StratigraphicGroups.SGRank DESC;")}
        .join(QLatin1Char('\n'));
}

// The feature number is written into the text twice instead of being a parameter; as an int it
// needs no quoting. The inner joins leave only groups that have a text, so feature 1234 gives
// three rows, two for group 1300 and one for 1301, and feature 500 gives none.
QString narrativeSql(int feature)
{
    const QString n = QString::number(feature);
    // The number ends up on a line of its own, because join puts a line break on both sides of it.
    // The subquery closes with a semicolon inside its brackets, so whatever reads this text has to
    // accept one there.
    return QStringList{
        QStringLiteral("SELECT StratigraphicGroups.Feature, StratigraphicGroups.[SG Number], StratigraphicGroups.SGRank, "
                       "SGText.[Comment Theme], SGText.[SG Comment], SGData.Interpretation, SGData.[SGDeposit Date], SGData.[Where "
                       "date from], SGData.[Dating Probability] FROM (SGData INNER JOIN SGText ON SGData.[SG Number] = SGText.[SG "
                       "Number]) INNER JOIN StratigraphicGroups ON SGData.[SG Number] = StratigraphicGroups.[SG Number] WHERE "
                       "(((StratigraphicGroups.Feature)="),
        n,
        QStringLiteral(") AND ((StratigraphicGroups.[SG Number]) In (SELECT StratigraphicGroups.[SG Number] FROM Features INNER "
                       "JOIN StratigraphicGroups ON Features.Feature = StratigraphicGroups.Feature WHERE (((Features.Feature)="),
        n,
        QStringLiteral("));))) ORDER BY StratigraphicGroups.Feature, StratigraphicGroups.SGRank ;")}
        .join(QLatin1Char('\n'));
}

// Returns one of four queries, for photographs or sections, and without or with the site code.
// Despite its name, feature is compared with SGData.[SG Number]: 1234 selects the group 1234 and
// not the other groups of that feature. With 1300 the photograph form finds view 11 through
// context 101, and the section form finds sections 7 and 8.
QString imagesSql(bool photos, bool version1, int feature)
{
    QString text;
    // The version1 forms do without ContextRegister and have no Site Code column. The others reach
    // it by an inner join, so a context that is not registered drops out with its images. The
    // section forms fill Intervention with 0 and three columns with empty texts, which keeps the
    // column positions of the photograph forms; the constant 0 also lets DISTINCT fold a section
    // shared by several contexts of the group into one row.
    if (photos && version1)
        text = QStringLiteral("SELECT SGData.[SG Number], ContextsPhotos.Intervention, ContextsPhotos.[View Number], "
                              "Photographs.Description, Photographs.Scale, Photographs.ViewFrom FROM Photographs INNER JOIN (SGData "
                              "INNER JOIN (ContextData INNER JOIN ContextsPhotos ON ContextData.[Context Number] = "
                              "ContextsPhotos.Intervention) ON SGData.[SG Number] = ContextData.[SG Number]) ON Photographs.[View "
                              "Number] = ContextsPhotos.[View Number] ");
    else if (photos)
        text = QStringLiteral("SELECT SGData.[SG Number], ContextsPhotos.Intervention, ContextsPhotos.[View Number], "
                              "Photographs.Description, Photographs.Scale, Photographs.ViewFrom, ContextRegister.[Site Code] FROM "
                              "ContextRegister INNER JOIN (SGData INNER JOIN (Photographs INNER JOIN (ContextData INNER JOIN "
                              "ContextsPhotos ON ContextData.[Context Number] = ContextsPhotos.Intervention) ON Photographs.[View "
                              "Number] = ContextsPhotos.[View Number]) ON SGData.[SG Number] = ContextData.[SG Number]) ON "
                              "ContextRegister.[Context Number] = ContextData.[Context Number] ");
    else if (version1)
        text = QStringLiteral("SELECT DISTINCT SGData.[SG Number], 0 As Intervention, ContextSections.[Section Number], \"\" AS "
                              "Description, \"\" AS Scale, \"\" AS ViewFrom FROM (SGData INNER JOIN ContextData ON SGData.[SG Number] "
                              "= ContextData.[SG Number]) INNER JOIN ContextSections ON ContextData.[Context Number] = "
                              "ContextSections.Intervention ");
    else
        text = QStringLiteral("SELECT DISTINCT SGData.[SG Number], 0 AS Intervention, ContextSections.[Section Number], \"\" AS "
                              "Description, \"\" AS Scale, \"\" AS ViewFrom, ContextRegister.[Site Code] FROM ContextRegister INNER "
                              "JOIN (SGData INNER JOIN (ContextData INNER JOIN ContextSections ON ContextData.[Context Number] = "
                              "ContextSections.Intervention) ON SGData.[SG Number] = ContextData.[SG Number]) ON "
                              "ContextRegister.[Context Number] = ContextData.[Context Number] ");
    // The shared ending adds the group number and the order, by intervention for photographs and
    // by number for sections. Each text has to end after its FROM clause, since WHERE follows
    // directly.
    return QStringList{text, QStringLiteral("WHERE (((SGData.[SG Number])="), QString::number(feature),
                       photos ? QStringLiteral(")) ORDER BY [ContextsPhotos].[Intervention];")
                              : QStringLiteral(")) ORDER BY ContextSections.[Section Number];")}
        .join(QLatin1Char('\n'));
}

} // namespace datatest
