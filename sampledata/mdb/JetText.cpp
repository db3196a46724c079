/*
 * Converts text and dates to their stored form. Text is scanned once to choose between one byte
 * and two bytes per character, then written into a buffer of the exact size.
 */
#include "mdb/JetText.h"

namespace mdbwriter::jet {

QByteArray encodeText(const QString &text, bool allowCompression)
{
    const qsizetype n = text.size();
    const char16_t *chars = reinterpret_cast<const char16_t *>(text.utf16());
    // The mark costs two bytes, so compression gains only from three characters on: 5 bytes
    // against 6, while two characters take 4 either way.
    bool compressible = allowCompression && n > 2;
    for (qsizetype i = 0; compressible && i < n; ++i) {
        compressible = chars[i] != 0 && chars[i] < 0x100;
    }
    QByteArray out;
    if (compressible) {
        out.resize(n + 2);
        auto *p = reinterpret_cast<unsigned char *>(out.data());
        p[0] = 0xff;
        p[1] = 0xfe;
        for (qsizetype i = 0; i < n; ++i) {
            p[i + 2] = static_cast<unsigned char>(chars[i]);
        }
        return out;
    }
    // A text starting with U+FEFF would read as the compression mark: write the mark and a
    // switch to uncompressed mode in front of it.
    const bool needsEscape = n > 0 && chars[0] == 0xfeff;
    const qsizetype prefix = needsEscape ? 3 : 0;
    out.resize(prefix + 2 * n);
    auto *p = reinterpret_cast<unsigned char *>(out.data());
    if (needsEscape) {
        p[0] = 0xff;
        p[1] = 0xfe;
        p[2] = 0x00;
    }
    for (qsizetype i = 0; i < n; ++i) {
        p[prefix + 2 * i] = static_cast<unsigned char>(chars[i] & 0xff);
        p[prefix + 2 * i + 1] = static_cast<unsigned char>(chars[i] >> 8);
    }
    return out;
}

double dateTimeToJet(const QDateTime &value)
{
    static const QDate epoch(1899, 12, 30);
    const qint64 days = epoch.daysTo(value.date());
    const double fraction = value.time().msecsSinceStartOfDay() / 86400000.0;
    // Before the epoch the day count is negative, so the time is subtracted: adding 06:00 to day
    // -1 would give -0.75, which reads as 18:00 on 1899-12-30.
    return days >= 0 ? double(days) + fraction : double(days) - fraction;
}

} // namespace mdbwriter::jet
