// Delvescope: the viewer's entry.
#include "uCrashReporter.h"
#include "uTrenchmap.h"
#include "common/uPlatformFolders.h"

#include <QApplication>

int main(int argc, char **argv)
{
    qputenv("GDAL_PAM_ENABLED", "NO");
    TDelvescopeApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Delvescope"));
    QApplication::setApplicationDisplayName(QStringLiteral("Delvescope"));
    QApplication::setApplicationVersion(platform::ProgramVersion());

    crashreport::install(platform::UserDataFolder());

    TfrmMainForm window;
    window.FormCreate(QCoreApplication::arguments().mid(1));
    return app.exec();
}
