#pragma once

// Reads a shapefile's attribute table (.dbf) straight from the mapped file, field by field,
// with the values OGR's shapefile driver gives them: texts without their leading and trailing
// blanks, as stored (no recoding), an empty text or number as no value. It takes on only the
// plain case (text and number columns, no deleted record, every number written in full) and
// declines everything else, for OGR to read instead.

#include "engine/GisAttributeTable.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace gis {

class GisDbfReader {
public:
    /// The .dbf beside `shpPath` (either letter case); empty when there is none.
    static QString dbfOf(const QString &shpPath);

    /// Whether `dbfPath` holds `expectedRows` records, none of them deleted.
    static bool holdsNoDeletedRecord(const QString &dbfPath, std::uint32_t expectedRows);

    /// Fills `table` from `dbfPath`: one row per record, the columns typed as `types` (what OGR
    /// made of the file's fields, in the file's order). `table` must hold those fields and no
    /// row. False, with `table` unchanged, when the file is anything but the plain case or does
    /// not hold `expectedRows` records.
    static bool read(const QString &dbfPath, GisAttributeTable &table, const std::vector<GisFieldType> &types,
                     std::uint32_t expectedRows);
};

} // namespace gis
