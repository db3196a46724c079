/*
 * Checks that the folder functions follow the environment variables which the test main sets, so
 * that tests stay out of the user's real folders. The expected values go through cleanPath because
 * the functions return paths in that form. The version must have four parts, hence three dots.
 */
#include "common/uPlatformFolders.h"

#include <QDir>

#include <gtest/gtest.h>

// The test main redirects every location into a private folder; the program must follow.
TEST(PlatformFolders, FollowTheEnvironment)
{
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    EXPECT_EQ(platform::LocalAppDataFolder(), QDir::cleanPath(data));
    EXPECT_EQ(platform::UserDataFolder(), QDir::cleanPath(data) + "/QuarnbyArchaeology/Plotwright");
    EXPECT_EQ(platform::UserRegistryFile(), QDir::cleanPath(data) + "/QuarnbyArchaeology/plotwright.ini");
    EXPECT_EQ(platform::WindowsFolder(), QDir::cleanPath(qEnvironmentVariable("DELVESCOPE_SYSTEM_DIR")));
    EXPECT_EQ(platform::CommonAppDataFolder("anything"), QDir::cleanPath(qEnvironmentVariable("DELVESCOPE_COMMON_DATA_DIR")));
    EXPECT_TRUE(platform::CacheFolder().startsWith(QDir::cleanPath(qEnvironmentVariable("XDG_CACHE_HOME"))));
    EXPECT_EQ(platform::ProgramVersion().count('.'), 3);
}
