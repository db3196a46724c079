/*
 * Sorts field types into long values and texts and gives their names for messages.
 */
#include "data/uField.h"

namespace data {

// Not the opposite of isTextType(): Memo belongs to both groups, Binary only to this one.
bool isBlobType(FieldType type)
{
    return type == FieldType::Memo || type == FieldType::Binary;
}

// Guid counts because its values are kept as text.
bool isTextType(FieldType type)
{
    return type == FieldType::Text || type == FieldType::Memo || type == FieldType::Guid;
}

QString fieldTypeName(FieldType type)
{
    // The names follow Access, not the enum: SmallInt is "Integer" and Integer is "Long Integer".
    switch (type) {
    case FieldType::Boolean:
        return QStringLiteral("Yes/No");
    case FieldType::Byte:
        return QStringLiteral("Byte");
    case FieldType::SmallInt:
        return QStringLiteral("Integer");
    case FieldType::Integer:
        return QStringLiteral("Long Integer");
    case FieldType::Single:
        return QStringLiteral("Single");
    case FieldType::Double:
        return QStringLiteral("Double");
    case FieldType::Currency:
        return QStringLiteral("Currency");
    case FieldType::Decimal:
        return QStringLiteral("Decimal");
    case FieldType::DateTime:
        return QStringLiteral("Date/Time");
    case FieldType::Text:
        return QStringLiteral("Text");
    case FieldType::Memo:
        return QStringLiteral("Memo");
    case FieldType::Binary:
        return QStringLiteral("Binary");
    case FieldType::Guid:
        return QStringLiteral("Replication ID");
    }
    // Reached only by a value outside the enumerators listed above.
    return {};
}

} // namespace data
