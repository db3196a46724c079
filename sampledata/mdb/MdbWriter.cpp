/*
 * Public entry points: a helper that wraps ready-made rows in the row callback, and the sequence
 * that validates a description, opens the store and writes the database.
 */
#include "mdb/MdbWriter.h"

#include "mdb/DatabaseWriter.h"
#include "mdb/PageStore.h"
#include "mdb/Validation.h"

#include <memory>

namespace mdbwriter {

Table Table::fromRows(QString name, std::vector<Column> columns, std::vector<std::vector<Value>> rows)
{
    Table t;
    t.name = std::move(name);
    t.columns = std::move(columns);
    t.rowCount = std::int64_t(rows.size());
    auto shared = std::make_shared<const std::vector<std::vector<Value>>>(std::move(rows));
    t.row = [shared](std::int64_t index, std::vector<Value> &values) { values = (*shared)[std::size_t(index)]; };
    return t;
}

bool writeDatabase(const Database &database, const QString &path, QString *error)
{
    QString local;
    // The inner calls write their message without a null check, so a caller passing null gets a
    // local string instead.
    QString *message = error ? error : &local;
    // Validated before the store is opened, so a bad description creates no file.
    if (!jet::validateDatabase(database, message)) {
        return false;
    }
    jet::PageStore store(path);
    if (!store.open(message)) {
        return false;
    }
    jet::DatabaseWriter writer(database);
    return writer.write(store, message);
}

} // namespace mdbwriter
