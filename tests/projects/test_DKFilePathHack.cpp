// Engine form of layer paths and the rewrite of a project file's Path keys.
#include "projects/DKFilePathHack.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

// A run is a stretch of neighbouring separators, and the table pins which runs decide the answer.
// Doubled runs alone give true, and so does a path without separators. A run of 2 beside single
// ones gives false, as in a plain UNC path, while a run of 3 beside a single one gives true.
TEST(PathForm, EngineFormByRuns)
{
    struct Case {
        const char *path;
        bool engineForm;
    };
    const Case cases[] = {
        {"", true},
        {"Features.shp", true},                         // no separator
        {"spatialdata\\Features.shp", false},           // a run of 1
        {"spatialdata\\\\Features.shp", true},          // runs of 2 only
        {"C:\\Data\\Site\\x.shp", false},               // runs of 1
        {"C:\\\\Data\\\\Site\\\\x.shp", true},          // runs of 2
        {"\\\\server\\share\\x.shp", false},            // UNC: a run of 2 and runs of 1
        {"\\\\\\\\server\\\\share\\\\x.shp", true},     // UNC doubled: 4 and 2
        {"\\\\\\a\\b", true},                           // a run of 3 wins over runs of 1
        {"spatialdata/Features.shp", false},            // forward slashes count as separators
        {"spatialdata//Features.shp", true},
        {"a\\/b", true},                                // a mixed run of 2
        {"a\\", false},
    };
    for (const Case &c : cases) {
        // Both overloads must agree; the paths are plain ASCII, so text and bytes hold the same
        // characters.
        EXPECT_EQ(PathIsEngineForm(QString::fromLatin1(c.path)), c.engineForm) << c.path;
        EXPECT_EQ(PathIsEngineForm(QByteArray(c.path)), c.engineForm) << c.path;
    }
}

TEST(PathForm, DoublingBackslashesGivesEngineForm)
{
    struct Case {
        const char *path;
        const char *doubled;
    };
    const Case cases[] = {
        {"C:\\Data\\Site\\x.shp", "C:\\\\Data\\\\Site\\\\x.shp"},
        {"spatialdata\\allfinds.shp", "spatialdata\\\\allfinds.shp"},
        {"\\\\server\\share\\x.shp", "\\\\\\\\server\\\\share\\\\x.shp"},
        {"spatialdata/a\\b", "spatialdata/a\\\\b"}, // forward slashes unchanged
    };
    for (const Case &c : cases) {
        EXPECT_EQ(DoubleBackslashes(QString::fromLatin1(c.path)), QString::fromLatin1(c.doubled));
        EXPECT_EQ(DoubleBackslashes(QByteArray(c.path)), QByteArray(c.doubled));
        // Doubling leaves a forward slash single, so the last case ends with a run of 1 and a run
        // of 2, and engine form is not expected of it.
        if (!QByteArray(c.path).contains('/')) {
            EXPECT_TRUE(PathIsEngineForm(QString::fromLatin1(c.doubled))) << c.doubled;
        }
    }
}

namespace {

// The layers differ in what the rewrite must cope with: blanks around the equals sign and after
// the value, a UNC path, a path already doubled, a bare file name, and a last line without a
// break. The lone byte E9 is not valid UTF-8, so a round trip through UTF-8 would damage it.
const QByteArray kProject =
    "; Wendlow Fen project\r\n"
    "[TatukGIS]\r\n"
    "Version=2\r\n"
    "\r\n"
    "[Layer1]\r\n"
    "Name=Features\r\n"
    "Path = C:\\Data\\Site\\features.shp \r\n"
    "Config=spatialdata\\features.ini\r\n"
    "; caf\xE9 note\r\n"
    "\r\n"
    "[Layer2]\r\n"
    "Path=\\\\server\\share\\base.shp\r\n"
    "Name=Archaeological base mapping\r\n"
    "\r\n"
    "[layer3]\r\n"
    "PATH=spatialdata\\\\already.shp\r\n"
    "Name=Done\r\n"
    "[Layer4]\r\n"
    "Name=Bare\r\n"
    "Path=bare.shp\r\n"
    "[Layer5]\r\n"
    "Name=Relative\r\n"
    "Path=spatialdata\\allfinds.shp";

// In Layer1 and Layer2 the rewritten Path goes below the last key of its section, yet above the
// comment or blank line that follows, and loses its blanks. A path that needs no change keeps its
// place, as in layer3, and the Config value keeps its single backslash.
const QByteArray kFixed =
    "; Wendlow Fen project\r\n"
    "[TatukGIS]\r\n"
    "Version=2\r\n"
    "\r\n"
    "[Layer1]\r\n"
    "Name=Features\r\n"
    "Config=spatialdata\\features.ini\r\n"
    "Path=C:\\\\Data\\\\Site\\\\features.shp\r\n"
    "; caf\xE9 note\r\n"
    "\r\n"
    "[Layer2]\r\n"
    "Name=Archaeological base mapping\r\n"
    "Path=\\\\\\\\server\\\\share\\\\base.shp\r\n"
    "\r\n"
    "[layer3]\r\n"
    "PATH=spatialdata\\\\already.shp\r\n"
    "Name=Done\r\n"
    "[Layer4]\r\n"
    "Name=Bare\r\n"
    "Path=bare.shp\r\n"
    "[Layer5]\r\n"
    "Name=Relative\r\n"
    "Path=spatialdata\\\\allfinds.shp";

// Hidden files count too, so a leftover temporary file with a dot name would be seen.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

} // namespace

