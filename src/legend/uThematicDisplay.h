#pragma once

// The thematic display in the window: the session's display controller driven by the
// category tree's clicks that drive it, the reset, clear-legend, legend filter and colour
// commands, the controller's drawing hooks put on each dataset that opens, and the user's
// landscape colours of each dataset (read when it has opened, stored when it closes).

#include "projects/uDisplayController.h"
#include "legend/uLegendDialogs.h"

#include <QObject>

#include <memory>

namespace gis {
class GisLayerVector;
} // namespace gis

class DatasetSession;
class QModelIndex;
class QTreeView;
class TLegendActions;
class TLegendTreeModel;
class TUserSettings;

class TThematicDisplay : public QObject {
    Q_OBJECT
public:
    /// Connects to `session`, to the clicks of `tree` (which shows `model`) and to the triggers
    /// of `actions`' reset and clear-legend commands. None is owned; all must outlive this
    /// object.
    TThematicDisplay(DatasetSession &session, QTreeView &tree, TLegendTreeModel &model, TLegendActions &actions,
                     QObject *parent = nullptr);
    ~TThematicDisplay() override;

    /// The session's display controller, which this object drives.
    TDisplayController &controller() { return FDisplayController; }

    /// A click on the category tree at `index` (the node under the pointer).
    void VST1Click(const QModelIndex &index);
    /// "Reset Display (Landscapes)".
    void aResetExecute();
    /// "Clear Legend Categories", on the current layer.
    void aClearLegendExecute();
    /// "Legend Filter": the landscape filter on the entity layers, the category filter on a
    /// classified vector layer, the display properties on a vector layer of one section.
    void aLegendFilterExecute();
    /// "Change Colours", on the current layer.
    void aColorChangeExecute();

    /// The dialogs the windows ask through (Qt's by default).
    void SetDialogs(std::shared_ptr<TLegendDialogs> dialogs) { FDialogs = std::move(dialogs); }
    /// The folder holding the datasets' settings folders (the per-user data folder by default).
    void SetSettingsFolder(const QString &folder) { FSettingsFolder = folder; }
    /// The open dataset's stored colours; null while none is open.
    TUserSettings *UserSettings() const { return FUserSettings.get(); }

private:
    void LandscapeFilter();
    void CategoryFilter(gis::GisLayerVector &layer);
    void DisplayProperties(gis::GisLayerVector &layer);
    void LoadUserColours();
    void SaveUserColours();
    QWidget *DialogParent() const;

    DatasetSession &FSession;
    QTreeView &FTree;
    TLegendTreeModel &FModel;
    TLegendActions &FActions;
    TDisplayController &FDisplayController;
    std::unique_ptr<TUserSettings> FUserSettings;
    std::shared_ptr<TLegendDialogs> FDialogs;
    QString FSettingsFolder;
};
