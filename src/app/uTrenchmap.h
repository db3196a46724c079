#pragma once

// The main window: its widgets, actions, menus and toolbars, the state every subsystem
// reads, and the wiring between them. The subsystems' logic lives in their own folders.

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QSplitter>
#include <QStringList>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <functional>

#include "common/uSortedNames.h"

#include <memory>

namespace gis {
class GisViewerWnd;
class GisControlLegend;
class GisControlScale;
}
class TLegendTreeModel;
class TDatasetOpener;
class DatasetSession;
class TMapViewSubsystem;
class TLegendActions;
class TThematicDisplay;
class TADOModule;
class TRecordActions;
class TFeatureRecordWindows;
class TImageWindows;
class TExplorePanel;
class TToolActions;
class TDatasetCheckCommand;
class TArchiveActions;
class TDistributionMaps;

class TStatusPanels;
class TfrmSplash;
class THelp;
class TfrmAbout;

class TfrmMainForm : public QMainWindow {
    Q_OBJECT
public:
    /// The window of `session`'s dataset; the session must outlive the window.
    /// The window of `session`'s dataset, whose records it reads through `database`; both must
    /// outlive the window.
    TfrmMainForm(DatasetSession &session, TADOModule &database, QWidget *parent = nullptr);
    ~TfrmMainForm() override;

    /// The start-up of the window: splash, font rule, sizes, state objects, command states,
    /// per-user data folder, command line. `arguments` are the program's parameters (without
    /// the program itself). With `withSplash` false no splash is shown and nothing opens by
    /// itself (for tests and for callers that open a dataset themselves).
    void FormCreate(const QStringList &arguments, bool withSplash = true);

    /// The action list: every command of the window, in its designed order.
    QList<QAction *> ActionList1() const { return m_actionList; }

    // Commands of this window.
    void aNewExecute();
    void aSaveProjectExecute();
    void mnuExitClick();
    void LegendRestoreClick();
    void pnlLeftResize();

    /// Window settings from the screen size (the height is not used).
    void FitToScreen(int screenWidth, int screenHeight);
    void ReadCommandLine(const QStringList &arguments);
    void RestoreLeftPanel();
    /// Makes the per-user data folder; returns it.
    QString PrepareUserDataFolder();
    void SetNoLabels(bool value) { FNoLabels = value; }
    /// Open every dataset without labels ("/nl").
    bool FNoLabels = false;

    /// The open command: opens the only installed dataset or lets the user choose.
    void aOpenExecute();
    /// The opening sequence the window runs.
    TDatasetOpener &opener() { return *m_opener; }
    /// Where messages go (message boxes unless replaced, for example by tests or a
    /// command-line run).
    void setMessageSink(std::function<void(const QString &text, bool isError)> sink) { m_messageSink = std::move(sink); }
    /// Runs without a person: messages go to the error output, and when datasets are to be
    /// chosen the preferred one (or else the first) is taken.
    void setUnattended(bool unattended) { m_unattended = unattended; }
    /// A dataset to open whenever the choice is offered, instead of asking.
    void setPreferredDataset(const QString &name) { m_preferredDataset = name; }
    /// The map view's commands and handlers.
    TMapViewSubsystem &mapView() { return *m_mapView; }
    /// The category tree's model.
    TLegendTreeModel &treeModel() { return *m_treeModel; }
    /// The open dataset.
    DatasetSession &session() { return m_session; }
    /// The measuring and export commands.
    TToolActions &toolActions() { return *m_toolActions; }
    TArchiveActions &archiveActions() { return *m_archiveActions; }
    TDistributionMaps &distributionMaps() { return *m_distributionMaps; }
    /// The excavation records' commands.
    TRecordActions &recordActions() { return *m_recordActions; }
    /// The feature record windows the map's select clicks open (their imagesRequested asks for
    /// the image viewer).
    TFeatureRecordWindows &featureRecords() { return *m_featureRecords; }
    TImageWindows &imageWindows() { return *m_imageWindows; }
    /// The check of the open dataset (Help > "Check Dataset...").
    TDatasetCheckCommand &datasetCheck() { return *m_datasetCheck; }
    TExplorePanel &explorePanel() { return *m_explorePanel; }
    /// The display controller and the category tree's clicks.
    TThematicDisplay &thematicDisplay() { return *m_thematicDisplay; }
    /// The help (the pages, how they are opened) and the about box.
    THelp &help() { return *m_help; }
    TfrmAbout &aboutBox() { return *m_about; }

