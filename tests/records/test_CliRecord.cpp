// delvescope-cli record: the feature record window's narrative and chart on the command line.
#include "RecordsFixture.h"

#include "records/uADOFeature.h"
#include "records/uDatingChart.h"
#include "records/uFeatureNarrative.h"

#include <QFile>

using recordstest::SampleSession;

namespace {

// Runs the built command line program with "record" put before `args`; the tests read the
// narrative from its standard output.
testsupport::ProgramRun record(const QStringList &args)
{
    return testsupport::runBuiltProgram("delvescope-cli", QStringList{"record"} + args);
}

} // namespace

// Works out the expected narrative and arrow count in this process from the same dataset, then
// compares them with what the command prints and draws.
TEST_F(SampleSession, CommandLinePrintsTheWindowsNarrativeAndDrawsItsChart)
{
    // The first feature of the sample with dated finds to chart.
    int feature = 0;
    int arrows = 0;
    // The loop stops at the first feature with a dated find. Candidates before it add nothing, so
    // `arrows` counts the finds of `feature` alone.
    for (int candidate = 1; candidate <= 500 && arrows == 0; ++candidate) {
        TADOFeature queries(module);
        queries.setFeature(candidate);
        for (const TDatedFind &row : TDatingChart::readRows(queries.ADOFeatureDates.open()))
            arrows += row.hasDates ? 1 : 0;
        feature = candidate;
    }
    // If none of the 500 candidates has a dated find, there is no chart to compare and the test
    // ends.
    ASSERT_GT(arrows, 0);
    module.ADOQuery1.setSqlLines(narrative::querySqlLines(feature));
    const QString document = narrative::documentText(narrative::documentLines(module.ADOQuery1.open()));
    module.ADOQuery1.close();

    const QString project = session.projectFile();
    const testsupport::ProgramRun rtf = record({project, QString::number(feature)});
    ASSERT_EQ(rtf.code, 0) << rtf.err.toStdString();
    // Without --format the command prints the RTF document itself, followed by one newline.
    EXPECT_EQ(rtf.out, document + "\n");

    const testsupport::ProgramRun text = record({project, QString::number(feature), "--format", "text"});
    EXPECT_TRUE(text.out.startsWith("\nWhere possible deposits are ranked with upper most fills at the bottom of the page\n"));
    EXPECT_FALSE(text.out.contains("\\par"));
    EXPECT_TRUE(record({project, QString::number(feature), "--format", "html"}).out.contains("font-family:'Times New Roman'"));

    testsupport::TempDir dir;
    for (const QString name : {"chart.svg", "chart.png"}) {
        const testsupport::ProgramRun drawn = record({project, QString::number(feature), "--chart", dir.filePath(name)});
        ASSERT_EQ(drawn.code, 0) << drawn.err.toStdString();
        // The arrow count is written to the error stream even when the run succeeds, so text there
        // does not by itself mean failure.
        EXPECT_TRUE(drawn.err.contains(QStringLiteral("chart: %1 arrows").arg(arrows))) << drawn.err.toStdString();
        // An SVG file is recognised by its opening tag, a PNG file by the letters in its
        // signature.
        EXPECT_TRUE(testsupport::readFile(dir.filePath(name)).contains(name.endsWith("svg") ? "<svg" : "PNG")) << name.toStdString();
    }

    // Code 2 stands for a request that cannot be carried out as written: an unknown chart or text
    // format, a feature that is no number, or no feature at all. A project file that does not
    // exist gives code 1.
    const struct {
        QStringList args;
        int code;
    } refused[] = {
        {{project, "4", "--chart", dir.filePath("chart.gif")}, 2},
        {{project, "4", "--format", "pdf"}, 2},
        {{project, "four"}, 2},
        {{project}, 2},
        {{dir.filePath("missing.ini"), "4"}, 1},
    };
    for (const auto &r : refused) {
        const testsupport::ProgramRun run = record(r.args);
        EXPECT_EQ(run.code, r.code) << r.args.join(' ').toStdString();
        EXPECT_FALSE(run.err.isEmpty());
    }
    // The refused chart format must not leave a file behind either.
    EXPECT_FALSE(QFile::exists(dir.filePath("chart.gif")));
}
