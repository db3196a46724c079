// The open archive of a dataset: written from the sample, registered and opened again with
// every cell, shape and command-line output as on the original; damaged archives refused;
// the window's command with its progress and Cancel.
#include "archive/DatasetArchive.h"
#include "archive/uArchiveActions.h"

#include "common/BagIt.h"
#include "common/IniDocument.h"
#include "common/Job.h"
#include "data/SqliteHandles.h"
#include "data/uAttributeDatabase.h"
#include "data/uConnectionString.h"
#include "data/uJetSql.h"
#include "engine/GisLayerVector.h"
#include "engine/GisMap.h"
#include "opening/ufrmOpenProject.h"
#include "projects/DatasetSession.h"
#include "projects/ModalState.h"
#include "projects/uLayerExport.h"
#include "projects/uRegisterDataset.h"
#include "sampledata/SampleDataset.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListView>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

using testsupport::TempDir;

namespace {

// The tests append names straight to root, as in s.root + s.name + ".ini", so it has to end in a
// separator; bag is joined with an explicit slash.
struct Sample {
    QString root;
    QString name;
    QString description;
    QString bag;
};

/// The sample dataset and its archive, made once for the whole program.
const Sample &sampleArchive()
{
    // The null pointer marks that nothing has been made yet. It is set before the generator runs,
    // so a failed generation or export is not tried again: later tests get the same Sample, and
    // the failure is reported in the test that asked first.
    static TempDir *dir = nullptr;
    static Sample made;
    if (!dir) {
        dir = new TempDir; // kept until the program ends
        sample::SampleOptions options;
        options.outputDir = dir->path();
        options.layout = 2; // site-code folders for the images, a version table
        sample::SampleResult result;
        QString error;
        // ADD_FAILURE and not an ASSERT, since the ASSERT macros return without a value and cannot
        // be used in a function that returns a reference.
        if (!sample::generateSampleDataset(options, &result, &error))
            ADD_FAILURE() << error.toStdString();
        made = {result.root, options.name, result.description, dir->filePath("archive")};
        // The shared bag is written by the built command-line program in its own process, so the
        // tests that read it also cover that way of exporting. Other tests must leave it
        // unchanged; those that do damage work on a copy.
        const testsupport::ProgramRun run =
            testsupport::runBuiltProgram("delvescope-cli", {"archive", result.projectFile, made.bag});
        if (run.code != 0)
            ADD_FAILURE() << run.err.toStdString();
    }
    return made;
}

/// Every cell of every table of the open database, as text that tells storage classes apart.
QStringList cells(const data::AttributeDatabase &db)
{
    QStringList out;
    for (const QString &table : db.tableNames()) {
        // A view has no rowid to sort by, so the statement does not prepare and the handle stays
        // empty; such a name is listed without its rows.
        const data::SqliteStatement rows =
            data::prepareStatement(db.handle(), ("SELECT * FROM " + data::sqliteQuotedName(table) + " ORDER BY rowid").toUtf8());
        if (!rows) { // a view
            out << "view " + table;
            continue;
        }
        while (sqlite3_step(rows.get()) == SQLITE_ROW) {
            QStringList row;
            for (int c = 0; c < sqlite3_column_count(rows.get()); ++c) {
                // The type must be read before the value: asking for a number as a blob can
                // convert it, and SQLite leaves the type undefined after a conversion.
                const int type = sqlite3_column_type(rows.get(), c);
                // For a NULL cell SQLite gives a null pointer and a length of 0, which makes an
                // empty array. The type keeps it apart from an empty text: "5:" against "3:".
                const QByteArray bytes(static_cast<const char *>(sqlite3_column_blob(rows.get(), c)), sqlite3_column_bytes(rows.get(), c));
                // Seventeen significant digits are enough to tell any two different doubles apart,
                // so a value that lost its last bits on the way through the CSV would show.
                row << QString::number(type) + ":" + QString::fromUtf8(type == SQLITE_FLOAT ? QByteArray::number(sqlite3_column_double(rows.get(), c), 'g', 17) : bytes);
            }
            out << table + ": " + row.join('|');
        }
    }
    return out;
}

/// The dataset folder the registry names for `name`.
QString registeredRoot(const QString &registry, const QString &name)
{
    // A registry that cannot be loaded and a name that is not in it both give an empty string, so
    // callers test for that before they build paths from it.
    const auto ini = IniDocument::load(registry);
    return ini ? ini->value("Projects", name).value_or(QString()) : QString();
}

/// A copy of the sample's archive, to be damaged.
QString copyOfBag(const QString &to)
{
    const QString from = sampleArchive().bag;
    // The payload files are listed from the bag itself, but the four tag files have to be named
    // here. Without them the copy would not verify, and the damage tests could not tell their own
    // harm from a bad copy.
    for (const QString &file : bagit::payloadFiles(from) + QStringList{"bagit.txt", "bag-info.txt", "manifest-sha256.txt", "tagmanifest-sha256.txt"}) {
        // QFile::copy does not create folders, so the parent of each nested file is made first. It
        // does not overwrite either, so the target should be a fresh folder.
        QDir().mkpath(QFileInfo(QDir(to).filePath(file)).absolutePath());
        QFile::copy(QDir(from).filePath(file), QDir(to).filePath(file));
    }
    return to;
}

} // namespace

