#pragma once

// The system tables Access keeps in every database: the catalog of objects (MSysObjects,
// whose definition is always on page 2), access rights (MSysACEs), the definitions of
// saved queries (MSysQueries) and relationships (MSysRelationships).

#include "mdb/JetTable.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <vector>

namespace mdbwriter::jet {

/// Catalog identifiers and object types.
inline constexpr std::int32_t kRootContainer = 0x0F000000;
inline constexpr std::int32_t kTablesContainer = 0x0F000001;
inline constexpr std::int32_t kDatabasesContainer = 0x0F000002;
inline constexpr std::int32_t kRelationshipsContainer = 0x0F000003;
inline constexpr std::int32_t kDatabaseObject = 0x10000000;
/// Objects that are not tables are numbered from here (the value is negative as a Long).
inline constexpr std::uint32_t kFirstOtherObject = 0x80000001u;
inline constexpr std::int32_t kSystemObjectFlags = std::int32_t(0x80000000u);

enum class ObjectType : std::int16_t { Table = 1, Database = 2, Container = 3, Query = 5 };

/// One row of MSysObjects. `id` is the definition page for a table.
struct CatalogObject {
    QString name;
    std::int32_t id = 0;
    std::int32_t parentId = kTablesContainer;
    ObjectType type = ObjectType::Table;
    std::int32_t flags = 0;
};

std::vector<SystemColumn> catalogColumns();
std::vector<SystemColumn> accessRightsColumns();
std::vector<SystemColumn> queryColumns();
std::vector<SystemColumn> relationshipColumns();

/// The MSysObjects row of `object`, created and updated at `created`.
std::vector<Value> catalogRow(const CatalogObject &object, const QDateTime &created);

/// The containers and the database object that head every catalog.
std::vector<CatalogObject> standardCatalogObjects();

} // namespace mdbwriter::jet
