#pragma once

// A table model over a recordset, for grids: one row per record under the current sort and
// filter, one column per field. Headers are the fields' display labels; cells show the
// display text (memo preview, the caller's hooks). Qt::UserRole gives the raw value,
// Qt::ToolTipRole the full text of a memo. The model follows the recordset's sorting and
// filtering, takes rows in as a recordset that loads in blocks receives them, and empties itself when the recordset is destroyed (a query closed under it).

#include "data/uRecordset.h"

#include <QAbstractTableModel>
#include <QPointer>

#include <memory>

namespace data {

class RecordsetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    /// The model shares the recordset with its other users.
    explicit RecordsetModel(std::shared_ptr<Recordset> recordset, QObject *parent = nullptr);
    /// The model shows a recordset another object owns (a query's); it shows no rows once
    /// that recordset is destroyed.
    explicit RecordsetModel(Recordset &recordset, QObject *parent = nullptr);

    /// The recordset shown; null once it was destroyed.
    Recordset *recordsetOrNull() const { return m_recordset.data(); }
    Recordset &recordset() const { return *m_recordset; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    /// Sorts the recordset by the column's field; memo and binary columns are left alone.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    void follow();

    std::shared_ptr<Recordset> m_owned;
    QPointer<Recordset> m_recordset;
};

} // namespace data
