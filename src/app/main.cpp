// Delvescope: the viewer's entry.
#include "uTrenchmap.h"
#include "common/uPlatformFolders.h"

#include <QApplication>

int main(int argc, char **argv)
{
    qputenv("GDAL_PAM_ENABLED", "NO");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Delvescope"));
    QApplication::setApplicationDisplayName(QStringLiteral("Delvescope"));
    QApplication::setApplicationVersion(platform::ProgramVersion());

    TfrmMainForm window;
    window.FormCreate(QCoreApplication::arguments().mid(1));
    return app.exec();
}
