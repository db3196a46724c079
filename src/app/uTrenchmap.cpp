/*
 * Builds the main window around one dataset session and carries it from start to close. The
 * constructor makes the panels first, then the subsystems that work on them, then the toolbars and
 * menus that show the subsystems' actions, and last the opener and the session's signals.
 * FormCreate() is the second stage: it fits fonts and sizes to the screen and, with a splash,
 * leaves the first dataset to be opened when the splash ends. From then on the session's signals
 * drive the title, the labels and which commands are enabled. Closing stops a running export or
 * archive before the session is closed.
 */
#include "uTrenchmap.h"

#include "uSplash.h"
#include "uHelp.h"
#include "ufrmAbout.h"
#include "uikit/uHelpContext.h"
#include "common/EventWait.h"
#include "common/uPlatformFolders.h"
#include "legend/uLegendActions.h"
#include "legend/uThematicDisplay.h"
#include "projects/uADOModule.h"
#include "records/uDatasetCheckCommand.h"
#include "records/uFeatureRecordWindows.h"
#include "records/uImageWindows.h"
#include "records/uExplorePanel.h"
#include "records/uRecordActions.h"
#include "tools/uToolActions.h"
#include "archive/uArchiveActions.h"
#include "distributionview/uDistributionMaps.h"
#include "uikit/ActionSpec.h"
#include "uikit/OverrideCursor.h"
#include "uikit/ToolbarLayout.h"
#include "uikit/uAppIcons.h"
#include "uikit/uFontNames.h"
#include "uikit/uStatusPanels.h"
#include "uikit/uVistaFuncs.h"
#include "enginewidgets/GisControlLegend.h"
#include "enginewidgets/GisControlScale.h"
#include "enginewidgets/GisViewerWnd.h"
#include "legend/uLegendTreeModel.h"
#include "mapview/uMapViewSubsystem.h"
#include "projects/uZOrderHandler.h"
#include "projects/uOpenDataset.h"
#include "opening/ufrmOpenProject.h"
#include "projects/DatasetSession.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>


// The order of the calls matters, because each step dereferences pointers set by an earlier one:
// createSubsystems() needs GIS, VST1 and m_treeModel from createPanels(), and createMenus() needs
// m_datasetCheck and m_distributionMaps. The session and the database are kept by reference, so
// both must outlive the window.
TfrmMainForm::TfrmMainForm(DatasetSession &session, TADOModule &database, QWidget *parent)
    : QMainWindow(parent), m_session(session)
{
    setObjectName(QStringLiteral("frmMainForm"));
    setWindowTitle(QStringLiteral("Delvescope"));
    // The program's icon: every window without one of its own (dialogs, message boxes, the
    // record windows, the splash) takes the application's.
    QApplication::setWindowIcon(appIcon(QStringLiteral("app")));
    setMinimumSize(700, 522);
    resize(792, 546);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    setFont(font);

    createPanels();
    createSubsystems();
    // Locating and highlighting records works on this window's map.
    database.setViewport(&GIS->view());
    m_recordActions->setDatabaseModule(&database, this);
    m_help = new THelp(QString(), this);
    m_help->setMessageSink([this](const QString &text) { showMessage(text, true); });
    m_help->watchHelpKey(this);
    // The version is fetched through a callback, so it is read when the dialog asks for it and not
    // fixed here.
    m_about = new TfrmAbout([&database]() { return database.version(); }, platform::ProgramVersion(), this);
    connect(aAbout, &QAction::triggered, this, &TfrmMainForm::aAboutExecute);
    help::setHelpContext(this, help::MainWindow);
    help::setHelpContext(GIS, help::Map);
    help::setHelpContext(VST1, help::CategoryTree);
    // A select click on a feature of the map opens the feature's record window.
    m_featureRecords = new TFeatureRecordWindows(m_session, database, this, this);
    // The record windows' image commands open the photographs or section drawings.
    m_imageWindows = new TImageWindows(m_session, database, this, this);
    connect(m_featureRecords, &TFeatureRecordWindows::imagesRequested, m_imageWindows, &TImageWindows::open);
    m_datasetCheck = new TDatasetCheckCommand(m_session, database, this, this);
    // The Explore panel: a dock on the right, hidden until its command shows it.
    m_explorePanel = new TExplorePanel(m_session, database, this);
    addDockWidget(Qt::RightDockWidgetArea, m_explorePanel);
    m_explorePanel->hide();
    m_recordActions->setExplorePanel(m_explorePanel);
    m_explorePanel->setViewer(GIS);
    // The panel's "Distribution" maps its query's finds, captioned with the query.
    connect(m_explorePanel, &TExplorePanel::distributionRequested, m_distributionMaps, &TDistributionMaps::openFor);
    createToolbars();
    // tbarCaption is set by createToolbars(), so its help context cannot be given with the others
    // above.
    help::setHelpContext(tbarCaption, help::LabelToolbar);
    createMenus();
    createOpener();
    connectSession();
    // Sets the first enabled states; m_opener exists by now, so Open is judged by its choice of
    // datasets.
    updateActions();
}

