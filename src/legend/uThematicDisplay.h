#pragma once

// The thematic display in the window: the display controller of the open dataset, the
// category tree's clicks that drive it, the reset and clear-legend commands, and the
// controller's drawing hooks put on each dataset that opens.

#include "legend/uDisplayController.h"

#include <QObject>

#include <memory>

class DatasetSession;
class QModelIndex;
class QTreeView;
class TLegendActions;
class TLegendTreeModel;

class TThematicDisplay : public QObject {
    Q_OBJECT
public:
    /// Connects to `session`, to the clicks of `tree` (which shows `model`) and to the triggers
    /// of `actions`' reset and clear-legend commands. None is owned; all must outlive this
    /// object.
    TThematicDisplay(DatasetSession &session, QTreeView &tree, TLegendTreeModel &model, TLegendActions &actions,
                     TDisplayLinks links, QObject *parent = nullptr);
    ~TThematicDisplay() override;

    TDisplayController &controller() { return *FDisplayController; }

    /// A click on the category tree at `index` (the node under the pointer).
    void VST1Click(const QModelIndex &index);
    /// "Reset Display (Landscapes)".
    void aResetExecute();
    /// "Clear Legend Categories", on the current layer.
    void aClearLegendExecute();

private:
    DatasetSession &FSession;
    QTreeView &FTree;
    TLegendTreeModel &FModel;
    TLegendActions &FActions;
    std::unique_ptr<TDisplayController> FDisplayController;
};
