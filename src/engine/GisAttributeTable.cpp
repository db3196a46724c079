/*
 * Holds attribute values column by column: numeric columns as doubles with NaN for null, other
 * columns as codes into a dictionary of the column's distinct texts. The text setters go through
 * intern(), so a repeated text is stored once, and text() turns a code or number back into a
 * string. Fields and rows may be added in any order, since addField() fills the existing rows and
 * appendRow() extends each column. Row and field indexes are not checked, so callers must pass
 * valid ones.
 */
#include "engine/GisAttributeTable.h"
#include "common/uAnsiCodec.h"

#include "engine/GisGdal.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace gis {

// Names match whatever their case; an unknown name gives -1, which must not be passed on as a
// field.
int GisAttributeTable::fieldIndex(const QString &name) const
{
    return m_fieldIndex.value(name.toLower(), -1);
}

int GisAttributeTable::addField(const GisField &field)
{
    const int index = int(m_fields.size());
    m_fields.push_back(field);
    Column c;
    c.numeric = field.isNumeric();
    if (c.numeric) {
        c.numbers.assign(m_rows, std::numeric_limits<double>::quiet_NaN());
    } else {
        // The empty text has to be the first dictionary entry, at the position kEmptyCode names,
        // because new and null cells use that code without a lookup.
        c.dictionary.push_back(QString());
        c.lookup.insert(QString(), kEmptyCode);
        c.codes.assign(m_rows, kEmptyCode);
    }
    m_columns.push_back(std::move(c));
    // When names differ only in case, the first field keeps the name: with "Area" at 0 and "AREA"
    // at 3, fieldIndex("area") gives 0 and the later one is reached by index alone.
    if (!m_fieldIndex.contains(field.name.toLower()))
        m_fieldIndex.insert(field.name.toLower(), index);
    return index;
}

std::uint32_t GisAttributeTable::appendRow()
{
    for (Column &c : m_columns) {
        if (c.numeric)
            c.numbers.push_back(std::numeric_limits<double>::quiet_NaN());
        else
            c.codes.push_back(kEmptyCode);
    }
    // Returns the new row's index, which is the count before the increment: 7 rows give index 7.
    return m_rows++;
}

// Affects only columns that exist already, so fields should be added first; the row count does not
// change.
void GisAttributeTable::reserve(std::uint32_t rows)
{
    for (Column &c : m_columns) {
        if (c.numeric)
            c.numbers.reserve(rows);
        else
            c.codes.reserve(rows);
    }
}

void GisAttributeTable::setNumber(std::uint32_t row, int field, double value)
{
    Column &c = m_columns[std::size_t(field)];
    // A text column stores the formatted number; NaN formats as an empty string and so ends up as
    // the empty code.
    if (c.numeric)
        c.numbers[row] = value;
    else
        c.codes[row] = intern(c, formatNumber(field, value));
}

std::uint32_t GisAttributeTable::intern(Column &c, const QString &value)
{
    const auto it = c.lookup.constFind(value);
    if (it != c.lookup.constEnd())
        return *it;
    // The code is the position the text is about to take: after "" and "pit", "ditch" gets 2.
    // Entries are not removed when cells change, since other rows may hold their codes.
    const auto code = std::uint32_t(c.dictionary.size());
    c.dictionary.push_back(value);
    c.lookup.insert(value, code);
    return code;
}

void GisAttributeTable::setText(std::uint32_t row, int field, const QString &value)
{
    Column &c = m_columns[std::size_t(field)];
    if (c.numeric) {
        bool ok = false;
        // The conversion uses the C locale: " 3.50 " gives 3.5, while "12,5" fails and is stored
        // as null.
        const double v = value.trimmed().toDouble(&ok);
        c.numbers[row] = ok ? v : std::numeric_limits<double>::quiet_NaN();
    } else {
        c.codes[row] = intern(c, value);
    }
}

void GisAttributeTable::setRawText(std::uint32_t row, int field, const char *bytes, bool utf8)
{
    setRawText(row, field, bytes, qsizetype(std::strlen(bytes)), utf8);
}

