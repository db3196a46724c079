#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <ostream>

// Readable values in GoogleTest's failure messages.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList &list, std::ostream *os) { *os << '[' << list.join(", ").toStdString() << ']'; }
inline void PrintTo(const QByteArray &bytes, std::ostream *os) { *os << '"' << bytes.toStdString() << '"'; }

namespace testsupport {

/// Absolute path of a file under tests/fixtures (for example "access/test2V2003.mdb").
QString fixturePath(const QString &relative);

/// Absolute path of a program built with the project (delvescope-sample, delvescope-cli).
QString builtProgram(const QString &name);

/// What a program run by runBuiltProgram() left: its exit code (-1 when it did not finish within
/// a minute) and its standard output and error.
struct ProgramRun {
    int code = -1;
    QString out;
    QString err;
};
/// Runs the built program `name` with `args` and waits for it; `environment` empty: the test's own.
ProgramRun runBuiltProgram(const QString &name, const QStringList &args, const QProcessEnvironment &environment = {});

/// A fresh temporary folder, removed with the object. Fails the running test when it
/// cannot be made.
class TempDir {
public:
    TempDir();
    QString path() const { return m_dir.path(); }
    /// path() + "/" + relative
    QString filePath(const QString &relative) const { return m_dir.filePath(relative); }

private:
    QTemporaryDir m_dir;
};

/// Writes bytes to a file, making its folder; returns false on failure.
bool writeFile(const QString &path, const QByteArray &bytes);
/// The whole content of a file, empty when it cannot be read.
QByteArray readFile(const QString &path);

} // namespace testsupport
