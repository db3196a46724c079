/*
 * Doubles the backslashes in those layer paths of a project file that are not yet in engine form.
 * FixProjectPaths loads the file, tests each section's Path with PathIsEngineForm, replaces the
 * failing values through DoubleBackslashes and saves once at the end. The text and byte overloads
 * of the test share one template.
 */
#include "projects/DKFilePathHack.h"

#include "common/IniDocument.h"

#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace {

template <typename Text>
bool engineForm(const Text &path)
{
    // "C:\maps\a.shp" gives longest 1 and fails; "C:\\maps\\a.shp" gives longest 2 without a
    // single and passes; "\\srv\maps" mixes runs of 2 and 1 and fails.
    int longest = 0;
    bool runOfOne = false;
    int run = 0;
    const auto endRun = [&] {
        longest = std::max(longest, run);
        runOfOne = runOfOne || run == 1;
        run = 0;
    };
    for (const auto c : path) {
        if (c == '\\' || c == '/')
            ++run;
        else
            endRun();
    }
    // A run at the very end of the path has no ordinary character after it to close it.
    endRun();
    return longest == 0 || (longest == 2 && !runOfOne) || longest >= 3;
}

} // namespace

bool PathIsEngineForm(const QString &path)
{
    return engineForm(path);
}

bool PathIsEngineForm(const QByteArray &path)
{
    return engineForm(path);
}

QString DoubleBackslashes(const QString &path)
{
    QString out = path;
    return out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
}

QByteArray DoubleBackslashes(const QByteArray &path)
{
    QByteArray out = path;
    return out.replace('\\', QByteArrayLiteral("\\\\"));
}

TFixPathsResult FixProjectPaths(const QString &file)
{
    TFixPathsResult result;
    if (!QFileInfo::exists(file))
        return result;
    QString error;
    std::optional<IniDocument> ini = IniDocument::load(file, IniDocument::RepeatedSections::FirstOnly, &error);
    if (!ini) {
        result.Error = QStringLiteral("Unable to read %1: %2").arg(file, error);
        return result;
    }
    // Paths are rewritten as bytes: separators are ASCII in every code page a dataset uses,
    // so the rest of the value stays exactly as published.
    for (const QString &section : ini->sectionNames()) {
        const std::optional<QByteArray> value = ini->rawValue(section, QStringLiteral("Path"));
        if (!value || PathIsEngineForm(*value))
            continue;
        ini->moveKeyToEnd(section, QStringLiteral("Path"), DoubleBackslashes(*value));
        ++result.Rewritten;
    }
    if (result.Rewritten == 0)
        return result;

    QSaveFile out(file);
    // The old file stays in place until commit(); a failed open or write stops the chain before
    // that.
    if (!out.open(QIODevice::WriteOnly) || out.write(ini->toBytes()) < 0 || !out.commit()) {
        result.Error = QStringLiteral("Unable to write %1: %2").arg(file, out.errorString());
        return result;
    }
    result.Written = true;
    return result;
}
