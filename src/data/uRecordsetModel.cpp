/*
 * Presents a recordset to Qt views without keeping rows of its own: counts, cells and headers are
 * read from the recordset when asked for. The two constructors differ in ownership, and both end
 * in follow, which turns the recordset's signals into the begin and end calls that Qt views rely
 * on. Counts, cells, headers and sorting test m_recordset first, since a recordset owned elsewhere
 * can disappear while the model lives.
 */
#include "data/uRecordsetModel.h"

namespace data {

// m_recordset is set from m_owned because the parameter is empty after the move; this relies on
// m_owned being declared first.
RecordsetModel::RecordsetModel(std::shared_ptr<Recordset> recordset, QObject *parent)
    : QAbstractTableModel(parent), m_owned(std::move(recordset)), m_recordset(m_owned.get())
{
    follow();
}

RecordsetModel::RecordsetModel(Recordset &recordset, QObject *parent) : QAbstractTableModel(parent), m_recordset(&recordset)
{
    follow();
}

void RecordsetModel::follow()
{
    connect(m_recordset.data(), &Recordset::aboutToReorder, this, [this]() { beginResetModel(); });
    connect(m_recordset.data(), &Recordset::reordered, this, [this]() { endResetModel(); });
    connect(m_recordset.data(), &Recordset::rowsAboutToBeAppended, this,
            [this](int first, int last) { beginInsertRows({}, first, last); });
    connect(m_recordset.data(), &Recordset::rowsAppended, this, [this]() { endInsertRows(); });
    // The QPointer is already null when destroyed is emitted, so this empty reset makes views ask
    // again and get zero rows.
    connect(m_recordset.data(), &QObject::destroyed, this, [this]() {
        beginResetModel();
        endResetModel();
    });
}

int RecordsetModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and the cells of a table have no children.
    return parent.isValid() || !m_recordset ? 0 : m_recordset->recordCount();
}

int RecordsetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_recordset ? 0 : m_recordset->fieldCount();
}

QVariant RecordsetModel::data(const QModelIndex &index, int role) const
{
    if (!m_recordset || !index.isValid() || index.row() >= m_recordset->recordCount() || index.column() >= m_recordset->fieldCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_recordset->displayText(index.row(), index.column());
    case Qt::UserRole:
        return m_recordset->value(index.row(), index.column());
    case Qt::ToolTipRole:
        if (m_recordset->field(index.column()).type() == FieldType::Memo)
            return m_recordset->text(index.row(), index.column());
        return {};
    default:
        return {};
    }
}

QVariant RecordsetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!m_recordset)
        return {};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_recordset->fieldCount())
        return m_recordset->field(section).displayLabel();
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return section + 1;
    return {};
}

void RecordsetModel::sort(int column, Qt::SortOrder order)
{
    if (!m_recordset || column < 0 || column >= m_recordset->fieldCount() || m_recordset->field(column).isBlob())
        return;
    // Brackets keep a name with spaces whole, as in "[Order Date] DESC". No reset is made here;
    // views learn of a new order through the signals connected in follow.
    m_recordset->setSort(QLatin1Char('[') + m_recordset->field(column).name() + QLatin1Char(']')
                         + (order == Qt::AscendingOrder ? QStringLiteral(" ASC") : QStringLiteral(" DESC")));
}

} // namespace data
