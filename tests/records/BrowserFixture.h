#pragma once

// A small finds table made by code for the record browser's tests, and helpers that answer
// the browser's modal dialogs the way a user would.

#include "data/uAttributeDatabase.h"
#include "support/TestSupport.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace browsertest {

/// Rows of the table "Finds" (SourceRecID, Material, "Context Number", Weight, FabricGroup,
/// Object, FindDescription), in this order:
///  1 Bone     1234  12    'Fabric A'  Pot, rim          short memo
///  2 Pottery  1234  Null  Null        He said "no"      a memo of 40 characters and more
///  3 bone     1300  5     'Fabric B'  Flint flake       Null
///  4 Flint    1300  7     Null        Café              line 1 CR LF line 2
/// plus `extraRows` rows of Material 'Extra' (Weight = their number) after them.
class FindsTable {
public:
    explicit FindsTable(int extraRows = 0);
    /// A table "Finds" made by `sql` instead (the query still selects every row of "Finds").
    explicit FindsTable(const QString &sql);

    data::AttributeDatabase &database() { return m_db; }
    /// The query of every find, the FabricGroup field titled "Fabric Group".
    data::DataQuery &query() { return *m_query; }

private:
    testsupport::TempDir m_dir;
    data::AttributeDatabase m_db;
    std::unique_ptr<data::DataQuery> m_query;
};

/// Runs `answer` on the next modal window the program shows (polling until one is up).
void whenModal(std::function<void(QWidget *modal)> answer);

} // namespace browsertest
