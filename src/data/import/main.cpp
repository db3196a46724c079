// delvescope-mdb-import: copies an Access database into a new SQLite file.
//
//   delvescope-mdb-import SOURCE.mdb DESTINATION.sqlite
//
// The viewer runs this program for every database it opens, so that a damaged file that
// makes the Access reader crash or loop takes down only this process. Progress goes to
// standard output as lines "progress TABLE ROWS" (the viewer's watchdog listens to them);
// a failure is one line "error: MESSAGE" on standard error and an exit code of MdbImportExit.
#include "data/uMdbImporter.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: delvescope-mdb-import SOURCE.mdb DESTINATION.sqlite\n");
        return data::kImportUsage;
    }
    if (QFile::exists(args[1])) {
        std::fprintf(stderr, "error: %s already exists\n", QFile::encodeName(args[1]).constData());
        return data::kImportWriteFailed;
    }
    QString message;
    const int code = data::importMdbToSqlite(
        args[0], args[1],
        [](const QString &table, qint64 rows) {
            std::fprintf(stdout, "progress %s %lld\n", table.toUtf8().constData(), static_cast<long long>(rows));
            std::fflush(stdout);
        },
        &message);
    if (code != data::kImportOk) {
        std::fprintf(stderr, "error: %s\n", message.toUtf8().constData());
        QFile::remove(args[1]);
    }
    return code;
}