    /// The about box, modally; the help's default topic.
    void aAboutExecute();
    void mnuHelpClick();

    // Controls, named as the window designs them (the caption toolbar and its tools are the
    // map view's).
    QToolBar *tbarmain = nullptr;
    QToolBar *tbarCaption = nullptr;
    QComboBox *cboCaptions = nullptr;
    QFrame *pnlTextColor = nullptr;
    QFrame *pnlLblColor = nullptr;
    QToolButton *tbTransparent = nullptr;
    QComboBox *cboFontSize = nullptr;
    QComboBox *cboFontList = nullptr;
    QSplitter *Splitter1 = nullptr;
    QWidget *pnlLeft = nullptr;
    QSplitter *Splitter2 = nullptr;
    gis::GisControlLegend *GIS_Legend = nullptr;
    QTreeView *VST1 = nullptr;
    QWidget *pnlMain = nullptr;
    gis::GisViewerWnd *GIS = nullptr;
    QToolButton *LegendRestore = nullptr;
    gis::GisControlScale *GIS_ControlScale1 = nullptr;
    TStatusPanels *StatusBar1 = nullptr;
    QMenu *pmnuGIS = nullptr;
    QMenu *pmnuLegend = nullptr;
    QAction *New1 = nullptr;
    QAction *aOpen = nullptr;
    QAction *aSaveProject = nullptr;
    QAction *aAbout = nullptr;
    QAction *mnuExit = nullptr;
    QAction *mnuHelp = nullptr;

signals:
    /// The left panel's width changed (also to 0).
    void leftPanelResized(int width);

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    /// Sets the state of the window's own commands from the session; each subsystem sets its
    /// own (the map view also the caption toolbar's tools).
    /// Runs on the signals of what the states depend on (the session, its modal state), and
    /// is the only writer of the states.
    void updateActions();
    void createSubsystems();
    void createToolbars();
    void createPanels();
    void createMenus();
    void ApplyUiFontToControls();
    void createOpener();
    /// Gives the measuring and export commands what they use of this window.
    void connectSession();
    /// Shows a message over the window of `source` (this window when null), under its title.
    void showMessage(const QString &text, bool isError, QObject *source = nullptr);

    QList<QAction *> m_actionList;
    std::function<void(const QString &, bool)> m_messageSink;
    QString m_preferredDataset;
    bool m_unattended = false;
    TLegendTreeModel *m_treeModel = nullptr;
    DatasetSession &m_session;
    std::unique_ptr<TDatasetOpener> m_opener;
    std::unique_ptr<TMapViewSubsystem> m_mapView;
    TLegendActions *m_legendActions = nullptr;
    TThematicDisplay *m_thematicDisplay = nullptr;
    TRecordActions *m_recordActions = nullptr;
    TFeatureRecordWindows *m_featureRecords = nullptr;
    TImageWindows *m_imageWindows = nullptr;
    TExplorePanel *m_explorePanel = nullptr;
    TToolActions *m_toolActions = nullptr;
    TDatasetCheckCommand *m_datasetCheck = nullptr;
    TArchiveActions *m_archiveActions = nullptr;
    TDistributionMaps *m_distributionMaps = nullptr;
    THelp *m_help = nullptr;
    TfrmAbout *m_about = nullptr;
};
