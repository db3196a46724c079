#pragma once

// A static, read-only result set of a query: all its rows are read when it opens, after
// which it never touches the database again. It offers what the record windows need of
// a dataset: ordered fields, navigation, sorting, filtering, locating, counting.
//
// Rows are addressed by their position under the current sort and filter (0 ..
// recordCount()-1). Sorting always starts from the order the query returned (so it is
// stable and repeatable); the filter selects from the sorted rows.

#include "data/uField.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3_stmt;

namespace data {

struct BlockFeed;
struct CompiledFilterNode;
class RecordsetStorage;
class RowStorer;

/// Told now and then while the rows of a recordset are written out (a file export), with the
/// rows written and the rows in all; returning false stops the writing (cancelled).
using RowProgress = std::function<bool(int written, int total)>;

/// How Recordset::locate() compares.
enum class LocateMode {
    WholeField,   ///< the field's text equals the sought text, ignoring case
    StartOfField, ///< the field's text starts with it, ignoring case
    AnyPart,      ///< the field's text contains it, ignoring case
};

class Recordset : public QObject {
    Q_OBJECT
public:
    /// Reads every row of a prepared statement (already bound) into a new recordset.
    /// Throws DataError (SqlError) when stepping fails.
    static std::unique_ptr<Recordset> fromStatement(sqlite3_stmt *statement);
    ~Recordset() override;

    /// One key of an order: a field and its direction.
    struct SortKey {
        int field = -1;
        bool descending = false;
    };
    /// Runs `read` with a statement to read; called on a worker thread, it prepares the
    /// statement on a connection of its own and calls `read` with it (already bound).
    using WorkerStatement = std::function<void(const std::function<void(sqlite3_stmt *)> &read)>;
    /// A recordset whose rows are read on a worker thread and arrive in blocks while the
    /// program runs (rowsAboutToBeAppended / rowsAppended), the first block small so that a
    /// grid can show a first screen at once. `describe` (prepared like the worker's
    /// statement, not stepped) gives the fields. When every row is in, the rows are put in
    /// `order` (the query's ORDER BY, done here) and loaded() is emitted. Sorting,
    /// filtering and locating wait for the rest of the rows first. Dropping the recordset
    /// stops the worker (interrupting its step) and waits for it to end. The slots of
    /// rowsAppended(), currentChanged() and loaded() may drop the recordset or take in the rest
    /// of its rows; those of rowsAboutToBeAppended() must leave it as it is.
    static std::unique_ptr<Recordset> readInBlocks(sqlite3_stmt *describe, WorkerStatement worker,
                                                   std::vector<SortKey> order = {});
    /// Whether rows are still arriving.
    bool isLoading() const { return m_loading; }
    /// Takes in the rest of the rows, waiting for the worker (at once when none arrive).
    /// Throws DataError (SqlError) when reading them failed.
    void waitUntilLoaded();
    /// Why reading the rows failed; empty when it did not (or has not finished).
    const QString &loadError() const { return m_loadError; }

    /// The rows as they stand now, to be read on any thread while this recordset goes on
    /// being used: the fields, the order, the filtered rows and the current row of now, on the
    /// values of this one (shared, not copied: they no longer change once every row is in).
    /// Sorting or filtering this one afterwards leaves the snapshot as it is. Takes in the rest
    /// of the rows first (see waitUntilLoaded(), whose errors it throws). A snapshot is only
    /// read: it is never sorted or filtered itself, and isFiltered() is false for it.
    std::unique_ptr<const Recordset> snapshot();
    /// Another set of rows on the values of this one (shared, not copied), in the query's
    /// order, without this one's sort, filter, key subset or row mask: sorted, filtered and
    /// narrowed on its own, leaving this one as it is (and this one it). Takes in the rest of
    /// the rows first (see waitUntilLoaded(), whose errors it throws).
    std::unique_ptr<Recordset> view();

    // --- fields ---
    int fieldCount() const;
    Field &field(int index);
    const Field &field(int index) const;
    /// Index of the field named `name` (without regard to case), -1 when none.
    int fieldIndex(const QString &name) const;
    /// The field named `name`; throws DataError (SqlError) when there is none.
    Field &fieldByName(const QString &name);

    // --- values (row: position under the current sort and filter) ---
    /// Rows under the filter.
    int recordCount() const;
    /// Rows without the filter.
    int totalRecordCount() const;
    bool isNull(int row, int field) const;
    /// The value: invalid when Null; bool, qlonglong, double, QString, QDateTime or
    /// QByteArray by the field's type.
    QVariant value(int row, int field) const;
    /// The value as text: "" for Null, "True"/"False", numbers in shortest form, dates as
    /// "yyyy-MM-dd" or "yyyy-MM-dd hh:mm:ss", the full text of memos, "(Binary)" for blobs.
    QString text(int row, int field) const;
    /// What a grid shows: the field's display text hook, else for memo fields the memo
    /// preview, else text().
    QString displayText(int row, int field) const;

