/*
 * Moves tables between an SQLite database and a JSON data package with one CSV file per table. For
 * export, packageTables() describes the tables and picks their file names, writeTableCsv() writes
 * the rows, and tableResource() and savedQueries() give the JSON. For import, ensurePackageCopy()
 * returns a current cached copy or has importDataPackage() build one on a worker thread, under a
 * temporary name that is changed when it is complete. Both directions must keep the same cell
 * forms: nothing for NULL, a quoted empty value for an empty text, true/false, Base64 for blobs.
 * The "delvescope" objects carry the SQL and declared types from which the import rebuilds the
 * tables.
 */
#include "data/uTablePackage.h"

#include "data/SqliteHandles.h"
#include "data/uDataError.h"
#include "data/uJetSql.h"
#include "data/uMdbCache.h"

#include "common/Job.h"
#include "common/ThreadPools.h"
#include "common/Sha256.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <charconv>
#include <exception>
#include <cstdio>

namespace data {
namespace {

// NULL and an empty text both give an empty string here, so a caller that must tell them apart
// checks the column type first, as savedQueries() does. The result is a copy and outlives the next
// step of the statement.
QString text(sqlite3_stmt *stmt, int column)
{
    const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
    return t ? QString::fromUtf8(t) : QString();
}

// Takes several statements at once, separated by semicolons; the first that fails ends the run and
// throws.
void exec(sqlite3 *db, const QString &sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        // The message is copied before it is freed, because SQLite allocated it and the exception
        // needs it afterwards.
        const QString why = QString::fromUtf8(error ? error : "unknown error");
        sqlite3_free(error);
        throw DataError(DataErrorKind::CacheUnwritable, QStringLiteral("The copy of the tables cannot be written: %1").arg(why));
    }
}

// Sorts a declared type much as SQLite's affinity rules do, by parts of its name: "BIGINT" is
// Integer, "VARBINARY(16)" Binary, "DECIMAL(18,4)" Number, and whatever matches nothing is Text.
// Export and import both go through here, so a column is written and read as the same kind; a
// change affects packages that already exist.
PackageColumnKind kindOf(const QString &declared)
{
    const QString t = declared.toUpper();
    if (t == QLatin1String("BOOLEAN"))
        return PackageColumnKind::Boolean;
    if (t == QLatin1String("DATETIME"))
        return PackageColumnKind::DateTime;
    if (t.contains(QLatin1String("BINARY")) || t.contains(QLatin1String("BLOB")))
        return PackageColumnKind::Binary;
    if (t.contains(QLatin1String("INT")))
        return PackageColumnKind::Integer;
    if (t.contains(QLatin1String("DOUB")) || t.contains(QLatin1String("FLOA")) || t.contains(QLatin1String("REAL"))
        || t.startsWith(QLatin1String("CURRENCY")) || t.startsWith(QLatin1String("DECIMAL")) || t.startsWith(QLatin1String("NUMERIC")))
        return PackageColumnKind::Number;
    return PackageColumnKind::Text;
}

/// A file name part that is safe on every system: letters and digits of ASCII, "-", "_", ".".
QString safeName(const QString &name)
{
    QString out;
    for (const QChar c : name) {
        // A dot is replaced too, so the only dot in an exported path is the one before "csv".
        // "Order Details" and "Order_Details" come out alike; packageTables() tells them apart
        // with a number.
        const bool ok = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                        || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') || c == QLatin1Char('_');
        out += ok ? c : QLatin1Char('_');
    }
    return out.isEmpty() ? QStringLiteral("table") : out;
}

// Describes a column twice: in the general terms of the schema, and with its declared type under
// "delvescope". The import uses the second, since "string" stands for both texts and blobs.
QJsonObject fieldDescriptor(const PackageColumn &column)
{
    QJsonObject field{{QStringLiteral("name"), column.name}};
    switch (column.kind) {
    case PackageColumnKind::Text: field.insert(QStringLiteral("type"), QStringLiteral("string")); break;
    case PackageColumnKind::Integer: field.insert(QStringLiteral("type"), QStringLiteral("integer")); break;
    case PackageColumnKind::Number: field.insert(QStringLiteral("type"), QStringLiteral("number")); break;
    case PackageColumnKind::Boolean:
        field.insert(QStringLiteral("type"), QStringLiteral("boolean"));
        // These must stay the very words writeTableCsv() writes and importTable() accepts.
        field.insert(QStringLiteral("trueValues"), QJsonArray{QStringLiteral("true")});
        field.insert(QStringLiteral("falseValues"), QJsonArray{QStringLiteral("false")});
        break;
    case PackageColumnKind::DateTime:
        field.insert(QStringLiteral("type"), QStringLiteral("datetime"));
        field.insert(QStringLiteral("format"), QStringLiteral("%Y-%m-%dT%H:%M:%S")); // no time zone: as recorded
        break;
    case PackageColumnKind::Binary:
        field.insert(QStringLiteral("type"), QStringLiteral("string"));
        field.insert(QStringLiteral("format"), QStringLiteral("binary"));
        break;
    }
    field.insert(QStringLiteral("delvescope"), QJsonObject{{QStringLiteral("type"), column.declaredType}});
    return field;
}

// Without a precision, to_chars gives the shortest text that reads back as the same double,
// whatever the locale: 0.1 stays "0.1". The general format turns to an exponent for very large
// values, so 64 bytes are ample, where 1e300 in fixed form would take 301 digits.
void appendNumber(QByteArray &out, double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general);
    out.append(buffer, result.ptr - buffer);
}

