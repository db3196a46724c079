#pragma once

// BagIt bags (RFC 8493): a folder whose payload lies under data/, with the SHA-256 checksum
// of every payload file in manifest-sha256.txt and of every tag file in
// tagmanifest-sha256.txt, beside bagit.txt and bag-info.txt.

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

namespace bagit {

/// The lowercase hexadecimal SHA-256 of the file at `path`; empty when it cannot be read.
QString sha256File(const QString &path);

/// Every file under `bag`/data, as paths relative to `bag` ("data/tables/x.csv"), sorted.
QStringList payloadFiles(const QString &bag);

/// A path as a manifest line writes it: "%", CR and LF percent-encoded.
QString encodeManifestPath(const QString &path);

/// Writes the tag files of the bag in `bag`, whose payload is complete under data/: the
/// payload manifest (checksums made side by side), bagit.txt, bag-info.txt with `info`
/// (label, value) in order followed by Payload-Oxum and Bag-Size, and the tag manifest.
/// `progress` is told (files hashed, files) from the hashing threads; it must not throw. Returns false with the
/// reason in `error` when a file cannot be read or written.
/// `known` gives the checksums already made of some payload files (by their path relative to
/// `bag`), which are then not read again.
bool writeTagFiles(const QString &bag, const QList<QPair<QString, QString>> &info, QString *error,
                   const std::function<void(int done, int total)> &progress = {}, const QHash<QString, QString> &known = {});

/// Copies the file `from` to `to` (made or replaced), returning the SHA-256 of the bytes
/// copied, read once; empty when it cannot be read or written.
QString copyWithChecksum(const QString &from, const QString &to);

/// What checking a bag found.
struct Check {
    bool ok = false;
    QString message; ///< what is wrong, naming the file; empty when ok
};

/// Whether `folder` looks like a bag: it holds bagit.txt.
bool isBag(const QString &folder);

/// Checks the bag in `folder`: its declaration, that every file the manifests list is there
/// with its checksum, and that the payload holds no file the manifest does not list.
Check verify(const QString &folder);

} // namespace bagit