TEST(Archive, HoldsTheBagFilesAndATableOfEveryLayer)
{
    const Sample &s = sampleArchive();
    ASSERT_TRUE(bagit::verify(s.bag).ok) << bagit::verify(s.bag).message.toStdString();
    const QByteArray info = testsupport::readFile(s.bag + "/bag-info.txt");
    // The first two lines are fixed in order and content: the organisation is written with an
    // empty value, not left out, and the identifier is the dataset's name.
    EXPECT_TRUE(info.startsWith("Source-Organization: \nExternal-Identifier: WendlowFen\n")) << info.toStdString();
    EXPECT_TRUE(info.contains("\nPayload-Oxum: ")) << info.toStdString();
    EXPECT_EQ(testsupport::readFile(s.bag + "/bagit.txt"), "BagIt-Version: 1.0\nTag-File-Character-Encoding: UTF-8\n");
    for (const char *file : {"data/datapackage.json", "data/README.txt", "data/gis/dataset.gpkg", "data/gis/Background.tif",
                             "data/gis/styles/WendlowFen.ini", "data/gis/styles/WendlowFen.dat", "data/gis/styles/category-tree.json",
                             "data/gis/spatialdata/allfinds.shp", "data/images/images.csv", "data/tables/ContextRegister.csv"})
        EXPECT_TRUE(QFileInfo::exists(s.bag + "/" + file)) << file;
    // The three vector layers share one GeoPackage and are told apart by the layer column, while
    // the raster keeps its own file and leaves layer and config empty. Compared whole, so column
    // order, row order and the line ends all count.
    EXPECT_EQ(testsupport::readFile(s.bag + "/data/gis/layers.csv"),
              "section,name,kind,file,layer,config\r\n"
              "TatukGIS Layer1,Background,raster,Background.tif,,\r\n"
              "TatukGIS Layer2,Features,vector,dataset.gpkg,Features,styles/Features.shp.ini\r\n"
              "TatukGIS Layer3,Detailed Entities,vector,dataset.gpkg,Detailed Entities,styles/mapping/DetailedEntities.shp.ini\r\n"
              "TatukGIS Layer4,Archaeological base mapping,vector,dataset.gpkg,Archaeological base mapping,"
              "styles/mapping/styles/BaseMapping.ini\r\n");
    // The package declares the keys the data bears out and the record's links; the README tells them.
    const QJsonObject package = QJsonDocument::fromJson(testsupport::readFile(s.bag + "/data/datapackage.json")).object();
    // Keyed by resource name so that the order of resources in the package does not matter. A
    // resource that is absent reads as an empty object, which fails the comparisons below instead
    // of crashing.
    QHash<QString, QJsonObject> schemas;
    for (const QJsonValue &r : package["resources"].toArray())
        schemas.insert(r["name"].toString(), r["schema"].toObject());
    EXPECT_EQ(schemas["contextdata"]["primaryKey"].toArray(), QJsonArray{"Context Number"});
    QStringList links;
    // Each link is flattened to "field -> resource.field" from its first field on either side, so
    // the list can be compared in one step.
    for (const QJsonValue &fk : schemas["contextdata"]["foreignKeys"].toArray())
        links << fk["fields"][0].toString() + " -> " + fk["reference"]["resource"].toString() + "." + fk["reference"]["fields"][0].toString();
    // Nothing stands before the dot in the second link because a Table Schema foreign key names
    // its own table with an empty resource; "Fill of" points to another row of contextdata.
    EXPECT_EQ(links, QStringList({"SG Number -> stratigraphicgroups.SG Number", "Fill of -> .Context Number"}));
    EXPECT_EQ(schemas["findssummaries"]["foreignKeys"][0]["reference"]["resource"].toString(), "contextdata");
    EXPECT_EQ(schemas["archive-images"]["foreignKeys"][0]["reference"]["resource"].toString(), "contextdata");
    const QByteArray readme = testsupport::readFile(s.bag + "/data/README.txt");
    // The README uses the tables' own spelling, ContextData, where the package's resource names
    // are in lower case, and its lines end in CR LF.
    EXPECT_TRUE(readme.contains("  FindsSummaries.Deposit -> ContextData.Context Number (a find comes from a context)\r\n"));
    EXPECT_TRUE(readme.contains("  ContextData.Fill of -> ContextData.Context Number (a context is the fill of an intervention)\r\n"));
    EXPECT_TRUE(readme.contains("  ContextData (tables/ContextData.csv): "));

    // Images keep their site-code folders and name the interventions they show.
    const QByteArray images = testsupport::readFile(s.bag + "/data/images/images.csv");
    EXPECT_TRUE(images.startsWith("file,kind,number,intervention\r\nPhotos/")) << images.left(200).toStdString();
    EXPECT_TRUE(images.contains(",section drawing,")) << images.left(200).toStdString();
}

