#pragma once

#include <QLabel>
#include <QWidget>

#include <array>

/// A status bar of fixed-width text panels, as the main window shows at its foot.
class TStatusPanels : public QWidget {
    Q_OBJECT
public:
    explicit TStatusPanels(const QList<int> &widths, QWidget *parent = nullptr);

    int panelCount() const { return int(m_panels.size()); }
    QString panelText(int index) const;
    void setPanelText(int index, const QString &text);
    int panelWidth(int index) const;
    void setPanelWidth(int index, int width);
    /// The panel's rectangle in this widget's coordinates (for drawing over it).
    QRect panelRect(int index) const;
    QLabel *panel(int index) const { return m_panels.value(index); }

private:
    QList<QLabel *> m_panels;
};
