// The check of a dataset on a copy of the sample with one fault of each kind put in: each
// kind lists exactly the records broken for it, a damaged part is one problem and the check
// goes on, and no file of the dataset changes.
#include "CheckFixture.h"

#include "checks/CheckKinds.h"
#include "checks/CheckReport.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>

#include <map>

using namespace checktest;
using checks::CheckProblems;
namespace kinds = checks::kinds;

namespace {

/// The records of each kind, in the order reported.
std::map<QString, QStringList> recordsByKind(const CheckProblems &problems)
{
    // Kinds come out sorted by their identifier, while the records within a kind keep the order of
    // the report.
    std::map<QString, QStringList> out;
    for (const checks::CheckProblem &p : problems)
        out[p.kind] << p.record;
    return out;
}

QString n(qint64 number) { return QString::number(number); }

} // namespace

TEST(DatasetCheck, TheSampleAsMadeHoldsTogether)
{
    // Both folder layouts have to pass: a problem reported here would be a false alarm and would
    // also upset the exact lists in the tests below.
    for (int layout : {1, 2}) {
        DatasetCopy copy(layout);
        const CheckProblems problems = checks::checkDataset(copy.source());
        // Only the first problem is printed, and front() is called only when there is one.
        EXPECT_TRUE(problems.empty()) << "layout " << layout << ": " << (problems.empty() ? "" : problems.front().kind.toStdString() + " " +
                                                                                                     problems.front().record.toStdString() + " " +
                                                                                                     problems.front().detail.toStdString());
    }
}