/// The datetime text of the copy ("yyyy-MM-dd hh:mm:ss") in ISO 8601 ("yyyy-MM-ddThh:mm:ss").
void appendDateTime(QByteArray &out, const char *value, int size)
{
    // `out` already holds earlier cells, so positions within the value count from here.
    const qsizetype start = out.size();
    out.append(value, size);
    // Index 10 is the place right after yyyy-MM-dd. "2024-03-05 14:30:00" gets its T there; a bare
    // date has just 10 characters and stays as it is.
    if (size > 10 && out.at(start + 10) == ' ')
        out[start + 10] = 'T';
}

QString displayPath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

// Quotes a value only where needed and doubles the quotes inside it: 5" pipe becomes "5"" pipe".
// Plain values, the common case, are appended in one piece.
void appendCsvText(QByteArray &out, QByteArrayView text)
{
    // An empty text is always quoted, because an empty cell without quotes means NULL to the
    // import.
    bool quote = text.isEmpty();
    for (const char c : text) {
        if (c == ',' || c == '"' || c == '\n' || c == '\r') {
            quote = true;
            break;
        }
    }
    if (!quote) {
        out.append(text.data(), text.size());
        return;
    }
    out.append('"');
    for (const char c : text) {
        if (c == '"')
            out.append('"');
        out.append(c);
    }
    out.append('"');
}

bool CsvReader::next(std::vector<CsvField> &fields)
{
    fields.clear();
    if (m_pos >= m_bytes.size())
        return false;
    // Kept apart from m_line, which moves on when a quoted value spans several lines.
    m_recordLine = m_line;
    const char *p = m_bytes.data();
    const qsizetype n = m_bytes.size();
    CsvField field;
    while (true) {
        // A quote opens a quoted value only as the first character of a field; further in, it is
        // ordinary text.
        if (m_pos < n && p[m_pos] == '"') {
            field.quoted = true;
            ++m_pos;
            while (true) {
                if (m_pos >= n)
                    throw DataError(DataErrorKind::Damaged, QStringLiteral("a quoted value that starts on line %1 is not closed")
                                                                .arg(m_recordLine));
                const char c = p[m_pos++];
                if (c == '"') {
                    // Two quotes in a row stand for one quote in the value; a single one closes
                    // it.
                    if (m_pos < n && p[m_pos] == '"') {
                        field.text.append('"');
                        ++m_pos;
                        continue;
                    }
                    break;
                }
                // Counting line feeds alone makes a CR LF inside quotes count as one line.
                if (c == '\n')
                    ++m_line;
                field.text.append(c);
            }
        }
        // Up to the next comma or line end.
        const qsizetype start = m_pos;
        // This also runs after a closing quote, so characters between it and the comma are added
        // to the value: "ab"c gives abc.
        while (m_pos < n && p[m_pos] != ',' && p[m_pos] != '\n' && p[m_pos] != '\r')
            ++m_pos;
        field.text.append(p + start, m_pos - start);
        fields.push_back(std::move(field));
        // Starts the next field afresh, above all with its quoted mark cleared.
        field = CsvField();
        // The last record needs no line end, and after a final comma one more empty field has been
        // added.
        if (m_pos >= n)
            return true;
        const char end = p[m_pos++];
        if (end == ',')
            continue;
        // CR LF, a lone CR and a lone LF each end one record.
        if (end == '\r' && m_pos < n && p[m_pos] == '\n')
            ++m_pos;
        ++m_line;
        return true;
    }
}

