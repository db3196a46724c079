#pragma once

// Saving a recordset in the XML persistence format of ADO recordsets (what ADO's
// Recordset.Save with adPersistXML writes, and Recordset.Open reads back): the rowset
// schema (one s:AttributeType per field, with its type) followed by rs:data with one z:row
// element per row, the values as attributes and Null values left out. Field names that are
// not XML names (those with spaces, for example) are written as c0, c1, ... with the real
// name in rs:name, as ADO does.

#include "data/uRecordset.h"

#include <QByteArray>
#include <QString>

namespace data {

/// The XML text of `recordset`: its rows under the current filter, in the current order.
QByteArray recordsetToAdoXml(const Recordset &recordset);

/// Writes recordsetToAdoXml() to `path` through a temporary file, so that a failure or a
/// cancel never leaves half a file (and an older file of that name stays as it was).
/// `progress`, when given, is told every few hundred rows; false from it cancels: the
/// function then returns false. Throws DataError (FileWriteFailed) with the reason.
bool saveRecordsetAsAdoXml(const Recordset &recordset, const QString &path, const RowProgress &progress = {});

} // namespace data
