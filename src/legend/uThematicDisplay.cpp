#include "legend/uThematicDisplay.h"

#include "categories/uLegendTree.h"
#include "common/ErrorMessage.h"
#include "engine/GisMap.h"
#include "legend/uLegendActions.h"
#include "legend/uLegendTreeModel.h"
#include "projects/DatasetSession.h"
#include "uikit/OverrideCursor.h"

#include <QAction>
#include <QTreeView>

TThematicDisplay::TThematicDisplay(DatasetSession &session, QTreeView &tree, TLegendTreeModel &model,
                                   TLegendActions &actions, TDisplayLinks links, QObject *parent)
    : QObject(parent), FSession(session), FTree(tree), FModel(model), FActions(actions),
      FDisplayController(std::make_unique<TDisplayController>(session, std::move(links)))
{
    connect(&session, &DatasetSession::opened, this, [this]() { FDisplayController->InstallHooks(); });
    connect(&session, &DatasetSession::closing, this, [this]() { FDisplayController->ClearSelection(); });
    connect(&tree, &QTreeView::clicked, this, &TThematicDisplay::VST1Click);
    connect(actions.aReset, &QAction::triggered, this, &TThematicDisplay::aResetExecute);
    connect(actions.aClearLegend, &QAction::triggered, this, &TThematicDisplay::aClearLegendExecute);
}

TThematicDisplay::~TThematicDisplay()
{
    // The hooks call the controller: no draw may use them once it is gone.
    gis::GisMap &map = FSession.map();
    gis::GisMapLock lock(map);
    for (const auto &layer : map.layers())
        map.hooks().remove(layer.get());
}

void TThematicDisplay::VST1Click(const QModelIndex &index)
{
    const TLegendNode *node = FModel.NodeOf(index);
    if (!node || node->Kind() != TNodeKind::Entry || !node->Record)
        return;
    const TMyRec rec = *node->Record;
    try {
        OverrideCursor busy;
        FDisplayController->NodeClicked(rec);
    } catch (const std::exception &error) {
        Q_EMIT FSession.message(errorMessage(error), true);
    }
    FActions.updateActions();
}

void TThematicDisplay::aResetExecute()
{
    try {
        OverrideCursor busy;
        FDisplayController->ResetCategories(false);
    } catch (const std::exception &error) {
        Q_EMIT FSession.message(errorMessage(error), true);
    }
    FActions.updateActions();
    const QModelIndex focused = FTree.currentIndex();
    if (const TLegendNode *node = FModel.NodeOf(focused); node && node->Record && !node->Record->CategoryValue.isEmpty())
        FTree.setCurrentIndex(focused.parent());
}

void TThematicDisplay::aClearLegendExecute()
{
    FDisplayController->ClearLegend(FSession.currentLayer());
    FActions.updateActions();
}
