#pragma once

// How the tables of an excavation record link to one another, as the open archive declares
// them: the key of each table that has one, and the links of finds to their contexts,
// contexts to their stratigraphic groups and to the interventions they fill, groups to their
// features, photographs and section drawings to their interventions, and a group's
// typological date to the date vocabulary.

#include <QString>
#include <QStringList>

#include <vector>

namespace archive {

/// A table's key: fields whose values are unique and present in every row.
struct TableKey {
    QString table;
    QStringList fields;
};

/// A link from the fields of one table to the key of another.
struct TableLink {
    QString table;
    QStringList fields;
    QString referencedTable;
    QStringList referencedFields;
    QString meaning; ///< what the link says, for the archive's description
};

/// The keys the record's tables may have (each declared only where the data bears it out).
const std::vector<TableKey> &recordKeys();

/// The record's links (each declared only where both tables and their fields exist).
const std::vector<TableLink> &recordLinks();

} // namespace archive