// Lists the tables in the order of the schema table, with all that the writer and the JSON need.
// The two bookkeeping tables are left out because importDataPackage() creates them itself and
// would otherwise find them already there.
std::vector<PackageTable> packageTables(sqlite3 *db)
{
    std::vector<PackageTable> tables;
    const SqliteStatement list = prepareStatement(
        db, "SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' "
            "AND name NOT IN ('delvescope_import', 'delvescope_queries') ORDER BY rowid");
    if (!list)
        throw DataError(DataErrorKind::SqlError, QString::fromUtf8(sqlite3_errmsg(db)));
    // Names taken so far, in lower case, so that two files never differ by case alone, which some
    // file systems cannot hold.
    QSet<QString> used;
    while (sqlite3_step(list.get()) == SQLITE_ROW) {
        PackageTable table;
        table.name = text(list.get(), 0);
        table.createSql = text(list.get(), 1);
        QString base = safeName(table.name);
        QString unique = base;
        // Numbering starts at 2: "Order Details" followed by "Order_Details" gives
        // Order_Details.csv and Order_Details-2.csv.
        for (int k = 2; used.contains(unique.toLower()); ++k)
            unique = QStringLiteral("%1-%2").arg(base).arg(k);
        used.insert(unique.toLower());
        table.resourceName = unique.toLower();
        table.path = QStringLiteral("tables/%1.csv").arg(unique);
        const SqliteStatement info = prepareStatement(
            db, QStringLiteral("PRAGMA table_info(%1)").arg(sqliteQuotedName(table.name)).toUtf8());
        while (info && sqlite3_step(info.get()) == SQLITE_ROW) {
            PackageColumn column;
            column.name = text(info.get(), 1);
            column.declaredType = text(info.get(), 2);
            column.kind = kindOf(column.declaredType);
            table.columns.push_back(column);
        }
        // Indexes that SQLite makes by itself for PRIMARY KEY and UNIQUE have no SQL; they come
        // back with the CREATE TABLE statement and must not be listed.
        const SqliteStatement indexes = prepareStatement(db, "SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ? "
                                                             "AND sql IS NOT NULL ORDER BY rowid");
        const QByteArray name = table.name.toUtf8();
        sqlite3_bind_text(indexes.get(), 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(indexes.get()) == SQLITE_ROW)
            table.indexSql << text(indexes.get(), 0);
        tables.push_back(std::move(table));
    }
    return tables;
}

