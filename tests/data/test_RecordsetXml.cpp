// Saving a recordset in ADO's XML persistence format, read back with an XML reader the way
// an ADO client reads it: the schema's attribute types, then one row element per record.
#include "data/uAttributeDatabase.h"
#include "data/uDataError.h"
#include "data/uRecordsetXml.h"

#include "DataFixtures.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

using namespace data;

namespace {

// `names` and `types` are filled by separate elements, so index k means the same field in both
// only while each AttributeType holds one datatype. A record is a hash from shown name to text,
// which lets a test tell a missing attribute from an empty one.
struct ParsedRowset {
    QStringList names;                 ///< rs:name, else name, in rs:number order
    QStringList types;                 ///< dt:type
    QList<QHash<QString, QString>> rows;
};

// One forward pass. The schema has to come before the rows, because a row's attributes are renamed
// through `realName`, which fills as the AttributeType elements go by; an attribute with no entry
// there would land under the empty key.
ParsedRowset parse(const QByteArray &xml)
{
    ParsedRowset out;
    QHash<QString, QString> realName;
    QXmlStreamReader reader(xml);
    // Elements are matched by namespace address and local name, so the prefixes the writer picks
    // do not matter.
    const QString s = QStringLiteral("uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882");
    const QString dt = QStringLiteral("uuid:C2F41010-65B3-11d1-A29F-00AA00C14882");
    const QString rs = QStringLiteral("urn:schemas-microsoft-com:rowset");
    const QString z = QStringLiteral("#RowsetSchema");
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        if (reader.namespaceUri() == s && reader.name() == QLatin1String("AttributeType")) {
            const auto a = reader.attributes();
            const QString name = a.value(QLatin1String("name")).toString();
            // A field whose name cannot be an XML name carries its true one in rs:name; where that
            // is absent the plain name is already the true one.
            const QString shown = a.hasAttribute(rs, QStringLiteral("name")) ? a.value(rs, QStringLiteral("name")).toString() : name;
            realName.insert(name, shown);
            out.names << shown;
        } else if (reader.namespaceUri() == s && reader.name() == QLatin1String("datatype")) {
            out.types << reader.attributes().value(dt, QStringLiteral("type")).toString();
        } else if (reader.namespaceUri() == z && reader.name() == QLatin1String("row")) {
            QHash<QString, QString> row;
            for (const auto &attribute : reader.attributes())
                row.insert(realName.value(attribute.name().toString()), attribute.value().toString());
            out.rows << row;
        }
    }
    // The loop also ends at the first syntax error, so only this check tells a cut or malformed
    // document from a complete one.
    EXPECT_FALSE(reader.hasError()) << qPrintable(reader.errorString());
    return out;
}