// All faults go into one copy and are checked in one run, so they must not disturb each other. The
// records are picked before anything is changed, and mostly from opposite ends of a table: the
// lowest number loses its link or file, the highest is repeated or damaged.
TEST(DatasetCheck, EachKindListsTheRecordsBrokenForIt)
{
    DatasetCopy d;
    const qint64 lostFind = d.number("SELECT MIN([Object Number]) FROM FindsSummaries");
    // The sixth lowest number, which keeps it apart from lostFind at the low end and normally from
    // misdatedFind at the high end.
    const qint64 repeatedFind = d.number("SELECT [Object Number] FROM FindsSummaries ORDER BY [Object Number] LIMIT 1 OFFSET 5");
    const qint64 misdatedFind = d.number("SELECT MAX([Object Number]) FROM FindsSummaries WHERE TypeDate IS NOT NULL");
    const qint64 lostSample = d.number("SELECT MIN([Sample Number]) FROM RegisteredSamples");
    const qint64 repeatedSample = d.number("SELECT MAX([Sample Number]) FROM RegisteredSamples");
    // Deposits only: an intervention names itself in [Fill of] and is left out here.
    const qint64 lostDeposit = d.number("SELECT MIN([Context Number]) FROM ContextData WHERE [Context Number] <> [Fill of]");
    const qint64 repeatedDeposit = d.number("SELECT MAX([Context Number]) FROM ContextData WHERE [Context Number] <> [Fill of]");
    const qint64 lostGroup = d.number("SELECT MIN([SG Number]) FROM StratigraphicGroups");
    const qint64 repeatedGroup = d.number("SELECT MAX([SG Number]) FROM StratigraphicGroups");
    // Needs a feature with at least two ranked groups, so that a rank can occur twice. The
    // features of lostGroup and repeatedGroup are left out, because those groups are moved or
    // doubled below and would change what this feature has.
    const qint64 rankedFeature = d.number(QStringLiteral("SELECT Feature FROM StratigraphicGroups WHERE SGRank >= 0 AND Feature NOT IN "
                                                         "(SELECT Feature FROM StratigraphicGroups WHERE [SG Number] IN (%1, %2)) "
                                                         "GROUP BY Feature HAVING COUNT(*) >= 2 LIMIT 1")
                                              .arg(lostGroup)
                                              .arg(repeatedGroup));
    const qint64 repeatedFeature = d.number("SELECT MAX(Feature) FROM Features");
    const qint64 lostPhoto = d.number("SELECT MIN([View Number]) FROM ContextsPhotos");
    const qint64 brokenPhoto = d.number("SELECT MAX([View Number]) FROM ContextsPhotos");
    const qint64 lostSection = d.number("SELECT MIN([Section Number]) FROM ContextSections");

    // 999999 down to 999996 are numbers no record has, a different one for each broken link.
    d.exec(QStringLiteral("UPDATE FindsSummaries SET Deposit = 999999 WHERE [Object Number] = %1").arg(lostFind));
    d.exec(QStringLiteral("UPDATE RegisteredSamples SET [Context Number] = 999998 WHERE [Sample Number] = %1").arg(lostSample));
    d.exec(QStringLiteral("UPDATE ContextData SET [SG Number] = 999997 WHERE [Context Number] = %1").arg(lostDeposit));
    d.exec(QStringLiteral("UPDATE StratigraphicGroups SET Feature = 999996 WHERE [SG Number] = %1").arg(lostGroup));
    // The row names itself in [Fill of], which makes it an intervention, and its group exists. So
    // the missing shape is all that is wrong with it.
    d.exec(QStringLiteral("INSERT INTO ContextData ([Context Number], [SG Number], [Fill of]) VALUES (888001, %1, 888001)").arg(repeatedGroup));
    // The opposite fault: a shape whose number is in no table.
    d.addShape(QStringLiteral("mapping/BaseMapping.shp"), QStringLiteral("Context_ID"), 888002);
    d.exec(QStringLiteral("INSERT INTO Features (Feature) VALUES (777001)"));
    d.addShape(QStringLiteral("Features.shp"), QStringLiteral("Feature"), 777002);
    d.remove(QStringLiteral("Photos/%1.jpg").arg(lostPhoto));
    d.remove(QStringLiteral("Sections/%1.jpg").arg(lostSection));
    // Copied while the picture is still whole. After the overwriting below, 99999.jpg would be
    // damaged as well and would be listed under two kinds.
    ASSERT_TRUE(QFile::copy(d.file(QStringLiteral("Photos/%1.jpg").arg(brokenPhoto)), d.file(QStringLiteral("Photos/99999.jpg"))));
    d.overwrite(QStringLiteral("Photos/%1.jpg").arg(brokenPhoto), "not a picture at all");
    d.exec(QStringLiteral("UPDATE FindsSummaries SET TypeDate = 'Moon Age' WHERE [Object Number] = %1").arg(misdatedFind));
    // The range runs from 100 to 50, so its start lies after its end.
    d.exec(QStringLiteral("INSERT INTO PermittedDating VALUES ('Backwards', 100, 50)"));
    // Gives the feature's highest-numbered ranked group the highest rank in that feature. The rank
    // is then repeated because another group already holds it: with groups 10 and 11 ranked 1 and
    // 0, group 11 becomes 1 as well.
    d.exec(QStringLiteral("UPDATE StratigraphicGroups SET SGRank = (SELECT MAX(SGRank) FROM StratigraphicGroups WHERE Feature = %1 AND SGRank >= 0) "
                          "WHERE [SG Number] = (SELECT MAX([SG Number]) FROM StratigraphicGroups WHERE Feature = %1 AND SGRank >= 0)")
               .arg(rankedFeature));
    d.exec(QStringLiteral("INSERT INTO Features SELECT * FROM Features WHERE Feature = %1").arg(repeatedFeature));
    // The doubled row keeps number and feature but gets no rank. With its rank copied too, it
    // would also count as a repeated rank.
    d.exec(QStringLiteral("INSERT INTO StratigraphicGroups SELECT [SG Number], Feature, NULL, NULL FROM StratigraphicGroups WHERE [SG Number] = %1")
               .arg(repeatedGroup));
    d.exec(QStringLiteral("INSERT INTO ContextData SELECT * FROM ContextData WHERE [Context Number] = %1").arg(repeatedDeposit));
    d.exec(QStringLiteral("INSERT INTO FindsSummaries SELECT * FROM FindsSummaries WHERE [Object Number] = %1").arg(repeatedFind));
    d.exec(QStringLiteral("INSERT INTO RegisteredSamples SELECT * FROM RegisteredSamples WHERE [Sample Number] = %1").arg(repeatedSample));
    d.remove(QStringLiteral("spatialdata/Palaeochannels.shp"));
    // The file is there but cannot be read as a grid, which is another kind than the removed file
    // above.
    d.overwrite(QStringLiteral("spatialdata/Elevation.asc"), "ncols nonsense\n");
    // A category whose value no feature carries. It is not written to the dataset but handed to
    // the check through treeRecords() below.
    TMyRec moon;
    moon.Caption = QStringLiteral("Moonscape");
    moon.FieldName = QStringLiteral("LANDSCAPE");
    moon.CategoryValue = QStringLiteral("MOON");

    const CheckProblems problems = checks::checkDataset(d.source(d.treeRecords({moon})));

    // One record for each kind. The lists are compared whole, so a record that is missing,
    // additional or listed twice fails.
    const std::map<QString, QStringList> expected = {
        {kinds::FindWithoutContext, {"Find " + n(lostFind)}},
        {kinds::SampleWithoutContext, {"Sample " + n(lostSample)}},
        {kinds::ContextWithoutGroup, {"Context " + n(lostDeposit)}},
        {kinds::GroupWithoutFeature, {"Group " + n(lostGroup)}},
        {kinds::InterventionWithoutShape, {"Intervention 888001"}},
        {kinds::ShapeWithoutIntervention, {"Context_ID 888002"}},
        {kinds::FeatureWithoutShape, {"Feature 777001"}},
        {kinds::ShapeWithoutFeature, {"Feature 777002 (shape)"}},
        {kinds::PhotographFileMissing, {"Photograph " + n(lostPhoto)}},
        {kinds::SectionFileMissing, {"Section drawing " + n(lostSection)}},
        {kinds::ImageFileUnlisted, {"File Photos/99999.jpg"}},
        {kinds::ImageFileUndecodable, {QStringLiteral("File Photos/%1.jpg").arg(brokenPhoto)}},
        {kinds::DateNotInVocabulary, {"Find " + n(misdatedFind)}},
        {kinds::DateRangeReversed, {"Date \"Backwards\""}},
        {kinds::GroupRankRepeated, {"Feature " + n(rankedFeature)}},
        {kinds::FeatureNumberRepeated, {"Feature " + n(repeatedFeature)}},
        {kinds::GroupNumberRepeated, {"Group " + n(repeatedGroup)}},
        {kinds::ContextNumberRepeated, {"Context " + n(repeatedDeposit)}},
        {kinds::FindNumberRepeated, {"Find " + n(repeatedFind)}},
        {kinds::SampleNumberRepeated, {"Sample " + n(repeatedSample)}},
        {kinds::LayerFileMissing, {"Layer \"Palaeochannels.shp\""}},
        {kinds::LayerFileUnreadable, {"Layer \"Elevation.asc\""}},
        {kinds::CategoryValueUnused, {"Category \"Moonscape\""}},
    };
    const auto found = recordsByKind(problems);
    // Goes through what is expected; a kind that was not reported counts as an empty list. The
    // second loop goes the other way and catches kinds nobody expects. Only both together show
    // that the result is exact.
    for (const auto &[kind, records] : expected) {
        const auto at = found.find(kind);
        EXPECT_EQ(at == found.end() ? QStringList() : at->second, records) << kind.toStdString();
    }
    for (const auto &[kind, records] : found)
        EXPECT_TRUE(expected.count(kind)) << "unexpected " << kind.toStdString() << ": " << records.join(", ").toStdString();
}

