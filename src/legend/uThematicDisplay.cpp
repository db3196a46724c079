/*
 * Connects the category tree, the legend commands and the session's opening and closing to the
 * session's display controller. Opening a dataset installs the drawing hooks and lays the user's
 * stored colours over the tree; closing stores the tree's colours and clears the selection. The
 * legend filter command picks one of three windows by the current layer and applies its answer.
 * Changes to the map made here after a window closes are made under the map's lock. Several
 * handlers catch exceptions and pass their message to the session.
 */
#include "legend/uThematicDisplay.h"

#include "categories/uLegendTree.h"
#include "common/ErrorMessage.h"
#include "engine/GisMap.h"
#include "categories/uTreeParser.h"
#include "common/uPlatformFolders.h"
#include "engine/GisLayerVector.h"
#include "legend/uLegendActions.h"
#include "legend/uLegendFilterLandscapes.h"
#include "legend/uLegendTreeModel.h"
#include "legend/uUserSettings.h"
#include "legend/ufrmDisplayProperties.h"
#include "legend/ufrmLegendFilter.h"
#include "projects/DatasetSession.h"
#include "projects/FixedLayerNames.h"
#include "uikit/OverrideCursor.h"

#include <QAction>
#include <QApplication>
#include <QTreeView>

namespace {
/// The caption of the category tree's node whose subtree lists the landscapes.
const QString kLandscapes = QStringLiteral("Landscapes");
} // namespace

TThematicDisplay::TThematicDisplay(DatasetSession &session, QTreeView &tree, TLegendTreeModel &model,
                                   TLegendActions &actions, QObject *parent)
    : QObject(parent), FSession(session), FTree(tree), FModel(model), FActions(actions),
      FDisplayController(session.display())
{
    connect(&session, &DatasetSession::opened, this, [this]() {
        FDisplayController.InstallHooks();
        LoadUserColours();
    });
    // The colours are read from the session's tree, so the tree must still hold the dataset's
    // categories when this signal arrives.
    connect(&session, &DatasetSession::closing, this, [this]() {
        SaveUserColours();
        FDisplayController.ClearSelection();
    });
    connect(&tree, &QTreeView::clicked, this, &TThematicDisplay::VST1Click);
    connect(actions.aReset, &QAction::triggered, this, &TThematicDisplay::aResetExecute);
    connect(actions.aClearLegend, &QAction::triggered, this, &TThematicDisplay::aClearLegendExecute);
    connect(actions.aLegendFilter, &QAction::triggered, this, &TThematicDisplay::aLegendFilterExecute);
    connect(actions.aColorChange, &QAction::triggered, this, &TThematicDisplay::aColorChangeExecute);
}

TThematicDisplay::~TThematicDisplay()
{
    // The hooks call the controller: no draw may use them once it is gone.
    gis::GisMap &map = FSession.map();
    // The lock is held over the whole loop, so nobody else who takes it sees the hooks half
    // removed.
    gis::GisMapLock lock(map);
    for (const auto &layer : map.layers())
        map.hooks().remove(layer.get());
}

void TThematicDisplay::VST1Click(const QModelIndex &index)
{
    const TLegendNode *node = FModel.NodeOf(index);
    // Headings, groups and entries without a record do nothing when clicked.
    if (!node || node->Kind() != TNodeKind::Entry || !node->Record)
        return;
    // The controller gets a copy, which stays valid even if the tree's records change during the
    // call.
    const TMyRec rec = *node->Record;
    try {
        // Declared inside the try block, the busy cursor is gone before the handler reports an
        // error.
        OverrideCursor busy;
        FDisplayController.NodeClicked(rec);
    } catch (const std::exception &error) {
        FSession.tell(errorMessage(error), true);
    }
}

void TThematicDisplay::aResetExecute()
{
    try {
        OverrideCursor busy;
        FDisplayController.ResetCategories(false);
    } catch (const std::exception &error) {
        FSession.tell(errorMessage(error), true);
    }
    const QModelIndex focused = FTree.currentIndex();
    // Focus moves from a category to its parent, so the tree no longer points at a category after
    // the reset. This also happens when the reset failed.
    if (const TLegendNode *node = FModel.NodeOf(focused); node && node->Record && !node->Record->CategoryValue.isEmpty())
        FTree.setCurrentIndex(focused.parent());
}

void TThematicDisplay::aClearLegendExecute()
{
    FDisplayController.ClearLegend(FSession.currentLayer());
}

// -- the user's colours -------------------------------------------------------------------------