TEST(RecordsetXml, SchemaThenRowsAsAttributes)
{
    testsupport::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("site.sqlite"));
    ASSERT_TRUE(datatest::makeExcavationCopy(path));
    // The values are picked to strain the writer: a date before 1900, True as -1, markup
    // characters, both kinds of quote and a zero byte. The doubled '' is SQL's way to write one
    // quote, and \n is a real line break in the stored text.
    ASSERT_TRUE(datatest::execSql(path, {QStringLiteral("CREATE TABLE Odd (\"When\" DATETIME, Ok BOOLEAN, Price CURRENCY, "
                                                        "Note LONGTEXT, Pic LONGBINARY)"),
                                         QStringLiteral("INSERT INTO Odd VALUES ('1760-06-05 13:05:00',-1,6.23,"
                                                        "'a <b> & \"c\" ''d''\nline',x'00ff')")}));
    AttributeDatabase db;
    db.openCopy(path);
    auto finds = db.openRecordset(datatest::allFindsSql());
    finds->setFilter(QStringLiteral("[Deposit]=102 Or [Deposit]=202"));
    finds->setSort(QStringLiteral("[Object Number] DESC"));

    // The filter and the sort are set before the save, so the XML must follow what the recordset
    // shows and not the table behind it.
    const ParsedRowset parsed = parse(recordsetToAdoXml(*finds));
    ASSERT_EQ(parsed.names.size(), 32);
    EXPECT_EQ(parsed.names[2], QStringLiteral("Object Number"));
    EXPECT_EQ(parsed.types[2], QStringLiteral("int"));
    EXPECT_EQ(parsed.types[28], QStringLiteral("string"));
    EXPECT_EQ(parsed.types[29], QStringLiteral("float"));
    ASSERT_EQ(parsed.rows.size(), 4); // the filtered rows, in the sorted order
    EXPECT_EQ(parsed.rows[0].value(QStringLiteral("Object Number")), QStringLiteral("9005"));
    EXPECT_EQ(parsed.rows[1].value(QStringLiteral("Material")), QStringLiteral("O'Brien's metal"));
    EXPECT_FALSE(parsed.rows[0].contains(QStringLiteral("Material"))); // Null is left out
    // value() gives an empty string for a missing key too, so this line passes either way; the
    // contains() check after it proves that the attribute was written.
    EXPECT_EQ(parsed.rows[0].value(QStringLiteral("FindDescription")), QString()); // "" is kept
    EXPECT_TRUE(parsed.rows[0].contains(QStringLiteral("FindDescription")));

    auto odd = db.openRecordset(QStringLiteral("SELECT * FROM Odd"));
    const QString file = dir.filePath(QStringLiteral("odd.xml"));
    saveRecordsetAsAdoXml(*odd, file);
    const ParsedRowset o = parse(testsupport::readFile(file));
    // Currency is declared as i8, yet its value below is the decimal text 6.23 and not a scaled
    // whole number.
    EXPECT_EQ(o.types, (QStringList{"dateTime", "boolean", "i8", "string", "bin.hex"}));
    ASSERT_EQ(o.rows.size(), 1);
    EXPECT_EQ(o.rows[0].value(QStringLiteral("When")), QStringLiteral("1760-06-05T13:05:00"));
    EXPECT_EQ(o.rows[0].value(QStringLiteral("Ok")), QStringLiteral("True"));
    EXPECT_EQ(o.rows[0].value(QStringLiteral("Price")), QStringLiteral("6.23"));
    // An XML reader turns a raw line break inside an attribute into a space, so it comes back only
    // if it was written as a character reference.
    EXPECT_EQ(o.rows[0].value(QStringLiteral("Note")), QStringLiteral("a <b> & \"c\" 'd'\nline"));
    EXPECT_EQ(o.rows[0].value(QStringLiteral("Pic")), QStringLiteral("00ff"));

    // Cancelled by its progress, a save leaves the older file as it was and nothing beside it.
    const QByteArray before = testsupport::readFile(file);
    EXPECT_FALSE(saveRecordsetAsAdoXml(*finds, file, [](int, int) { return false; }));
    EXPECT_EQ(testsupport::readFile(file), before);
    // Hidden files are listed as well, so a temporary file with a name such as odd.xml.tmp would
    // show up whatever its attributes.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("odd*")}, QDir::Files | QDir::Hidden), QStringList{"odd.xml"});
    int reports = 0;
    // Returning false cancels, so a count above the total would make the save return false and
    // fail the test.
    EXPECT_TRUE(saveRecordsetAsAdoXml(*finds, file, [&reports](int written, int total) {
        ++reports;
        return written <= total;
    }));
    EXPECT_GE(reports, 1);
    // Saving to a file and building in memory must give the same bytes for the same recordset.
    EXPECT_EQ(testsupport::readFile(file), recordsetToAdoXml(*finds));

    // A folder cannot be written over; no half file is left.
    EXPECT_THROW(saveRecordsetAsAdoXml(*odd, dir.path()), DataError);
    EXPECT_THROW(saveRecordsetAsAdoXml(*odd, dir.filePath(QStringLiteral("no/such/folder/x.xml"))), DataError);
}

} // namespace