// closeEvent() closes the session too, so after an ordinary close this is a second call. It runs
// in the destructor's body, while the actions and m_opener that a closed signal's handler reads
// still exist.
TfrmMainForm::~TfrmMainForm()
{
    // The project file gets its installed name back however the window ends.
    m_session.close();
}

void TfrmMainForm::createSubsystems()
{
    aOpen = createAction({"aOpen", "Open", "Open another project", "open", "document-open"}, this);
    aSaveProject = createAction({"aSaveProject", "Save project", "Save the project", "save", "document-save"}, this);
    aAbout = createAction({"aAbout", "About", "", nullptr, "help-about"}, this);
    connect(aSaveProject, &QAction::triggered, this, &TfrmMainForm::aSaveProjectExecute);
    connect(aOpen, &QAction::triggered, this, &TfrmMainForm::aOpenExecute);

    // Both popup menus are made empty, because the map view needs their pointers now while their
    // actions come from objects built further down. createMenus() fills them.
    pmnuGIS = new QMenu(this);
    pmnuGIS->setObjectName(QStringLiteral("pmnuGIS"));
    pmnuLegend = new QMenu(this);
    pmnuLegend->setObjectName(QStringLiteral("pmnuLegend"));
    TMapViewParts parts;
    parts.GIS = GIS;
    parts.GIS_Legend = GIS_Legend;
    parts.GIS_ControlScale1 = GIS_ControlScale1;
    parts.StatusBar1 = StatusBar1;
    parts.pmnuGIS = pmnuGIS;
    parts.pmnuLegend = pmnuLegend;
    parts.window = this;
    parts.session = &m_session;
    // Every pointer in parts must be set before this line; parts is moved from and must not be
    // read afterwards.
    m_mapView = std::make_unique<TMapViewSubsystem>(std::move(parts));
    m_legendActions = new TLegendActions(m_session, this);
    // Takes the tree, its model and the legend actions by reference, so it has to follow all
    // three.
    m_thematicDisplay = new TThematicDisplay(m_session, *VST1, *m_treeModel, *m_legendActions, this);
    m_recordActions = new TRecordActions(m_session, this);
    // The main toolbar is made here, filled later: the measuring window is placed below it.
    tbarmain = addToolBar(QStringLiteral("tbarmain"));
    m_toolActions = new TToolActions(m_session, *GIS, this, tbarmain);
    m_archiveActions = new TArchiveActions(m_session, this, this);
    m_distributionMaps = new TDistributionMaps(m_session, GIS->view(), this);

    // The action list, in its designed order; shortcuts work anywhere in the window.
    const TMapViewActions &map = m_mapView->Actions();
    // Built only after the last object whose actions it lists, since each entry is read through
    // that object's pointer.
    m_actionList = {aOpen, aSaveProject, map.aZoomExtents, map.aZoomWindow, map.aZoomOut, map.aZoomIn, map.aPan,
                    map.aAddLayer, map.aDeleteLayer, map.aSelect, aAbout, map.aFont, m_legendActions->aReset,
                    m_recordActions->aFinds, m_recordActions->aSamples, m_legendActions->aLegendFilter, map.aPrint,
                    m_toolActions->aExportLayer, m_legendActions->aColorChange, m_legendActions->aClearLegend,
                    m_toolActions->aDistance, m_recordActions->aMapLocate, map.aZoomLayer, map.aCaptions, map.aShowScaleBar,
                    m_recordActions->aExplore, m_archiveActions->aExportArchive};
    addActions(m_actionList);
}

