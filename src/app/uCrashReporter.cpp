#include "uCrashReporter.h"

#include "common/uPlatformFolders.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMessageBox>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <dlfcn.h>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace crashreport {
namespace {

// Done first when the program ends on a fatal signal or an uncaught error.
void (*volatile g_lastWords)() = nullptr;
// Kept as bytes so the signal handler needs no allocation.
char g_reportPath[4096] = "";

QString g_folder;

// The frames of a fatal signal, kept where the handlers can reach them without allocating.
constexpr int kMaxFrames = 64;
void *g_frames[kMaxFrames];
int g_frameCount = 0;
volatile sig_atomic_t g_fatalSignal = 0;
int g_reportFd = -1;

// Memory set aside for demangling names while the program stops. The demangler takes memory of
// its own as well: when the heap is what failed, naming the frames can hang, and the alarm below
// then writes the bare frames instead.
char *g_demangled = nullptr;
size_t g_demangledSize = 0;
constexpr unsigned kNamingSeconds = 5;

/// Where a frame description goes: the report file of a fatal signal or a text being built.
using Emit = void (*)(void *context, const char *text);

void emitHex(Emit sink, void *context, uintptr_t value)
{
    char text[2 + 2 * sizeof value + 1];
    char *p = text + sizeof text;
    *--p = '\0';
    do {
        *--p = "0123456789abcdef"[value & 0xF];
        value >>= 4;
    } while (value);
    *--p = 'x';
    *--p = '0';
    sink(context, p);
}

/// One line of a stack: "function + 0xOFFSET in MODULE [0xADDRESS]", the function's name
/// demangled; a frame whose function has no exported name gives "MODULE(+0xOFFSET)", the
/// form `addr2line -f -C -e MODULE 0xOFFSET` answers. `buffer` (allocated with malloc, of
/// `size` bytes, or null) is where names are demangled; it may be replaced by a larger one.
void describeFrame(void *address, Emit sink, void *context, char *&buffer, size_t &size)
{
    // A return address lies after the call; the instruction before it is in the caller.
    const auto pc = reinterpret_cast<uintptr_t>(address);
    Dl_info info{};
    const bool found = pc > 0 && dladdr(reinterpret_cast<void *>(pc - 1), &info) != 0;
    const char *module = found && info.dli_fname && info.dli_fname[0] ? info.dli_fname : "?";
    if (found && info.dli_sname) {
        int status = -1;
        char *name = abi::__cxa_demangle(info.dli_sname, buffer, &size, &status);
        if (status == 0 && name)
            buffer = name; // the demangler may have grown the buffer
        sink(context, status == 0 && name ? name : info.dli_sname);
        sink(context, " + ");
        emitHex(sink, context, pc - reinterpret_cast<uintptr_t>(info.dli_saddr));
        sink(context, " in ");
        sink(context, module);
    } else {
        sink(context, module);
        sink(context, "(+");
        emitHex(sink, context, found ? pc - reinterpret_cast<uintptr_t>(info.dli_fbase) : pc);
        sink(context, ")");
    }
    sink(context, " [");
    emitHex(sink, context, pc);
    sink(context, "]\n");
}

void appendText(void *context, const char *text)
{
    *static_cast<QString *>(context) += QString::fromLocal8Bit(text);
}

QString stackTrace()
{
    void *frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    QString lines;
    char *buffer = nullptr;
    size_t size = 0;
    // The first frame is this function.
    for (int i = 1; i < count; ++i)
        describeFrame(frames[i], appendText, &lines, buffer, size);
    std::free(buffer);
    return lines;
}

void writeRaw(int fd, const char *text)
{
    ssize_t ignored = ::write(fd, text, std::strlen(text));
    (void)ignored;
}

void writeToFd(void *context, const char *text)
{
    writeRaw(*static_cast<int *>(context), text);
}

const char *signalName(int signal)
{
    switch (signal) {
    case SIGSEGV: return "SIGSEGV (segmentation fault)";
    case SIGBUS: return "SIGBUS (bus error)";
    case SIGFPE: return "SIGFPE (arithmetic error)";
    case SIGILL: return "SIGILL (illegal instruction)";
    case SIGABRT: return "SIGABRT (aborted)";
    default: return "an unexpected signal";
    }
}

/// Ends the program by the signal that stopped it, as if no handler had been there.
[[noreturn]] void endBy(int signal)
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal);
    sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    raise(signal);
    _exit(128 + signal);
}