    // --- navigation (as a dataset cursor) ---
    /// The current row, -1 before the first (or when empty), recordCount() after the last.
    int currentRow() const { return m_current; }
    void setCurrentRow(int row);
    void first();
    void last();
    void next();
    void prior();
    bool isBof() const;
    bool isEof() const;
    /// The value of a field at the current row (invalid at Bof/Eof).
    QVariant fieldValue(int field) const;
    QVariant fieldValue(const QString &name) const;

    // --- sort ---
    /// The sort text last applied ("" for the query's own order).
    const QString &sort() const { return m_sortText; }
    /// Sorts by one or more fields: "[" field "]" " ASC" or " DESC", separated by commas
    /// (the direction may be left out: ASC). Nulls come first in ascending order. An empty
    /// text restores the query's order. Returns false and changes nothing when a field is
    /// a memo or binary field; throws DataError (SqlError) for an unknown field or text
    /// that cannot be read.
    bool setSort(const QString &sortText);
    /// Orders the rows by `keys` as setSort() would and makes that the query's own order, for
    /// the database that orders a query's rows here instead of in SQL. False (nothing
    /// changed) for a field that cannot be sorted.
    bool orderAsQuery(const std::vector<SortKey> &keys);

    // --- filter ---
    const QString &filter() const { return m_filterText; }
    bool isFiltered() const { return m_filterRoot != nullptr; }
    /// Applies a filter in the language of uRecordsetFilter.h; an empty text removes it.
    /// Throws DataError (SqlError) for a text that cannot be read, an unknown field or a
    /// value that does not suit its field; the old filter then stays.
    void setFilter(const QString &filterText);
    void clearFilter() { setFilter(QString()); }
    /// Keeps, beside the filter, only the rows whose whole-number field `field` holds one of
    /// `keys` (rows where it is empty go too); none: every row. Waits for every row. Throws
    /// DataError (SqlError) for a field that holds no whole numbers.
    void setKeySubset(int field, std::optional<QSet<qint64>> keys);
    bool hasKeySubset() const { return m_subset.has_value() || m_rowMask != nullptr; }
    /// As setKeySubset(), with the rows kept given as a flag per row in the order the rows
    /// arrived (totalRecordCount() flags; made by whoever knows which rows to keep, on any thread);
    /// null keeps every row. Waits for every row.
    void setRowMask(std::shared_ptr<const std::vector<char>> mask);
    /// The whole-number field's values in the order the rows arrived (what setRowMask()'s
    /// flags follow); `none` for empty cells. Waits for every row.
    std::vector<qint64> arrivalIntegers(int field, qint64 none);

    // --- locate ---
    /// Makes the first row (from the top, under sort and filter) whose field matches
    /// `sought` the current row and returns true; returns false and leaves the current row
    /// when none does. Null cells never match. Throws DataError for an unknown field.
    bool locate(const QString &fieldName, const QString &sought, LocateMode mode);

Q_SIGNALS:
    /// Before and after the rows change order or membership (sort, filter).
    void aboutToReorder();
    void reordered();
    /// The current row changed.
    void currentChanged(int row);
    /// Before and after rows `first` .. `last` (positions under sort and filter) are added at
    /// the end while the recordset loads.
    void rowsAboutToBeAppended(int first, int last);
    void rowsAppended();
    /// Every row is in (or reading them failed: see loadError()).
    void loaded();

private:
    friend struct BlockFeed; // posts drain() while rows arrive
    Recordset();
    /// Makes the fields of `statement`'s columns and readies their storage.
    void describe(sqlite3_stmt *statement);
    /// Settles the types of columns known only from their values once every row is in.
    void settleColumns();
    /// Takes in the blocks the worker has read, for about `budgetMs` (0: all there are).
    void drain(int budgetMs);
    void sortBy(const std::vector<SortKey> &keys, const QString &sortText);
    void rebuildVisible();
    bool matches(const CompiledFilterNode &node, int rawRow) const;
    /// Whether a raw row is shown: it passes the filter and the key subset.
    bool keeps(int rawRow) const;

    std::shared_ptr<RecordsetStorage> m_storage; ///< shared with snapshots once every row is in
    std::vector<Field> m_fields;
    std::vector<int> m_queryOrder; ///< all rows in the query's order
    std::vector<int> m_order;   ///< all rows in sort order
    std::vector<int> m_visible; ///< rows under the filter, in sort order
    int m_current = -1;
    QString m_sortText;
    QString m_filterText;
    std::unique_ptr<CompiledFilterNode> m_filterRoot;
    std::optional<QSet<qint64>> m_subset;
    int m_subsetField = -1;
    std::shared_ptr<const std::vector<char>> m_rowMask;
    // How the columns are read from a statement.
    std::vector<bool> m_inferred;
    std::vector<quint8> m_reads;
    // Loading in blocks.
    bool m_loading = false;
    QString m_loadError;
    std::shared_ptr<BlockFeed> m_feed;
    std::unique_ptr<RowStorer> m_storer;       ///< half the columns
    std::unique_ptr<RowStorer> m_secondStorer; ///< the other half
    std::vector<SortKey> m_loadOrder;
};

} // namespace data
