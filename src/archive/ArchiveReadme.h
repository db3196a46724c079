#pragma once

// The README.txt of an open archive, written from its Data Package: what each folder holds,
// the tables with their rows and keys, and how they link.

#include <QJsonObject>
#include <QString>

namespace archive {

/// The text of README.txt for the package `package` of the bag being made in `bag`.
QString archiveReadme(const QJsonObject &package, const QString &bag);

} // namespace archive