TEST(FixProjectPaths, RewritesPathsMovingThemLastAndKeepsEveryOtherByte)
{
    testsupport::TempDir dir;
    const QString file = dir.filePath("Wendlow.ini");
    ASSERT_TRUE(testsupport::writeFile(file, kProject));

    const TFixPathsResult first = FixProjectPaths(file);
    EXPECT_TRUE(first.Error.isEmpty()) << first.Error.toStdString();
    // Layer1, Layer2 and Layer5 change; layer3 is doubled already and Layer4 has no separator.
    EXPECT_EQ(first.Rewritten, 3);
    EXPECT_TRUE(first.Written);
    EXPECT_EQ(testsupport::readFile(file), kFixed);
    EXPECT_EQ(filesIn(dir.path()), QStringList{"Wendlow.ini"}); // no temporary file left

    // A second run finds every path in engine form and does not touch the file.
    const QDateTime written = QFileInfo(file).lastModified();
    const TFixPathsResult second = FixProjectPaths(file);
    EXPECT_EQ(second.Rewritten, 0);
    EXPECT_FALSE(second.Written);
    EXPECT_EQ(testsupport::readFile(file), kFixed);
    EXPECT_EQ(QFileInfo(file).lastModified(), written);
}

TEST(FixProjectPaths, LineEndingsAndQuotes)
{
    struct Case {
        const char *name;
        QByteArray before;
        QByteArray after;
    };
    // A moved line keeps the file's own kind of line break, and a file without a final break gains
    // none. Quotes around a rewritten value are dropped. Section names match without regard to
    // case, so [l] repeats [L] and its path stays single, as does a Path above the first section.
    const Case cases[] = {
        {"UnixLineEnds", "[L]\nPath=a\\b\nName=x\n", "[L]\nName=x\nPath=a\\\\b\n"},
        {"QuotedValue", "[L]\r\nPath=\"a\\b\"\r\nName=x\r\n", "[L]\r\nName=x\r\nPath=a\\\\b\r\n"},
        {"OnlyKeyNoFinalBreak", "[L]\r\nPath=a\\b", "[L]\r\nPath=a\\\\b"},
        {"DuplicateSectionFirstCounts", "[L]\nPath=a\\b\n[l]\nPath=c\\d\n", "[L]\nPath=a\\\\b\n[l]\nPath=c\\d\n"},
        {"KeysBeforeAnySection", "Path=a\\b\n[L]\nName=x\n", "Path=a\\b\n[L]\nName=x\n"},
        {"Utf8Kept", "[L]\nName=Caf\xC3\xA9\nPath=d\xC3\xA9j\xC3\xA0\\b\n", "[L]\nName=Caf\xC3\xA9\nPath=d\xC3\xA9j\xC3\xA0\\\\b\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        const QString file = dir.filePath("p.ini");
        ASSERT_TRUE(testsupport::writeFile(file, c.before));
        EXPECT_TRUE(FixProjectPaths(file).Error.isEmpty());
        EXPECT_EQ(testsupport::readFile(file), c.after);
    }
}

TEST(FixProjectPaths, MissingFileIsNotCreated)
{
    testsupport::TempDir dir;
    const TFixPathsResult result = FixProjectPaths(dir.filePath("None.ini"));
    // A missing file is not an error: the result has an empty Error and Written is false, so a
    // caller cannot learn from Error that nothing was there.
    EXPECT_FALSE(result.Written);
    EXPECT_TRUE(result.Error.isEmpty());
    EXPECT_TRUE(filesIn(dir.path()).isEmpty());
}
