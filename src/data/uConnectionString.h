#pragma once

// The OLE DB connection string the program builds for its attribute database
// ("Provider=Microsoft.Jet.OLEDB.4.0;User ID=Admin;Data Source=...;Mode=Share Deny None;...").
// Only Data Source matters here; the other properties describe the Windows provider.

#include <QString>
#include <QVector>

#include <utility>

namespace data {

class ConnectionString {
public:
    /// Parses `text`: properties "Key=Value" separated by semicolons; a value may be quoted
    /// with double or single quotes (a doubled quote inside stands for one); keys are
    /// matched without regard to case. An unquoted value runs to the next semicolon that
    /// starts another "Key=" property, so a path holding a semicolon survives.
    explicit ConnectionString(const QString &text);

    /// The value of `key` (any case), or an empty text.
    QString value(const QString &key) const;
    bool contains(const QString &key) const;
    /// The properties in order.
    const QVector<std::pair<QString, QString>> &properties() const { return m_properties; }

    /// The Data Source as written (backslashes and all).
    QString dataSource() const { return value(QStringLiteral("Data Source")); }
    /// The database file the Data Source names on this system: backslashes are separators,
    /// and each part of the path is found without regard to case when the exact name does
    /// not exist. Empty when the string has no Data Source.
    QString dataSourcePath() const;

    /// The connection string for a dataset as the program writes it: `datasetRoot` (ending
    /// in a path delimiter), "AttributeData", a backslash, `projectName`, ".mdb", then the
    /// provider's fixed properties.
    static QString forDataset(const QString &datasetRoot, const QString &projectName);

private:
    QVector<std::pair<QString, QString>> m_properties;
};

} // namespace data
