/*
 * Sorts, filters and exports a recordset without needing a window. Sorting and filtering build a
 * text from the chosen field or cell and hand it to the recordset, while exporting picks the
 * writer by file extension.
 */
#include "records/uBrowserRows.h"

#include "data/uRecordset.h"
#include "data/uRecordsetFilter.h"
#include "data/uRecordsetXml.h"

#include <QFileInfo>

namespace browserrows {

const QString kAscending = QStringLiteral(" ASC");
const QString kDescending = QStringLiteral(" DESC");

bool sortBy(data::Recordset &rows, int field, const QString &direction)
{
    if (field < 0 || field >= rows.fieldCount() || rows.field(field).isBlob())
        return false;
    // The brackets keep a field name with spaces together as one name in the sort text.
    return rows.setSort(QLatin1Char('[') + rows.field(field).name() + QLatin1Char(']') + direction);
}

bool filterOnCell(data::Recordset &rows, int row, int field, const QString &op)
{
    if (row < 0 || row >= rows.recordCount() || field < 0 || field >= rows.fieldCount())
        return false;
    const QString term = data::filterTerm(rows.field(field), op, rows.isNull(row, field), rows.text(row, field));
    // The old filter text is joined in only while the filter is on; otherwise the term starts from
    // an empty one.
    rows.setFilter(data::appendFilterTerm(rows.isFiltered() ? rows.filter() : QString(), term));
    return true;
}

ExportKind exportKindOf(const QString &path)
{
    // suffix() takes what follows the last dot: "finds.old.CSV" gives "CSV" and is exported as
    // CSV, while "finds" gives an empty text and is unrecognized.
    const QString ext = QFileInfo(path).suffix();
    if (ext.compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0)
        return ExportKind::Csv;
    if (ext.compare(QLatin1String("xml"), Qt::CaseInsensitive) == 0)
        return ExportKind::Xml;
    return ExportKind::Unrecognized;
}

const QString &unrecognizedExtensionMessage()
{
    static const QString text = QStringLiteral("Unrecognized file extension: unable to carry out the requested export");
    return text;
}

bool exportRows(const data::Recordset &rows, const std::vector<data::CsvColumn> &columns, const QString &path,
                const data::CsvProgress &progress)
{
    switch (exportKindOf(path)) {
    case ExportKind::Csv:
        return data::writeRecordsetCsv(rows, columns, path, progress);
    case ExportKind::Xml:
        return data::saveRecordsetAsAdoXml(rows, path, progress);
    case ExportKind::Unrecognized:
        break;
    }
    return false;
}

} // namespace browserrows
