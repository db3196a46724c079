// delvescope-cli locate: the locate window's result list on the command line.
#include "RecordsFixture.h"

#include <QRegularExpression>

using recordstest::SampleSession;

namespace {

struct CliRun {
    int code = -1;
    QStringList lines;
    QString err;
};

/// Runs the command on `project` (the fixture's session has the dataset open, under its open name).
CliRun locate(const QString &project, const QStringList &args)
{
    const testsupport::ProgramRun run = testsupport::runBuiltProgram("delvescope-cli", QStringList{"locate", project} + args);
    return {run.code, run.out.split('\n', Qt::SkipEmptyParts), run.err};
}

} // namespace

TEST_F(SampleSession, CommandLineListsWhatTheLocateWindowLists)
{
    const CliRun all = locate(session.projectFile(), {"1"});
    ASSERT_EQ(all.code, 0) << all.err.toStdString();
    const std::vector<TSearchResult> expected = module.SearchNumber(1);
    ASSERT_EQ(all.lines.size(), int(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const QStringList cells = all.lines[int(i)].split('\t');
        ASSERT_EQ(cells.size(), 4) << all.lines[int(i)].toStdString();
        EXPECT_EQ(cells[0], expected[i].kind);
        EXPECT_EQ(cells[1], QString::number(*expected[i].locateNo));
        EXPECT_EQ(cells[2], "mapped");
    }
    // The feature's extent is within the one the map would show.
    ASSERT_TRUE(module.LocateFeature(1));
    const gis::GisExtent feature = highlight()->shapeExtent(0);
    const QStringList corners = all.lines.filter(QRegularExpression("^Feature\t")).value(0).split('\t').value(3).split(',');
    ASSERT_EQ(corners.size(), 4);
    EXPECT_LT(corners[0].toDouble(), feature.XMin);
    EXPECT_GT(corners[2].toDouble(), feature.XMax);

    const CliRun scoped = locate(session.projectFile(), {"1", "--scope", "sample"});
    ASSERT_EQ(scoped.lines.size(), 1);
    EXPECT_TRUE(scoped.lines[0].startsWith("Sample\t"));

    EXPECT_EQ(locate(session.projectFile(), {"99999999"}).lines, QStringList{"No match found\t0"});
    const CliRun wrong = locate(session.projectFile(), {"12a"});
    EXPECT_EQ(wrong.code, 2);
    EXPECT_TRUE(wrong.err.contains("Value must be numeric"));
}