void TfrmMainForm::createToolbars()
{
    tbarmain->setObjectName(QStringLiteral("tbarmain"));
    tbarmain->setToolTip(QStringLiteral("Use the buttons to help navigate or select features for further information"));
    tbarmain->setIconSize(QSize(24, 24));
    const TMapViewActions &map = m_mapView->Actions();
    // These are the same QAction objects the menus show, so enabling or disabling one changes its
    // button and its menu entry together.
    tbarmain->addActions({aOpen, aSaveProject, map.aZoomExtents, map.aZoomWindow, map.aZoomOut, map.aZoomIn, map.aPan,
                          map.aAddLayer, map.aDeleteLayer, m_legendActions->aLegendFilter, m_recordActions->aMapLocate});
    tbarmain->addSeparator();
    tbarmain->addAction(map.aSelect);
    tbarmain->addSeparator();
    tbarmain->addAction(m_toolActions->aDistance);
    tbarmain->addSeparator();
    tbarmain->addAction(m_legendActions->aReset);
    tbarmain->addAction(m_recordActions->aExplore);

    // The caption toolbar and its tools belong to the map view; the window places them.
    TCaptionToolbar &captions = m_mapView->CaptionToolbar();
    addToolBar(&captions);
    tbarCaption = &captions;
    // The caption tools stay with their toolbar; these are plain pointers for quick reach.
    // FitToScreen() and ApplyUiFontToControls() use them, so neither may run before
    // createToolbars().
    cboCaptions = captions.cboCaptions();
    pnlTextColor = captions.pnlTextColor();
    pnlLblColor = captions.pnlLblColor();
    tbTransparent = captions.tbTransparent();
    cboFontSize = captions.cboFontSize();
    cboFontList = captions.cboFontList();
}

// Nests the layout: Splitter1 holds the left panel and the map side by side, and Splitter2 within
// the left panel stacks the legend over the category tree. Only widgets are made here, apart from
// the tree's model; the subsystems are attached to them later.
void TfrmMainForm::createPanels()
{
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    // Lets the user drag the left panel down to width 0, the state in which pnlLeftResize() shows
    // the LegendRestore button.
    Splitter1->setChildrenCollapsible(true);

    pnlLeft = new QWidget;
    pnlLeft->setObjectName(QStringLiteral("pnlLeft"));
    auto *leftLayout = new QVBoxLayout(pnlLeft);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    Splitter2 = new QSplitter(Qt::Vertical, pnlLeft);
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    Splitter2->setHandleWidth(3);
    GIS_Legend = new gis::GisControlLegend;
    GIS_Legend->setObjectName(QStringLiteral("GIS_Legend"));
    VST1 = new QTreeView;
    VST1->setObjectName(QStringLiteral("VST1"));
    VST1->setHeaderHidden(true);
    m_treeModel = new TLegendTreeModel(m_session.categoryTree(), this);
    m_treeModel->AttachView(*VST1);
    Splitter2->addWidget(GIS_Legend);
    Splitter2->addWidget(VST1);
    leftLayout->addWidget(Splitter2);

    pnlMain = new QWidget;
    pnlMain->setObjectName(QStringLiteral("pnlMain"));
    auto *mainLayout = new QVBoxLayout(pnlMain);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    GIS = new gis::GisViewerWnd(m_session.map(), pnlMain);
    GIS->setObjectName(QStringLiteral("GIS"));
    mainLayout->addWidget(GIS);
    // The legend was made before the map widget, so it can be tied to it only here.
    GIS_Legend->setViewer(GIS);
    // A child of pnlMain but in no layout, so it floats over the map's top left corner at the
    // fixed place given below.
    LegendRestore = new QToolButton(pnlMain);
    LegendRestore->setObjectName(QStringLiteral("LegendRestore"));
    LegendRestore->setIcon(appIcon(QStringLiteral("legend-restore")));
    LegendRestore->setGeometry(0, 0, 24, 25);
    LegendRestore->setToolTip(QStringLiteral("Click to make the map legend and tree view panels visible again"));
    LegendRestore->hide();
    connect(LegendRestore, &QToolButton::clicked, this, &TfrmMainForm::LegendRestoreClick);
    GIS_ControlScale1 = new gis::GisControlScale(pnlMain);
    GIS_ControlScale1->setObjectName(QStringLiteral("GIS_ControlScale1"));
    GIS_ControlScale1->setViewer(GIS);

    // The order fixes the indexes: 0 is the left panel and 1 the map. RestoreLeftPanel() and
    // pnlLeftResize() rely on it.
    Splitter1->addWidget(pnlLeft);
    Splitter1->addWidget(pnlMain);
    // Only the map side has a stretch factor, so extra width goes to the map when the window
    // grows.
    Splitter1->setStretchFactor(1, 1);
    // The signal comes when the handle is dragged, not from setSizes(), so code that sets the
    // sizes calls pnlLeftResize() itself.
    connect(Splitter1, &QSplitter::splitterMoved, this, &TfrmMainForm::pnlLeftResize);

    auto *central = new QWidget;
    auto *centralLayout = new QVBoxLayout(central);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    centralLayout->setSpacing(0);
    centralLayout->addWidget(Splitter1, 1);
    // The numbers are the widths of the five panels; FitToScreen() widens the first two on a wide
    // screen.
    StatusBar1 = new TStatusPanels({250, 310, 10, 110, 110});
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setFixedHeight(24);
    centralLayout->addWidget(StatusBar1);
    setCentralWidget(central);
}

