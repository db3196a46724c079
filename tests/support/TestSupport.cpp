/*
 * Finds fixtures and built programs, runs those programs and moves bytes to and from files on
 * behalf of the tests.
 */
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace testsupport {

QString fixturePath(const QString &relative)
{
    return QDir(QStringLiteral(DELVESCOPE_TEST_FIXTURES)).filePath(relative);
}

QString builtProgram(const QString &name)
{
    const QString binDir = qEnvironmentVariable("DELVESCOPE_BIN_DIR");
    return QDir(binDir).filePath(name);
}

ProgramRun runBuiltProgram(const QString &name, const QStringList &args, const QProcessEnvironment &environment)
{
    QProcess process;
    // With an empty environment the call is left out, and the child inherits this process's
    // variables, private folders included.
    if (!environment.isEmpty())
        process.setProcessEnvironment(environment);
    process.start(builtProgram(name), args);
    ProgramRun run;
    // A program that fails to start or overruns 60 seconds returns the untouched `run`, so code
    // stays -1 and both texts stay empty.
    if (!process.waitForFinished(60000))
        return run;
    run.code = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

TempDir::TempDir()
{
    // EXPECT rather than ASSERT, because ASSERT needs a `return`, which a constructor cannot take.
    EXPECT_TRUE(m_dir.isValid()) << "cannot make a temporary folder";
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace testsupport
