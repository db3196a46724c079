/*
 * Redirects the process environment into `root`, so that code which finds its folders through
 * these variables stays inside the temporary tree.
 */
#include "support/PrivateFolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace testsupport {

void usePrivateFolders(const QTemporaryDir &root)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Keeps GDAL from writing .aux.xml side files next to the rasters it opens.
    qputenv("GDAL_PAM_ENABLED", "NO");
    // The database reader runs as a program of its own, built beside the others.
    if (qEnvironmentVariableIsEmpty("DELVESCOPE_MDB_IMPORT") && !qEnvironmentVariableIsEmpty("DELVESCOPE_BIN_DIR"))
        qputenv("DELVESCOPE_MDB_IMPORT", qgetenv("DELVESCOPE_BIN_DIR") + "/delvescope-mdb-import");
    for (const auto &[variable, folder] : {std::pair{"XDG_DATA_HOME", "data"}, {"XDG_CACHE_HOME", "cache"},
                                           {"XDG_CONFIG_HOME", "config"}, {"XDG_RUNTIME_DIR", "runtime"},
                                           {"DELVESCOPE_SYSTEM_DIR", "etc"}, {"DELVESCOPE_COMMON_DATA_DIR", "common"}}) {
        const QString path = QDir(root.path()).filePath(QString::fromLatin1(folder));
        QDir().mkpath(path);
        qputenv(variable, QFile::encodeName(path));
    }
    // XDG_RUNTIME_DIR must be accessible to its owner alone, and Qt complains otherwise; mkpath()
    // leaves whatever the umask allows, so group and others are shut out here.
    QFile::setPermissions(QDir(root.path()).filePath("runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace testsupport
