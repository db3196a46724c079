/*
 * Presents check problems as a tree two levels deep, with kinds on top and their problems below.
 * No node objects exist: an index carries 0 for a kind's row or its kind's position plus 1 for a
 * problem, and index(), parent() and data() all decode that number. append() grows the tree inside
 * Qt's insert notices, so an attached view follows while a check is still running.
 */
#include "records/uCheckProblemModel.h"

#include "checks/CheckKinds.h"

#include <QFont>

#include <algorithm>

namespace {
/// The internal id of a kind's row; a problem row carries its kind's position + 1.
constexpr quintptr kKindRow = 0;
} // namespace

// Problems may come in any order of kinds. For kinds A, A, B, A the loop makes three runs, and the
// last joins the row A already has, behind its first two problems.
void TCheckProblemModel::append(const checks::CheckProblems &problems)
{
    std::size_t from = 0;
    while (from < problems.size()) {
        // A run of one kind goes in at once.
        const QString &kind = problems[from].kind;
        std::size_t to = from + 1;
        while (to < problems.size() && problems[to].kind == kind)
            ++to;
        const int order = checks::kindOrder(kind);
        auto at = std::find_if(m_kinds.begin(), m_kinds.end(), [&](const Kind &k) { return k.id == kind; });
        if (at == m_kinds.end()) {
            // The new kind goes before the first one with a higher order, which keeps m_kinds in
            // report order; kinds of equal order stay in order of arrival.
            const auto before = std::find_if(m_kinds.begin(), m_kinds.end(), [&](const Kind &k) { return checks::kindOrder(k.id) > order; });
            const int row = int(before - m_kinds.begin());
            beginInsertRows({}, row, row);
            // The insertion invalidates the iterators into m_kinds, so `at` is taken anew from its
            // result.
            at = m_kinds.insert(before, Kind{kind, {}});
            endInsertRows();
        }
        const int kindRow = int(at - m_kinds.begin());
        const int first = int(at->problems.size());
        // Qt wants the last row inclusive: with 3 problems held and a run of 2, the new rows are 3
        // to 4.
        beginInsertRows(index(kindRow, 0), first, first + int(to - from) - 1);
        at->problems.insert(at->problems.end(), problems.begin() + qsizetype(from), problems.begin() + qsizetype(to));
        m_count += qint64(to - from);
        endInsertRows();
        // The count shown in the kind's row.
        Q_EMIT dataChanged(index(kindRow, 0), index(kindRow, 1));
        from = to;
    }
}

void TCheckProblemModel::clear()
{
    beginResetModel();
    m_kinds.clear();
    m_count = 0;
    endResetModel();
}

checks::CheckProblems TCheckProblemModel::problems() const
{
    checks::CheckProblems all;
    all.reserve(std::size_t(m_count));
    for (const Kind &k : m_kinds)
        all.insert(all.end(), k.problems.begin(), k.problems.end());
    return all;
}

// The pointer leads into the model's own storage and holds only until the next append() or
// clear(), which may move or free the problems.
const checks::CheckProblem *TCheckProblemModel::problemAt(const QModelIndex &index) const
{
    if (!index.isValid() || index.internalId() == kKindRow)
        return nullptr;
    const Kind &k = m_kinds[std::size_t(index.internalId() - 1)];
    return &k.problems[std::size_t(index.row())];
}

QModelIndex TCheckProblemModel::kindIndex(const QString &kind) const
{
    for (std::size_t i = 0; i < m_kinds.size(); ++i) {
        if (m_kinds[i].id == kind)
            return createIndex(int(i), 0, kKindRow);
    }
    return {};
}

QModelIndex TCheckProblemModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column < 0 || column >= 2)
        return {};
    if (!parent.isValid())
        return row < int(m_kinds.size()) ? createIndex(row, column, kKindRow) : QModelIndex();
    // Problems have no children, so a problem as parent gives no index.
    if (parent.internalId() != kKindRow)
        return {};
    const Kind &k = m_kinds[std::size_t(parent.row())];
    // A problem under the kind in row 2 gets the id 3; parent() subtracts 1 and finds row 2 again.
    return row < int(k.problems.size()) ? createIndex(row, column, quintptr(parent.row()) + 1) : QModelIndex();
}

QModelIndex TCheckProblemModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == kKindRow)
        return {};
    return createIndex(int(child.internalId() - 1), 0, kKindRow);
}

int TCheckProblemModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_kinds.size());
    // Following Qt's convention, only column 0 has children, and parent() returns column 0 to
    // match.
    if (parent.internalId() != kKindRow || parent.column() != 0)
        return 0;
    return int(m_kinds[std::size_t(parent.row())].problems.size());
}

int TCheckProblemModel::columnCount(const QModelIndex &) const
{
    return 2;
}

QVariant TCheckProblemModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (index.internalId() == kKindRow) {
        const Kind &k = m_kinds[std::size_t(index.row())];
        // Null for a kind the check list does not know; the row then shows the bare id and an
        // empty explanation.
        const checks::CheckKind *kind = checks::kindOf(k.id);
        if (role == Qt::DisplayRole) {
            if (index.column() == 0)
                return QStringLiteral("%1 (%2)").arg(kind ? kind->title : k.id).arg(k.problems.size());
            return kind ? kind->explanation : QString();
        }
        if (role == Qt::ToolTipRole)
            return k.id;
        if (role == Qt::FontRole && index.column() == 0) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    }
    // Not null here, as kind rows and invalid indexes have returned above.
    const checks::CheckProblem *p = problemAt(index);
    if (role == Qt::DisplayRole)
        return index.column() == 0 ? p->record : p->detail;
    if (role == Qt::ToolTipRole)
        return p->target == checks::Target::None ? QStringLiteral("Nothing on the map shows this record")
               : p->target == checks::Target::FeatureRecord ? QStringLiteral("Double-click to open the feature's record")
                                                            : QStringLiteral("Double-click to show it on the map");
    return {};
}

QVariant TCheckProblemModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == 0 ? QStringLiteral("Record") : QStringLiteral("Problem");
}