void TThematicDisplay::LoadUserColours()
{
    // Stored colours never stop a dataset from opening: whatever goes wrong is told.
    TLegendTree &tree = FSession.categoryTree();
    const QString base = FSettingsFolder.isEmpty() ? platform::UserDataFolder() : FSettingsFolder;
    // This must come before any stored colour is loaded: the constructor keeps the tree's present
    // colours as the defaults, and later the user's own would be taken for them.
    FUserSettings = std::make_unique<TUserSettings>(tree, base, kLandscapes);
    FUserSettings->SetDataset(FSession.name());
    try {
        FUserSettings->MigrateOldColours(tree, kLandscapes);
    } catch (const std::exception &error) {
        FSession.tell(errorMessage(error), true);
    }
    // Loading has its own try block, so a failed migration does not keep the stored colours from
    // being read.
    try {
        FUserSettings->LoadColours(tree, kLandscapes);
    } catch (const std::exception &error) {
        FSession.tell(errorMessage(error), true);
    }
    // Reached after errors too, since some records may have changed before the failure.
    FModel.RecordsChanged();
}

void TThematicDisplay::SaveUserColours()
{
    // There is nothing to store unless a dataset has been opened since the last close.
    if (!FUserSettings)
        return;
    try {
        FUserSettings->SaveColours(FSession.categoryTree(), kLandscapes);
    } catch (const std::exception &error) {
        FSession.tell(errorMessage(error), true);
    }
    // Dropped even when saving failed; the next dataset gets a new object with its own defaults.
    FUserSettings.reset();
}

// -- the legend filter and colours -----------------------------------------------------------

QWidget *TThematicDisplay::DialogParent() const
{
    return FTree.window();
}

void TThematicDisplay::aColorChangeExecute()
{
    // An unknown layer, or one that is no vector layer, gives null and the command does nothing.
    if (auto *layer = dynamic_cast<gis::GisLayerVector *>(FSession.map().find(FSession.currentLayer()))) {
        const OverrideCursor busy;
        FDisplayController.ChangeColours(*layer);
    }
}

void TThematicDisplay::aLegendFilterExecute()
{
    const QString name = FDisplayController.CurrentLayerName();
    try {
        if (name == layernames::Features || name == layernames::DetailedEntities) {
            LandscapeFilter();
        } else if (auto *layer = dynamic_cast<gis::GisLayerVector *>(FSession.map().find(name))) {
            // A layer with no section or one has nothing to choose between and gets the properties
            // window; from two sections on the category filter opens.
            if (layer->sections().count() < 2)
                DisplayProperties(*layer);
            else
                CategoryFilter(*layer);
        }
    } catch (const std::exception &error) {
        FSession.tell(errorMessage(error), true);
    }
}

void TThematicDisplay::LandscapeFilter()
{
    // The window changes the parser's colour objects; only OK writes them into the tree.
    TTreeParser parser(FSession.categoryTree(), kLandscapes);
    std::vector<TCategoryColour> all;
    // The window receives bare pointers to the parser's colours. The parser is declared first and
    // so outlives the window.
    for (TCategoryEntry &entry : parser.Categories())
        all.emplace_back(entry.Value, entry.Color.get());
    QStringList sections;
    QStringList visible;
    FDisplayController.VisibleSectionCaptions(sections, visible);
    TUserSettings *settings = FUserSettings.get();
    TLegendFilterLandscapes window(DialogParent(), visible, all,
                                   [settings](const QString &key) { return settings ? settings->DefaultColour(key) : std::nullopt; },
                                   FDialogs);
    // Cancelling drops the parser along with every colour changed in the window; the tree was
    // never touched.
    if (window.exec() != QDialog::Accepted)
        return;

    // The tree is updated whatever is ticked, so a change of colours alone is kept.
    // SaveUserColours() stores it when the dataset closes.
    parser.WriteBack();
    FModel.RecordsChanged();
    // Only hidden, not destroyed, because the ticked keys are still read below.
    window.hide();
    const OverrideCursor busy;
    const gis::GisMapLock lock(FSession.map());
    if (window.TickedCount() != 0) {
        FDisplayController.ResetCategories(true);
        FDisplayController.SetCategoryField(QStringLiteral("Landscape"));
        for (const QString &key : window.TickedCategories()) {
            // The text comes from the parser and so is the colour just chosen. With two landscapes
            // ticked, two categories are added and then applied together in one call.
            if (const TColorString *colour = parser.Find(key))
                FDisplayController.AddCategory(key, colour->Text());
        }
        FDisplayController.ApplyCategories(false);
    } else {
        // With nothing ticked no categories are built, and the display is reset just as the reset
        // command does it.
        FDisplayController.ResetCategories(false);
    }
}

void TThematicDisplay::CategoryFilter(gis::GisLayerVector &layer)
{
    const QString name = layer.name();
    // The callback holds the layer's name, not the layer, and the controller looks it up when
    // called.
    TfrmLegendFilter window(DialogParent(), FSession.map(), layer, [this, name]() { FDisplayController.ClearLegend(name); });
    window.exec();
}

void TThematicDisplay::DisplayProperties(gis::GisLayerVector &layer)
{
    TfrmDisplayProperties window(DialogParent(), FDialogs);
    window.FillFrom(layer);
    if (window.exec() != QDialog::Accepted)
        return;
    // The lock is taken only after the window has closed, so the map is not held while the user
    // decides.
    const gis::GisMapLock lock(FSession.map());
    window.ApplyTo(layer);
    FSession.map().notifyLayerChanged(&layer);
}
