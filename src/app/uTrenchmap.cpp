#include "uTrenchmap.h"

#include "uSplash.h"
#include "uHelp.h"
#include "ufrmAbout.h"
#include "uikit/uHelpContext.h"
#include "common/uPlatformFolders.h"
#include "legend/uLegendActions.h"
#include "legend/uThematicDisplay.h"
#include "records/uADOModule.h"
#include "records/uFeatureRecordWindows.h"
#include "records/uImageWindows.h"
#include "records/uRecordActions.h"
#include "tools/uToolActions.h"
#include "distributionview/uDistributionMaps.h"
#include "uikit/ActionSpec.h"
#include "uikit/OverrideCursor.h"
#include "uikit/ToolbarLayout.h"
#include "uikit/uAppIcons.h"
#include "uikit/uBaseForm.h"
#include "uikit/uFontNames.h"
#include "uikit/uStatusPanels.h"
#include "uikit/uVistaFuncs.h"
#include "enginewidgets/GisControlLegend.h"
#include "enginewidgets/GisControlScale.h"
#include "enginewidgets/GisViewerWnd.h"
#include "legend/uLegendTreeModel.h"
#include "mapview/uMapViewSubsystem.h"
#include "mapview/uZOrderHandler.h"
#include "projects/uOpenDataset.h"
#include "projects/ufrmOpenProject.h"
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
    createToolbars();
    help::setHelpContext(tbarCaption, help::LabelToolbar);
    connectTools();
    createMenus();
    createOpener();
    connectSession();
    updateActions();
    TBaseForm::setCloseHook([this]() {
        if (GIS_Legend)
            GIS_Legend->viewport()->update();
    });
}

TfrmMainForm::~TfrmMainForm()
{
    TBaseForm::setCloseHook({});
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
    TMapViewDialogs dialogs;
    dialogs.showMessage = [this](const QString &text) { showMessage(text, false); };
    dialogs.reportError = [this](const QString &text) { showMessage(text, true); };
    m_mapView = std::make_unique<TMapViewSubsystem>(std::move(parts), std::move(dialogs));
    m_legendActions = new TLegendActions(m_session, this);
    TDisplayLinks links;
    links.refreshCurrentLayer = [this](const QString &layer) { m_mapView->Layers().RefreshCurrentLayer(layer); };
    links.placeRaster = [this](gis::GisLayer &layer) { PlaceRasterLayer(m_session.map(), layer); };
    links.labelsOff = [this]() { m_mapView->LabelsOff(); };
    m_thematicDisplay = new TThematicDisplay(m_session, *VST1, *m_treeModel, *m_legendActions, std::move(links), this);
    m_recordActions = new TRecordActions(m_session, this);
    m_toolActions = new TToolActions(m_session, *GIS, this);
    m_distributionMaps = new TDistributionMaps(m_session, GIS->view(), this);
    connect(m_distributionMaps, &TDistributionMaps::message, this, &TfrmMainForm::showMessage);

    // The action list, in its designed order; shortcuts work anywhere in the window.
    const TMapViewActions &map = m_mapView->Actions();
    m_actionList = {aOpen, aSaveProject, map.aZoomExtents, map.aZoomWindow, map.aZoomOut, map.aZoomIn, map.aPan,
                    map.aAddLayer, map.aDeleteLayer, map.aSelect, aAbout, map.aFont, m_legendActions->aReset,
                    m_recordActions->aFinds, m_recordActions->aSamples, m_legendActions->aLegendFilter, map.aPrint,
                    m_toolActions->aExportLayer, m_legendActions->aColorChange, m_legendActions->aClearLegend,
                    m_toolActions->aDistance, m_recordActions->aMapLocate, map.aZoomLayer, map.aCaptions, map.aShowScaleBar};
    addActions(m_actionList);
}

void TfrmMainForm::createToolbars()
{
    tbarmain = addToolBar(QStringLiteral("tbarmain"));
    tbarmain->setObjectName(QStringLiteral("tbarmain"));
    tbarmain->setToolTip(QStringLiteral("Use the buttons to help navigate or select features for further information"));
    tbarmain->setIconSize(QSize(24, 24));
    const TMapViewActions &map = m_mapView->Actions();
    tbarmain->addActions({aOpen, aSaveProject, map.aZoomExtents, map.aZoomWindow, map.aZoomOut, map.aZoomIn, map.aPan,
                          map.aAddLayer, map.aDeleteLayer, m_legendActions->aLegendFilter, m_recordActions->aMapLocate});
    tbarmain->addSeparator();
    tbarmain->addAction(map.aSelect);
    tbarmain->addSeparator();
    tbarmain->addAction(m_toolActions->aDistance);
    tbarmain->addSeparator();
    tbarmain->addAction(m_legendActions->aReset);

    // The caption toolbar and its tools belong to the map view; the window places them.
    TCaptionToolbar &captions = m_mapView->CaptionToolbar();
    addToolBar(&captions);
    tbarCaption = &captions;
    cboCaptions = captions.cboCaptions();
    pnlTextColor = captions.pnlTextColor();
    pnlLblColor = captions.pnlLblColor();
    tbTransparent = captions.tbTransparent();
    cboFontSize = captions.cboFontSize();
    cboFontList = captions.cboFontList();
}

