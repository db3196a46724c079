/*
 * Converts between Windows-1252 bytes and QString one code unit at a time, with one table that
 * decoding indexes and encoding searches.
 */
#include "common/uAnsiCodec.h"

namespace ansi {
namespace {

// Windows-1252 bytes 0x80..0x9F; the rest of the code page equals Latin-1.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

QString fromAnsi(const char *data, qsizetype size)
{
    QString text(size, Qt::Uninitialized);
    QChar *out = text.data();
    for (qsizetype i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(data[i]);
        // Byte 0x80 reads entry 0 and gives U+20AC; bytes outside 0x80..0x9F keep their value as
        // the code point.
        out[i] = (byte >= 0x80 && byte < 0xA0) ? QChar(kHighControls[byte - 0x80]) : QChar(byte);
    }
    return text;
}

QByteArray toAnsi(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            bytes.append(char(u));
            continue;
        }
        // Stays "?" unless the table holds the character: U+0081 is found at index 1 and gives
        // byte 0x81, so unassigned bytes survive a round trip.
        char encoded = '?';
        for (int i = 0; i < 32; ++i) {
            if (kHighControls[i] == u) {
                encoded = char(0x80 + i);
                break;
            }
        }
        bytes.append(encoded);
    }
    return bytes;
}

} // namespace ansi
