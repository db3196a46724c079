#pragma once

// The layout of a control bar: its bands (toolbars) side by side from the left, wrapping to a
// further row where the next does not fit, the bar as tall as its rows.

#include <QLayout>
#include <QList>

class TControlBarLayout : public QLayout {
public:
    explicit TControlBarLayout(QWidget *parent = nullptr, int spacing = 2);
    ~TControlBarLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    /// Places the items in `rect` (only measures when `apply` is false); returns the height used.
    int arrange(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> m_items;
};
