#pragma once

// A field (column) of a recordset: its name, type and size as the database gives them, and
// the display settings a window gives it (label, width, display text).

#include <QString>
#include <QVariant>

#include <functional>

namespace data {

/// Field types, as Access knows them.
enum class FieldType {
    Boolean,  ///< Yes/No; values are bool
    Byte,     ///< 8-bit unsigned
    SmallInt, ///< Integer, 16-bit
    Integer,  ///< Long Integer, 32-bit (also whole numbers computed by a query)
    Single,
    Double,   ///< also numbers with a fraction computed by a query
    Currency,
    Decimal,
    DateTime, ///< values are QDateTime (no time zone)
    Text,     ///< size = at most this many characters
    Memo,     ///< long text
    Binary,   ///< OLE object or binary; values are QByteArray
    Guid,     ///< replication id, as text
};

/// Whether fields of this type hold long values that are never sorted (memo, OLE, binary).
bool isBlobType(FieldType type);
/// Whether fields of this type hold text.
bool isTextType(FieldType type);
/// The type's name for messages ("Text", "Memo", ...).
QString fieldTypeName(FieldType type);

/// A field of a recordset. Created by the recordset; the display settings belong to whoever
/// shows the recordset.
class Field {
public:
    /// Returns the display text of a value (null: an invalid QVariant).
    using DisplayTextHook = std::function<QString(const QVariant &value)>;

    Field(QString name, FieldType type, int size) : m_name(std::move(name)), m_type(type), m_size(size) {}

    const QString &name() const { return m_name; }
    FieldType type() const { return m_type; }
    /// Characters for Text, bytes for fixed-size types, 0 when unknown or unbounded.
    int size() const { return m_size; }
    /// Memo, OLE and binary fields: not sortable, shown through a preview.
    bool isBlob() const { return isBlobType(m_type); }

    /// The column title: the label set, else the field name.
    QString displayLabel() const { return m_label.isEmpty() ? m_name : m_label; }
    void setDisplayLabel(const QString &label) { m_label = label; }
    /// Display width in characters; 0 for the default width.
    int displayWidth() const { return m_width; }
    void setDisplayWidth(int characters) { m_width = characters; }

    /// Sets the function that turns a value into the text a grid shows; without one the
    /// value's own text is shown (see Recordset::text()).
    void setDisplayTextHook(DisplayTextHook hook) { m_hook = std::move(hook); }
    const DisplayTextHook &displayTextHook() const { return m_hook; }

private:
    QString m_name;
    FieldType m_type;
    int m_size;
    QString m_label;
    int m_width = 0;
    DisplayTextHook m_hook;
};

} // namespace data
