#pragma once

#include <QByteArray>
#include <QString>

namespace sample {

/// Writes `bytes` to `path` through a temporary file in the same folder that is renamed over
/// `path` once complete. False with `error` set when any step fails; `path` is then untouched.
bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error);

} // namespace sample
