/*
 * Builds the texts shown when a dataset cannot be opened or its project file cannot be renamed,
 * joining fixed wording with the paths, address or engine error the caller passes.
 */
#include "projects/uProjectMessages.h"

#include "common/ProgramSettings.h"

namespace {

QString brk()
{
    return QString::fromLatin1(kMessageBreak);
}

} // namespace

QString DatasetDownloadAddress()
{
    // Read from the settings at each call, so a default argument that uses this function picks up
    // the value current at that moment.
    return settings::value(QString::fromLatin1(kDatasetDownloadAddressKey));
}

QString NotInstalledMessage(const QString &downloadAddress)
{
    // The parentheses around the choice are needed because + binds tighter than ?:. With an empty
    // address the text ends "from the publisher of the dataset"; otherwise it ends with "from "
    // and the address.
    return QStringLiteral("The Delvescope can only be used with associated archaeological datasets which are not "
                          "yet installed on this computer") +
           brk() +
           (downloadAddress.isEmpty()
                ? QStringLiteral("You can get the Wendlow Fen dataset for the Delvescope ") + brk() +
                      QStringLiteral("from the publisher of the dataset")
                : QStringLiteral("You can download the Wendlow Fen dataset for the Delvescope ") + brk() +
                      QStringLiteral("from ") + downloadAddress);
}

QString NotInstalledWithInstallHintMessage(const QString &downloadAddress)
{
    // Extends the shorter message, so a change to its wording shows up here too. Two breaks in a
    // row set the paragraphs apart.
    return NotInstalledMessage(downloadAddress) + brk() + brk() +
           QStringLiteral("Additionally it seems that there may have been a problem with your installation as the "
                          "file Plotwright.ini in your windows directory is missing or empty.") +
           brk() + brk() +
           QStringLiteral("Please attempt a repair of your installation using the repair option from the Control Panel");
}

QString CannotOpenMessage(const QString &projectFile, const QString &engineError)
{
    // The engine's own text goes last, after a break, since the first numbered cause refers to the
    // files listed below it.
    return QStringLiteral("The Delvescope is unable to open the GIS file ") + projectFile + brk() +
           QStringLiteral("   1: This may be because the files listed below are not in the location(s) specified") +
           brk() + QStringLiteral("   2: You are unable to connect to the location(s) specified") + brk() +
           QStringLiteral("   3: You are using UNC paths with a version of the Delvescope that does not support them") +
           brk() + engineError;
}

QString RenameFailedMessage(const QString &rootAndName, const QString &projectFile)
{
    // The caller passes rootAndName without its extension, because ".ini" is appended here, while
    // projectFile is shown exactly as given.
    return QStringLiteral("The Delvescope was unable to rename ") + rootAndName + QStringLiteral(".ini to ") +
           projectFile + brk() + QStringLiteral("Please check that you have the necessary permissions to modify this file");
}