// Each problem carries a target, saying what to open or locate, and the number to do it with.
// These need not be the number of the broken record itself.
TEST(DatasetCheck, ProblemsLeadToWhereTheRecordIs)
{
    DatasetCopy d;
    const qint64 group = d.number("SELECT MIN([SG Number]) FROM StratigraphicGroups");
    const qint64 deposit = d.number("SELECT MIN([Context Number]) FROM ContextData WHERE [Context Number] <> [Fill of]");
    // Read before the changes. The deposit loses its group but still names the intervention it
    // fills, and that is where its problem leads.
    const qint64 fill = d.number(QStringLiteral("SELECT [Fill of] FROM ContextData WHERE [Context Number] = %1").arg(deposit));
    d.exec(QStringLiteral("UPDATE StratigraphicGroups SET Feature = 999996 WHERE [SG Number] = %1").arg(group));
    d.exec(QStringLiteral("UPDATE ContextData SET [SG Number] = 999997 WHERE [Context Number] = %1").arg(deposit));
    d.exec(QStringLiteral("INSERT INTO Features (Feature) VALUES (777001)"));
    d.addShape(QStringLiteral("Features.shp"), QStringLiteral("Feature"), 777002);

    struct Case {
        QString kind;
        checks::Target target;
        qint64 number;
    };
    // A feature without a shape can only be shown as a record, and a shape without a feature only
    // on the map, so the two go to different targets.
    const Case cases[] = {
        {kinds::GroupWithoutFeature, checks::Target::LocateGroup, group},
        {kinds::ContextWithoutGroup, checks::Target::LocateIntervention, fill},
        {kinds::FeatureWithoutShape, checks::Target::FeatureRecord, 777001},
        {kinds::ShapeWithoutFeature, checks::Target::LocateFeature, 777002},
    };
    const CheckProblems problems = checks::checkDataset(d.source());
    // Four faults and exactly four problems, so none of them causes a second one.
    ASSERT_EQ(problems.size(), std::size(cases));
    for (const Case &c : cases) {
        const auto p = std::find_if(problems.begin(), problems.end(), [&](const checks::CheckProblem &x) { return x.kind == c.kind; });
        // Has to end the test, as p is dereferenced next.
        ASSERT_NE(p, problems.end()) << c.kind.toStdString();
        EXPECT_EQ(p->target, c.target) << c.kind.toStdString();
        EXPECT_EQ(p->targetNumber, c.number) << c.kind.toStdString();
    }
}

