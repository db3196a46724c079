/*
 * Loads a .dbf table from a memory-mapped file into a GisAttributeTable, or declines it and leaves
 * the caller's table as it was. Reading runs in two stages. The header is checked first: record
 * count, field list, column types, and that the records fit in the file. The records are then
 * walked by plain pointer steps that rely on those checks. Each field is trimmed within the
 * mapping and goes to a number parser or into the table as raw text, and the first value that does
 * not parse ends the whole read.
 */
#include "engine/GisDbfReader.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>

namespace gis {
namespace {

// The offset counts from the start of a record with the deletion flag included, so the first field
// sits at 1.
struct DbfField {
    char type = 0;
    int offset = 0;
    int width = 0;
};

std::uint32_t le32(const uchar *p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// The result lies between 0 and 65535, so lengths taken from the header are never negative.
int le16(const uchar *p)
{
    return int(p[0]) | int(p[1]) << 8;
}

/// The value of a field as the driver reads it: up to its first NUL, without blanks either side.
std::pair<const char *, std::size_t> trimmed(const char *p, int width)
{
    // The search is bounded by the width because neighbouring fields touch with no separator. A
    // field of width 5 holding "  12 " comes back as "12" with size 2; one of blanks alone comes
    // back with size 0, which read() takes as no value.
    const char *end = static_cast<const char *>(std::memchr(p, '\0', std::size_t(width)));
    if (!end)
        end = p + width;
    while (p < end && *p == ' ')
        ++p;
    while (end > p && end[-1] == ' ')
        --end;
    return {p, std::size_t(end - p)};
}

/// `text` as a whole number within [low, high]; false when any of it is not one.
bool parseWhole(const char *text, std::size_t size, long long low, long long high, double &value)
{
    long long n = 0;
    const auto [end, error] = std::from_chars(text, text + size, n);
    // The end must be reached as well: "12.5" parses as 12 and stops at the point, so it is
    // refused rather than cut short. A number too large for long long arrives here as an error
    // code.
    if (error != std::errc() || end != text + size || n < low || n > high)
        return false;
    value = double(n);
    return true;
}

bool parseReal(const char *text, std::size_t size, double &value)
{
    const auto [end, error] = std::from_chars(text, text + size, value, std::chars_format::general);
    return error == std::errc() && end == text + size;
}

} // namespace

QString GisDbfReader::dbfOf(const QString &shpPath)
{
    const QFileInfo shp(shpPath);
    // Only the last suffix is dropped, so "roads.2020.shp" looks for "roads.2020.dbf".
    const QString stem = shp.path() + QLatin1Char('/') + shp.completeBaseName();
    for (const char *suffix : {".dbf", ".DBF"}) {
        const QString candidate = stem + QLatin1String(suffix);
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    return {};
}

bool GisDbfReader::holdsNoDeletedRecord(const QString &dbfPath, std::uint32_t expectedRows)
{
    QFile file(dbfPath);
    if (dbfPath.isEmpty() || !file.open(QIODevice::ReadOnly) || file.size() < 32)
        return false;
    const qint64 fileSize = file.size();
    const uchar *data = file.map(0, fileSize);
    if (!data)
        return false;
    const std::uint32_t records = le32(data + 4);
    const int headerLength = le16(data + 8);
    const int recordLength = le16(data + 10);
    // The sum is taken in 64 bits, as records times length can exceed an int. Once it fits the
    // file, the flag of every record can be read without leaving the mapping.
    if (records != expectedRows || recordLength < 1 || qint64(headerLength) + qint64(records) * recordLength > fileSize)
        return false;
    for (std::uint32_t r = 0; r < records; ++r) {
        if (data[headerLength + qint64(r) * recordLength] == '*')
            return false;
    }
    return true;
}

bool GisDbfReader::read(const QString &dbfPath, GisAttributeTable &table, const std::vector<GisFieldType> &types,
                        std::uint32_t expectedRows)
{
    QFile file(dbfPath);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 32)
        return false;
    const qint64 fileSize = file.size();
    const uchar *data = file.map(0, fileSize);
    if (!data)
        return false;

    const std::uint32_t records = le32(data + 4);
    const int headerLength = le16(data + 8);
    const int recordLength = le16(data + 10);
    if (records != expectedRows || headerLength < 33 || recordLength < 1 || headerLength > fileSize)
        return false;
    std::vector<DbfField> fields;
    int offset = 1; // after the deletion flag
    // A header of 97 bytes gives (97 - 32) / 32 = 2 descriptors, the odd byte being left for the
    // end mark. Since headerLength is at most fileSize, each descriptor read lies within the
    // mapping.
    for (int i = 0; i < (headerLength - 32) / 32; ++i) {
        const uchar *info = data + 32 + 32 * i;
        if (info[0] == 0x0D)
            break;
        DbfField f;
        f.type = char(info[11]);
        // Text widths take two bytes and so can pass 255; for other types only the first byte is
        // the width.
        f.width = f.type == 'C' ? le16(info + 16) : int(info[16]);
        f.offset = offset;
        offset += f.width;
        fields.push_back(f);
    }
    // After the loop, offset is one past the last field, so comparing it with recordLength keeps
    // every field inside its record.
    if (fields.size() != types.size() || std::size_t(table.fieldCount()) != types.size() || table.rowCount() != 0 ||
        offset > recordLength || qint64(headerLength) + qint64(records) * recordLength > fileSize)
        return false;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const bool text = types[i] == GisFieldType::String;
        const bool number = types[i] == GisFieldType::Integer || types[i] == GisFieldType::Integer64 ||
                            types[i] == GisFieldType::Real;
        if (!((fields[i].type == 'C' && text) || ((fields[i].type == 'N' || fields[i].type == 'F') && number)))
            return false;
    }

    // Rows go into a copy, cheap because the table has no rows yet, so that any return below
    // leaves the caller's table untouched.
    GisAttributeTable read = table;
    read.reserve(records);
    const char *record = reinterpret_cast<const char *>(data) + headerLength;
    for (std::uint32_t r = 0; r < records; ++r, record += recordLength) {
        if (record[0] == '*')
            return false; // a deleted record: the driver's own rules for skipping it apply
        const std::uint32_t row = read.appendRow();
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const auto [text, size] = trimmed(record + fields[i].offset, fields[i].width);
            if (size == 0)
                continue; // no value
            double value = 0;
            switch (types[i]) {
            case GisFieldType::String:
                // The size is passed along because the text ends where the next field begins, not
                // at a NUL.
                read.setRawText(row, int(i), text, qsizetype(size), false);
                continue;
            case GisFieldType::Integer:
                // A number field starting with an asterisk holds no number; the new row already
                // has no value there, so skipping is enough.
                if (text[0] == '*')
                    continue;
                if (!parseWhole(text, size, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), value))
                    return false;
                break;
            case GisFieldType::Integer64:
                if (text[0] == '*')
                    continue;
                if (!parseWhole(text, size, std::numeric_limits<long long>::min(), std::numeric_limits<long long>::max(),
                                value))
                    return false;
                break;
            // Only Real gets here, since the type check above lets no other type through.
            default:
                if (text[0] == '*')
                    continue;
                if (!parseReal(text, size, value))
                    return false;
                break;
            }
            read.setNumber(row, int(i), value);
        }
    }
    table = std::move(read);
    return true;
}

} // namespace gis
