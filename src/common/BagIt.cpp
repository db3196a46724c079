/*
 * Writes and checks BagIt folders, whose payload lies under data and is listed with SHA-256
 * checksums. writeTagFiles hashes the payload, writes the manifest, the declaration and the bag
 * information, and only then the tag manifest, because that one holds the checksums of the other
 * three. verify follows the chain from the other end: it tests the tag files first and then the
 * payload against the manifest. Checksums travel as hex text, and an empty string stands for a
 * file that could not be read or copied.
 */
#include "common/BagIt.h"
#include "common/Sha256.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <QtConcurrent/QtConcurrentMap>

#include <atomic>
#include <mutex>

namespace bagit {
namespace {

// The target is replaced only by the commit, so a short or failed write keeps the earlier file.
// The error pointer is written without a test and must not be null.
bool writeText(const QString &path, const QString &text, QString *error)
{
    QSaveFile file(path);
    const QByteArray bytes = text.toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = QStringLiteral("%1 cannot be written: %2").arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    return true;
}

// Undoes encodeManifestPath. The percent sign comes last: "%250A" stands for the literal text
// "%0A", and decoding "%25" first would turn it into a line feed.
QString decodeManifestPath(QString path)
{
    path.replace(QLatin1String("%0D"), QLatin1String("\r"), Qt::CaseInsensitive);
    path.replace(QLatin1String("%0A"), QLatin1String("\n"), Qt::CaseInsensitive);
    path.replace(QLatin1String("%25"), QLatin1String("%"));
    return path;
}

/// The checksums of `files` (relative to `bag`), made side by side.
QStringList checksums(const QString &bag, const QStringList &files, const std::function<void(int, int)> &progress)
{
    // Sized in advance so that each worker fills only its own slot and the results keep the order
    // of the files, whichever is finished first.
    QStringList sums(files.size());
    std::atomic<int> done{0};
    std::mutex tell;
    std::vector<int> indexes(std::size_t(files.size()));
    for (int i = 0; i < int(files.size()); ++i)
        indexes[std::size_t(i)] = i;
    // Returns only when all the files are done, so the local variables captured by reference
    // outlive the workers.
    QtConcurrent::blockingMap(indexes, [&](int i) {
        sums[i] = sha256File(QDir(bag).filePath(files[i]));
        const int now = ++done;
        if (progress) {
            // The callback runs on worker threads, but one call at a time. The count is taken
            // before the lock, so a call may carry a lower number than the one before it.
            const std::lock_guard<std::mutex> lock(tell);
            progress(now, int(files.size()));
        }
    });
    return sums;
}

QString humanSize(qint64 bytes)
{
    if (bytes < 1024)
        return QStringLiteral("%1 bytes").arg(bytes);
    const char *units[] = {"KB", "MB", "GB", "TB"};
    double value = double(bytes);
    int unit = -1;
    // Runs at least once, since smaller values have returned already, so unit is a valid index
    // afterwards. 5242880 becomes 5120 and then 5, giving "5.0 MB"; beyond terabytes the number
    // just grows.
    while (value >= 1024 && unit < 3) {
        value /= 1024;
        ++unit;
    }
    return QStringLiteral("%1 %2").arg(value, 0, 'f', 1).arg(QLatin1String(units[unit]));
}

/// Reads a manifest: path → checksum. False with `message` set when a line is not of its form.
bool readManifest(const QString &bag, const QString &name, QHash<QString, QString> &entries, QString *message)
{
    QFile file(QDir(bag).filePath(name));
    if (!file.open(QIODevice::ReadOnly)) {
        *message = QStringLiteral("The archive's %1 is missing or cannot be read.").arg(name);
        return false;
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const qsizetype space = line.indexOf(QLatin1Char(' '));
        // A SHA-256 checksum is 64 hex digits, so the first space of a proper line is at index 64.
        // An earlier, later or missing space marks the line as damaged.
        if (space != 64) {
            *message = QStringLiteral("The archive's %1 is damaged: the line \"%2\" is no checksum and file.").arg(name, line);
            return false;
        }
        // Trimming removes the separator before the path is decoded, so an encoded line break at
        // the end of a name survives. The checksum is put in lower case for the plain comparisons
        // in verify, and a path listed twice keeps its last entry.
        entries.insert(decodeManifestPath(line.mid(space).trimmed()), line.left(space).toLower());
    }
    return true;
}

} // namespace

QString sha256File(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    Sha256 hash;
    // An empty file cannot be mapped, so it goes to the read loop, as does a file whose mapping
    // fails. For an empty file the loop ends at once and the result is the checksum of no bytes,
    // not an empty string.
    if (file.size() > 0) {
        if (const uchar *mapped = file.map(0, file.size())) {
            hash.add(QByteArrayView(reinterpret_cast<const char *>(mapped), file.size()));
            return hash.hex();
        }
    }
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    while (true) {
        const qint64 read = file.read(buffer.data(), buffer.size());
        if (read < 0)
            return {};
        if (read == 0)
            break;
        hash.add(QByteArrayView(buffer.constData(), read));
    }
    return hash.hex();
}

// Paths are relative to the bag and so begin with "data/", the form the manifest uses. Hidden
// files are included, and sorting makes the order independent of the file system.
QStringList payloadFiles(const QString &bag)
{
    QStringList files;
    const QDir root(bag);
    QDirIterator it(root.filePath(QStringLiteral("data")), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << root.relativeFilePath(it.next());
    files.sort();
    return files;
}

QString encodeManifestPath(const QString &path)
{
    QString out = path;
    // The percent sign must be encoded first, or the ones added for line breaks would be encoded
    // again: a line feed has to end as "%0A", not "%250A".
    out.replace(QLatin1String("%"), QLatin1String("%25"));
    out.replace(QLatin1String("\r"), QLatin1String("%0D"));
    out.replace(QLatin1String("\n"), QLatin1String("%0A"));
    return out;
}

// The known checksums are taken over unread, so they must belong to the present content and be
// keyed by paths such as "data/a.csv". Entries for files that are not in the payload are ignored.
// The progress total counts only the files still to be hashed.
bool writeTagFiles(const QString &bag, const QList<QPair<QString, QString>> &info, QString *error,
                   const std::function<void(int done, int total)> &progress, const QHash<QString, QString> &known)
{
    const QStringList files = payloadFiles(bag);
    QStringList unknown;
    for (const QString &file : files) {
        if (!known.contains(file))
            unknown << file;
    }
    const QStringList made = checksums(bag, unknown, progress);
    QHash<QString, QString> all = known;
    for (qsizetype i = 0; i < unknown.size(); ++i)
        all.insert(unknown[i], made[i]);
    QStringList sums;
    for (const QString &file : files)
        sums << all.value(file);
    QString manifest;
    qint64 octets = 0;
    for (qsizetype i = 0; i < files.size(); ++i) {
        // An unreadable file ends the work before any tag file has been written.
        if (sums[i].isEmpty()) {
            *error = QStringLiteral("%1 cannot be read").arg(QDir::toNativeSeparators(QDir(bag).filePath(files[i])));
            return false;
        }
        manifest += sums[i] + QStringLiteral("  ") + encodeManifestPath(files[i]) + QLatin1Char('\n');
        octets += QFileInfo(QDir(bag).filePath(files[i])).size();
    }
    const QDir root(bag);
    if (!writeText(root.filePath(QStringLiteral("manifest-sha256.txt")), manifest, error))
        return false;
    if (!writeText(root.filePath(QStringLiteral("bagit.txt")),
                   QStringLiteral("BagIt-Version: 1.0\nTag-File-Character-Encoding: UTF-8\n"), error))
        return false;
    QString bagInfo;
    for (const auto &[label, value] : info) {
        QString oneLine = value;
        // The pair is replaced before the single line feed so that it becomes one space and leaves
        // no carriage return behind; each entry has to stay on one line.
        oneLine.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
        bagInfo += label + QStringLiteral(": ") + oneLine + QLatin1Char('\n');
    }
    // Total bytes and number of files: three files of 2048 bytes together give "2048.3", and a
    // Bag-Size of "2.0 KB".
    bagInfo += QStringLiteral("Payload-Oxum: %1.%2\n").arg(octets).arg(files.size());
    bagInfo += QStringLiteral("Bag-Size: %1\n").arg(humanSize(octets));
    if (!writeText(root.filePath(QStringLiteral("bag-info.txt")), bagInfo, error))
        return false;
    QString tags;
    // The files are read back from disk, so all three must have been committed by now. The tag
    // manifest does not list itself.
    for (const QString &tag : {QStringLiteral("bagit.txt"), QStringLiteral("bag-info.txt"), QStringLiteral("manifest-sha256.txt")})
        tags += sha256File(root.filePath(tag)) + QStringLiteral("  ") + tag + QLatin1Char('\n');
    return writeText(root.filePath(QStringLiteral("tagmanifest-sha256.txt")), tags, error);
}

// Hashes the bytes on their way through, which saves reading the file a second time. An existing
// target is emptied at once, and a failure can leave a partial copy behind, so an empty result
// means the target must not be used.
QString copyWithChecksum(const QString &from, const QString &to)
{
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    Sha256 hash;
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    while (true) {
        const qint64 read = in.read(buffer.data(), buffer.size());
        if (read < 0)
            return {};
        if (read == 0)
            break;
        hash.add(QByteArrayView(buffer.constData(), read));
        if (out.write(buffer.constData(), read) != read)
            return {};
    }
    // Write errors may show only when the buffered data goes out, so the checksum is returned only
    // after that has succeeded.
    if (!out.flush())
        return {};
    return hash.hex();
}

// Looks only for the presence of the declaration; its content is tested in verify.
bool isBag(const QString &folder)
{
    return QFileInfo(QDir(folder).filePath(QStringLiteral("bagit.txt"))).isFile();
}

// Stops at the first problem and describes it in the message. The ok flag is set only at the very
// end, so each early return is a failure.
Check verify(const QString &folder)
{
    Check check;
    const QDir root(folder);
    QFile declaration(root.filePath(QStringLiteral("bagit.txt")));
    if (!declaration.open(QIODevice::ReadOnly) || !declaration.readAll().startsWith("BagIt-Version:")) {
        check.message = QStringLiteral("%1 is not a BagIt archive: its bagit.txt is missing or damaged.").arg(QDir::toNativeSeparators(folder));
        return check;
    }
    QHash<QString, QString> payload;
    QHash<QString, QString> tags;
    if (!readManifest(folder, QStringLiteral("manifest-sha256.txt"), payload, &check.message))
        return check;
    // The tag manifest is optional: without it the list of tags stays empty and the loop below has
    // nothing to test.
    if (QFileInfo::exists(root.filePath(QStringLiteral("tagmanifest-sha256.txt")))
        && !readManifest(folder, QStringLiteral("tagmanifest-sha256.txt"), tags, &check.message))
        return check;
    for (auto it = tags.cbegin(); it != tags.cend(); ++it) {
        if (sha256File(root.filePath(it.key())) != it.value()) {
            check.message = QStringLiteral("The archive's file %1 is damaged or has been altered: its checksum does not match.").arg(it.key());
            return check;
        }
    }
    // Names are compared in both directions before any payload is hashed, so extra and missing
    // files are found without reading the content.
    const QStringList present = payloadFiles(folder);
    for (const QString &file : present) {
        if (!payload.contains(file)) {
            check.message = QStringLiteral("The archive holds the file %1, which its manifest does not list: it has been altered.").arg(file);
            return check;
        }
    }
    // A hash gives its keys in no fixed order; sorted, the same damage leads to the same message
    // each time.
    QStringList listed = payload.keys();
    listed.sort();
    const QSet<QString> there(present.cbegin(), present.cend());
    for (const QString &file : listed) {
        if (!there.contains(file)) {
            check.message = QStringLiteral("The archive's file %1 is missing.").arg(file);
            return check;
        }
    }
    const QStringList sums = checksums(folder, listed, {});
    for (qsizetype i = 0; i < listed.size(); ++i) {
        // A file that cannot be read has an empty checksum, which matches no 64-digit entry, so it
        // is reported here as damaged.
        if (sums[i] != payload.value(listed[i])) {
            check.message = QStringLiteral("The archive's file %1 is damaged or has been altered: its checksum does not match.").arg(listed[i]);
            return check;
        }
    }
    check.ok = true;
    return check;
}

} // namespace bagit