TEST(Archive, TheOpenedArchiveHasEveryCellShapeAndCommandLineOutputOfTheOriginal)
{
    const Sample &s = sampleArchive();
    TempDir dir;
    // The registry lies in the test's own folder, so registering neither reads nor changes one
    // that is in use on the machine.
    const QString registry = dir.filePath("plotwright.ini");
    const TRegisterResult registered = RegisterDatasetFolder(s.bag, registry);
    ASSERT_EQ(registered.outcome, TRegisterResult::Registered) << registered.message.toStdString();
    EXPECT_TRUE(registered.message.contains("of the archive in")) << registered.message.toStdString();
    const QString opened = registeredRoot(registry, s.name);
    ASSERT_FALSE(opened.isEmpty());

    data::AttributeDatabase before;
    data::AttributeDatabase after;
    before.open(data::ConnectionString::forDataset(s.root, s.name));
    after.open(data::ConnectionString::forDataset(opened, s.name));
    // Shows that the second database really is read from the archive; otherwise the comparison
    // below could pass by comparing the original with itself.
    EXPECT_EQ(QFileInfo(after.databasePath()).fileName(), "datapackage.json");
    const QStringList original = cells(before);
    const QStringList again = cells(after);
    // The sizes must agree before the loop, which indexes both lists by the length of the first.
    ASSERT_EQ(original.size(), again.size());
    for (qsizetype k = 0; k < original.size(); ++k)
        ASSERT_EQ(original[k], again[k]);

    // The map: every layer with its shapes and every attribute.
    gis::GisMap mapBefore;
    gis::GisMap mapAfter;
    mapBefore.open(s.root + s.name + ".ini");
    mapAfter.open(opened + s.name + ".ini");
    ASSERT_EQ(mapBefore.layerCount(), mapAfter.layerCount());
    for (int i = 0; i < mapBefore.layerCount(); ++i) {
        SCOPED_TRACE(mapBefore.layer(i)->name().toStdString());
        EXPECT_EQ(mapBefore.layer(i)->name(), mapAfter.layer(i)->name());
        EXPECT_EQ(mapBefore.layer(i)->isRaster(), mapAfter.layer(i)->isRaster());
        // The cast gives null for a layer that is not a vector layer, and such a layer has been
        // compared by name and kind only when the loop goes on to the next.
        const auto *a = dynamic_cast<const gis::GisLayerVector *>(mapBefore.layer(i));
        const auto *b = dynamic_cast<const gis::GisLayerVector *>(mapAfter.layer(i));
        if (!a || !b)
            continue;
        ASSERT_EQ(a->shapeCount(), b->shapeCount());
        ASSERT_EQ(a->fields().size(), b->fields().size());
        // Shapes are paired by their index, so the archive has to keep their order. Fields are
        // looked up by name; with the equal field counts checked above, a renamed or lost field
        // would show.
        for (std::uint32_t shape = 0; shape < a->shapeCount(); ++shape) {
            for (const gis::GisField &field : a->fields())
                ASSERT_EQ(a->attributeText(shape, field.name), b->attributeText(shape, field.name)) << field.name.toStdString();
        }
    }

    // An export into the archive's folders is refused (a file added would break the bag), one
    // beside it is not.
    const QString refused = ExportTargetRefusal(s.bag + "/data/gis/added.shp", opened, mapAfter);
    EXPECT_TRUE(refused.contains("the open archive the dataset is read from")) << refused.toStdString();
    EXPECT_TRUE(ExportTargetRefusal(dir.filePath("added.shp"), opened, mapAfter).isEmpty());

    // The command line's record, grid and locate give the same bytes.
    struct Case {
        QStringList args; ///< with PROJECT for the project file and OUT for an output file
        QString out;
    } cases[] = {
        {{"record", "PROJECT", "4"}, {}},
        {{"record", "PROJECT", "17", "--format", "text"}, {}},
        {{"record", "PROJECT", "30", "--format", "html"}, {}},
        {{"grid", "PROJECT", "finds", "--out", "OUT"}, "finds.csv"},
        {{"grid", "PROJECT", "samples", "--sort", "Sample Number:desc", "--out", "OUT"}, "samples.xml"},
        {{"locate", "PROJECT", "4"}, {}},
        {{"locate", "PROJECT", "17", "--scope", "feature"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        QByteArray outputs[2];
        QString texts[2];
        // Index 0 is the original and index 1 the opened archive, here and in outputs and texts.
        const QString projects[2] = {s.root + s.name + ".ini", opened + s.name + ".ini"};
        for (int k = 0; k < 2; ++k) {
            QStringList args = c.args;
            // The run's number goes in front of the file name, giving 0finds.csv and 1finds.csv,
            // so the second run cannot overwrite the first. Cases without an output file have no
            // OUT among their arguments and leave this path unused.
            const QString out = dir.filePath(QString::number(k) + c.out);
            args.replaceInStrings("PROJECT", projects[k]);
            args.replaceInStrings("OUT", out);
            const testsupport::ProgramRun run = testsupport::runBuiltProgram("delvescope-cli", args);
            ASSERT_EQ(run.code, 0) << run.err.toStdString();
            // The two runs write to different paths, so a path the program prints would make equal
            // outputs differ; it is turned back into OUT before the comparison.
            texts[k] = QString(run.out).replace(out, "OUT");
            if (!c.out.isEmpty())
                outputs[k] = testsupport::readFile(out);
        }
        // Two empty outputs would also be equal, so the comparison counts only when something was
        // printed.
        EXPECT_FALSE(texts[0].isEmpty());
        EXPECT_EQ(texts[0], texts[1]);
        EXPECT_EQ(outputs[0], outputs[1]);
    }
}

TEST(Archive, ADamagedOrAlteredArchiveIsNamedAndNothingIsRegistered)
{
    // harm gets the path of an intact copy made for that case alone, and told is the sentence the
    // refusal must contain.
    struct Case {
        const char *what;
        std::function<void(const QString &bag)> harm;
        const char *told;
    } cases[] = {
        {"a changed cell",
         [](const QString &bag) {
             QByteArray csv = testsupport::readFile(bag + "/data/tables/Features.csv");
             // The third byte from the end is the last character before a closing CR LF. A '1'
             // becomes '2' and anything else becomes '1', so the byte is sure to change while the
             // file keeps its length, and only the checksum can give it away.
             csv[csv.size() - 3] = csv[csv.size() - 3] == '1' ? '2' : '1';
             testsupport::writeFile(bag + "/data/tables/Features.csv", csv);
         },
         "The archive's file data/tables/Features.csv is damaged or has been altered: its checksum does not match."},
        {"a missing file", [](const QString &bag) { QFile::remove(bag + "/data/images/images.csv"); },
         "The archive's file data/images/images.csv is missing."},
        {"a file added", [](const QString &bag) { testsupport::writeFile(bag + "/data/gis/extra.shp", "x"); },
         "The archive holds the file data/gis/extra.shp, which its manifest does not list: it has been altered."},
        {"a changed description",
         [](const QString &bag) { testsupport::writeFile(bag + "/bag-info.txt", "External-Description: changed\n"); },
         "The archive's file bag-info.txt is damaged or has been altered: its checksum does not match."},
        {"a broken manifest", [](const QString &bag) { testsupport::writeFile(bag + "/manifest-sha256.txt", "nonsense\n"); },
         "The archive's manifest-sha256.txt is damaged: the line \"nonsense\" is no checksum and file."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const QString bag = copyOfBag(dir.filePath("bag"));
        // The copy has to verify before it is harmed, otherwise a fault of the copying could pass
        // for the damage the case is about.
        ASSERT_TRUE(bagit::verify(bag).ok);
        c.harm(bag);
        const TRegisterResult result = RegisterDatasetFolder(bag, dir.filePath("plotwright.ini"));
        EXPECT_EQ(result.outcome, TRegisterResult::BadArchive);
        EXPECT_TRUE(result.message.contains(QString::fromUtf8(c.told))) << result.message.toStdString();
        EXPECT_TRUE(result.message.endsWith("Nothing was registered.")) << result.message.toStdString();
        // The registry file did not exist before, so a refusal must not even create it.
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("plotwright.ini")));
    }
}

TEST(Archive, ATargetThatIsNotNewOrEmptyIsRefusedAndACancelLeavesNothing)
{
    const Sample &s = sampleArchive();
    TempDir dir;
    testsupport::writeFile(dir.filePath("full/something.txt"), "x");
    testsupport::writeFile(dir.filePath("a file"), "x");
    QDir().mkpath(dir.filePath("empty"));
    struct Case {
        QString target;
        const char *told; ///< empty: accepted
    } cases[] = {
        {dir.filePath("full"), "is not empty: the archive is written only into a new or empty folder."},
        {dir.filePath("a file"), "is a file: the archive is written into a new or empty folder."},
        {s.root + "archive", "is inside the dataset's folder, whose files the program never changes"},
        {dir.filePath("nowhere/archive"), "that would hold the archive does not exist."},
        {dir.filePath("empty"), ""},
        {dir.filePath("new"), ""},
    };
    for (const Case &c : cases) {
        const QString refusal = archive::archiveTargetRefusal(c.target, s.root);
        if (QByteArray(c.told).isEmpty())
            EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
        else
            EXPECT_TRUE(refusal.contains(QString::fromUtf8(c.told))) << refusal.toStdString();
    }

    // A cancel at any point of the write leaves neither the archive nor its temporary folder.
    data::AttributeDatabase db;
    db.open(data::ConnectionString::forDataset(s.root, s.name));
    archive::ArchiveSource source{s.root, s.name, s.description, s.root + s.name + ".ini", db.copyPath()};
    // The number is how many progress reports pass before cancelled() turns true: with 0 it is
    // true from the first report, with 3 from the fourth. It must stay below the number of reports
    // a full write makes, or nothing would be thrown.
    for (const int after : {0, 3, 12}) {
        SCOPED_TRACE(after);
        int reports = 0;
        archive::ArchiveProgress report;
        report.progress = [&reports](const QString &, qint64, qint64) { ++reports; };
        report.cancelled = [&reports, after]() { return reports > after; };
        // The same target serves all three rounds, which works because a cancelled write must not
        // leave the folder behind.
        EXPECT_THROW(archive::writeDatasetArchive(source, dir.filePath("new"), report), concurrency::JobCancelled);
        // Hidden entries are listed too, so a temporary folder whose name starts with a dot would
        // be noticed. What remains is just what the test made itself, sorted by name.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList({"a file", "empty", "full"}));
    }
}

TEST(Archive, TheWindowsCommandShowsProgressCancelsAndWrites)
{
    const Sample &s = sampleArchive();
    TempDir dir;
    DatasetSession session;
    ASSERT_TRUE(session.open(s.root, s.name, s.description));
    QWidget window;
    window.show();
    TArchiveActions actions(session, &window);
    QString target = dir.filePath("first");
    // The chooser holds target by reference, so assigning a new path later in the test changes
    // what the next trigger gets. It stands in for the folder dialog, which would wait for a user.
    actions.setFolderChooser([&target]() { return target; });
    QStringList told;
    actions.setMessenger([&told](const QString &text, bool) { told << text; });
    ASSERT_TRUE(actions.aExportArchive->isEnabled());

    // Cancel in the progress window while the archive is written.
    actions.aExportArchive->trigger();
    QProgressDialog *progress = actions.progressWindow();
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(progress->isVisible());
    EXPECT_TRUE(session.modalState().jobRunning());
    EXPECT_FALSE(actions.aExportArchive->isEnabled());
    QPushButton *cancel = progress->findChild<QPushButton *>();
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
    // The macro keeps handling events while it waits, up to 60 seconds, so the job's end can reach
    // the window; a plain sleep would block that.
    QTRY_VERIFY_WITH_TIMEOUT(!actions.job().isRunning(), 60000);
    EXPECT_EQ(told, QStringList({"The archive was cancelled: no folder was written."}));
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    // A cancelled job must release the session and enable the command again, or the later exports
    // in this test could not start.
    EXPECT_FALSE(session.modalState().jobRunning());
    EXPECT_TRUE(actions.aExportArchive->isEnabled());

    // A folder that is not empty is refused before anything starts.
    testsupport::writeFile(dir.filePath("full/x"), "x");
    target = dir.filePath("full");
    told.clear();
    actions.aExportArchive->trigger();
    // The refusal comes within the trigger itself, so there is no job to wait for and the message
    // is already there.
    EXPECT_FALSE(actions.job().isRunning());
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains("is not empty")) << told[0].toStdString();

    // Left to run, it writes a bag that checks.
    target = dir.filePath("second");
    told.clear();
    actions.aExportArchive->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!actions.job().isRunning(), 60000);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].startsWith("The dataset WendlowFen is written as an open archive to ")) << told[0].toStdString();
    EXPECT_TRUE(bagit::verify(target).ok) << bagit::verify(target).message.toStdString();
    EXPECT_EQ(actions.progressWindow(), nullptr);
}

