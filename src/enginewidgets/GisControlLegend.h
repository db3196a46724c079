#pragma once

// The layer legend: the map's layers from the top of the drawing order down, each with a tick
// for active, draggable to change the drawing order, and expandable to show the legend entry
// of each visible display section with its symbol.

#include <QTreeWidget>

class QPainter;

namespace gis {

class GisLayer;
class GisViewerWnd;

class GisControlLegend : public QTreeWidget {
    Q_OBJECT
public:
    explicit GisControlLegend(QWidget *parent = nullptr);

    /// The viewer whose map the legend shows (not owned).
    void setViewer(GisViewerWnd *viewer);
    GisViewerWnd *viewer() const { return m_viewer; }

    /// The selected layer, or null.
    GisLayer *selectedLayer() const;
    /// Selects the layer named `name` (any letter case); an unknown name clears the selection.
    void setSelectedLayer(const QString &name);

    /// Rebuilds the entries from the map now.
    void refresh();
    /// Draws the legend into `target` (for printing): layers and their entries, top down.
    void print(QPainter &painter, const QRectF &target) const;

    /// The symbol of a section as a small picture.
    static QPixmap sectionSymbol(const GisLayer &layer, int section, QSize size);

Q_SIGNALS:
    void layerClicked(const QString &name);
    void layerRightClicked(const QString &name, const QPoint &globalPos);
    void mouseEntered();
    void mouseLeft();

protected:
    void dropEvent(QDropEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString signature() const;
    void onItemChanged(QTreeWidgetItem *item, int column);

    GisViewerWnd *m_viewer = nullptr;
    QString m_signature;
    bool m_building = false;
};

} // namespace gis