// Each case damages one part and adds one ordinary fault elsewhere. Finding both shows that the
// check neither stops at the damage nor reports its consequences.
TEST(DatasetCheck, ADamagedPartIsOneProblemAndTheCheckGoesOn)
{
    struct Case {
        const char *what;
        std::function<void(DatasetCopy &)> damage;
        QString kind;
        QString record;
    };
    const Case cases[] = {
        {"a table", [](DatasetCopy &d) { d.exec("DROP TABLE PermittedDating"); }, kinds::TableUnreadable, "Table PermittedDating"},
        {"the feature shapes", [](DatasetCopy &d) { d.overwrite("Features.shp", QByteArray(300, 'x')); }, kinds::LayerFileUnreadable,
         "Layer \"Features\""},
        {"the category tree", [](DatasetCopy &d) { d.overwrite(kName + ".dat", "no tree"); }, kinds::CategoryTreeUnreadable,
         "File " + kName + ".dat"},
        {"a section drawing", [](DatasetCopy &d) {
             // The number is known only once the copy exists, so this case leaves the record empty
             // and only its kind and count are compared.
             d.overwrite(QStringLiteral("Sections/%1.jpg").arg(d.number("SELECT MAX([Section Number]) FROM ContextSections")), QByteArray(64, '\0'));
         }, kinds::ImageFileUndecodable, QString()},
    };
    for (const Case &c : cases) {
        DatasetCopy d;
        c.damage(d);
        // One fault the check has to find after the damage.
        d.exec("UPDATE RegisteredSamples SET [Context Number] = 999998 WHERE [Sample Number] = (SELECT MIN([Sample Number]) FROM RegisteredSamples)");
        const CheckProblems problems = checks::checkDataset(d.source());
        const auto found = recordsByKind(problems);
        // Two kinds: the damage and the sample without a context. If unreadable feature shapes
        // were taken for an empty layer, each feature would also be listed as not on the plan,
        // which would make a third kind.
        ASSERT_EQ(found.size(), 2u) << c.what;
        // Ends the test when the kind is missing, since at() below would throw.
        ASSERT_TRUE(found.count(c.kind)) << c.what;
        EXPECT_EQ(found.at(c.kind).size(), 1) << c.what;
        if (!c.record.isEmpty()) {
            EXPECT_EQ(found.at(c.kind).front(), c.record) << c.what;
        }
        EXPECT_TRUE(found.count(kinds::SampleWithoutContext)) << c.what;
    }
}