TEST(Archive, TheOpenProjectDialogAddsAnArchiveThatThenOpensWithItsRecord)
{
    const Sample &s = sampleArchive();
    TempDir dir;
    const QString registry = dir.filePath("plotwright.ini");
    TOpenProjectDialog dialog(nullptr, {}, {});
    dialog.setRegistryFile(registry);
    QString chosen;
    // Chooser and message handler are both replaced because a real folder dialog or message box
    // would hold up the test.
    dialog.setFolderChooser([&chosen]() { return chosen; });
    QStringList told;
    dialog.setMessageHandler([&told](const QString &text, bool) { told << text; });
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

    // A damaged copy is refused by name and lists nothing.
    chosen = copyOfBag(dir.filePath("damaged"));
    QFile::remove(chosen + "/data/gis/styles/category-tree.json");
    QTest::mouseClick(dialog.AddFolderButton(), Qt::LeftButton);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains("data/gis/styles/category-tree.json is missing")) << told[0].toStdString();
    EXPECT_EQ(dialog.List()->model()->rowCount(), 0);

    chosen = s.bag;
    QTest::mouseClick(dialog.AddFolderButton(), Qt::LeftButton);
    // The count is still the one from the damaged copy: adding an intact archive gives no message.
    EXPECT_EQ(told.size(), 1);
    ASSERT_GT(dialog.List()->model()->rowCount(), 0);
    QTest::mouseClick(dialog.OpenButton(), Qt::LeftButton);
    ASSERT_EQ(dialog.SelectedProject(), s.name);

    // The session opens it as any dataset: the map from the GeoPackage, the record from the CSV.
    DatasetSession session;
    ASSERT_TRUE(session.open(registeredRoot(registry, s.name), s.name, dialog.SelectedDetails()));
    EXPECT_EQ(session.map().layerCount(), 4);
    EXPECT_TRUE(session.map().find("Features"));
    const auto finds = session.database().openRecordset("SELECT COUNT(*) AS n FROM FindsSummaries");
    // The recordset is moved to its first row before the field is read; the query gives a single
    // row with the count.
    finds->first();
    EXPECT_EQ(finds->fieldValue("n").toLongLong(), 1500);
    EXPECT_FALSE(session.categoryTree().IsEmpty());
    session.close();
    // Verification also fails on files the manifest does not list, so this covers anything the
    // opening might have written into the bag as well as changed files. The session is closed
    // first.
    EXPECT_TRUE(bagit::verify(s.bag).ok) << "opening changed the archive";
}

