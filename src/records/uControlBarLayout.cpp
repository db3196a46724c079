/*
 * Flows the items of a bar from left to right and wraps them into rows. One routine, arrange, both
 * measures and places, so the height that heightForWidth promises is the one setGeometry uses.
 * Hidden (empty) items take no room.
 */
#include "records/uControlBarLayout.h"

#include <QWidget>

#include <algorithm>

TControlBarLayout::TControlBarLayout(QWidget *parent, int spacing) : QLayout(parent)
{
    setSpacing(spacing);
    setContentsMargins(2, 2, 2, 2);
}

TControlBarLayout::~TControlBarLayout()
{
    // The layout owns its items; takeAt returns null once the list is empty, which ends the loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void TControlBarLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

QLayoutItem *TControlBarLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

int TControlBarLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize TControlBarLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem *item : m_items)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize TControlBarLayout::sizeHint() const
{
    // The preferred size is a single row: widths add up with spacing between items, and the
    // tallest item sets the height.
    int width = 0;
    int height = 0;
    for (const QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        width += item->sizeHint().width() + (width > 0 ? spacing() : 0);
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

void TControlBarLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int TControlBarLayout::arrange(const QRect &rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int rowHeight = 0;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        const int width = std::min(hint.width(), area.width());
        // The first item of a row stays there however wide it is. QRect::right() is x + width - 1,
        // hence the + 1: in a bar 200 wide with margins 2 and spacing 4 the area ends at 198, so
        // after an item of 100 the next starts at 106; one of 92 fits, one of 93 wraps.
        if (x > area.x() && x + width > area.right() + 1) {
            x = area.x();
            y += rowHeight + spacing();
            rowHeight = 0;
        }
        if (apply)
            item->setGeometry(QRect(QPoint(x, y), QSize(width, hint.height())));
        x += width + spacing();
        rowHeight = std::max(rowHeight, hint.height());
    }
    const QMargins m = contentsMargins();
    // y already counts the top margin, so just the bottom one is added.
    return y + rowHeight - rect.y() + m.bottom();
}
