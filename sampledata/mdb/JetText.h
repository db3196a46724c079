#pragma once

// Encodings of text and dates as Jet 4 stores them.

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace mdbwriter::jet {

/// The bytes of `text` as Jet 4 stores a text or memo value: "unicode compression"
/// (a 0xFF 0xFE mark followed by one byte per character) when every character lies in
/// U+0001..U+00FF and `allowCompression` is set, else UTF-16LE. Never starts with the
/// bytes 0xFF 0xFE unless it is compressed.
QByteArray encodeText(const QString &text, bool allowCompression);

/// The 8-byte floating value of a Date/Time: days since 1899-12-30, the fraction being
/// the time of day; for dates before 1899-12-30 the fraction is counted away from zero
/// (1899-12-29 06:00 is -1.25). Date and time are taken as they are, without a time zone.
double dateTimeToJet(const QDateTime &value);

} // namespace mdbwriter::jet