TEST(Archive, ALayerTheProgramCannotReadIsToldAndLeftOut)
{
    const Sample &s = sampleArchive();
    TempDir dir;
    testsupport::writeFile(dir.filePath("plan.dwg"), "AC1015");
    const QString project = dir.filePath("Site.ini");
    // Only the first layer has an absolute path to a file that is there. The other two are
    // relative and are resolved against the project file's folder, as the full paths in the
    // expected warnings show.
    ASSERT_TRUE(testsupport::writeFile(project, ("[TatukGIS]\r\n"
                                                 "[TatukGIS Layer1]\r\nName=Features\r\nPath=" + s.root + "Features.shp\r\n"
                                                 "[TatukGIS Layer2]\r\nName=Lost\r\nPath=gone.shp\r\n"
                                                 "[TatukGIS Layer3]\r\nName=Plan\r\nPath=plan.dwg\r\n").toUtf8()));
    data::AttributeDatabase db;
    db.open(data::ConnectionString::forDataset(s.root, s.name));
    const archive::ArchiveSource source{s.root, s.name, QString(), project, db.copyPath()};
    QStringList warnings;
    archive::ArchiveProgress report;
    // A layer that cannot be taken along is reported through this callback and does not stop the
    // write: the archive is finished with the layers that remain.
    report.warn = [&warnings](const QString &message) { warnings << message; };
    archive::writeDatasetArchive(source, dir.filePath("out"), report);
    EXPECT_EQ(warnings, QStringList({"The layer Lost is not in the archive: its file " + dir.filePath("gone.shp") + " does not exist.",
                                     "The layer Plan is not in the archive: no layer format reads its file " + dir.filePath("plan.dwg") + "."}));
    // The layer that is kept has its original section name, and the two left out do not appear in
    // the list at all.
    EXPECT_EQ(testsupport::readFile(dir.filePath("out/data/gis/layers.csv")),
              "section,name,kind,file,layer,config\r\nTatukGIS Layer1,Features,vector,dataset.gpkg,Features,styles/Features.shp.ini\r\n");
    EXPECT_TRUE(bagit::verify(dir.filePath("out")).ok);
}

