/*
 * Turns a recordset into comma-separated bytes held in a buffer, which is passed to a QSaveFile
 * every 512 rows. The writer first notes which columns are memos, then writes the captions, then
 * appends cells row by row. Leaving before the commit, by an exception or a cancelling callback,
 * discards the temporary file. Cell text has two parallel routines, csvCell and appendCell, whose
 * replacement rules have to stay the same.
 */
#include "data/uRecordsetCsv.h"

#include "data/uDataError.h"

#include "common/uAnsiCodec.h"

#include <QSaveFile>

#include <algorithm>

namespace data {

namespace {

// Rows between two flushes, and so between two progress calls; a smaller number makes cancelling
// quicker but writes more often.
constexpr int kProgressRows = 512;

QString quotedIfComma(QString text)
{
    if (text.contains(QLatin1Char(',')))
        return QLatin1Char('"') + text + QLatin1Char('"');
    return text;
}

/// Appends `text` as a cell, in Windows-1252: double quotes become single quotes, CR and LF
/// spaces, and the whole is wrapped in double quotes when it holds a comma. One pass, no copy.
void appendCell(QByteArray &out, const QString &text)
{
    const char16_t *p = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype n = text.size();
    const bool comma = std::find(p, p + n, u',') != p + n;
    if (comma)
        out += '"';
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = p[i];
        if (u < 0x80) {
            out += u == u'"' ? '\'' : (u == u'\r' || u == u'\n') ? ' ' : static_cast<char>(u);
        } else if (u >= 0xA0 && u <= 0xFF) {
            // From 0xA0 to 0xFF Windows-1252 and Unicode share their codes, so the low byte is the
            // answer: U+00E9 goes out as byte E9. The range 0x80 to 0x9F differs and takes the
            // slower path below.
            out += static_cast<char>(u);
        } else {
            out += ansi::toAnsi(QString(QChar(u))); // the few characters above, or "?"
        }
    }
    if (comma)
        out += '"';
}

DataError writeFailed(const QString &path, const QString &reason)
{
    // Both texts go into one arg call, so a %2 inside the path is not mistaken for the second
    // placeholder.
    return DataError(DataErrorKind::FileWriteFailed, QStringLiteral("The file %1 cannot be written: %2").arg(path, reason));
}

} // namespace

std::vector<CsvColumn> csvColumnsOf(const Recordset &recordset)
{
    std::vector<CsvColumn> columns;
    for (int f = 0; f < recordset.fieldCount(); ++f)
        columns.push_back({f, recordset.field(f).displayLabel()});
    return columns;
}

QString csvCell(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('"'), QLatin1Char('\'')).replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return quotedIfComma(std::move(out));
}

bool writeRecordsetCsv(const Recordset &recordset, const std::vector<CsvColumn> &columns, const QString &path,
                       const CsvProgress &progress)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw writeFailed(path, file.errorString());
    // Looked up once per column, because the row loop needs the answer for each cell.
    std::vector<bool> memo;
    for (const CsvColumn &c : columns)
        memo.push_back(recordset.field(c.field).type() == FieldType::Memo);

    QString line;
    for (size_t k = 0; k < columns.size(); ++k) {
        if (k > 0)
            line += QLatin1Char(',');
        line += quotedIfComma(columns[k].caption);
    }
    line += QLatin1String("\r\n");
    QByteArray buffer = ansi::toAnsi(line);
    const auto flush = [&]() {
        if (file.write(buffer) != buffer.size())
            throw writeFailed(path, file.errorString());
        buffer.resize(0); // the memory stays for the next rows
    };
    const int total = recordset.recordCount();
    buffer.reserve(1 << 20);
    for (int row = 0; row < total; ++row) {
        for (size_t k = 0; k < columns.size(); ++k) {
            if (k > 0)
                buffer += ',';
            const int f = columns[k].field;
            appendCell(buffer, memo[k] ? recordset.text(row, f) : recordset.displayText(row, f));
        }
        buffer += "\r\n";
        if ((row + 1) % kProgressRows == 0) {
            flush();
            if (progress && !progress(row + 1, total))
                return false; // the temporary file goes with `file`
        }
    }
    flush();
    // Reports the rows after the last full block, and comes even for an empty recordset, as (0,
    // 0). A false here still cancels, since nothing is committed yet.
    if (progress && !progress(total, total))
        return false;
    if (!file.commit())
        throw writeFailed(path, file.errorString());
    return true;
}

} // namespace data
