/*
 * Keeps an SQLite copy of an Access database in the cache folder and makes it again when it no
 * longer fits its source. ensureCachedCopy leads: it has the source checked, hands back the stored
 * copy if isCachedCopyCurrent accepts it, and otherwise has runMdbImport fill a temporary file
 * that is then renamed into place. The reading itself is done by a separate program, so a crash or
 * a hang on a damaged file stays outside this process. The way that program ends is turned into a
 * DataError for the caller.
 */
#include "data/uMdbCache.h"

#include "data/uDataError.h"
#include "data/uMdbFileCheck.h"
#include "data/SqliteHandles.h"

#include "common/uPlatformFolders.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <cstdio>
#include <exception>

namespace data {
namespace {

QString displayName(const QString &path)
{
    return QFileInfo(path).fileName();
}

} // namespace

// The name is a hash of the absolute path, so files of the same name in different folders get
// different copies. A changed source keeps its name, and its new copy replaces the old one.
// Symbolic links are not resolved: a file reached through a link has a copy of its own.
QString cachedCopyPath(const QString &mdbPath)
{
    const QString absolute = QFileInfo(mdbPath).absoluteFilePath();
    const QByteArray key = QCryptographicHash::hash(absolute.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QDir(platform::CacheFolder()).filePath(QStringLiteral("mdb/") + QString::fromLatin1(key) + QStringLiteral(".sqlite"));
}

// Answers false for whatever cannot be opened or read instead of throwing, since the remedy is the
// same: import again.
bool isCachedCopyCurrent(const QString &copyPath, const QString &mdbPath)
{
    const QFileInfo copy(copyPath);
    const QFileInfo source(mdbPath);
    if (!copy.isFile() || !source.isFile())
        return false;
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(copyPath).constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    // SQLite can hand back a handle even when opening fails, so it gets its owner before rc is
    // looked at.
    const SqliteDatabase db(raw);
    if (rc != SQLITE_OK)
        return false;
    const auto scalar = [&db](const char *sql, qint64 *value) {
        const SqliteStatement stmt = prepareStatement(db.get(), sql);
        const bool ok = stmt && sqlite3_step(stmt.get()) == SQLITE_ROW;
        if (ok)
            *value = sqlite3_column_int64(stmt.get(), 0);
        return ok;
    };
    // Page count times page size must be the exact file size: 25 pages of 4096 bytes need 102400
    // bytes, and a file of 100000 is refused.
    qint64 pageCount = 0;
    qint64 pageSize = 0;
    // A copy cut short (a full disk, a crash while copying it elsewhere) is not current.
    if (!scalar("PRAGMA page_count", &pageCount) || !scalar("PRAGMA page_size", &pageSize)
        || pageCount * pageSize != copy.size())
        return false;
    QHash<QString, QString> facts;
    const SqliteStatement stmt = prepareStatement(db.get(), "SELECT key, value FROM delvescope_import");
    if (!stmt)
        return false;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        facts.insert(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt.get(), 0))),
                     QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt.get(), 1))));
    }
    // Any other end is a read error, and the facts may then be incomplete.
    if (step != SQLITE_DONE)
        return false;
    // The values are compared as text, and a missing key gives an empty one that matches no
    // number. The source is judged by size, time and path; its content is not read.
    return facts.value(QStringLiteral("format")) == QString::number(kCopyFormatVersion)
        && facts.value(QStringLiteral("source_size")) == QString::number(source.size())
        && facts.value(QStringLiteral("source_mtime")) == QString::number(source.lastModified().toMSecsSinceEpoch())
        && facts.value(QStringLiteral("source_path")) == source.absoluteFilePath();
}

// An empty environment variable counts as not set.
QString mdbImportProgram()
{
    const QString overridden = qEnvironmentVariable("DELVESCOPE_MDB_IMPORT");
    if (!overridden.isEmpty())
        return overridden;
    return QDir(platform::ProgramFolder()).filePath(QStringLiteral("delvescope-mdb-import"));
}