TEST(Archive, TheFirstOpeningReadsTheTablesBesideTheWindowAndTellsItsProgressOnTheWindowsThread)
{
    const Sample &s = sampleArchive();
    TempDir dir;
    const QString bag = copyOfBag(dir.filePath("copy")); // a bag of its own: its tables are not cached yet
    const QString registry = dir.filePath("plotwright.ini");
    ASSERT_EQ(RegisterDatasetFolder(bag, registry).outcome, TRegisterResult::Registered);
    DatasetSession session;
    QStringList told;
    bool elsewhere = false;
    // Connected without a receiver object, the lambda runs directly in the thread that emits the
    // signal. A progress signal sent from a worker would therefore be seen here as another thread.
    QObject::connect(&session, &DatasetSession::progress, [&](const QString &text) {
        told << text;
        // Once true it stays true, so a single report from another thread is enough to fail the
        // test, whatever comes after it.
        elsewhere = elsewhere || QThread::currentThread() != qApp->thread();
    });
    ASSERT_TRUE(session.open(registeredRoot(registry, s.name), s.name, QString()));
    EXPECT_FALSE(elsewhere);
    EXPECT_TRUE(told.contains("Reading FindsSummaries (1500 rows)")) << told.join('\n').toStdString();
    // The last report is an empty text, which marks the end of the progress.
    EXPECT_EQ(told.last(), QString());
    session.close();
}
