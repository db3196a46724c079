/*
 * Writes a whole database into a PageStore in an order set by what refers to what. The tables are
 * laid out first, then the pages of their definitions and usage maps are reserved, because the
 * catalogue rows and the definitions hold those page numbers. Rows follow, then the usage maps
 * listing the data pages, and last the definitions, the free-page map and the header. m_tables,
 * m_tdefPages and m_dataPages share one index per table. A failure at any step returns before the
 * commit.
 */
#include "mdb/DatabaseWriter.h"

#include "mdb/DataPageWriter.h"
#include "mdb/HeaderPage.h"
#include "mdb/LongValueWriter.h"
#include "mdb/PageStore.h"
#include "mdb/QueryDefinition.h"
#include "mdb/RowEncoder.h"
#include "mdb/RowPage.h"
#include "mdb/SystemTables.h"
#include "mdb/TableDefinition.h"
#include "mdb/UsageMap.h"

namespace mdbwriter::jet {

namespace {

// The order must match the order in which layoutTables() adds the system tables; an index from
// SystemTableCount upwards is a user table.
enum SystemTable : std::size_t { Objects, AccessRights, Queries, Relationships, SystemTableCount };

/// Two usage-map rows (used pages, pages with free space) per table on a map page.
constexpr int kMapRowsPerPage = (kPageSize - kDataHeaderSize) / (kUsageMapRowSize + 2);
// Rounds down, so the two rows of a table always share a page.
constexpr int kTablesPerMapPage = kMapRowsPerPage / 2;

// Table kTablesPerMapPage + 1, for example, has its used-pages row as row 2 of the second map
// page. writeUsageMaps() must add rows in this same order.
std::uint32_t usedMapPointer(std::uint32_t firstMapPage, std::size_t table)
{
    return pageRow(firstMapPage + std::uint32_t(table / kTablesPerMapPage), int(table % kTablesPerMapPage) * 2);
}

// Used for the catalogue and the query rows alike, which ties a query's parts to its name.
std::int32_t queryId(std::size_t index)
{
    return std::int32_t(kFirstOtherObject + std::uint32_t(index));
}

// Only a null string becomes a null value; an empty one that is not null is passed on as text.
Value nullable(const QString &s)
{
    return s.isNull() ? Value() : Value(s);
}

} // namespace

// Without a valid creation date a fixed one is used, so the output does not depend on the clock.
DatabaseWriter::DatabaseWriter(const Database &database)
    : m_database(database)
    , m_created(database.created.isValid() ? database.created : QDateTime(QDate(2000, 1, 1), QTime(0, 0)))
{
}

void DatabaseWriter::layoutTables()
{
    m_tables.clear();
    // Has no rows yet, since they need page numbers that are not known; write() lays this table
    // out again once they are.
    m_tables.push_back(layoutSystemTable(QStringLiteral("MSysObjects"), catalogColumns(), {}));
    m_tables.push_back(layoutSystemTable(QStringLiteral("MSysACEs"), accessRightsColumns(), {}));
    m_tables.push_back(layoutSystemTable(QStringLiteral("MSysQueries"), queryColumns(), queryRows()));
    m_tables.push_back(layoutSystemTable(QStringLiteral("MSysRelationships"), relationshipColumns(), {}));
    for (const Table &t : m_database.tables) {
        m_tables.push_back(layoutUserTable(t));
    }
}

std::vector<std::vector<Value>> DatabaseWriter::catalogRows() const
{
    std::vector<CatalogObject> objects = standardCatalogObjects();
    for (std::size_t i = 0; i < m_tables.size(); ++i) {
        const bool system = i < SystemTableCount;
        // A table's object id is the number of its definition page, so this must run after write()
        // has reserved those pages.
        objects.push_back({m_tables[i].name, std::int32_t(m_tdefPages[i]), kTablesContainer, ObjectType::Table,
                           system ? kSystemObjectFlags : 0});
    }
    for (std::size_t i = 0; i < m_database.queries.size(); ++i) {
        objects.push_back({m_database.queries[i].name, queryId(i), kTablesContainer, ObjectType::Query, 0});
    }
    std::vector<std::vector<Value>> rows;
    rows.reserve(objects.size());
    for (const CatalogObject &o : objects) {
        rows.push_back(catalogRow(o, m_created));
    }
    return rows;
}

std::vector<std::vector<Value>> DatabaseWriter::queryRows() const
{
    std::vector<std::vector<Value>> rows;
    for (std::size_t i = 0; i < m_database.queries.size(); ++i) {
        std::vector<QueryRow> parts;
        QString ignored;
        parseSelectQuery(m_database.queries[i].sql, parts, &ignored); // validated before
        for (const QueryRow &p : parts) {
            // Starts with every column null; column 2 stays so, and column 6 does when the part
            // has no flag.
            std::vector<Value> row(queryColumns().size());
            row[0] = std::int64_t(queryId(i));
            row[1] = std::int64_t(p.attribute);
            row[3] = nullable(p.name1);
            row[4] = nullable(p.name2);
            row[5] = nullable(p.expression);
            if (p.flag) {
                row[6] = std::int64_t(*p.flag);
            }
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

bool DatabaseWriter::writeData(PageStore &store, std::size_t index, QString *error)
{
    const JetTable &table = m_tables[index];
    DataPageWriter pages(store, m_tdefPages[index]);
    RowEncoder encoder(table, *m_longValues);
    std::vector<Value> values;
    QByteArray row;
    for (std::int64_t r = 0; r < table.rowCount; ++r) {
        // Clears the previous row's values, so a column that the callback leaves alone is null
        // rather than a leftover.
        values.assign(table.columns.size(), Value());
        table.row(r, values);
        // The callback gets the vector itself and could resize it, while the encoder needs one
        // value per column.
        if (values.size() != table.columns.size()) {
            *error = QStringLiteral("table \"%1\", row %2: %3 values for %4 columns")
                         .arg(table.name).arg(r).arg(values.size()).arg(table.columns.size());
            return false;
        }
        if (!encoder.encode(values, r, row, error) || !pages.add(row, error)) {
            return false;
        }
    }
    if (!pages.finish(error)) {
        return false;
    }
    m_dataPages[index] = pages.pages();
    return true;
}

bool DatabaseWriter::writeUsageMaps(PageStore &store, QString *error)
{
    RowPage page;
    std::uint32_t pageNumber = m_firstMapPage;
    const QByteArray freeMap = emptyUsageMapRow();
    for (std::size_t i = 0; i < m_tables.size(); ++i) {
        if (i % kTablesPerMapPage == 0) {
            // A full page is written only when the next table needs a new one; the last page is
            // written after the loop.
            if (i != 0 && !store.write(pageNumber++, page.bytes())) {
                *error = store.error();
                return false;
            }
            page.reset(RowPage::Kind::Table, 0);
        }
        QByteArray used;
        if (!usageMapRow(store, m_dataPages[i], used, error)) {
            return false;
        }
        page.addRow(reinterpret_cast<const std::uint8_t *>(used.constData()), int(used.size()));
        page.addRow(reinterpret_cast<const std::uint8_t *>(freeMap.constData()), int(freeMap.size()));
    }
    if (!store.write(pageNumber, page.bytes())) {
        *error = store.error();
        return false;
    }
    return true;
}

bool DatabaseWriter::write(PageStore &store, QString *error)
{
    layoutTables();
    const std::size_t count = m_tables.size();
    m_tdefPages.assign(count, 0);
    m_dataPages.assign(count, {});

    // Comes before every other allocation to claim pages 0 and 1, which are filled at the very
    // end.
    store.allocate(2); // definition page, free-page map
    std::vector<int> tdefPageCounts(count);
    for (std::size_t i = 0; i < count; ++i) {
        // The zero pointers are placeholders, as only the page count matters here. The real
        // definition goes into the same pages later and must not need more.
        tdefPageCounts[i] = tableDefinitionPageCount(tableDefinition(m_tables[i], 0, 0));
        m_tdefPages[i] = store.allocate(std::uint32_t(tdefPageCounts[i]));
    }
    // Rounds up: if ten tables fitted on a page, eleven would take two.
    const auto mapPages = std::uint32_t((count + kTablesPerMapPage - 1) / kTablesPerMapPage);
    m_firstMapPage = store.allocate(mapPages);

    m_tables[Objects] = layoutSystemTable(QStringLiteral("MSysObjects"), catalogColumns(), catalogRows());

    LongValueWriter longValues(store);
    // Points at a local object, so it may be used only until finish() below.
    m_longValues = &longValues;
    for (std::size_t i = 0; i < count; ++i) {
        if (!writeData(store, i, error)) {
            return false;
        }
    }
    if (!longValues.finish(error) || !writeUsageMaps(store, error)) {
        return false;
    }
    m_longValues = nullptr;

    for (std::size_t i = 0; i < count; ++i) {
        // The row for pages with free space directly follows the used-pages row, hence used + 1.
        const std::uint32_t used = usedMapPointer(m_firstMapPage, i);
        const QByteArray definition = tableDefinition(m_tables[i], used, used + 1);
        if (!writeTableDefinition(store, definition, m_tdefPages[i])) {
            *error = store.error();
            return false;
        }
    }
    // Built once all pages are allocated, because it needs the final page count.
    const QByteArray freeMap = freePageMapPage(store.pageCount());
    const QByteArray header = headerPage(m_created);
    if (!store.write(1, reinterpret_cast<const std::uint8_t *>(freeMap.constData()))
        || !store.write(0, reinterpret_cast<const std::uint8_t *>(header.constData()))) {
        *error = store.error();
        return false;
    }
    return store.commit(error);
}

} // namespace mdbwriter::jet
