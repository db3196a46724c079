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
#include <map>

class TStatusPanels;
class TfrmSplash;

/// A sorted list of names that ignores duplicates (compared exactly).
class TSortedNames {
public:
    void add(const QString &name);
    bool contains(const QString &name) const;
    void remove(const QString &name);
    void clear() { m_names.clear(); }
    const QStringList &names() const { return m_names; }
    int count() const { return int(m_names.size()); }

private:
    QStringList m_names;
};

class TfrmMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMainForm(QWidget *parent = nullptr);
    ~TfrmMainForm() override;

    /// The start-up of the window: splash, font rule, sizes, state objects, command states,
    /// per-user data folder, command line. `arguments` are the program's parameters (without
    /// the program itself). With `withSplash` false no splash is shown and nothing opens by
    /// itself (for tests and for callers that open a dataset themselves).
    void FormCreate(const QStringList &arguments, bool withSplash = true);

    // The action list.
    QAction *action(const QString &name) const;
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
    void DisableProjectActions();
    void EnableProjectActions();
    void SetNoLabels(bool value) { FNoLabels = value; }

    /// What the open command does (the opening sequence installs it).
    void setOpenHandler(std::function<void()> handler) { m_openHandler = std::move(handler); }
    /// What closing does with the open project (save colours, release state).
    void setCloseProjectHandler(std::function<void()> handler) { m_closeProjectHandler = std::move(handler); }

    // Controls, named as the window designs them.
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
    QWidget *GIS_Legend = nullptr;
    QTreeView *VST1 = nullptr;
    QWidget *pnlMain = nullptr;
    QWidget *GIS = nullptr;
    QToolButton *LegendRestore = nullptr;
    QWidget *GIS_ControlScale1 = nullptr;
    TStatusPanels *StatusBar1 = nullptr;
    QMenu *pmnuGIS = nullptr;
    QMenu *pmnuLegend = nullptr;
    QAction *New1 = nullptr;
    QAction *mnuExit = nullptr;
    QAction *mnuHelp = nullptr;

    // State read and written by the subsystems.
    QString FDatasetRoot;
    QString FProjectName;
    QString FProjectFilePath;   ///< the open project file (".ttkgp"), empty when none
    TSortedNames FLabelsOffLayers;
    TSortedNames FProjectLayers;
    bool FNoLabels = false;

signals:
    /// The left panel's width changed (also to 0).
    void leftPanelResized(int width);

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void createActions();
    void createToolbars();
    void createPanels();
    void createMenus();
    void ApplyUiFontToControls();
    void aOpenExecute();

    QList<QAction *> m_actionList;
    std::map<QString, QAction *> m_actions;
    QList<QWidget *> m_labelTools;
    std::function<void()> m_openHandler;
    std::function<void()> m_closeProjectHandler;
};
