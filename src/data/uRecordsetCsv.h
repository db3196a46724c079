#pragma once

// Writing the rows of a recordset as a comma-separated text file, as the record browser
// exports its grid: Windows-1252 text without a byte-order mark, every line (the last too)
// ended by CR LF; a header line of column captions, then one line per row under the
// recordset's current sort and filter. A cell is the text the grid shows, or a memo's full
// text; every double quote in it becomes a single quote, every CR and every LF a space, and
// a text holding a comma is wrapped in double quotes. Captions are only wrapped.

#include "data/uRecordset.h"

#include <QString>

#include <functional>
#include <vector>

namespace data {

/// One column of the file: the recordset's field and the caption of its header.
struct CsvColumn {
    int field = -1;
    QString caption;
};

/// The columns of every field of `recordset` in its order, captioned with the display labels.
std::vector<CsvColumn> csvColumnsOf(const Recordset &recordset);

/// Called now and then while rows are written, with the rows written and the rows in all;
/// returning false cancels the export.
using CsvProgress = RowProgress;

/// The CSV text of one cell as it is written (replacements and quoting done).
QString csvCell(const QString &text);

/// Writes the file through a temporary file renamed into place at the end, so that a failed
/// or cancelled export leaves no file (and an older file of that name as it was). Returns
/// false when `progress` cancelled. Throws DataError (FileWriteFailed) with the reason when
/// the file cannot be written.
bool writeRecordsetCsv(const Recordset &recordset, const std::vector<CsvColumn> &columns, const QString &path,
                       const CsvProgress &progress = {});

} // namespace data
