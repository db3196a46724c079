#pragma once

// The attribute values of a vector layer, held by column: numbers as doubles (NaN for no
// value), texts as codes into a per-column dictionary of distinct values. Queries are
// compiled against the dictionaries, so a comparison with a text costs one table look-up
// per shape.

#include <QByteArray>
#include <QHash>
#include <QString>

#include <cstdint>
#include <vector>

namespace gis {

enum class GisFieldType : std::uint8_t { Integer, Integer64, Real, String, Date, Time, DateTime, Logical };

struct GisField {
    QString name;
    GisFieldType type = GisFieldType::String;
    int width = 0;
    int precision = 0;

    /// Numbers are held as numbers; dates, times and everything else as text.
    bool isNumeric() const
    {
        return type == GisFieldType::Integer || type == GisFieldType::Integer64 || type == GisFieldType::Real;
    }
};

class GisAttributeTable {
public:
    /// Code of the empty text in every text column (a missing text reads as empty).
    static constexpr std::uint32_t kEmptyCode = 0;

    const std::vector<GisField> &fields() const { return m_fields; }
    int fieldCount() const { return int(m_fields.size()); }
    /// Index of a field by name without regard to case; -1 when there is none.
    int fieldIndex(const QString &name) const;
    /// Appends a field; existing rows get no value in it. Returns its index.
    int addField(const GisField &field);

    std::uint32_t rowCount() const { return m_rows; }
    /// Appends a row with no values; returns its index.
    std::uint32_t appendRow();
    void reserve(std::uint32_t rows);

    void setNumber(std::uint32_t row, int field, double value);
    void setText(std::uint32_t row, int field, const QString &value);
    /// Sets a text field from bytes (UTF-8 or Windows-1252) while a layer is read; the bytes
    /// of repeated values are decoded once.
    void setRawText(std::uint32_t row, int field, const char *bytes, bool utf8);
    /// The same for `size` bytes, which need not end in a NUL.
    void setRawText(std::uint32_t row, int field, const char *bytes, qsizetype size, bool utf8);
    void setNull(std::uint32_t row, int field);
    /// Frees the look-up tables used only while reading.
    void finishLoading();

    bool isNumeric(int field) const { return m_columns[std::size_t(field)].numeric; }
    /// The number of a numeric field (NaN when it has none).
    double number(std::uint32_t row, int field) const { return m_columns[std::size_t(field)].numbers[row]; }
    /// The dictionary code of a text field.
    std::uint32_t code(std::uint32_t row, int field) const { return m_columns[std::size_t(field)].codes[row]; }
    const std::vector<std::uint32_t> &codes(int field) const { return m_columns[std::size_t(field)].codes; }
    const std::vector<double> &numbers(int field) const { return m_columns[std::size_t(field)].numbers; }
    /// The distinct texts of a text field, by code.
    const std::vector<QString> &dictionary(int field) const { return m_columns[std::size_t(field)].dictionary; }

    /// Any field's value as text: numbers as written by the layer's format (integers without
    /// a decimal part), no value as an empty text.
    QString text(std::uint32_t row, int field) const;
    /// The value of a number as text for field `field`.
    QString formatNumber(int field, double value) const;

    /// Bytes held (for memory reports).
    std::size_t memoryUse() const;

private:
    struct Column {
        bool numeric = false;
        std::vector<double> numbers;
        std::vector<std::uint32_t> codes;
        std::vector<QString> dictionary;
        QHash<QString, std::uint32_t> lookup;
        QHash<QByteArray, std::uint32_t> rawLookup;
    };
    std::uint32_t intern(Column &c, const QString &value);

    std::vector<GisField> m_fields;
    std::vector<Column> m_columns;
    QHash<QString, int> m_fieldIndex; // lower-case name -> index
    std::uint32_t m_rows = 0;
};

} // namespace gis