// Writes the header and all rows and returns the number of rows, header not counted. It writes
// straight to `path`, so an exception, JobCancelled included, leaves there what was written so
// far. `sha256` may be null and is set only on success.
qint64 writeTableCsv(sqlite3 *db, const PackageTable &table, const QString &path, const std::function<bool()> &cancelled,
                     QString *sha256)
{
    Sha256 hash;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw DataError(DataErrorKind::FileWriteFailed,
                        QStringLiteral("The file %1 cannot be written: %2").arg(displayPath(path), file.errorString()));
    QByteArray out;
    out.reserve(1 << 20);
    // The columns are selected by name in the order of table.columns, so result column c belongs
    // to the kind at index c.
    QStringList quoted;
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
        if (c > 0)
            out.append(',');
        appendCsvText(out, table.columns[c].name.toUtf8());
        quoted << sqliteQuotedName(table.columns[c].name);
    }
    out.append("\r\n");
    const SqliteStatement rows = prepareStatement(
        db, QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(quoted.join(QLatin1Char(',')), sqliteQuotedName(table.name)).toUtf8());
    if (!rows)
        throw DataError(DataErrorKind::SqlError,
                        QStringLiteral("The table %1 cannot be read: %2").arg(table.name, QString::fromUtf8(sqlite3_errmsg(db))));
    // The hash takes in the very bytes that go to the file, so the file need not be read again.
    const auto flush = [&] {
        if (sha256)
            hash.add(out);
        if (file.write(out) != out.size())
            throw DataError(DataErrorKind::FileWriteFailed,
                            QStringLiteral("The file %1 cannot be written: %2").arg(displayPath(path), file.errorString()));
        out.clear();
    };
    qint64 count = 0;
    int step = SQLITE_ROW;
    const int columns = int(table.columns.size());
    while ((step = sqlite3_step(rows.get())) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            if (c > 0)
                out.append(',');
            // Asked before the value is fetched, because fetching can convert it and make the
            // reported type meaningless.
            const int type = sqlite3_column_type(rows.get(), c);
            // Nothing is written between the commas: this is the form of NULL.
            if (type == SQLITE_NULL)
                continue;
            const PackageColumnKind kind = table.columns[std::size_t(c)].kind;
            // SQLite lets a column hold values of other types, so the stored type decides the
            // form, and the declared kind only singles out Booleans and dates. Any number but 0 is
            // true, -1 included.
            if (kind == PackageColumnKind::Boolean && type != SQLITE_TEXT && type != SQLITE_BLOB) {
                out.append(sqlite3_column_int64(rows.get(), c) != 0 ? "true" : "false");
            } else if (type == SQLITE_INTEGER) {
                out.append(QByteArray::number(sqlite3_column_int64(rows.get(), c)));
            } else if (type == SQLITE_FLOAT) {
                appendNumber(out, sqlite3_column_double(rows.get(), c));
            } else if (type == SQLITE_BLOB) {
                const auto *bytes = static_cast<const char *>(sqlite3_column_blob(rows.get(), c));
                const int size = sqlite3_column_bytes(rows.get(), c);
                // The blob is encoded straight from SQLite's memory, which holds until the next
                // step. Base64 has no character that calls for quotes, so only an empty blob gets
                // them and thereby stays apart from NULL.
                const QByteArray encoded = QByteArray::fromRawData(bytes, size).toBase64();
                appendCsvText(out, encoded);
            } else {
                const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(rows.get(), c));
                // Asked after the text was fetched, so that it is the length of the UTF-8 form.
                const int size = sqlite3_column_bytes(rows.get(), c);
                if (kind == PackageColumnKind::DateTime) {
                    appendDateTime(out, t, size);
                } else {
                    appendCsvText(out, QByteArrayView(t, size));
                }
            }
        }
        out.append("\r\n");
        ++count;
        // The buffer thus holds at most about 1 MiB and one row, however large the table.
        if (out.size() > (1 << 20))
            flush();
        // Asked between whole rows, at every 4096th; a table with fewer rows is written without
        // asking.
        if (cancelled && count % 4096 == 0 && cancelled())
            throw concurrency::JobCancelled();
    }
    // The loop ends on any result but a row. Without this check, a read error halfway would pass
    // for the end of the table.
    if (step != SQLITE_DONE)
        throw DataError(DataErrorKind::SqlError,
                        QStringLiteral("The table %1 cannot be read: %2").arg(table.name, QString::fromUtf8(sqlite3_errmsg(db))));
    // Writes the rest, which for a table without rows is the header alone.
    flush();
    // QFile buffers its writes, so a full disk may show only here.
    if (!file.flush())
        throw DataError(DataErrorKind::FileWriteFailed,
                        QStringLiteral("The file %1 cannot be written: %2").arg(displayPath(path), file.errorString()));
    if (sha256)
        *sha256 = hash.hex();
    return count;
}

// The general keys describe the CSV file to any reader of data packages. The "delvescope" object
// holds what importTable() needs besides: the table's real name, its CREATE statement and its
// indexes.
QJsonObject tableResource(const PackageTable &table, qint64 rows)
{
    QJsonArray fields;
    for (const PackageColumn &column : table.columns)
        fields.append(fieldDescriptor(column));
    QJsonObject schema{{QStringLiteral("fields"), fields}, {QStringLiteral("missingValues"), QJsonArray{QString()}}};
    QJsonObject own{{QStringLiteral("table"), table.name}, {QStringLiteral("create"), table.createSql},
                    {QStringLiteral("rows"), rows}};
    // The key is left out when there are no indexes; the import reads a missing key as an empty
    // list.
    if (!table.indexSql.isEmpty())
        own.insert(QStringLiteral("indexes"), QJsonArray::fromStringList(table.indexSql));
    return QJsonObject{
        {QStringLiteral("name"), table.resourceName},
        {QStringLiteral("title"), table.name},
        {QStringLiteral("path"), table.path},
        {QStringLiteral("profile"), QStringLiteral("tabular-data-resource")},
        {QStringLiteral("format"), QStringLiteral("csv")},
        {QStringLiteral("mediatype"), QStringLiteral("text/csv")},
        {QStringLiteral("encoding"), QStringLiteral("utf-8")},
        {QStringLiteral("dialect"), QJsonObject{{QStringLiteral("delimiter"), QStringLiteral(",")},
                                                {QStringLiteral("lineTerminator"), QStringLiteral("\r\n")},
                                                {QStringLiteral("quoteChar"), QStringLiteral("\"")},
                                                {QStringLiteral("doubleQuote"), true},
                                                {QStringLiteral("header"), true}}},
        {QStringLiteral("schema"), schema},
        {QStringLiteral("delvescope"), own},
    };
}

