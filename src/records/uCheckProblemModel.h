#pragma once

// The problems of a dataset check as a tree for a view: one top row per kind (its title with
// the count, and its explanation), under it one row per problem (the record and what is wrong).
// Rows are appended as the check finds them; kinds stand in report order.

#include "checks/CheckProblem.h"

#include <QAbstractItemModel>

#include <vector>

class TCheckProblemModel : public QAbstractItemModel {
    Q_OBJECT
public:
    using QAbstractItemModel::QAbstractItemModel;

    /// Appends `problems` under their kinds (a kind's row is made with its first problem).
    void append(const checks::CheckProblems &problems);
    /// Removes every row.
    void clear();

    /// Every problem, kinds in report order.
    checks::CheckProblems problems() const;
    qint64 problemCount() const { return m_count; }
    int kindCount() const { return int(m_kinds.size()); }
    /// The problem a row shows; null for a kind's row or an invalid index.
    const checks::CheckProblem *problemAt(const QModelIndex &index) const;
    /// The row of kind `kind` (invalid when none was found).
    QModelIndex kindIndex(const QString &kind) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct Kind {
        QString id;
        checks::CheckProblems problems;
    };
    std::vector<Kind> m_kinds; ///< in report order
    qint64 m_count = 0;
};
