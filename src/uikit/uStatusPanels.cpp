/*
 * Lays out a row of sunken, fixed-width labels, one for each width given to the constructor, and
 * lets callers reach them by zero-based index. The indexed methods check the range first, so a
 * wrong index reads as an empty value and writes nothing.
 */
#include "uStatusPanels.h"

#include <QHBoxLayout>

TStatusPanels::TStatusPanels(const QList<int> &widths, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->setSpacing(2);
    for (int i = 0; i < widths.size(); ++i) {
        auto *label = new QLabel(this);
        label->setFrameShape(QFrame::StyledPanel);
        label->setFrameShadow(QFrame::Sunken);
        label->setFixedWidth(widths[i]);
        // Without this QLabel would guess the format and could render a text with tags in it as
        // rich text.
        label->setTextFormat(Qt::PlainText);
        layout->addWidget(label);
        m_panels << label;
    }
    // The stretch takes the leftover width, so the panels stay packed at the left.
    layout->addStretch(1);
}

QString TStatusPanels::panelText(int index) const
{
    return index >= 0 && index < m_panels.size() ? m_panels[index]->text() : QString();
}

void TStatusPanels::setPanelText(int index, const QString &text)
{
    if (index >= 0 && index < m_panels.size())
        m_panels[index]->setText(text);
}

int TStatusPanels::panelWidth(int index) const
{
    return index >= 0 && index < m_panels.size() ? m_panels[index]->width() : 0;
}

void TStatusPanels::setPanelWidth(int index, int width)
{
    if (index >= 0 && index < m_panels.size())
        m_panels[index]->setFixedWidth(width);
}

QRect TStatusPanels::panelRect(int index) const
{
    // The labels are children of this widget, so their geometry is already in its coordinates.
    return index >= 0 && index < m_panels.size() ? m_panels[index]->geometry() : QRect();
}