// Blocks until the import has ended. A normal return means a complete copy at destinationPath;
// once the program has run, a failure removes that file before the exception leaves. The timeout
// limits the silence between two pieces of output, not the whole run: with 30000, an import of ten
// minutes passes if it reports at least every 30 seconds. `progress` may be empty.
void runMdbImport(const QString &mdbPath, const QString &destinationPath, const ImportProgress &progress,
                  int stallTimeoutMs)
{
    const QString program = mdbImportProgram();
    if (!QFileInfo(program).isExecutable())
        throw DataError(DataErrorKind::ImporterMissing,
                        QStringLiteral("The program that reads Access databases (%1) is missing.").arg(program));
    QProcess process;
    process.setProgram(program);
    process.setArguments({QFileInfo(mdbPath).absoluteFilePath(), destinationPath});

    // libmdb may print a warning for every damaged row: keep only what is needed.
    QByteArray errors;
    // Remembered apart from the text, because trimming can drop the message that set it.
    bool readPastEnd = false;
    const auto keepErrors = [&errors, &readPastEnd](const QByteArray &more) {
        errors += more;
        if (errors.contains("beyond EOF"))
            readPastEnd = true;
        // The tail is kept so that a message split over two reads is still found.
        if (errors.size() > 65536)
            errors = errors.right(1024);
    };
    // The caller waits for the copy: the process is followed by its signals in a loop of its
    // own, which leaves the user's input queued as a blocking wait would.
    QEventLoop loop;
    // Progress comes as lines "progress TABLE ROWS"; each one shows the reader is alive.
    QByteArray pending;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    watchdog.setInterval(stallTimeoutMs);
    // An exception of the caller's progress function ends the reading; it must not cross
    // the event loop.
    std::exception_ptr progressFailure;
    const auto readProgress = [&] {
        const QByteArray out = process.readAllStandardOutput();
        if (out.isEmpty() || progressFailure)
            return;
        watchdog.start();
        // A read can end in the middle of a line; the rest waits here for the next one.
        pending += out;
        qsizetype newline = 0;
        while ((newline = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending.left(newline));
            pending.remove(0, newline + 1);
            // Table names may contain spaces, so the row count is split off at the last one.
            // "progress Cave Survey 120" has it at 20, which gives the table "Cave Survey" (11
            // characters from 9) and 120 rows. A last space at 9 or before means there is no table
            // name.
            const qsizetype space = line.lastIndexOf(QLatin1Char(' '));
            if (!progress || !line.startsWith(QLatin1String("progress ")) || space <= 9)
                continue;
            try {
                progress(line.mid(9, space - 9), line.mid(space + 1).toLongLong());
            } catch (...) {
                progressFailure = std::current_exception();
                process.kill();
                loop.quit();
                return;
            }
        }
    };

    bool failedToStart = false;
    bool stalled = false;
    QTimer killed; // a killed reader that does not end in time is left behind
    killed.setSingleShot(true);
    // The loop is the context of every connection, so none outlives it. The process is declared
    // earlier and destroyed later, and could otherwise still call into locals that are gone.
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, readProgress);
    QObject::connect(&process, &QProcess::readyReadStandardError, &loop,
                     [&] { keepErrors(process.readAllStandardError()); });
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            failedToStart = true;
            loop.quit();
        }
    });
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&watchdog, &QTimer::timeout, &loop, [&] {
        stalled = true;
        // kill() does not wait; the loop runs on until finished() or the second timer ends it.
        process.kill();
        killed.start(5000);
    });
    QObject::connect(&killed, &QTimer::timeout, &loop, &QEventLoop::quit);

    process.start(QIODevice::ReadOnly);
    watchdog.start();
    // A failed start can be reported inside start() itself. The quit() then comes before the loop
    // runs and has no effect, so entering it would mean waiting for a process that does not exist.
    if (!failedToStart && process.state() != QProcess::NotRunning)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    watchdog.stop();
    if (failedToStart)
        throw DataError(DataErrorKind::ImporterMissing,
                        QStringLiteral("The program that reads Access databases (%1) cannot be started.").arg(program));
    // Fetches output that arrived with the end of the process. The progress function can throw
    // here too, so its failure is looked at only afterwards.
    if (!stalled)
        readProgress();
    // Comes before the exit state is judged, because the kill that followed the exception would
    // look like a crash.
    if (progressFailure) {
        QFile::remove(destinationPath);
        std::rethrow_exception(progressFailure);
    }
    // The last error output may hold the only sign of a cut-short file, so it is read before that
    // is decided.
    keepErrors(process.readAllStandardError());
    const QString name = displayName(mdbPath);
    const bool crashed = process.exitStatus() == QProcess::CrashExit;
    const int code = process.exitCode();
    // libmdb reports reads past the end of a cut-short file only on its error output, and
    // carries on with the rows it could read.
    const bool truncated = readPastEnd;
    // Exit code kImportOk alone is not enough, as the reader can end normally on a truncated file.
    if (!stalled && !crashed && code == kImportOk && !truncated)
        return;
    QFile::remove(destinationPath);
    // The most exact cause is tested first: a cut-short file may also stall or crash the reader,
    // and a stalled one was killed and so may count as crashed.
    if (truncated)
        throw DataError(DataErrorKind::Truncated,
                        QStringLiteral("The attribute database %1 is incomplete (the file has been cut short).").arg(name));
    if (stalled)
        throw DataError(DataErrorKind::Damaged,
                        QStringLiteral("The attribute database %1 is damaged: reading it did not finish.").arg(name));
    if (crashed)
        throw DataError(DataErrorKind::Damaged,
                        QStringLiteral("The attribute database %1 is damaged and cannot be read.").arg(name));
    // kImportOk cannot arrive here; codes not listed count as damage.
    switch (code) {
    case kImportUnreadable:
        throw DataError(DataErrorKind::FileUnreadable, QStringLiteral("The attribute database %1 cannot be read.").arg(name));
    case kImportNotAccess:
        throw DataError(DataErrorKind::NotAccessDatabase, QStringLiteral("The file %1 is not an Access database.").arg(name));
    case kImportWriteFailed:
        throw DataError(DataErrorKind::CacheUnwritable,
                        QStringLiteral("The copy of the attribute database %1 cannot be written to %2.")
                            .arg(name, QDir::toNativeSeparators(QFileInfo(destinationPath).absolutePath())));
    default:
        throw DataError(DataErrorKind::Damaged,
                        QStringLiteral("The attribute database %1 is damaged and cannot be read.").arg(name));
    }
}

