#include "uikit/uFileDialogs.h"

#include "common/uPlatformFolders.h"
#include "uikit/OverrideCursor.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include "common/ProgramSettings.h"

namespace filedialogs {
namespace {

QString settingsKey(const QString &kind)
{
    return QStringLiteral("FileDialogs/") + kind;
}

} // namespace

QString lastFolder(const QString &kind)
{
    const QString folder = settings::value(settingsKey(kind));
    if (!folder.isEmpty() && QFileInfo(folder).isAbsolute() && QFileInfo(folder).isDir())
        return folder;
    return QDir::homePath();
}

void rememberFolder(const QString &kind, const QString &folder)
{
    if (folder.isEmpty())
        return;
    settings::setValue(settingsKey(kind), QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
}

QString withLowerCaseExtension(const QString &file)
{
    const QFileInfo info(file);
    const QString suffix = info.suffix();
    if (suffix.isEmpty() || suffix == suffix.toLower())
        return file;
    return file.left(file.size() - suffix.size()) + suffix.toLower();
}

QString exec(QFileDialog &dialog, const QString &kind)
{
    dialog.setDirectory(lastFolder(kind));
    // The extension added to a name typed without one is in lower case, whichever file type
    // is chosen (connected after the caller's own handling of the choice).
    const auto lowerSuffix = [&dialog]() { dialog.setDefaultSuffix(dialog.defaultSuffix().toLower()); };
    lowerSuffix();
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, lowerSuffix);
    const OverrideCursor arrow(Qt::ArrowCursor); // the normal cursor while a dialog is open
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString chosen = dialog.selectedFiles().constFirst();
    // The folder chosen from (for a folder chooser, the one the chosen folder is in).
    rememberFolder(kind, QFileInfo(chosen).absolutePath());
    if (dialog.acceptMode() != QFileDialog::AcceptSave)
        return chosen;
    // A typed extension in capitals becomes lower case, unless that names another file the
    // user was not asked about.
    const QString lower = withLowerCaseExtension(chosen);
    return lower == chosen || !QFileInfo::exists(lower) ? lower : chosen;
}

} // namespace filedialogs
