// Entry of every test executable: the whole run happens inside a private temporary root,
// so no test can read or change the user's real registry, settings or cache, and a Qt
// application exists for the tests that need fonts, images or widgets.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                     : qgetenv("QT_QPA_PLATFORM"));
    qputenv("GDAL_PAM_ENABLED", "NO");
    // The database reader runs as a program of its own, built beside the others.
    if (qEnvironmentVariableIsEmpty("DELVESCOPE_MDB_IMPORT") && !qEnvironmentVariableIsEmpty("DELVESCOPE_BIN_DIR"))
        qputenv("DELVESCOPE_MDB_IMPORT", qgetenv("DELVESCOPE_BIN_DIR") + "/delvescope-mdb-import");

    QTemporaryDir root;
    if (!root.isValid())
        return 2;
    const auto redirect = [&root](const char *variable, const char *folder) {
        const QString path = QDir(root.path()).filePath(QString::fromLatin1(folder));
        QDir().mkpath(path);
        qputenv(variable, QFile::encodeName(path));
    };
    redirect("XDG_DATA_HOME", "data");
    redirect("XDG_CACHE_HOME", "cache");
    redirect("XDG_CONFIG_HOME", "config");
    redirect("XDG_RUNTIME_DIR", "runtime");
    redirect("DELVESCOPE_SYSTEM_DIR", "etc");
    redirect("DELVESCOPE_COMMON_DATA_DIR", "common");
    QFile::setPermissions(QDir(root.path()).filePath("runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
