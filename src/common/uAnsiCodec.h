#pragma once

// Texts that datasets store in the Windows ANSI code page (Windows-1252).

#include <QByteArray>
#include <QString>

namespace ansi {

/// Decodes Windows-1252 bytes. The five bytes that code page leaves unassigned are taken as
/// the control characters of the same value, as Windows does.
QString fromAnsi(const char *data, qsizetype size);
inline QString fromAnsi(const QByteArray &bytes) { return fromAnsi(bytes.constData(), bytes.size()); }

/// Encodes text in Windows-1252; a character the code page lacks becomes "?".
QByteArray toAnsi(const QString &text);

} // namespace ansi
