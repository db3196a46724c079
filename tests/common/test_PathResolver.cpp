/*
 * Checks how paths written with Windows separators and in the wrong case are turned into real
 * files. splitParts cuts a path into names; resolve and resolveInside look these up under a
 * folder, and resolveInside gives nothing when the path leads out of it. The tests create their
 * own files and need a file system that tells a.txt from A.txt.
 */
#include "common/uPathResolver.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using testsupport::TempDir;
using testsupport::writeFile;

// A run of separators counts as one, and leading separators and a drive letter yield no part.
TEST(PathResolver, SplitsWindowsAndUnixSeparatorsAndRuns)
{
    struct Case { const char *path; QStringList parts; } cases[] = {
        {"spatialdata\\allfinds.shp", {"spatialdata", "allfinds.shp"}},
        {"spatialdata\\\\allfinds.shp", {"spatialdata", "allfinds.shp"}},
        {"\\\\\\\\server\\\\share\\\\x.shp", {"server", "share", "x.shp"}},
        {"C:\\data\\x.shp", {"data", "x.shp"}},
        {"a/b\\c", {"a", "b", "c"}},
        {"bare.shp", {"bare.shp"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(paths::splitParts(QString::fromLatin1(c.path)), c.parts) << c.path;
}

TEST(PathResolver, FindsFilesWhoseCaseDiffersAndKeepsExactMatchesFirst)
{
    TempDir dir;
    ASSERT_TRUE(writeFile(dir.filePath("SpatialData/AllFinds.SHP"), "x"));
    // With both spellings present, each request must find its own file, so an exact match has to
    // come before one that ignores case.
    ASSERT_TRUE(writeFile(dir.filePath("exact/a.txt"), "1"));
    ASSERT_TRUE(writeFile(dir.filePath("exact/A.txt"), "2"));

    EXPECT_EQ(paths::resolve(dir.path(), "spatialdata\\\\allfinds.shp"), dir.filePath("SpatialData/AllFinds.SHP"));
    EXPECT_EQ(paths::resolve(dir.path(), "exact\\A.txt"), dir.filePath("exact/A.txt"));
    EXPECT_EQ(paths::resolve(dir.path(), "exact\\a.txt"), dir.filePath("exact/a.txt"));
    // A missing file keeps the name as written.
    EXPECT_EQ(paths::resolve(dir.path(), "SpatialData\\Missing.shp"), dir.filePath("SpatialData/Missing.shp"));
}

TEST(PathResolver, ResolveInsideRefusesPathsLeavingTheRoot)
{
    TempDir dir;
    ASSERT_TRUE(writeFile(dir.filePath("spatialdata/sub/x.shp"), "x"));
    const QString root = dir.filePath("spatialdata");
    EXPECT_EQ(paths::resolveInside(root, "SUB\\X.shp").value_or(""), dir.filePath("spatialdata/sub/x.shp"));
    // Going up is allowed as long as the path stays under the root; the second refused path below
    // climbs one level further.
    EXPECT_EQ(paths::resolveInside(root, "sub\\..\\sub\\x.shp").value_or(""), dir.filePath("spatialdata/sub/x.shp"));
    EXPECT_FALSE(paths::resolveInside(root, "..\\secret.txt"));
    EXPECT_FALSE(paths::resolveInside(root, "sub\\..\\..\\secret.txt"));
    EXPECT_FALSE(paths::resolveInside(root, "/etc/passwd"));
    EXPECT_FALSE(paths::resolveInside(root, "C:\\Windows\\win.ini"));
}