void GisAttributeTable::setRawText(std::uint32_t row, int field, const char *bytes, qsizetype size, bool utf8)
{
    Column &c = m_columns[std::size_t(field)];
    if (c.numeric) {
        setText(row, field, QString::fromUtf8(bytes, size));
        return;
    }
    // This key borrows the caller's bytes to look them up without a copy. The cache knows bytes
    // only, not the encoding, so one column should be loaded with a single `utf8` setting.
    const QByteArray key = QByteArray::fromRawData(bytes, size);
    const auto it = c.rawLookup.constFind(key);
    if (it != c.rawLookup.constEnd()) {
        c.codes[row] = *it;
        return;
    }
    QString value = utf8 ? QString::fromUtf8(key) : ansi::fromAnsi(bytes, key.size());
    if (utf8) {
        // Texts declared ISO-8859-1 are Windows-1252 in practice: its 0x80..0x9F block holds
        // printable characters where ISO-8859-1 has unused control codes.
        for (QChar &ch : value) {
            // U+0096, for instance, goes back to byte 0x96, an en dash in Windows-1252. From 0xA0
            // upwards the two sets agree, so those characters stay.
            if (ch.unicode() >= 0x80 && ch.unicode() < 0xA0) {
                const char raw = char(ch.unicode());
                ch = ansi::fromAnsi(&raw, 1).front();
            }
        }
    }
    const std::uint32_t code = intern(c, value);
    // The stored key must own a copy, as the caller's buffer may be reused for the next value.
    c.rawLookup.insert(QByteArray(bytes, key.size()), code);
    c.codes[row] = code;
}

// In a text column null and the empty string become the same code and cannot be told apart later.
void GisAttributeTable::setNull(std::uint32_t row, int field)
{
    Column &c = m_columns[std::size_t(field)];
    if (c.numeric)
        c.numbers[row] = std::numeric_limits<double>::quiet_NaN();
    else
        c.codes[row] = kEmptyCode;
}

// Drops the byte cache, which only speeds up setRawText(); a later call still works and fills it
// again. `lookup` stays, because intern() needs it to avoid duplicate entries.
void GisAttributeTable::finishLoading()
{
    for (Column &c : m_columns) {
        c.rawLookup.clear();
        c.rawLookup.squeeze();
        c.dictionary.shrink_to_fit();
    }
}

QString GisAttributeTable::formatNumber(int field, double value) const
{
    if (std::isnan(value))
        return {};
    const GisField &f = m_fields[std::size_t(field)];
    // Whole numbers print without decimals unless the field has a precision: 250000 gives
    // "250000", but 12.5 with precision 2 gives "12.50". An integer field drops any fraction, so
    // 3.7 gives "3".
    if (f.type == GisFieldType::Integer || f.type == GisFieldType::Integer64
        || (value == std::floor(value) && std::abs(value) < 1e15 && f.precision == 0))
        return QString::number(qint64(value));
    if (f.precision > 0)
        return QString::number(value, 'f', f.precision);
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 prints as "0.3".
    return QString::number(value, 'g', 15);
}

QString GisAttributeTable::text(std::uint32_t row, int field) const
{
    const Column &c = m_columns[std::size_t(field)];
    if (c.numeric)
        return formatNumber(field, c.numbers[row]);
    return c.dictionary[c.codes[row]];
}

// An estimate from capacities, at two bytes per UTF-16 unit. The keys of `lookup` share their text
// with the dictionary, so it is counted once; `rawLookup` is left out.
std::size_t GisAttributeTable::memoryUse() const
{
    std::size_t bytes = 0;
    for (const Column &c : m_columns) {
        bytes += c.numbers.capacity() * sizeof(double) + c.codes.capacity() * sizeof(std::uint32_t);
        for (const QString &s : c.dictionary)
            bytes += sizeof(QString) + std::size_t(s.capacity()) * 2 + 24;
        bytes += std::size_t(c.lookup.size()) * (sizeof(QString) + 16);
    }
    return bytes;
}

} // namespace gis
