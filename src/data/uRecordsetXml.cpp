/*
 * Turns a recordset's rows into ADO rowset XML, as one byte array or as a file. Both public
 * functions run the same writer, which hands finished pieces to a callback, so saving to a file
 * never holds the whole text in memory. The writer first emits the schema and fixes an attribute
 * name for each field, then reuses those names in every row. The file variant writes to a
 * QSaveFile and commits after the last piece, so a cancel or an exception before that discards the
 * temporary file.
 */
#include "data/uRecordsetXml.h"

#include "data/uDataError.h"
#include "data/uNumberText.h"

#include <QDateTime>
#include <QSaveFile>

#include <functional>

namespace data {
namespace {

// Stricter than XML itself: a colon is refused, and so is a name starting with "xml" in any case,
// which the standard reserves. "Qty_2" passes, "Unit Price" fails at the space and "XmlData" at
// its prefix.
bool isXmlName(const QString &name)
{
    if (name.isEmpty() || !(name[0].isLetter() || name[0] == QLatin1Char('_')))
        return false;
    if (name.startsWith(QLatin1String("xml"), Qt::CaseInsensitive))
        return false;
    for (const QChar c : name) {
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-') || c == QLatin1Char('.')))
            return false;
    }
    return true;
}

// Escapes both kinds of quote, so the result fits an attribute delimited by either; the writer
// here uses single quotes.
QString escapeAttribute(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '\'':
            out += QLatin1String("&apos;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        default:
            // Control characters become numeric references, a line feed for example &#xa;, because
            // a parser turns a literal tab or line break in an attribute into a space. U+FFFE and
            // U+FFFF are not XML characters and become a question mark.
            if (c.unicode() < 0x20)
                out += QStringLiteral("&#x%1;").arg(c.unicode(), 0, 16);
            else if (c.unicode() == 0xFFFE || c.unicode() == 0xFFFF)
                out += QLatin1Char('?');
            else
                out += c;
        }
    }
    return out;
}

// The declared type has to agree with the form xmlValue() writes: bin.hex goes with hexadecimal
// digits, dateTime with the "T" form.
QString datatype(const Field &field)
{
    switch (field.type()) {
    case FieldType::Boolean:
        return QStringLiteral("<s:datatype dt:type='boolean' dt:maxLength='2' rs:fixedlength='true'/>");
    case FieldType::Byte:
        return QStringLiteral("<s:datatype dt:type='ui1' dt:maxLength='1' rs:precision='3' rs:fixedlength='true'/>");
    case FieldType::SmallInt:
        return QStringLiteral("<s:datatype dt:type='i2' dt:maxLength='2' rs:precision='5' rs:fixedlength='true'/>");
    case FieldType::Integer:
        return QStringLiteral("<s:datatype dt:type='int' dt:maxLength='4' rs:precision='10' rs:fixedlength='true'/>");
    case FieldType::Single:
        return QStringLiteral("<s:datatype dt:type='r4' dt:maxLength='4' rs:precision='7' rs:fixedlength='true'/>");
    case FieldType::Double:
        return QStringLiteral("<s:datatype dt:type='float' dt:maxLength='8' rs:precision='15' rs:fixedlength='true'/>");
    case FieldType::Currency:
        return QStringLiteral("<s:datatype dt:type='i8' rs:dbtype='currency' dt:maxLength='8' rs:precision='19' "
                              "rs:fixedlength='true'/>");
    case FieldType::Decimal:
        return QStringLiteral("<s:datatype dt:type='number' rs:dbtype='numeric' dt:maxLength='19' rs:scale='0' "
                              "rs:precision='18' rs:fixedlength='true'/>");
    case FieldType::DateTime:
        return QStringLiteral("<s:datatype dt:type='dateTime' rs:dbtype='variantdate' dt:maxLength='16' "
                              "rs:fixedlength='true'/>");
    case FieldType::Text:
        // A text field without a positive size is declared with 255 characters.
        return QStringLiteral("<s:datatype dt:type='string' dt:maxLength='%1'/>").arg(field.size() > 0 ? field.size() : 255);
    case FieldType::Memo:
        return QStringLiteral("<s:datatype dt:type='string' dt:maxLength='536870910' rs:long='true'/>");
    case FieldType::Binary:
        return QStringLiteral("<s:datatype dt:type='bin.hex' dt:maxLength='1073741823' rs:long='true'/>");
    case FieldType::Guid:
        return QStringLiteral("<s:datatype dt:type='uuid' dt:maxLength='16' rs:fixedlength='true'/>");
    }
    return {};
}

// Expects a cell that is not Null: a Null Boolean would come out as "False", so the caller skips
// such cells first.
QString xmlValue(const Recordset &rs, int row, int field)
{
    const QVariant value = rs.value(row, field);
    switch (rs.field(field).type()) {
    case FieldType::Boolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::DateTime:
        // The time is written even at midnight: 2024-03-05 gives 2024-03-05T00:00:00, where the
        // recordset's own text may be the bare date.
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss"));
    case FieldType::Binary:
        return QString::fromLatin1(value.toByteArray().toHex());
    case FieldType::Single:
    case FieldType::Double:
    case FieldType::Currency:
    case FieldType::Decimal:
        return numberText(value.toDouble());
    default:
        return rs.text(row, field);
    }
}

// Rows per piece and between progress calls. With 1300 rows, pieces leave after rows 512 and 1024,
// and the last 276 go with the closing tags.
constexpr int kProgressRows = 512;

/// Makes the XML text of `rs` piece by piece: `take` receives each piece (the schema, then
/// the rows a few hundred at a time, then the end). False when `progress` cancelled.
bool writeAdoXml(const Recordset &rs, const std::function<void(const QByteArray &piece)> &take, const RowProgress &progress)
{
    QString xml;
    xml += QStringLiteral("<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'\n"
                          "\txmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'\n"
                          "\txmlns:rs='urn:schemas-microsoft-com:rowset'\n"
                          "\txmlns:z='#RowsetSchema'>\n"
                          "<s:Schema id='RowsetSchema'>\n"
                          "\t<s:ElementType name='row' content='eltOnly'>\n");
    // Indexed by field, so that the rows use exactly the names the schema declares.
    QStringList attributeNames;
    for (int f = 0; f < rs.fieldCount(); ++f) {
        const Field &field = rs.field(f);
        const bool plain = isXmlName(field.name());
        // A field "Unit Price" at index 2 is written as c2, with its real name in rs:name.
        const QString name = plain ? field.name() : QStringLiteral("c%1").arg(f);
        attributeNames << name;
        xml += QStringLiteral("\t\t<s:AttributeType name='%1'").arg(escapeAttribute(name));
        if (!plain)
            xml += QStringLiteral(" rs:name='%1'").arg(escapeAttribute(field.name()));
        // rs:number counts from 1, unlike the index in the substitute names.
        xml += QStringLiteral(" rs:number='%1' rs:nullable='true' rs:writeunknown='true'>\n\t\t\t").arg(f + 1);
        xml += datatype(field);
        xml += QStringLiteral("\n\t\t</s:AttributeType>\n");
    }
    xml += QStringLiteral("\t\t<s:extends type='rs:rowbase'/>\n\t</s:ElementType>\n</s:Schema>\n<rs:data>\n");
    // The schema is not sent on its own: it waits here and leaves with the first full block of
    // rows, or with the closing tags when there are fewer.
    QByteArray out = xml.toUtf8();
    const int total = rs.recordCount();
    for (int row = 0; row < total; ++row) {
        QString line = QStringLiteral("\t<z:row");
        for (int f = 0; f < rs.fieldCount(); ++f) {
            // Leaving the attribute out keeps Null apart from an empty text, which is written as
            // an attribute with nothing between its quotes.
            if (rs.isNull(row, f))
                continue;
            line += QLatin1Char(' ') + attributeNames[f] + QStringLiteral("='") + escapeAttribute(xmlValue(rs, row, f))
                + QLatin1Char('\'');
        }
        line += QStringLiteral("/>\n");
        out += line.toUtf8();
        if ((row + 1) % kProgressRows == 0) {
            take(out);
            // The buffer is reused, so `take` must be done with the piece when it returns.
            out.resize(0);
            if (progress && !progress(row + 1, total))
                return false;
        }
    }
    out += "</rs:data>\n</xml>\n";
    take(out);
    // The end is reported even for no rows (0 of 0), and false from this last call still counts as
    // a cancel. With exactly 1024 rows the final count is reported twice.
    return !progress || progress(total, total);
}

// Only builds the error; the caller throws it. Both texts go into one arg() call, so a "%2" within
// the path is not taken for a placeholder.
DataError writeFailed(const QString &path, const QString &reason)
{
    return DataError(DataErrorKind::FileWriteFailed, QStringLiteral("The file %1 cannot be written: %2").arg(path, reason));
}

} // namespace

QByteArray recordsetToAdoXml(const Recordset &rs)
{
    QByteArray out;
    // Without a progress function nothing can cancel, so the result needs no check.
    writeAdoXml(rs, [&out](const QByteArray &piece) { out += piece; }, {});
    return out;
}

bool saveRecordsetAsAdoXml(const Recordset &recordset, const QString &path, const RowProgress &progress)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw writeFailed(path, file.errorString());
    const auto take = [&file, &path](const QByteArray &piece) {
        // The exception passes through the writer and leaves `file` uncommitted.
        if (file.write(piece) != piece.size())
            throw writeFailed(path, file.errorString());
    };
    if (!writeAdoXml(recordset, take, progress))
        return false; // the temporary file goes with `file`
    if (!file.commit())
        throw writeFailed(path, file.errorString());
    return true;
}

} // namespace data
