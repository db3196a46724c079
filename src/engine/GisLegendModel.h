#pragma once

// The layer legend as an item model, for any view: the map's layers from the top of the
// drawing order down, each with a tick for active and, for a vector layer, the legend entries
// of its visible display sections with their symbols below it. The project's layer groups
// (its "TatukGIS Hierarchy" lines) are parent rows of their layers, with a tick that switches
// all of them. A layer row can be dragged onto another row to change the drawing order.
//
// The model follows the map's change signals row by row (added, removed, moved, changed,
// reset); it never rebuilds itself otherwise, so a view keeps its selection, expansion and the
// index it is handling across a change.

#include <QAbstractItemModel>
#include <QPixmap>
#include <QPointer>
#include <QSize>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

namespace gis {

class GisLayer;
class GisMap;

class GisLegendModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum class RowKind { None, Group, Layer, Entry };

    /// One group of the project's hierarchy: its caption and the names of its layers.
    struct Group {
        QString caption;
        QStringList layers;
    };

    explicit GisLegendModel(QObject *parent = nullptr);
    ~GisLegendModel() override;

    /// The map shown (not owned; may be null). The model forgets it when it is destroyed.
    void setMap(GisMap *map);
    GisMap *map() const { return m_map; }

    /// Size of the section symbols shown as decorations (default 20 x 14).
    QSize symbolSize() const { return m_symbolSize; }
    void setSymbolSize(QSize size);

    /// What the row at `index` stands for (None for the invalid index).
    RowKind kind(const QModelIndex &index) const;
    /// The layer of a layer row or of one of its entries; null for a group or no row.
    GisLayer *layerAt(const QModelIndex &index) const;
    /// The section number of an entry row; -1 for other rows.
    int sectionAt(const QModelIndex &index) const;
    /// The row of `layer`; invalid when the legend does not list it.
    QModelIndex indexOf(const GisLayer *layer) const;

    /// The sections a layer's legend lists: the visible ones of a vector layer, without the
    /// default section when other sections exist and it has no legend text of its own; of a
    /// raster layer, the visible sections after the default one that have a legend text (a
    /// surface coloured by classes lists its classes so).
    static QList<int> legendSections(const GisLayer &layer);
    /// The text of a layer's row: its caption, else its name.
    static QString layerCaption(const GisLayer &layer);
    /// The text of a section's entry: its legend text, else the layer's name.
    static QString entryCaption(const GisLayer &layer, int section);
    /// The symbol of a section as a small picture (for a raster layer, the area symbol of a
    /// section after the default one; transparent for its default section).
    static QPixmap sectionSymbol(const GisLayer &layer, int section, QSize size);
    /// The groups of a project's hierarchy lines: "GroupN=Caption" and "GroupN.Layers=A,B,C"
    /// (comma-separated layer names), in the order they are first named. A layer named in
    /// more than one group belongs to the first.
    static std::vector<Group> groupsOf(const std::vector<std::pair<QString, QString>> &hierarchy);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    /// The check state of a layer sets its active flag; that of a group sets its layers'.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDropActions() const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    /// Moves the dragged layer in the map's drawing order: dropped on a layer, it takes that
    /// layer's place; on a group, it goes to the top of the group; between rows, it goes
    /// between them. The rows follow through the map's layerMoved signal.
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

private:
    struct Node;

    Node *nodeOf(const QModelIndex &index) const;
    QModelIndex indexOfNode(const Node *node) const;
    Node *findLayerNode(const GisLayer *layer) const;
    Node *findGroupNode(int group) const;
    int groupOf(const GisLayer &layer) const;
    /// Drawing position of a layer row, or of the topmost layer of a group row.
    int drawingKey(const Node &node) const;
    /// Where a row whose drawing key is `key` belongs among the rows of `parent` (not
    /// counting `except`): below every row that is drawn above it.
    int rowFor(const Node &parent, int key, const Node *except = nullptr) const;
    static std::unique_ptr<Node> makeGroupNode(int group);
    static std::unique_ptr<Node> makeLayerNode(GisLayer *layer);

    void rebuild();
    void insertLayer(GisLayer *layer);
    void removeLayerNode(Node *node);
    /// Moves `node` among its siblings to where the drawing order puts it.
    void reposition(Node *node);
    /// Brings the entry rows of a layer row in line with its sections.
    void updateEntries(Node *node);
    void groupTickChanged(Node *group);

    void onAboutToBeReset();
    void onReset();
    void onLayerAdded(GisLayer *layer);
    void onLayerAboutToBeRemoved(GisLayer *layer);
    void onLayerMoved(GisLayer *layer);
    void onLayerChanged(GisLayer *layer);

    GisLayer *draggedLayer(const QMimeData *data) const;
    /// The drawing position a dragged layer moves to for a drop at (row, parent); -1: none.
    int dropPosition(const GisLayer *dragged, int row, const QModelIndex &parent) const;

    QPointer<GisMap> m_map;
    std::unique_ptr<Node> m_root;
    std::vector<Group> m_groups;
    QSize m_symbolSize{20, 14};
    bool m_resetting = false;
};

} // namespace gis
