// delvescope-cli archive PROJECT DIR
// Writes the dataset of the project file PROJECT (NAME.ini, with NAME.dat and
// AttributeData\NAME.mdb beside it) as an open archive in the new or empty folder DIR.
#include "cli/CliCommands.h"

#include "archive/DatasetArchive.h"
#include "common/IniDocument.h"
#include "common/uPlatformFolders.h"
#include "data/uAttributeDatabase.h"
#include "data/uConnectionString.h"

#include "common/Job.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <atomic>
#include <csignal>

namespace cli {
namespace {

std::atomic<bool> interrupted{false};

extern "C" void stopArchive(int)
{
    interrupted = true;
}

} // namespace

int runArchive(const QStringList &args, QTextStream &out, QTextStream &err)
{
    const char *usage = "Usage: delvescope-cli archive PROJECT DIR\n";
    if (args.size() != 2) {
        err << usage;
        return 2;
    }
    const QFileInfo project(args[0]);
    if (!project.isFile()) {
        err << "delvescope-cli archive: no such project file: " << args[0] << "\n";
        return 1;
    }
    archive::ArchiveSource source;
    source.root = project.absolutePath() + QLatin1Char('/');
    source.name = project.completeBaseName();
    source.projectFile = project.absoluteFilePath();
    // The description the registry gives the dataset, when it is registered.
    if (const auto registry = IniDocument::load(platform::UserRegistryFile()))
        source.description = registry->value(QStringLiteral("Details"), source.name).value_or(QString());
    const QString refusal = archive::archiveTargetRefusal(args[1], source.root);
    if (!refusal.isEmpty()) {
        err << "delvescope-cli archive: " << refusal << "\n";
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    data::AttributeDatabase database;
    database.open(data::ConnectionString::forDataset(source.root, source.name));
    source.databaseCopy = database.copyPath();
    archive::ArchiveProgress report;
    QString last;
    // Each new step once, with the time it started at.
    report.progress = [&](const QString &text, qint64, qint64) {
        if (text != last) {
            err << QString::number(timer.elapsed() / 1000.0, 'f', 1) << " s  " << text << "\n";
            err.flush();
        }
        last = text;
    };
    // Ctrl+C (or a terminate) stops the write at its next check, and it leaves no folder.
    std::signal(SIGINT, stopArchive);
    std::signal(SIGTERM, stopArchive);
    report.cancelled = []() { return interrupted.load(); };
    report.warn = [&err](const QString &message) { err << "delvescope-cli archive: " << message << "\n"; };
    try {
        archive::writeDatasetArchive(source, args[1], report);
    } catch (const concurrency::JobCancelled &) {
        err << "delvescope-cli archive: stopped; no archive was written\n";
        return 1;
    }
    out << "archive: " << source.name << " written to " << args[1] << " in " << QString::number(timer.elapsed() / 1000.0, 'f', 1)
        << " s\n";
    return 0;
}

} // namespace cli
