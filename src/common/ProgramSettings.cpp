/*
 * Nothing is cached: each call parses the settings file anew, and a write changes one key in the
 * parsed lines before the whole file is replaced.
 */
#include "common/ProgramSettings.h"

#include "common/IniDocument.h"
#include "common/uPlatformFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <utility>

namespace {

/// The section and the name of `key`.
std::pair<QString, QString> split(const QString &key)
{
    // Only the first slash divides: "View/Grid/Size" gives section "View" and name "Grid/Size".
    const qsizetype slash = key.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return {QStringLiteral("General"), key};
    return {key.left(slash), key.mid(slash + 1)};
}

} // namespace

namespace settings {

QString value(const QString &key)
{
    const std::optional<IniDocument> document = IniDocument::load(platform::ProgramSettingsFile());
    if (!document)
        return {};
    const auto [section, name] = split(key);
    return document->value(section, name).value_or(QString());
}

bool setValue(const QString &key, const QString &value)
{
    const QString file = platform::ProgramSettingsFile();
    // QSaveFile makes no folders, so the path must exist before open(); mkpath() also succeeds
    // when it already does.
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return false;
    IniDocument document = IniDocument::load(file).value_or(IniDocument());
    const auto [section, name] = split(key);
    document.setValue(section, name, value);
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = document.toBytes();
    // Returning before commit() discards the temporary file when `out` is destroyed.
    if (out.write(bytes) != bytes.size())
        return false;
    return out.commit();
}

} // namespace settings
