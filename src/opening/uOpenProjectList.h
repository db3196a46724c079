#pragma once

// The list of the Open Project dialog: two rows per dataset, a name row (even position)
// and a description row (odd position), both standing for the dataset at position / 2.

#include <QAbstractListModel>
#include <QStringList>
#include <QStyledItemDelegate>

class QAbstractItemView;

/// Rows 2n (name of dataset n) and 2n + 1 (its description). Qt::DisplayRole is the row's
/// text, Qt::ToolTipRole the dataset's description as wrapping rich text, DatasetRole n.
class TOpenProjectListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { DatasetRole = Qt::UserRole + 1, IsNameRowRole };

    TOpenProjectListModel(const QStringList &names, const QStringList &descriptions, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QStringList m_names;
    QStringList m_descriptions;
};

/// Draws and sizes the rows: a name row 40 pixels high, its text 11 pt bold italic
/// underlined across the whole width; a description row as high as its wrapped text needs
/// plus 5 pixels, 8 pt bold, indented by the 20-pixel name column.
class TOpenProjectDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kNameRowHeight = 40;
    static constexpr int kNameColumnWidth = 20;
    static constexpr int kTextMargin = 4;
    static constexpr int kExtraHeight = 5;

    /// `view` is the list drawn; its viewport's width decides where descriptions wrap.
    explicit TOpenProjectDelegate(QAbstractItemView *view);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    /// The fonts of the two row kinds, from the list's font.
    static QFont NameFont(const QFont &listFont);
    static QFont DescriptionFont(const QFont &listFont);

private:
    QRect textRect(const QRect &row, bool nameRow) const;

    QAbstractItemView *m_view;
};
