#include "uCrashReporter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMessageBox>

#include <csignal>
#include <cstring>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace crashreport {
namespace {

// Kept as bytes so the signal handler needs no allocation.
char g_reportPath[4096] = "";

QString g_folder;

QString stackTrace()
{
    void *frames[64];
    const int count = backtrace(frames, 64);
    char **symbols = backtrace_symbols(frames, count);
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << QString::fromLocal8Bit(symbols ? symbols[i] : "?");
    free(symbols);
    return lines.join(QLatin1Char('\n'));
}

void writeRaw(int fd, const char *text)
{
    ssize_t ignored = ::write(fd, text, std::strlen(text));
    (void)ignored;
}

void onFatalSignal(int signal)
{
    // Only async-signal-safe calls from here on.
    const int fd = g_reportPath[0] ? ::open(g_reportPath, O_WRONLY | O_CREAT | O_TRUNC, 0644) : -1;
    const int out = fd >= 0 ? fd : STDERR_FILENO;
    writeRaw(out, "Delvescope stopped on a fatal signal: ");
    writeRaw(out, strsignal(signal));
    writeRaw(out, "\n\nStack:\n");
    void *frames[64];
    backtrace_symbols_fd(frames, backtrace(frames, 64), out);
    if (fd >= 0) {
        ::close(fd);
        writeRaw(STDERR_FILENO, "Delvescope stopped unexpectedly. A report was written to ");
        writeRaw(STDERR_FILENO, g_reportPath);
        writeRaw(STDERR_FILENO, "\n");
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void onTerminate()
{
    QString what = QStringLiteral("The program ended on an error it did not expect.");
    if (const std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception &e) {
            what += QStringLiteral(" ") + QString::fromLocal8Bit(e.what());
        } catch (...) {
        }
    }
    const QString path = writeReport(what);
    fprintf(stderr, "%s\nA report was written to %s\n", qPrintable(what), qPrintable(path));
    std::abort();
}

} // namespace

void install(const QString &folder)
{
    g_folder = folder;
    QDir().mkpath(folder);
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(QStringLiteral("crash-report.txt")));
    std::strncpy(g_reportPath, path.constData(), sizeof g_reportPath - 1);
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        std::signal(signal, onFatalSignal);
    std::set_terminate(onTerminate);
}

QString writeReport(const QString &what)
{
    const QString folder = g_folder.isEmpty() ? QDir::tempPath() : g_folder;
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(
        QStringLiteral("error-%1.txt").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"))));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return {};
    const QString text = QStringLiteral("Delvescope %1\n%2\n\n%3\n\nStack:\n%4\n")
                             .arg(QCoreApplication::applicationVersion(),
                                  QDateTime::currentDateTime().toString(Qt::ISODate), what, stackTrace());
    file.write(text.toUtf8());
    return path;
}

void reportUnexpected(const QString &what)
{
    const QString path = writeReport(what);
    const QString message = QStringLiteral("Delvescope met an error it did not expect:\n%1\n\n%2")
                                .arg(what, path.isEmpty() ? QStringLiteral("No report could be written.")
                                                          : QStringLiteral("A report was written to %1").arg(QDir::toNativeSeparators(path)));
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QMessageBox::critical(nullptr, QStringLiteral("Delvescope"), message);
    else
        fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace crashreport

TDelvescopeApplication::TDelvescopeApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool TDelvescopeApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        crashreport::reportUnexpected(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        crashreport::reportUnexpected(QStringLiteral("An unknown error."));
    }
    return false;
}