// A database without the delvescope_queries table gives an empty list of queries, not an error,
// because its statement then fails to prepare.
QJsonObject savedQueries(sqlite3 *db)
{
    QJsonArray views;
    const SqliteStatement list = prepareStatement(db, "SELECT name, sql FROM sqlite_master WHERE type = 'view' ORDER BY rowid");
    while (list && sqlite3_step(list.get()) == SQLITE_ROW)
        views.append(QJsonObject{{QStringLiteral("name"), text(list.get(), 0)}, {QStringLiteral("sql"), text(list.get(), 1)}});
    QJsonArray queries;
    const SqliteStatement saved = prepareStatement(db, "SELECT name, jet_sql, problem FROM delvescope_queries ORDER BY rowid");
    while (saved && sqlite3_step(saved.get()) == SQLITE_ROW) {
        QJsonObject query{{QStringLiteral("name"), text(saved.get(), 0)}, {QStringLiteral("jetSql"), text(saved.get(), 1)}};
        // The key is present only for a stored problem; importDataPackage() turns its absence back
        // into NULL.
        if (sqlite3_column_type(saved.get(), 2) != SQLITE_NULL)
            query.insert(QStringLiteral("problem"), text(saved.get(), 2));
        queries.append(query);
    }
    return QJsonObject{{QStringLiteral("views"), views}, {QStringLiteral("queries"), queries}};
}

