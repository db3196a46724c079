// delvescope-cli tree: the outline of a legend tree file, or the reader's message.
#include "cli/CliCommands.h"
#include "legend/TreeFileBuilder.h"
#include "categories/uTreeFileReader.h"
#include "support/TestSupport.h"

#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

using namespace treebuilder;

namespace {

struct TreeRun {
    int code;
    QString out;
    QString err;
};

// Calls the command function directly, so code is its return value and not the exit status of a
// process. The last test of the file covers the real program.
TreeRun runTree(const QStringList &args)
{
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    const int code = cli::runTree(args, outStream, errStream);
    return {code, out, err};
}

} // namespace

TEST(CliTree, PrintsAnIndentedOutlineWithKindsAndEveryText)
{
    testsupport::TempDir dir;
    // The arguments of make are, in order, text, hint, layer, colour, field, value and extra, as
    // the expected lines show. The tree has one node of each kind: a top-level node, a nested node
    // with a child, and nested nodes without children.
    Node landscapes = Node::make({"Landscapes", "Pick \"one\""},
                                 {Node::make({"Wet", "", "", "clAqua"},
                                             {Node::make({"Fen", "", "", "$00FF00", "LANDSCAPE", "F1", "note"})}),
                                  Node::make({"Finds", "", "spatialdata\\allfinds.shp", "", "TYPE"})});
    landscapes.states |= kExpanded;
    // In the file \xE9 is the single byte for é. The tab in the same name must come out as the two
    // characters \t, which keeps the outline at one line per node. This second top-level node has
    // no children and is still a heading, so the level decides before the children do.
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("Site.dat"), file({landscapes, Node::make({"Caf\xE9\tbar"})})));

    const TreeRun run = runTree({dir.filePath("Site.dat")});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.err, "");
    // Attributes without a value are printed as empty quotes and not left out, so each line has
    // the same six after its text.
    const QString empty6 = R"( hint="" layer="" colour="" field="" value="" extra="")";
    EXPECT_EQ(run.out,
              QString(R"(heading "Landscapes" hint="Pick \"one\"" layer="" colour="" field="" value="" extra="" [expanded])"
                      "\n"
                      R"(  group "Wet" hint="" layer="" colour="clAqua" field="" value="" extra="")"
                      "\n"
                      R"(    entry "Fen" hint="" layer="" colour="$00FF00" field="LANDSCAPE" value="F1" extra="note")"
                      "\n"
                      R"(  entry "Finds" hint="" layer="spatialdata\allfinds.shp" colour="" field="TYPE" value="" extra="")"
                      "\n") +
                  QStringLiteral("heading \"Caf\u00E9\\tbar\"") + empty6 + "\n");
}

TEST(CliTree, ReportsTheReadersMessageAndFails)
{
    testsupport::TempDir dir;
    struct Case {
        const char *name;
        QByteArray bytes;
        const char *message;
    };
    QByteArray versionThree = file({Node::make({"A"})});
    // The file is valid but for the byte at offset 6; changing that alone must lead to the version
    // message.
    versionThree[6] = 3;
    // The last case keeps the first 40 bytes of a valid file, so reading starts well and then runs
    // out of data.
    const Case cases[] = {
        {"empty.dat", QByteArray(), treefile::kNotEnoughData},
        {"v3.dat", versionThree, treefile::kUnknownVersion},
        {"cut.dat", file({Node::make({"A"})}).left(40), treefile::kTruncated},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(testsupport::writeFile(dir.filePath(c.name), c.bytes));
        const TreeRun run = runTree({dir.filePath(c.name)});
        EXPECT_EQ(run.code, 1);
        // Nothing may reach the output before the whole file has been read, even for cut.dat,
        // whose beginning is valid.
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, QString::fromLatin1(c.message) + "\n");
    }
    const TreeRun missing = runTree({dir.filePath("none.dat")});
    EXPECT_EQ(missing.code, 1);
    EXPECT_TRUE(missing.err.contains("none.dat"));
    // The command takes exactly one file; none or two is a usage error with code 2, unlike the 1
    // for a file that cannot be read.
    EXPECT_EQ(runTree({}).code, 2);
    EXPECT_EQ(runTree({"a.dat", "b.dat"}).code, 2);
}

TEST(CliTree, TheProgramExitsNonZeroWithTheMessage)
{
    const QString program = testsupport::builtProgram("delvescope-cli");
    // The program is a separate build target, so without it the test is skipped and does not fail.
    if (!QFileInfo(program).isExecutable())
        GTEST_SKIP() << "delvescope-cli is not built";
    testsupport::TempDir dir;
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("bad.dat"), "not a tree file"));
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("good.dat"), file({Node::make({"Only"})})));
    QProcess process;
    process.start(program, {"tree", dir.filePath("bad.dat")});
    // False means that the program did not start or ran for over a minute; stopping here keeps the
    // checks below from reading a meaningless exit code.
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_NE(process.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardError()).trimmed(), treefile::kWrongFormat);

    // The same QProcess can be started again only because the first run has finished.
    process.start(program, {"tree", dir.filePath("good.dat")});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_TRUE(process.readAllStandardOutput().startsWith("heading \"Only\""));
}