void tellWhereTheReportIs()
{
    writeRaw(STDERR_FILENO, "Delvescope stopped unexpectedly. A report was written to ");
    writeRaw(STDERR_FILENO, g_reportPath);
    writeRaw(STDERR_FILENO, "\n");
}

/// Naming the frames took too long (the heap that failed is what naming needs): the bare
/// frames go into the report instead, and the program ends by its first signal.
void onNamingTimeout(int)
{
    const int fd = g_reportFd >= 0 ? g_reportFd : STDERR_FILENO;
    writeRaw(fd, "\n(the functions could not be named; the frames as they are:)\n");
    backtrace_symbols_fd(g_frames, g_frameCount, fd);
    if (g_reportFd >= 0) {
        ::close(g_reportFd);
        tellWhereTheReportIs();
    }
    endBy(g_fatalSignal ? int(g_fatalSignal) : SIGABRT);
}

void onFatalSignal(int signal)
{
    // A second fault while the first is reported ends the program at once.
    if (g_fatalSignal)
        endBy(signal);
    g_fatalSignal = signal;
    if (g_lastWords)
        g_lastWords();
    // Calls that are safe in a signal handler first, the naming of the frames last.
    g_frameCount = backtrace(g_frames, kMaxFrames);
    g_reportFd = g_reportPath[0] ? ::open(g_reportPath, O_WRONLY | O_CREAT | O_TRUNC, 0644) : -1;
    int out = g_reportFd >= 0 ? g_reportFd : STDERR_FILENO;
    writeRaw(out, "Delvescope stopped on a fatal signal: ");
    writeRaw(out, signalName(signal));
    writeRaw(out, "\n\nStack:\n");
    struct sigaction timeout {};
    timeout.sa_handler = onNamingTimeout;
    sigemptyset(&timeout.sa_mask);
    sigaction(SIGALRM, &timeout, nullptr);
    alarm(kNamingSeconds);
    // The first frame is this handler.
    for (int i = 1; i < g_frameCount; ++i)
        describeFrame(g_frames[i], writeToFd, &out, g_demangled, g_demangledSize);
    alarm(0);
    if (g_reportFd >= 0) {
        ::close(g_reportFd);
        tellWhereTheReportIs();
    }
    endBy(signal);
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
    if (g_lastWords)
        g_lastWords();
    const QString path = writeReport(what);
    fprintf(stderr, "%s\nA report was written to %s\n", qPrintable(what), qPrintable(path));
    std::abort();
}

} // namespace

void setLastWords(void (*action)())
{
    g_lastWords = action;
}

void install(const QString &folder)
{
    g_folder = folder;
    QDir().mkpath(folder);
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(QStringLiteral("crash-report.txt")));
    std::strncpy(g_reportPath, path.constData(), sizeof g_reportPath - 1);
    // The first stack trace loads the unwinder; done now, the signal handler need not.
    void *frame[1];
    backtrace(frame, 1);
    if (!g_demangled) {
        g_demangled = static_cast<char *>(std::malloc(64 * 1024));
        g_demangledSize = g_demangled ? 64 * 1024 : 0;
    }
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
        struct sigaction action {};
        action.sa_handler = onFatalSignal;
        sigemptyset(&action.sa_mask);
        // Another fault inside the handler is delivered to it, which ends the program.
        action.sa_flags = SA_NODEFER;
        sigaction(signal, &action, nullptr);
    }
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

TDelvescopeApplication::TDelvescopeApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    setIdentity();
}

void TDelvescopeApplication::setIdentity()
{
    QCoreApplication::setApplicationName(QStringLiteral("Delvescope"));
    QCoreApplication::setApplicationVersion(platform::ProgramVersion());
}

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