namespace {

/// Reads one table's CSV file into its table of `db`.
void importTable(sqlite3 *db, const QJsonObject &resource, const QString &folder, const ImportProgress &progress)
{
    // The order matters: the table is made first, then the INSERT is prepared against it, then the
    // rows go in, and the indexes come last.
    const QJsonObject own = resource.value(QStringLiteral("delvescope")).toObject();
    const QString name = own.value(QStringLiteral("table")).toString();
    const QString relative = resource.value(QStringLiteral("path")).toString();
    const QString create = own.value(QStringLiteral("create")).toString();
    // Checked before the table is made. Two dots anywhere in the path are refused, even inside a
    // file name; exported paths have none, as safeName() replaces dots.
    if (name.isEmpty() || relative.isEmpty() || create.isEmpty() || relative.contains(QLatin1String("..")))
        throw DataError(DataErrorKind::Damaged, QStringLiteral("The table list of the archive is damaged: an entry names no table or file."));
    const QString path = QDir(folder).filePath(relative);
    exec(db, create);
    std::vector<PackageColumnKind> kinds;
    QStringList names;
    for (const QJsonValue &f : resource.value(QStringLiteral("schema")).toObject().value(QStringLiteral("fields")).toArray()) {
        const QJsonObject field = f.toObject();
        names << field.value(QStringLiteral("name")).toString();
        // The kind comes from the declared type, not from the schema's general type, which does
        // not tell blobs from texts.
        kinds.push_back(kindOf(field.value(QStringLiteral("delvescope")).toObject().value(QStringLiteral("type")).toString()));
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DataError(DataErrorKind::FileUnreadable,
                        QStringLiteral("The table file %1 cannot be read: %2").arg(displayPath(path), file.errorString()));
    // Mapping spares a copy of the file in memory; where it fails, the file is read whole. The
    // reader works on a view, so `file` and `whole` must outlive it.
    const uchar *mapped = file.map(0, file.size());
    QByteArray whole;
    QByteArrayView bytes;
    if (mapped) {
        bytes = QByteArrayView(reinterpret_cast<const char *>(mapped), file.size());
    } else {
        whole = file.readAll();
        bytes = whole;
    }
    const auto damaged = [&](qint64 line, const QString &why) {
        return DataError(DataErrorKind::Damaged,
                         QStringLiteral("The table file %1 is damaged at line %2: %3").arg(displayPath(path)).arg(line).arg(why));
    };
    CsvReader reader(bytes);
    std::vector<CsvField> fields;
    try {
        if (!reader.next(fields))
            throw damaged(1, QStringLiteral("it has no header row"));
    } catch (const DataError &error) {
        throw damaged(1, error.message());
    }
    QStringList header;
    for (const CsvField &f : fields)
        header << QString::fromUtf8(f.text);
    // Values are bound by position, so names must agree in order and in case; swapped columns
    // would otherwise be filled with each other's values.
    if (header != names)
        throw damaged(1, QStringLiteral("its header row is not the table's fields"));
    QStringList marks;
    QStringList quotedNames;
    // For three fields this makes ?,?,? and the three quoted names in the same order.
    for (const QString &n : names) {
        marks << QStringLiteral("?");
        quotedNames << sqliteQuotedName(n);
    }
    const QByteArray insertSql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                     .arg(sqliteQuotedName(name), quotedNames.join(QLatin1Char(',')), marks.join(QLatin1Char(',')))
                                     .toUtf8();
    const SqliteStatement insert = prepareStatement(db, insertSql);
    if (!insert)
        throw DataError(DataErrorKind::CacheUnwritable,
                        QStringLiteral("The copy of the tables cannot be written: %1").arg(QString::fromUtf8(sqlite3_errmsg(db))));
    qint64 rows = 0;
    QByteArray decoded;
    while (true) {
        try {
            if (!reader.next(fields))
                break;
        } catch (const DataError &error) {
            // The reader knows only bytes, so the file's name and the line are added here.
            throw damaged(reader.line(), error.message());
        }
        // Resetting the statement keeps its bindings, so a short record would silently take its
        // last values from the row before; a long one would run past `kinds`.
        if (fields.size() != kinds.size())
            throw damaged(reader.line(), QStringLiteral("it has %1 values where the table has %2 fields").arg(fields.size()).arg(kinds.size()));
        for (std::size_t c = 0; c < fields.size(); ++c) {
            CsvField &f = fields[c];
            // SQLite counts parameters from 1.
            const int index = int(c) + 1;
            // The counterpart of appendCsvText(): nothing between the commas is NULL, while a pair
            // of quotes goes on as an empty value.
            if (f.text.isEmpty() && !f.quoted) {
                sqlite3_bind_null(insert.get(), index);
                continue;
            }
            switch (kinds[c]) {
            case PackageColumnKind::Boolean:
                // True is stored as -1, the number the filter language uses for it as well. Other
                // words, such as "TRUE" or "1", are refused.
                if (f.text == "true")
                    sqlite3_bind_int64(insert.get(), index, -1);
                else if (f.text == "false")
                    sqlite3_bind_int64(insert.get(), index, 0);
                else
                    throw damaged(reader.line(), QStringLiteral("\"%1\" is not true or false").arg(QString::fromUtf8(f.text)));
                break;
            case PackageColumnKind::DateTime:
                // Undoes appendDateTime(): the T at index 10 becomes a space again, and a bare
                // date passes unchanged.
                if (f.text.size() > 10 && f.text.at(10) == 'T')
                    f.text[10] = ' ';
                sqlite3_bind_text(insert.get(), index, f.text.constData(), int(f.text.size()), SQLITE_TRANSIENT);
                break;
            case PackageColumnKind::Binary:
                // `decoded` serves all blob columns of a row. SQLITE_TRANSIENT makes SQLite copy
                // the bytes, which is needed because the next blob overwrites them before the row
                // is inserted.
                decoded = QByteArray::fromBase64(f.text);
                sqlite3_bind_blob(insert.get(), index, decoded.constData(), int(decoded.size()), SQLITE_TRANSIENT);
                break;
            default:
                // The column's own type makes a number of a number's text, as it did in the copy.
                sqlite3_bind_text(insert.get(), index, f.text.constData(), int(f.text.size()), SQLITE_TRANSIENT);
                break;
            }
        }
        if (sqlite3_step(insert.get()) != SQLITE_DONE)
            throw DataError(DataErrorKind::CacheUnwritable,
                            QStringLiteral("The copy of the tables cannot be written: %1").arg(QString::fromUtf8(sqlite3_errmsg(db))));
        sqlite3_reset(insert.get());
        // A table of 45000 rows reports 20000 and 40000 here and 45000 at the end. A progress
        // function that throws ends the import at this point.
        if (++rows % 20000 == 0 && progress)
            progress(name, rows);
    }
    // Building an index once over all rows is cheaper than keeping it up through every insert. A
    // unique index finds duplicates only now.
    for (const QJsonValue &index : own.value(QStringLiteral("indexes")).toArray())
        exec(db, index.toString());
    if (progress)
        progress(name, rows);
}

} // namespace

// Builds the whole database in one transaction. `sqlitePath` should name no existing database: its
// tables could clash with the ones created here, and the file is deleted when the import fails.
// Runs on the calling thread, and so does `progress`.
void importDataPackage(const QString &packagePath, const QString &sqlitePath, const ImportProgress &progress)
{
    QFile file(packagePath);
    if (!file.open(QIODevice::ReadOnly))
        throw DataError(DataErrorKind::FileMissing,
                        QStringLiteral("The table list %1 cannot be read: %2").arg(displayPath(packagePath), file.errorString()));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (!document.isObject())
        throw DataError(DataErrorKind::Damaged, QStringLiteral("The table list %1 is damaged: %2")
                                                    .arg(displayPath(packagePath), parseError.errorString()));
    const QJsonObject package = document.object();
    // The paths in the list are relative to the folder it lies in.
    const QString folder = QFileInfo(packagePath).absolutePath();

    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(sqlitePath).constData(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // Wrapped before the result is checked, because SQLite usually gives a handle even when
    // opening fails, and that must be closed too.
    SqliteDatabase db(raw);
    if (rc != SQLITE_OK)
        throw DataError(DataErrorKind::CacheUnwritable,
                        QStringLiteral("The copy of the tables cannot be made in %1.").arg(displayPath(QFileInfo(sqlitePath).absolutePath())));
    try {
        // Journal and disk syncs only cost time here, as a failed import throws the file away.
        // Both settings must precede BEGIN, since SQLite does not change them inside a
        // transaction.
        exec(db.get(), QStringLiteral("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN"));
        for (const QJsonValue &resource : package.value(QStringLiteral("resources")).toArray()) {
            const QJsonObject r = resource.toObject();
            // Entries without this object are skipped: they carry no CREATE statement to make a
            // table from.
            if (r.contains(QStringLiteral("delvescope")))
                importTable(db.get(), r, folder, progress);
        }
        const QJsonObject saved = package.value(QStringLiteral("delvescope")).toObject().value(QStringLiteral("savedQueries")).toObject();
        exec(db.get(), QStringLiteral("CREATE TABLE delvescope_queries (name TEXT PRIMARY KEY COLLATE NOCASE, jet_sql TEXT, problem TEXT)"));
        // The key ignores case, so of two queries named "Totals" and "TOTALS" the later one stays.
        const SqliteStatement record = prepareStatement(db.get(), "INSERT OR REPLACE INTO delvescope_queries VALUES (?,?,?)");
        for (const QJsonValue &q : saved.value(QStringLiteral("queries")).toArray()) {
            const QJsonObject query = q.toObject();
            const QByteArray n = query.value(QStringLiteral("name")).toString().toUtf8();
            const QByteArray s = query.value(QStringLiteral("jetSql")).toString().toUtf8();
            const QByteArray p = query.value(QStringLiteral("problem")).toString().toUtf8();
            sqlite3_bind_text(record.get(), 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(record.get(), 2, s.constData(), int(s.size()), SQLITE_TRANSIENT);
            // The presence of the key decides, not its text, so an empty problem stays apart from
            // none.
            if (query.contains(QStringLiteral("problem")))
                sqlite3_bind_text(record.get(), 3, p.constData(), int(p.size()), SQLITE_TRANSIENT);
            else
                sqlite3_bind_null(record.get(), 3);
            sqlite3_step(record.get());
            sqlite3_reset(record.get());
        }
        // A view whose SQL SQLite refuses fails the whole import, because exec() throws.
        for (const QJsonValue &v : saved.value(QStringLiteral("views")).toArray())
            exec(db.get(), v.toObject().value(QStringLiteral("sql")).toString());
        const QFileInfo info(packagePath);
        exec(db.get(), QStringLiteral("CREATE TABLE delvescope_import (key TEXT PRIMARY KEY, value TEXT)"));
        const SqliteStatement fact = prepareStatement(db.get(), "INSERT INTO delvescope_import VALUES (?,?)");
        // Records which package the copy was made from. Size and time are those of the table list
        // itself, not of the CSV files beside it.
        const QList<QPair<QString, QString>> facts = {
            {QStringLiteral("format"), QString::number(kCopyFormatVersion)},
            {QStringLiteral("source_path"), info.absoluteFilePath()},
            {QStringLiteral("source_size"), QString::number(info.size())},
            {QStringLiteral("source_mtime"), QString::number(info.lastModified().toMSecsSinceEpoch())},
        };
        for (const auto &[key, value] : facts) {
            const QByteArray k = key.toUtf8();
            const QByteArray v = value.toUtf8();
            sqlite3_bind_text(fact.get(), 1, k.constData(), int(k.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(fact.get(), 2, v.constData(), int(v.size()), SQLITE_TRANSIENT);
            sqlite3_step(fact.get());
            sqlite3_reset(fact.get());
        }
        exec(db.get(), QStringLiteral("COMMIT"));
    } catch (...) {
        // Closed before the removal, since some systems do not delete an open file. The statements
        // prepared in the block are already gone by now, so nothing holds the connection open.
        db.reset();
        QFile::remove(sqlitePath);
        throw;
    }
}

// Returns at once when the cached copy is current. Otherwise it blocks its caller until the import
// is done, though posted events are handled meanwhile, so other code of this thread can run before
// it returns.
QString ensurePackageCopy(const QString &packagePath, const ImportProgress &progress)
{
    if (!QFileInfo(packagePath).isFile())
        throw DataError(DataErrorKind::FileMissing,
                        QStringLiteral("The table list %1 of the archive is missing.").arg(displayPath(packagePath)));
    const QString copy = cachedCopyPath(packagePath);
    if (isCachedCopyCurrent(copy, packagePath))
        return copy;
    const QString folder = QFileInfo(copy).absolutePath();
    if (!QDir().mkpath(folder))
        throw DataError(DataErrorKind::CacheUnwritable,
                        QStringLiteral("The cache folder %1 cannot be made.").arg(displayPath(folder)));
    // The process id keeps two running programs from writing the same file. Lying in the same
    // folder, it can be renamed without being copied.
    const QString temporary = copy + QStringLiteral(".%1.tmp").arg(QCoreApplication::applicationPid());
    // A file left by an earlier process with the same id would already hold the tables and make
    // CREATE TABLE fail.
    QFile::remove(temporary);
    // The tables are read on a worker while the caller waits in an event loop of its own, as it
    // waits for the Access import: the window repaints (its progress shows) and user input
    // stays queued. Progress is handed back to the caller's thread.
    QEventLoop loop;
    // Set by the worker and read only after it has ended, so it needs no lock. progressFailure is
    // touched on the caller's thread alone; `stop` is what both threads share while they run,
    // hence atomic.
    std::exception_ptr failure;
    std::exception_ptr progressFailure; // the caller's progress ended the reading
    std::atomic<bool> stop{false};
    // Runs on the worker, and posts each report to the thread of `loop`. The table name and row
    // count are captured by value because the call has returned by the time the report is
    // delivered. Once `stop` is set, the next report throws, which unwinds importDataPackage() and
    // removes its file.
    const ImportProgress relay = [&loop, &progress, &stop, &progressFailure](const QString &table, qint64 rows) {
        if (stop)
            throw concurrency::JobCancelled();
        if (progress)
            QMetaObject::invokeMethod(&loop, [&progress, &stop, &progressFailure, table, rows]() {
                // Reports still queued after a failure are dropped, so the first exception is the
                // one kept.
                if (stop)
                    return;
                try {
                    progress(table, rows);
                } catch (...) {
                    progressFailure = std::current_exception();
                    stop = true;
                }
            }, Qt::QueuedConnection);
    };
    QFutureWatcher<void> watcher;
    // Connected before the future is set, so that the signal of a very short import is not missed.
    QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
    // Whatever is thrown is carried over in `failure`; an exception leaving this noexcept function
    // would end the program.
    watcher.setFuture(QtConcurrent::run(concurrency::immediatePool(), [&]() noexcept {
        try {
            importDataPackage(packagePath, temporary, relay);
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    // quit() does nothing to a loop that is not running yet, so entering it after the finished
    // signal would wait for good.
    if (!watcher.isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The worker uses local variables of this function by reference, so it must have ended before
    // they are read or go out of scope.
    watcher.waitForFinished();
    QCoreApplication::sendPostedEvents(&loop); // the last progress reports
    // Tested first, because stopping the worker also leaves a JobCancelled in `failure`, and the
    // caller should get back its own exception. A report that throws after the import has finished
    // discards the copy as well.
    if (progressFailure) {
        QFile::remove(temporary);
        std::rethrow_exception(progressFailure);
    }
    if (failure) {
        QFile::remove(temporary);
        std::rethrow_exception(failure);
    }
    // Only a complete and closed database gets the final name, so other users of the cache never
    // find a half-written one under it.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(copy).constData()) != 0) {
        QFile::remove(temporary);
        throw DataError(DataErrorKind::CacheUnwritable,
                        QStringLiteral("The copy of the tables cannot be stored in %1.").arg(displayPath(folder)));
    }
    return copy;
}

} // namespace data