// Runs after every subsystem is made, since it only gathers their actions. Besides the menu bar it
// fills the two popup menus that the map view already holds.
void TfrmMainForm::createMenus()
{
    const TMapViewActions &map = m_mapView->Actions();
    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    New1 = file->addAction(QStringLiteral("New"));
    New1->setObjectName(QStringLiteral("New1"));
    New1->setToolTip(QStringLiteral("Create a new project"));
    New1->setEnabled(false);
    connect(New1, &QAction::triggered, this, &TfrmMainForm::aNewExecute);
    file->addActions({aOpen, aSaveProject, m_toolActions->aExportLayer, m_archiveActions->aExportArchive, map.aPrint});
    mnuExit = file->addAction(QStringLiteral("Exit"));
    mnuExit->setObjectName(QStringLiteral("mnuExit"));
    connect(mnuExit, &QAction::triggered, this, &TfrmMainForm::mnuExitClick);

    QMenu *view = menuBar()->addMenu(QStringLiteral("&View"));
    view->addActions({map.aZoomExtents, map.aZoomWindow, map.aZoomIn, map.aZoomOut, map.aPan});
    view->addSeparator();
    view->addAction(m_recordActions->aExplore);
    QMenu *browse = menuBar()->addMenu(QStringLiteral("&Browse Data"));
    browse->addActions({m_recordActions->aFinds, m_recordActions->aSamples});
    QMenu *help = menuBar()->addMenu(QStringLiteral("&Help"));
    mnuHelp = help->addAction(QStringLiteral("Delvescope Help Topics"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuHelp->setShortcut(QKeySequence(Qt::Key_F1));
    connect(mnuHelp, &QAction::triggered, this, &TfrmMainForm::mnuHelpClick);
    help->addAction(m_datasetCheck->aCheckDataset);
    help->addAction(aAbout);

    pmnuGIS->addActions({map.aZoomExtents, map.aZoomWindow, map.aZoomLayer});
    pmnuGIS->addSeparator();
    pmnuGIS->addActions({map.aZoomIn, map.aZoomOut, map.aPan});
    pmnuGIS->addSeparator();
    pmnuGIS->addAction(map.aSelect);
    pmnuGIS->addSeparator();
    pmnuGIS->addAction(map.aShowScaleBar);
    pmnuGIS->addSeparator();
    pmnuGIS->addAction(m_distributionMaps->aDistribution);
    pmnuLegend->addActions({map.aZoomLayer, map.aAddLayer, map.aDeleteLayer});
    pmnuLegend->addSeparator();
    pmnuLegend->addActions({m_legendActions->aLegendFilter, m_legendActions->aColorChange, map.aCaptions});
    pmnuLegend->addSeparator();
    pmnuLegend->addActions({m_legendActions->aClearLegend, m_legendActions->aReset});
}

// Finishes the window after construction. With a splash it also shows the window maximised and
// arranges for the first dataset to be opened; without one it does neither and leaves both to the
// caller.
void TfrmMainForm::FormCreate(const QStringList &arguments, bool withSplash)
{
    // The splash closes and goes by itself, and events are run below, so a guarded pointer is
    // kept: it turns null when the splash is deleted.
    QPointer<TfrmSplash> splash;
    if (withSplash) {
        splash = new TfrmSplash(this);
        splash->show();
        // Lets the splash be painted before the rest of the setup keeps the thread busy.
        concurrency::runQueuedEvents();
    }
    ApplyFontRule(this);
    if (IsWindowsVistaOrLater())
        ApplyUiFontToControls();
    const QRect screenArea = screen() ? screen()->availableGeometry() : QRect(0, 0, 1280, 800);
    // Must come before showMaximized(), because it compares the screen with the window's present
    // width. At 792 on a 1280 screen the wide settings apply; once maximised the two widths would
    // be about equal and they would not.
    FitToScreen(screenArea.width(), screenArea.height());
    LegendRestore->hide();
    NormaliseToolbars(this);
    m_mapView->CaptionToolbar().setFontNames(ScreenFontNames(), QStringLiteral("Arial"));
    concurrency::runQueuedEvents();
    if (withSplash) {
        setGeometry(screenArea);
        showMaximized();
    }
    // Done after maximising, so that the third is taken from the final width.
    RestoreLeftPanel();
    // Gives the legend a third and the tree the rest. Subtracting keeps the rounding remainder: a
    // height of 500 gives 166 and 334.
    Splitter2->setSizes({pnlLeft->height() / 3, pnlLeft->height() - pnlLeft->height() / 3});
    if (splash) {
        // The action is set before the timer starts, so it is in place whenever the splash ends.
        splash->setOnTimedClose([this]() { aOpenExecute(); });
        splash->raise();
        splash->Timer1()->start();
    }
    PrepareUserDataFolder();
    // The timer started above can fire only once events run again, so FNoLabels is set before the
    // first dataset opens and its handler reads it.
    ReadCommandLine(arguments);
}

void TfrmMainForm::aOpenExecute()
{
    // The wait cursor lasts until this method returns, whichever way the opening ends. Dialogs
    // shown meanwhile put an arrow over it.
    const OverrideCursor wait;
    m_opener->aOpenExecute();
}

// Takes the first route that applies: the message sink, then standard error when unattended, then
// a message box. Only the last one blocks until the user answers.
void TfrmMainForm::showMessage(const QString &text, bool isError, QObject *source)
{
    // The sink comes first, so it receives every message even when the program runs unattended.
    if (m_messageSink) {
        m_messageSink(text, isError);
        return;
    }
    if (m_unattended) {
        // Turns each "\n\r" into a plain newline, so "a\n\rb" prints as two lines without a stray
        // carriage return. The text is copied because replace() changes its string in place.
        fprintf(stderr, "%s\n", qPrintable(QString(text).replace(QStringLiteral("\n\r"), QStringLiteral("\n"))));
        return;
    }
    // Over the window the message is about (a record window tells through the session too),
    // under its title; over this window as "Delvescope".
    const auto *widget = qobject_cast<QWidget *>(source);
    // The cast gives null for a null source or one that is not a widget, and this window is used
    // then. A widget inside a window leads to its top-level window.
    QWidget *over = widget ? widget->window() : this;
    // A box over a hidden window would have nothing to sit on, so this window and its title are
    // used instead.
    if (!over->isVisible())
        over = this;
    const QString title = over == this ? QStringLiteral("Delvescope") : over->windowTitle();
    // A message can arrive while aOpenExecute() shows the wait cursor; the arrow covers it until
    // the box is closed.
    const OverrideCursor arrow(Qt::ArrowCursor);
    if (isError)
        QMessageBox::critical(over, title, text);
    else
        QMessageBox::information(over, title, text);
}

// Gives the opener a callback that picks a dataset. Names and descriptions run in parallel, so one
// index serves both, and the callback returns true only when a dataset was picked.
void TfrmMainForm::createOpener()
{
    const auto choose = [this](const QStringList &names, const QStringList &descriptions, QString *name, QString *details) {
        // With names A and B and B preferred this is 1, and B is taken without a dialog. With no
        // preference, or a name not in the list, it is -1.
        qsizetype preferred = m_preferredDataset.isEmpty() ? -1 : names.indexOf(m_preferredDataset);
        if (preferred < 0 && m_unattended && m_preferredDataset.isEmpty() && !names.isEmpty())
            preferred = 0; // nobody is there to choose: take the first
        // value() gives an empty text when there is no description at that index, where operator[]
        // would be out of range.
        if (preferred >= 0) {
            *name = names[preferred];
            *details = descriptions.value(preferred);
            return true;
        }
        const OverrideCursor arrow(Qt::ArrowCursor);
        TOpenProjectDialog dialog(this, names, descriptions);
        const bool chosen = dialog.exec() == QDialog::Accepted;
        *name = dialog.SelectedProject();
        *details = dialog.SelectedDetails();
        // Name and details are written even when the dialog is cancelled, so the caller must go by
        // the result. Accepting with nothing selected also counts as no choice.
        return chosen && !name->isEmpty();
    };
    m_opener = std::make_unique<TDatasetOpener>(m_session, choose);
    // Whether Open is enabled depends on the opener's offersChoice(), so it is worked out again
    // when the choice changes.
    connect(m_opener.get(), &TDatasetOpener::choiceChanged, this, &TfrmMainForm::updateActions);
}

void TfrmMainForm::connectSession()
{
    connect(&m_session, &DatasetSession::message, this, &TfrmMainForm::showMessage);
    connect(&m_session.modalState(), &ModalState::changed, this, &TfrmMainForm::updateActions);
    // The two signals bracket a change of the category tree: the model is warned before the data
    // moves and told when it is done. Both connections are needed as a pair.
    connect(&m_session, &DatasetSession::categoryTreeAboutToChange, m_treeModel, &TLegendTreeModel::BeginChange);
    connect(&m_session, &DatasetSession::categoryTreeChanged, m_treeModel, &TLegendTreeModel::EndChange);
    // Runs at each opening, not just the first. FNoLabels is read at that moment, so a value set
    // after this connection still counts.
    connect(&m_session, &DatasetSession::opened, this, [this]() {
        setWindowTitle(m_session.description());
        updateActions();
        m_mapView->SelectLabels(FNoLabels ? TLabelLook::NoLabels : TLabelLook::LabelDetailedEntities);
    });
    connect(&m_session, &DatasetSession::closed, this, [this]() {
        setWindowTitle(QStringLiteral("Delvescope"));
        updateActions();
    });
}

void TfrmMainForm::aNewExecute()
{
    aSaveProjectExecute();
}

void TfrmMainForm::aSaveProjectExecute()
{
    // The program never writes the project file.
}

void TfrmMainForm::mnuExitClick()
{
    // Goes through closeEvent(), so leaving by the menu asks about running jobs just as the
    // window's close button does.
    close();
}

// Widens the caption box and status panels only where the screen leaves room. With a window 792
// wide, a screen of 800 passes the first test but not the second, which needs more than 892; a
// screen of 1280 passes both.
void TfrmMainForm::FitToScreen(int screenWidth, int /*screenHeight*/)
{
    // Works on a copy of the current font, so only the family changes and the size is kept.
    QFont f = font();
    f.setFamily(QStringLiteral("Arial"));
    setFont(f);
    if (screenWidth > width()) {
        cboCaptions->setFixedWidth(180);
        QFont status = StatusBar1->font();
        status.setPointSize(8);
        StatusBar1->setFont(status);
        if (screenWidth > width() + 100) {
            StatusBar1->setPanelWidth(0, 300);
            StatusBar1->setPanelWidth(1, 400);
        }
    }
}

void TfrmMainForm::ApplyUiFontToControls()
{
    const QString family = font().family();
    // Each control keeps its own size and style and takes only the family from the window's font.
    for (QWidget *w : std::initializer_list<QWidget *>{VST1, StatusBar1, cboFontList, cboCaptions, cboFontSize}) {
        QFont f = w->font();
        f.setFamily(family);
        w->setFont(f);
    }
    QFont status = StatusBar1->font();
    status.setPointSize(8);
    StatusBar1->setFont(status);
}

void TfrmMainForm::ReadCommandLine(const QStringList &arguments)
{
    for (const QString &argument : arguments)
        FNoLabels = argument.toLower() == QLatin1String("/nl");
}

void TfrmMainForm::RestoreLeftPanel()
{
    // A width of 1280 gives 426 for the left panel and 854 for the map. The splitter treats these
    // as proportions and fits them to the room it has.
    const int third = width() / 3;
    Splitter1->setSizes({third, std::max(0, width() - third)});
    // setSizes() sends no splitterMoved signal, so the button and the listeners are brought up to
    // date here.
    pnlLeftResize();
}

// Keeps the LegendRestore button in step with the left panel: shown and enabled only while the
// panel is collapsed. It is reached from the splitter, from window resizes and from
// RestoreLeftPanel().
void TfrmMainForm::pnlLeftResize()
{
    const int leftWidth = Splitter1->sizes().value(0);
    // The other branch asks isHidden(), which tells whether the button itself was hidden;
    // isVisible() would also be false while the whole window is not yet shown.
    if (leftWidth != 0) {
        LegendRestore->hide();
        LegendRestore->setEnabled(false);
    } else if (LegendRestore->isHidden()) {
        LegendRestore->show();
        // The button overlaps the map and scale widgets in the same parent, so it must be brought
        // to the front to be seen and clicked.
        LegendRestore->raise();
        LegendRestore->setEnabled(true);
    }
    // Sent on every call, even when the width has not changed, so receivers must cope with
    // repeats.
    emit leftPanelResized(leftWidth);
}

void TfrmMainForm::LegendRestoreClick()
{
    LegendRestore->hide();
    RestoreLeftPanel();
}

QString TfrmMainForm::PrepareUserDataFolder()
{
    const QString folder = platform::UserDataFolder();
    // Makes missing parent folders too and leaves an existing folder as it is, so this can run at
    // every start.
    QDir().mkpath(folder);
    return folder;
}

void TfrmMainForm::aAboutExecute()
{
    m_about->exec();
}

void TfrmMainForm::mnuHelpClick()
{
    m_help->ShowDefault();
}

// Works out the enabled states afresh from the session and the opener, so it can be called at any
// time and in any order. Signals of the session, its modal state and the opener lead here.
void TfrmMainForm::updateActions()
{
    // The program never writes the project file: saving is never offered.
    aSaveProject->setEnabled(false);
    const ModalState &modal = m_session.modalState();
    aAbout->setEnabled(modal.allowsCommands());
    // Open needs all three: an opener, which is null until createOpener() has run, a choice to
    // offer, and a modal state that allows the dataset to change. About asks only whether commands
    // are allowed.
    aOpen->setEnabled(m_opener && m_opener->offersChoice() && modal.allowsDatasetChanges());
}

void TfrmMainForm::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // Resizing the window can change the left panel's width without the handle being dragged, so
    // the button and listeners are updated here as well.
    pnlLeftResize();
}

// Stops the background jobs, closes the session, then closes the other windows. Attended, each
// running job needs a Yes first; unattended, it is stopped without asking.
void TfrmMainForm::closeEvent(QCloseEvent *event)
{
    if (m_toolActions->exportJob().isRunning()) {
        // The export is cancelled and waited for: it leaves no file, not even a partial one.
        if (!m_unattended) {
            const OverrideCursor arrow(Qt::ArrowCursor);
            // No is the default button, so pressing Enter by habit keeps the export and the
            // window.
            const auto answer = QMessageBox::question(
                this, QStringLiteral("Delvescope"),
                QStringLiteral("A map layer is being exported. Cancel the export and close Delvescope?"),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
            if (answer != QMessageBox::Yes) {
                // Refuses the close and returns before the session is touched, so the dataset
                // stays open.
                event->ignore();
                return;
            }
        }
        m_toolActions->stopExport();
    }
    if (m_archiveActions->job().isRunning()) {
        // The archive is cancelled and waited for: it leaves no folder.
        if (!m_unattended) {
            const OverrideCursor arrow(Qt::ArrowCursor);
            const auto answer = QMessageBox::question(
                this, QStringLiteral("Delvescope"),
                QStringLiteral("The dataset is being written as an open archive. Cancel the archive and close Delvescope?"),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
            if (answer != QMessageBox::Yes) {
                event->ignore();
                return;
            }
        }
        m_archiveActions->stop();
    }
    // Comes after both jobs have stopped, since they were set up on this session and must not
    // outlive its open dataset.
    m_session.close();
    // Close every other window of the program first.
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        // Leaves this window out, as closing it here would enter closeEvent() again, and skips
        // windows that are already hidden. A record window left open would keep the program
        // running, since Qt by default quits when the last window closes.
        if (w != this && w->isVisible())
            w->close();
    }
    event->accept();
}