void TfrmMainForm::connectTools()
{
    TToolLinks links;
    links.window = this;
    links.toolbarHeight = [this]() { return tbarmain->height(); };
    links.exportLinks.selectionQuery = [this]() { return m_thematicDisplay->controller().SelectionQuery(); };
    links.exportLinks.statusText = [this]() { return StatusBar1->panelText(1); };
    links.exportLinks.setStatusText = [this](const QString &text) { StatusBar1->setPanelText(1, text); };
    links.exportLinks.busy = [this](int position, int maximum) { m_mapView->Status().GISBusy(position, maximum); };
    links.showMessage = [this](const QString &text, bool isError) { showMessage(text, isError); };
    m_toolActions->setLinks(std::move(links));
}

void TfrmMainForm::createPanels()
{
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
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
    GIS_Legend->setViewer(GIS);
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

    Splitter1->addWidget(pnlLeft);
    Splitter1->addWidget(pnlMain);
    Splitter1->setStretchFactor(1, 1);
    connect(Splitter1, &QSplitter::splitterMoved, this, &TfrmMainForm::pnlLeftResize);

    auto *central = new QWidget;
    auto *centralLayout = new QVBoxLayout(central);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    centralLayout->setSpacing(0);
    centralLayout->addWidget(Splitter1, 1);
    StatusBar1 = new TStatusPanels({250, 310, 10, 110, 110});
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setFixedHeight(24);
    centralLayout->addWidget(StatusBar1);
    setCentralWidget(central);
}