TEST(DatasetCheck, PicturesAreLookedForUnderEitherLayout)
{
    for (int layout : {1, 2}) {
        DatasetCopy d(layout);
        const qint64 photo = d.number("SELECT MIN([View Number]) FROM ContextsPhotos");
        // The path in layout 1; in layout 2 it is replaced by the one found in a site folder.
        QString relative = QStringLiteral("Photos/%1.jpg").arg(photo);
        if (layout == 2) {
            // Filed under the site code of its intervention.
            for (const QString &site : QDir(d.file("Photos")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                if (QFile::exists(d.file(QStringLiteral("Photos/%1/%2.jpg").arg(site).arg(photo))))
                    relative = QStringLiteral("Photos/%1/%2.jpg").arg(site).arg(photo);
            }
            // If no site folder holds the photograph, the path is still that of layout 1, and the
            // test would go on to remove the wrong file.
            ASSERT_NE(relative, QStringLiteral("Photos/%1.jpg").arg(photo));
        }
        d.remove(relative);
        const CheckProblems problems = checks::checkDataset(d.source());
        ASSERT_EQ(problems.size(), 1u) << "layout " << layout;
        EXPECT_EQ(problems.front().kind, kinds::PhotographFileMissing);
        // The detail names the path of the layout in use, written with the separators of the
        // platform.
        EXPECT_EQ(problems.front().detail, QDir::toNativeSeparators(relative) + " is missing");
    }
}

// The file exists but lies one folder too high. That could be told twice, as a photograph without
// a file and as a file without a photograph; it has to be one problem that names both places.
TEST(DatasetCheck, APictureFiledByNumberWhereTheSiteCodeIsExpectedIsToldOnce)
{
    DatasetCopy d(2);
    const qint64 photo = d.number("SELECT MIN([View Number]) FROM ContextsPhotos");
    QString filed;
    for (const QString &site : QDir(d.file("Photos")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (QFile::exists(d.file(QStringLiteral("Photos/%1/%2.jpg").arg(site).arg(photo))))
            filed = QStringLiteral("Photos/%1/%2.jpg").arg(site).arg(photo);
    }
    // Stays empty if no site folder has the picture; there would be nothing to move.
    ASSERT_FALSE(filed.isEmpty());
    ASSERT_TRUE(QFile::rename(d.file(filed), d.file(QStringLiteral("Photos/%1.jpg").arg(photo))));
    const CheckProblems problems = checks::checkDataset(d.source());
    // The misplaced file is not listed as unlisted on top.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems.front().kind, kinds::PhotographFileMissing);
    EXPECT_TRUE(problems.front().detail.contains(QStringLiteral("Photos/%1.jpg is there").arg(photo))) << problems.front().detail.toStdString();
}
