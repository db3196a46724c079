#pragma once

// What the record browser does to the rows it shows, apart from any window, so that the
// browser and `delvescope-cli grid` do the same: sort by a field, filter on a cell's value,
// and export to CSV or XML by the file's extension.

#include "data/uRecordsetCsv.h"

#include <QString>

#include <vector>

namespace data {
class Recordset;
}

namespace browserrows {

extern const QString kAscending;  ///< " ASC"
extern const QString kDescending; ///< " DESC"

/// Sorts by field `field` in `direction` (" ASC" or " DESC"): the sort text "[" name "]" +
/// direction. A memo or binary field is never sorted: false, nothing changes.
bool sortBy(data::Recordset &rows, int field, const QString &direction);

/// Filters on the value of cell (`row`, `field`) with `op` ("=" or "<>"): the term
/// (([name]<op><value>)) joined to a filter in place by "(" filter ") And " term. False when
/// there is no such cell. Throws data::DataError when the recordset refuses the filter.
bool filterOnCell(data::Recordset &rows, int row, int field, const QString &op);

enum class ExportKind { Csv, Xml, Unrecognized };
/// The export a file name asks for: by its extension ".csv" or ".xml", without regard to case.
ExportKind exportKindOf(const QString &path);
/// "Unrecognized file extension: unable to carry out the requested export"
const QString &unrecognizedExtensionMessage();

/// Writes the rows as the file's extension asks (CSV with `columns`; XML with every field).
/// False when cancelled through `progress`. Throws data::DataError when the file
/// cannot be written; a failed or cancelled export leaves no file.
bool exportRows(const data::Recordset &rows, const std::vector<data::CsvColumn> &columns, const QString &path,
                const data::CsvProgress &progress = {});

} // namespace browserrows