void TfrmMainForm::createMenus()
{
    const TMapViewActions &map = m_mapView->Actions();
    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    New1 = file->addAction(QStringLiteral("New"));
    New1->setObjectName(QStringLiteral("New1"));
    New1->setToolTip(QStringLiteral("Create a new project"));
    New1->setEnabled(false);
    connect(New1, &QAction::triggered, this, &TfrmMainForm::aNewExecute);
    file->addActions({aOpen, aSaveProject, m_toolActions->aExportLayer, map.aPrint});
    mnuExit = file->addAction(QStringLiteral("Exit"));
    mnuExit->setObjectName(QStringLiteral("mnuExit"));
    connect(mnuExit, &QAction::triggered, this, &TfrmMainForm::mnuExitClick);

    QMenu *view = menuBar()->addMenu(QStringLiteral("&View"));
    view->addActions({map.aZoomExtents, map.aZoomWindow, map.aZoomIn, map.aZoomOut, map.aPan});
    QMenu *browse = menuBar()->addMenu(QStringLiteral("&Browse Data"));
    browse->addActions({m_recordActions->aFinds, m_recordActions->aSamples});
    QMenu *help = menuBar()->addMenu(QStringLiteral("&Help"));
    mnuHelp = help->addAction(QStringLiteral("Delvescope Help Topics"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuHelp->setShortcut(QKeySequence(Qt::Key_F1));
    connect(mnuHelp, &QAction::triggered, this, &TfrmMainForm::mnuHelpClick);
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

void TfrmMainForm::FormCreate(const QStringList &arguments, bool withSplash)
{
    QPointer<TfrmSplash> splash;
    if (withSplash) {
        splash = new TfrmSplash(this);
        splash->show();
        QCoreApplication::processEvents();
    }
    ApplyFontRule(this);
    if (IsWindowsVistaOrLater())
        ApplyUiFontToControls();
    const QRect screenArea = screen() ? screen()->availableGeometry() : QRect(0, 0, 1280, 800);
    FitToScreen(screenArea.width(), screenArea.height());
    LegendRestore->hide();
    NormaliseToolbars(this);
    m_mapView->CaptionToolbar().setFontNames(ScreenFontNames(), QStringLiteral("Arial"));
    QCoreApplication::processEvents();
    if (withSplash) {
        setGeometry(screenArea);
        showMaximized();
    }
    RestoreLeftPanel();
    Splitter2->setSizes({pnlLeft->height() / 3, pnlLeft->height() - pnlLeft->height() / 3});
    if (splash) {
        splash->setOnTimedClose([this]() { aOpenExecute(); });
        splash->raise();
        splash->Timer1()->start();
    }
    PrepareUserDataFolder();
    ReadCommandLine(arguments);
}

void TfrmMainForm::aOpenExecute()
{
    const OverrideCursor wait;
    m_opener->aOpenExecute();
}

void TfrmMainForm::showMessage(const QString &text, bool isError)
{
    if (m_messageSink) {
        m_messageSink(text, isError);
        return;
    }
    if (m_unattended) {
        fprintf(stderr, "%s\n", qPrintable(QString(text).replace(QStringLiteral("\n\r"), QStringLiteral("\n"))));
        return;
    }
    const OverrideCursor arrow(Qt::ArrowCursor);
    if (isError)
        QMessageBox::critical(this, QStringLiteral("Delvescope"), text);
    else
        QMessageBox::information(this, QStringLiteral("Delvescope"), text);
}

void TfrmMainForm::createOpener()
{
    const auto choose = [this](const QStringList &names, const QStringList &descriptions, QString *name, QString *details) {
        qsizetype preferred = m_preferredDataset.isEmpty() ? -1 : names.indexOf(m_preferredDataset);
        if (preferred < 0 && m_unattended && m_preferredDataset.isEmpty() && !names.isEmpty())
            preferred = 0; // nobody is there to choose: take the first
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
        return chosen && !name->isEmpty();
    };
    m_opener = std::make_unique<TDatasetOpener>(m_session, choose);
    connect(m_opener.get(), &TDatasetOpener::choiceChanged, this, &TfrmMainForm::updateActions);
}

void TfrmMainForm::connectSession()
{
    connect(&m_session, &DatasetSession::message, this, &TfrmMainForm::showMessage);
    connect(&m_session.modalState(), &ModalState::changed, this, &TfrmMainForm::updateActions);
    // The copy of a large database runs in a process of its own while the window repaints.
    connect(&m_session, &DatasetSession::progress, this, [this](const QString &text) { StatusBar1->setPanelText(0, text); });
    connect(&m_session, &DatasetSession::categoryTreeAboutToChange, m_treeModel, &TLegendTreeModel::BeginChange);
    connect(&m_session, &DatasetSession::categoryTreeChanged, m_treeModel, &TLegendTreeModel::EndChange);
    connect(&m_session, &DatasetSession::opened, this, [this]() {
        setWindowTitle(m_session.description());
        updateActions();
        m_mapView->SelectLabels(FNoLabels ? TLabelLook::NoLabels : TLabelLook::LabelDetailedEntities);
    });
    connect(&m_session, &DatasetSession::closed, this, [this]() {
        setWindowTitle(QStringLiteral("Delvescope"));
        updateActions();
    });
    // What a draw could not read (a category's query, a layer's file) is told, each once, after
    // the draw has ended (a message box waits for the user: not inside the drawing's own path).
    connect(
        GIS, &gis::GisViewerWnd::warned, this,
        [this](const QStringList &problems) {
            showMessage(QStringLiteral("Some of the map could not be read and is not shown as it should be:\n\n") +
                            problems.join(QLatin1Char('\n')),
                        false);
        },
        Qt::QueuedConnection);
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
    close();
}

void TfrmMainForm::FitToScreen(int screenWidth, int /*screenHeight*/)
{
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
    const int third = width() / 3;
    Splitter1->setSizes({third, std::max(0, width() - third)});
    pnlLeftResize();
}

void TfrmMainForm::pnlLeftResize()
{
    const int leftWidth = Splitter1->sizes().value(0);
    if (leftWidth != 0) {
        LegendRestore->hide();
        LegendRestore->setEnabled(false);
    } else if (LegendRestore->isHidden()) {
        LegendRestore->show();
        LegendRestore->raise();
        LegendRestore->setEnabled(true);
    }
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

void TfrmMainForm::updateActions()
{
    // The program never writes the project file: saving is never offered.
    aSaveProject->setEnabled(false);
    const ModalState &modal = m_session.modalState();
    aAbout->setEnabled(modal.allowsCommands());
    aOpen->setEnabled(m_opener && m_opener->offersChoice() && modal.allowsDatasetChanges());
}

void TfrmMainForm::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    pnlLeftResize();
}

void TfrmMainForm::closeEvent(QCloseEvent *event)
{
    if (m_toolActions->exportJob().isRunning()) {
        // The export is cancelled and waited for: it leaves no file, not even a partial one.
        if (!m_unattended) {
            const OverrideCursor arrow(Qt::ArrowCursor);
            const auto answer = QMessageBox::question(
                this, QStringLiteral("Delvescope"),
                QStringLiteral("A map layer is being exported. Cancel the export and close Delvescope?"),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
            if (answer != QMessageBox::Yes) {
                event->ignore();
                return;
            }
        }
        m_toolActions->stopExport();
    }
    m_session.close();
    // Close every other window of the program first.
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        if (w != this && w->isVisible())
            w->close();
    }
    event->accept();
}
