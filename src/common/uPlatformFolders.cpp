/*
 * Works out folder and file locations from environment variables, with fixed or home-based
 * defaults. The per-user paths build on one another: the settings file lies in the user data
 * folder, which lies in the publisher folder under LocalAppDataFolder(). Nothing is stored or
 * created here, so each call reads the environment afresh.
 */
#include "common/uPlatformFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace platform {
namespace {

QString fromEnvironment(const char *variable, const QString &fallback)
{
    const QString value = qEnvironmentVariable(variable);
    // A variable set to an empty text counts as unset.
    return value.isEmpty() ? fallback : QDir::cleanPath(value);
}

QString publisherFolder(const QString &base)
{
    return QDir(base).filePath(QString::fromLatin1(kPublisherFolder));
}

} // namespace

QString WindowsFolder()
{
    return fromEnvironment("DELVESCOPE_SYSTEM_DIR", QStringLiteral("/etc"));
}

QString ProgramFolder()
{
    // Qt knows the program's folder only once an application object exists; before that, the link
    // to the running executable is resolved instead.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

QString LocalAppDataFolder()
{
    return fromEnvironment("XDG_DATA_HOME", QDir::home().filePath(QStringLiteral(".local/share")));
}

QString CommonAppDataFolder(const QString &lookFor)
{
    // The override wins outright: `lookFor` is not checked in it.
    const QString overridden = qEnvironmentVariable("DELVESCOPE_COMMON_DATA_DIR");
    if (!overridden.isEmpty())
        return QDir::cleanPath(overridden);
    const QString candidates[] = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
    if (!lookFor.isEmpty()) {
        for (const QString &candidate : candidates) {
            if (QFileInfo::exists(QDir(candidate).filePath(lookFor)))
                return candidate;
        }
    }
    // Also the answer when neither folder holds `lookFor`, so the result need not contain it.
    return candidates[0];
}

QString CacheFolder()
{
    const QString base = fromEnvironment("XDG_CACHE_HOME", QDir::home().filePath(QStringLiteral(".cache")));
    return QDir(base).filePath(QStringLiteral("delvescope"));
}

QString TempFolder()
{
    return QDir::tempPath();
}

QString UserDataFolder()
{
    return QDir(publisherFolder(LocalAppDataFolder())).filePath(QString::fromLatin1(kProgramDataFolder));
}

QString UserRegistryFile()
{
    return QDir(publisherFolder(LocalAppDataFolder())).filePath(QString::fromLatin1(kRegistryFileName));
}

QString ProgramSettingsFile()
{
    return QDir(UserDataFolder()).filePath(QStringLiteral("Delvescope.ini"));
}

QString ProgramVersion()
{
    QString version = QStringLiteral(DELVESCOPE_VERSION);
    while (version.count(QLatin1Char('.')) < 3)
        version += QStringLiteral(".0");
    return version;
}

} // namespace platform