QString ensureCachedCopy(const QString &mdbPath, const ImportProgress &progress, int stallTimeoutMs)
{
    // Runs before the cache is consulted, so the source is checked even when a current copy
    // exists.
    checkMdbFile(mdbPath);
    const QString copy = cachedCopyPath(mdbPath);
    if (isCachedCopyCurrent(copy, mdbPath))
        return copy;
    const QString folder = QFileInfo(copy).absolutePath();
    if (!QDir().mkpath(folder))
        throw DataError(DataErrorKind::CacheUnwritable,
                        QStringLiteral("The cache folder %1 cannot be made.").arg(QDir::toNativeSeparators(folder)));
    // The process id keeps two running programs from writing to the same file; a leftover under
    // the same id is removed first. The file lies beside the copy because rename() works only
    // within one file system.
    const QString temporary = copy + QStringLiteral(".%1.tmp").arg(QCoreApplication::applicationPid());
    QFile::remove(temporary);
    // Throws on failure, and an older copy is then still in place, since only the temporary file
    // was written.
    runMdbImport(mdbPath, temporary, progress, stallTimeoutMs);
    // rename() replaces an old copy in one step; readers holding it open keep their file.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(copy).constData()) != 0) {
        QFile::remove(temporary);
        throw DataError(DataErrorKind::CacheUnwritable,
                        QStringLiteral("The copy of the attribute database cannot be stored in %1.")
                            .arg(QDir::toNativeSeparators(folder)));
    }
    return copy;
}

} // namespace data
