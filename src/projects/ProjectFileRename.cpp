/*
 * Gives a project file its installed name back when the object holding it ends. Ownership is
 * m_openFile: moving empties the source, and renameBack() clears it, so a file is handled once.
 * Alongside it, two static buffers keep the encoded names ready for a crash, when building strings
 * is no longer allowed.
 */
#include "projects/ProjectFileRename.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstring>
#include <utility>

namespace {
// The names of the file held, for renameBackAfterCrash(); only one dataset is open at a time.
char crashOpenName[4096];
// Meaningful only while the first byte of crashOpenName is not zero.
char crashInstalledName[4096];

void rememberForCrash(const QString &openFile)
{
    const QByteArray open = QFile::encodeName(openFile);
    const QByteArray installed = QFile::encodeName(ProjectFileRename::installedName(openFile));
    // The sizes must stay below 4096 to leave room for the closing zero: 4095 bytes fit, 4096 do
    // not, and then nothing is remembered.
    if (open.isEmpty() || open.size() >= qsizetype(sizeof crashOpenName) || installed.size() >= qsizetype(sizeof crashInstalledName)) {
        crashOpenName[0] = 0;
        return;
    }
    std::memcpy(crashInstalledName, installed.constData(), std::size_t(installed.size()) + 1);
    std::memcpy(crashOpenName, open.constData(), std::size_t(open.size()) + 1);
}
} // namespace

ProjectFileRename::ProjectFileRename(const QString &openFile) : m_openFile(openFile)
{
    rememberForCrash(m_openFile);
}

ProjectFileRename::~ProjectFileRename()
{
    renameBack();
}

// The crash names stay as they are, since the same file is still held.
ProjectFileRename::ProjectFileRename(ProjectFileRename &&other) noexcept : m_openFile(std::exchange(other.m_openFile, QString())) {}

ProjectFileRename &ProjectFileRename::operator=(ProjectFileRename &&other) noexcept
{
    if (this != &other) {
        // The file held so far goes back first; its renameBack() empties the crash record, which
        // is then filled for the new one.
        renameBack();
        m_openFile = std::exchange(other.m_openFile, QString());
        rememberForCrash(m_openFile);
    }
    return *this;
}

QString ProjectFileRename::installedName(const QString &openFile)
{
    const QFileInfo info(openFile);
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".ini");
}

void ProjectFileRename::renameBack()
{
    if (m_openFile.isEmpty())
        return;
    const QString installed = installedName(m_openFile);
    // When both names exist, both files are left alone.
    if (QFileInfo::exists(m_openFile) && !QFileInfo::exists(installed))
        QFile::rename(m_openFile, installed);
    m_openFile.clear();
    crashOpenName[0] = 0;
}

void ProjectFileRename::renameBackAfterCrash()
{
    if (crashOpenName[0] != 0)
        std::rename(crashOpenName, crashInstalledName);
}
