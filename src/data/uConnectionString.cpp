/*
 * Takes an OLE DB connection string apart into key and value pairs, and writes the one for a
 * dataset. The constructor walks the text once from left to right and keeps the pairs in their
 * order, repeated keys included. Lookups scan that list and take the first key that matches, and
 * the Data Source found this way is resolved to a file starting from the current folder.
 */
#include "data/uConnectionString.h"

#include "common/uPathResolver.h"

#include <QDir>
#include <QStringList>

namespace data {
namespace {

/// Whether `text` at `pos` starts a property "Key=" (letters, digits, spaces and a few
/// marks before the equals sign).
bool startsProperty(const QString &text, int pos)
{
    // Decides whether a semicolon ends an unquoted value. In "C:\a;b\x.mdb;Mode=Read" the text
    // after the first semicolon meets a backslash before any "=", so that semicolon belongs to the
    // path; after the second comes "Mode=", so the value ends there.
    int i = pos;
    while (i < text.size() && text[i].isSpace())
        ++i;
    const int keyStart = i;
    while (i < text.size() && text[i] != QLatin1Char('=') && text[i] != QLatin1Char(';')) {
        const QChar c = text[i];
        // The colon and the apostrophe are needed for keys such as "Jet OLEDB:Don't Copy Locale on
        // Compact".
        if (!(c.isLetterOrNumber() || c == QLatin1Char(' ') || c == QLatin1Char(':') || c == QLatin1Char('\'')
              || c == QLatin1Char('_') || c == QLatin1Char('.')))
            return false;
        ++i;
    }
    return i < text.size() && text[i] == QLatin1Char('=') && i > keyStart;
}

} // namespace

ConnectionString::ConnectionString(const QString &text)
{
    int i = 0;
    const int n = static_cast<int>(text.size());
    while (i < n) {
        while (i < n && (text[i].isSpace() || text[i] == QLatin1Char(';')))
            ++i;
        if (i >= n)
            break;
        const int eq = static_cast<int>(text.indexOf(QLatin1Char('='), i));
        const int semi = static_cast<int>(text.indexOf(QLatin1Char(';'), i));
        // In "Foo;Bar=1" the semicolon comes before the equals sign, so Foo is stored with a null
        // value and reading goes on at Bar.
        if (eq < 0 || (semi >= 0 && semi < eq)) {
            // A piece without "=": kept as a key without value.
            const int end = semi < 0 ? n : semi;
            m_properties.push_back({text.mid(i, end - i).trimmed(), QString()});
            i = end + 1;
            continue;
        }
        const QString key = text.mid(i, eq - i).trimmed();
        i = eq + 1;
        while (i < n && text[i] == QLatin1Char(' '))
            ++i;
        QString value;
        if (i < n && (text[i] == QLatin1Char('"') || text[i] == QLatin1Char('\''))) {
            const QChar quote = text[i++];
            while (i < n) {
                // A doubled quote stands for one and the value goes on; a single one ends it. So
                // "" right after the equals sign is an empty value, and a value whose closing
                // quote is missing runs to the end of the text.
                if (text[i] == quote) {
                    if (i + 1 < n && text[i + 1] == quote) {
                        value += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text[i++];
            }
            // Whatever stands between the closing quote and the next semicolon is dropped.
            while (i < n && text[i] != QLatin1Char(';'))
                ++i;
        } else {
            int end = i;
            while (end < n) {
                if (text[end] == QLatin1Char(';') && (end + 1 >= n || startsProperty(text, end + 1)))
                    break;
                ++end;
            }
            value = text.mid(i, end - i).trimmed();
            i = end;
        }
        m_properties.push_back({key, value});
    }
}

// An empty result may mean a missing key or an empty value; contains() tells them apart.
QString ConnectionString::value(const QString &key) const
{
    for (const auto &property : m_properties) {
        if (property.first.compare(key, Qt::CaseInsensitive) == 0)
            return property.second;
    }
    return {};
}

bool ConnectionString::contains(const QString &key) const
{
    for (const auto &property : m_properties) {
        if (property.first.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString ConnectionString::dataSourcePath() const
{
    const QString source = dataSource();
    // An empty path makes AttributeDatabase::open() report BadConnectionString.
    if (source.isEmpty())
        return {};
    return paths::resolve(QDir::currentPath(), source);
}

QString ConnectionString::forDataset(const QString &datasetRoot, const QString &projectName)
{
    static const QStringList properties = {
        QStringLiteral("Mode=Share Deny None"),
        QStringLiteral("Extended Properties=\"\""),
        QStringLiteral("Locale Identifier=1033"),
        QStringLiteral("Persist Security Info=False"),
        QStringLiteral("Jet OLEDB:System database=\"\""),
        QStringLiteral("Jet OLEDB:Registry Path=\"\""),
        QStringLiteral("Jet OLEDB:Database Password=\"\""),
        QStringLiteral("Jet OLEDB:Engine Type=4"),
        QStringLiteral("Jet OLEDB:Database Locking Mode=0"),
        QStringLiteral("Jet OLEDB:Global Partial Bulk Ops=2"),
        QStringLiteral("Jet OLEDB:Global Bulk Transactions=1"),
        QStringLiteral("Jet OLEDB:New Database Password=\"\""),
        QStringLiteral("Jet OLEDB:Create System Database=False"),
        QStringLiteral("Jet OLEDB:Encrypt Database=False"),
        QStringLiteral("Jet OLEDB:Don't Copy Locale on Compact=False"),
        QStringLiteral("Jet OLEDB:Compact Without Replica Repair=False"),
        QStringLiteral("Jet OLEDB:SFP=False"),
    };
    // Nothing is put between root and folder: "D:\Set\" and "Cave" give
    // D:\Set\AttributeData\Cave.mdb. The backslash is written on every system, and
    // dataSourcePath() copes with it when reading.
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;User ID=Admin;Data Source=") + datasetRoot
        + QStringLiteral("AttributeData\\") + projectName + QStringLiteral(".mdb;") + properties.join(QLatin1Char(';'));
}

} // namespace data
