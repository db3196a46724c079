/*
 * Describes the columns of four system tables as lists and builds rows for the catalog. The order
 * of a list matters: catalogRow fills its values by position, so it has to change together with
 * catalogColumns. standardCatalogObjects supplies container and database entries in the form
 * catalogRow takes.
 */
#include "mdb/SystemTables.h"

namespace mdbwriter::jet {

std::vector<SystemColumn> catalogColumns()
{
    return {
        {"Id", ColumnCode::Long},          {"ParentId", ColumnCode::Long},
        {"Name", ColumnCode::Text, 255},   {"Type", ColumnCode::Integer},
        {"DateCreate", ColumnCode::DateTime}, {"DateUpdate", ColumnCode::DateTime},
        {"Owner", ColumnCode::Binary},     {"Flags", ColumnCode::Long},
        {"Database", ColumnCode::Memo},    {"Connect", ColumnCode::Memo},
        {"ForeignName", ColumnCode::Text, 255}, {"RmtInfoShort", ColumnCode::Binary},
        {"RmtInfoLong", ColumnCode::Ole},  {"Lv", ColumnCode::Ole},
        {"LvProp", ColumnCode::Ole},       {"LvModule", ColumnCode::Ole},
        {"LvExtra", ColumnCode::Ole},
    };
}

std::vector<SystemColumn> accessRightsColumns()
{
    return {{"ObjectId", ColumnCode::Long}, {"SID", ColumnCode::Binary},
            {"ACM", ColumnCode::Long}, {"FInheritable", ColumnCode::Boolean}};
}

std::vector<SystemColumn> queryColumns()
{
    // Attribute is a Byte, and 255, the number of the end row from parseSelectQuery, is the
    // largest value RowEncoder accepts for one. Expression is a Memo, so RowEncoder's check of the
    // text length does not apply to it.
    return {
        {"ObjectId", ColumnCode::Long},    {"Attribute", ColumnCode::Byte},
        {"Order", ColumnCode::Binary},     {"Name1", ColumnCode::Text, 255},
        {"Name2", ColumnCode::Text, 255},  {"Expression", ColumnCode::Memo},
        {"Flag", ColumnCode::Integer},     {"LvExtra", ColumnCode::Long},
    };
}

std::vector<SystemColumn> relationshipColumns()
{
    return {
        {"szRelationship", ColumnCode::Text, 255}, {"grbit", ColumnCode::Long},
        {"ccolumn", ColumnCode::Long},             {"icolumn", ColumnCode::Long},
        {"szObject", ColumnCode::Text, 255},       {"szColumn", ColumnCode::Text, 255},
        {"szReferencedObject", ColumnCode::Text, 255}, {"szReferencedColumn", ColumnCode::Text, 255},
    };
}

std::vector<Value> catalogRow(const CatalogObject &object, const QDateTime &created)
{
    // Sized from catalogColumns so that there is one value per column. Positions not set below,
    // such as 6 for Owner, keep a default Value.
    std::vector<Value> row(catalogColumns().size());
    row[0] = std::int64_t(object.id);
    row[1] = std::int64_t(object.parentId);
    row[2] = object.name;
    row[3] = std::int64_t(object.type);
    row[4] = created;
    row[5] = created;
    row[7] = std::int64_t(object.flags);
    return row;
}

std::vector<CatalogObject> standardCatalogObjects()
{
    // Each entry gives name, id, parent, type and flags. MSysDb hangs under the Databases
    // container, the others under the root.
    return {
        {QStringLiteral("Tables"), kTablesContainer, kRootContainer, ObjectType::Container, kSystemObjectFlags},
        {QStringLiteral("Databases"), kDatabasesContainer, kRootContainer, ObjectType::Container, kSystemObjectFlags},
        {QStringLiteral("Relationships"), kRelationshipsContainer, kRootContainer, ObjectType::Container, kSystemObjectFlags},
        {QStringLiteral("MSysDb"), kDatabaseObject, kDatabasesContainer, ObjectType::Database, kSystemObjectFlags},
    };
}

} // namespace mdbwriter::jet
