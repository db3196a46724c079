#pragma once

// The layer legend: a tree view of the viewer's map through a GisLegendModel. Layers from the
// top of the drawing order down, grouped as the project groups them, each with a tick for
// active, draggable to change the drawing order, and expandable to show the legend entry of
// each visible display section with its symbol.

#include "engine/GisLegendModel.h"

#include <QTreeView>

class QPainter;

namespace gis {

class GisLayer;
class GisViewerWnd;

class GisControlLegend : public QTreeView {
    Q_OBJECT
public:
    explicit GisControlLegend(QWidget *parent = nullptr);

    /// The viewer whose map the legend shows (not owned).
    void setViewer(GisViewerWnd *viewer);
    GisViewerWnd *viewer() const { return m_viewer; }
    /// The model shown, owned by the legend.
    GisLegendModel &legendModel() const { return *m_model; }

    /// The selected layer (the layer of a selected row), or null.
    GisLayer *selectedLayer() const;
    /// Selects the layer named `name` (any letter case); an unknown name clears the selection.
    void setSelectedLayer(const QString &name);

    /// Draws the legend into `target` (for printing), inside a small margin: the active
    /// layers under their groups and their entries, top down.
    void print(QPainter &painter, const QRectF &target) const;

    /// The symbol of a section as a small picture.
    static QPixmap sectionSymbol(const GisLayer &layer, int section, QSize size)
    {
        return GisLegendModel::sectionSymbol(layer, section, size);
    }

Q_SIGNALS:
    /// A row was clicked: the name of its layer (empty for a group).
    void layerClicked(const QString &name);
    void layerRightClicked(const QString &name, const QPoint &globalPos);
    void mouseEntered();
    void mouseLeft();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void expandGroups(const QModelIndex &parent, int first, int last);

    GisViewerWnd *m_viewer = nullptr;
    GisLegendModel *m_model = nullptr;
};

} // namespace gis
