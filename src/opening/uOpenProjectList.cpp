/*
 * Supplies and draws a list in which each dataset takes two rows, its name and then its
 * description. The model derives both dataset and row kind from the row number alone, and passes
 * them on through its own roles. The delegate asks for the row kind to pick font, height and text
 * area. Measuring and painting share textRect and DescriptionFont, and must go on doing so for
 * wrapped text to fit its row.
 */
#include "opening/uOpenProjectList.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>

TOpenProjectListModel::TOpenProjectListModel(const QStringList &names, const QStringList &descriptions, QObject *parent)
    : QAbstractListModel(parent), m_names(names), m_descriptions(descriptions)
{
}

int TOpenProjectListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent has no children because the list is flat. Three datasets give 6 rows.
    return parent.isValid() ? 0 : static_cast<int>(m_names.size() * 2);
}

QVariant TOpenProjectListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    // Row 5, for example, gives dataset 2 and an odd remainder, so it is that dataset's
    // description.
    const int dataset = index.row() / 2;
    const bool nameRow = index.row() % 2 == 0;
    // value() yields an empty string when there are fewer descriptions than names.
    const QString description = m_descriptions.value(dataset);
    switch (role) {
    case Qt::DisplayRole:
        return nameRow ? m_names.value(dataset) : description;
    case Qt::ToolTipRole:
        // Rich text, so that a long description wraps onto several lines.
        if (description.isEmpty())
            return {};
        // Escaping comes before the line breaks are put in; the other way round, the break tags
        // would be escaped too and shown as text.
        return QStringLiteral("<qt>%1</qt>").arg(description.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")));
    case DatasetRole:
        return dataset;
    case IsNameRowRole:
        return nameRow;
    default:
        return {};
    }
}

TOpenProjectDelegate::TOpenProjectDelegate(QAbstractItemView *view) : QStyledItemDelegate(view), m_view(view) {}

QFont TOpenProjectDelegate::NameFont(const QFont &listFont)
{
    // The family stays that of the list; size and style are replaced.
    QFont font = listFont;
    font.setPointSize(11);
    font.setBold(true);
    font.setItalic(true);
    font.setUnderline(true);
    return font;
}

QFont TOpenProjectDelegate::DescriptionFont(const QFont &listFont)
{
    QFont font = listFont;
    font.setPointSize(8);
    font.setBold(true);
    return font;
}

QRect TOpenProjectDelegate::textRect(const QRect &row, bool nameRow) const
{
    // A name spans into the empty description column; a description starts after the
    // name column.
    const int left = nameRow ? kTextMargin : kNameColumnWidth + kTextMargin;
    // In a row 300 pixels wide a name gets 292 pixels from x = 4, a description 272 pixels from x
    // = 24.
    return row.adjusted(left, 0, -kTextMargin, 0);
}

QSize TOpenProjectDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int width = m_view->viewport()->width();
    if (index.data(TOpenProjectListModel::IsNameRowRole).toBool())
        return {width, kNameRowHeight};
    // Measured in the font the text is drawn in, so that no wrapped line is cut off.
    const QFontMetrics metrics(DescriptionFont(option.font));
    // The height is made huge so that the width alone limits the text and the measured height is
    // the full one.
    const QRect room = textRect(QRect(0, 0, width, 1 << 20), false);
    const QRect needed =
        metrics.boundingRect(room, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, index.data().toString());
    return {width, needed.height() + kExtraHeight};
}

void TOpenProjectDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString text = opt.text;
    // With its text removed, the style draws just the row's background and selection; the text
    // follows below in the delegate's own font.
    opt.text.clear();
    const QWidget *widget = opt.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    const bool nameRow = index.data(TOpenProjectListModel::IsNameRowRole).toBool();
    // The painter is shared with the other rows, so its font and pen are put back at the end.
    painter->save();
    painter->setFont(nameRow ? NameFont(option.font) : DescriptionFont(option.font));
    const bool selected = opt.state.testFlag(QStyle::State_Selected);
    painter->setPen(opt.palette.color(QPalette::Normal, selected ? QPalette::HighlightedText : QPalette::Text));
    const QRect rect = textRect(opt.rect, nameRow);
    // A name stays on one line and is cut with an ellipsis when too long; a description wraps.
    if (nameRow)
        painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          painter->fontMetrics().elidedText(text, Qt::ElideRight, rect.width()));
    else
        painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text);
    painter->restore();
}
