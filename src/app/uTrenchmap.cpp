#include "uTrenchmap.h"

#include "uMainActions.h"
#include "uSplash.h"
#include "common/uPlatformFolders.h"
#include "categories/uColorText.h"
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
#include "projects/uOpenDataset.h"
#include "projects/ufrmOpenProject.h"
#include "records/uADOModule.h"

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

TfrmMainForm::TfrmMainForm(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMainForm"));
    setWindowTitle(QStringLiteral("Delvescope"));
    setWindowIcon(appIcon(QStringLiteral("app")));
    setMinimumSize(700, 522);
    resize(792, 546);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    setFont(font);

    createActions();
    createToolbars();
    createPanels();
    createMenus();
    createMapView();
    createOpener();
    TBaseForm::setCloseHook([this]() {
        if (GIS_Legend)
            GIS_Legend->update();
    });
}

TfrmMainForm::~TfrmMainForm()
{
    TBaseForm::setCloseHook({});
    // Give the project file back its installed name.
    GIS->map().close();
    if (!FProjectFilePath.isEmpty()) {
        const QFileInfo info(FProjectFilePath);
        QFile::rename(FProjectFilePath, info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".ini"));
    }
}

void TfrmMainForm::createActions()
{
    for (const MainActionSpec &spec : mainActionSpecs()) {
        auto *a = new QAction(QString::fromUtf8(spec.caption), this);
        a->setObjectName(QString::fromLatin1(spec.name));
        const QString hint = QString::fromUtf8(spec.hint);
        a->setToolTip(hint.isEmpty() ? a->text() : hint);
        a->setStatusTip(hint);
        a->setEnabled(spec.enabled);
        a->setCheckable(spec.checkable);
        if (spec.icon)
            a->setIcon(appIcon(QString::fromLatin1(spec.icon), spec.themeIcon ? QString::fromLatin1(spec.themeIcon) : QString()));
        else if (spec.themeIcon && QIcon::hasThemeIcon(QString::fromLatin1(spec.themeIcon)))
            a->setIcon(QIcon::fromTheme(QString::fromLatin1(spec.themeIcon)));
        if (!spec.shortcut.isEmpty())
            a->setShortcut(spec.shortcut);
        m_actionList << a;
        m_actions[a->objectName()] = a;
        addAction(a);
    }
    action(QStringLiteral("aShowScaleBar"))->setChecked(true);
    connect(action(QStringLiteral("aSaveProject")), &QAction::triggered, this, &TfrmMainForm::aSaveProjectExecute);
    connect(action(QStringLiteral("aOpen")), &QAction::triggered, this, &TfrmMainForm::aOpenExecute);
}

QAction *TfrmMainForm::action(const QString &name) const
{
    const auto found = m_actions.find(name);
    return found == m_actions.end() ? nullptr : found->second;
}

void TfrmMainForm::createToolbars()
{
    tbarmain = addToolBar(QStringLiteral("tbarmain"));
    tbarmain->setObjectName(QStringLiteral("tbarmain"));
    tbarmain->setToolTip(QStringLiteral("Use the buttons to help navigate or select features for further information"));
    tbarmain->setIconSize(QSize(24, 24));
    for (const char *name : {"aOpen", "aSaveProject", "aZoomExtents", "aZoomWindow", "aZoomOut", "aZoomIn", "aPan",
                             "aAddLayer", "aDeleteLayer", "aLegendFilter", "aMapLocate", "|", "aSelect", "|", "aDistance",
                             "|", "aReset"}) {
        if (name[0] == '|')
            tbarmain->addSeparator();
        else
            tbarmain->addAction(action(QString::fromLatin1(name)));
    }

    tbarCaption = addToolBar(QStringLiteral("tbarCaption"));
    tbarCaption->setObjectName(QStringLiteral("tbarCaption"));
    QFont comboFont(QStringLiteral("Arial"), 8);
    const auto combo = [&](const char *name, int width, const QStringList &items, int selected, const char *hint) {
        auto *box = new QComboBox(tbarCaption);
        box->setObjectName(QString::fromLatin1(name));
        box->setFont(comboFont);
        box->setFixedWidth(width);
        box->addItems(items);
        box->setCurrentIndex(selected);
        box->setToolTip(QString::fromUtf8(hint));
        return box;
    };
    const auto swatch = [&](const char *name, const QColor &colour, const char *hint) {
        auto *panel = new QFrame(tbarCaption);
        panel->setObjectName(QString::fromLatin1(name));
        panel->setFixedSize(16, 22);
        panel->setFrameShape(QFrame::Box);
        // The toolbar paints its children with the button colour unless they name their own.
        panel->setBackgroundRole(QPalette::Window);
        panel->setAutoFillBackground(true);
        QPalette palette = panel->palette();
        palette.setColor(QPalette::Window, colour);
        panel->setPalette(palette);
        panel->setToolTip(QString::fromUtf8(hint));
        return panel;
    };
    cboCaptions = combo("cboCaptions", 145, {"Label Detailed Entities", "Label Features", "Label Interventions", "No Labels"}, 0,
                        "Select the labels to display");
    pnlTextColor = swatch("pnlTextColor", Qt::black, "Click to set the label text colour");
    pnlLblColor = swatch("pnlLblColor", colortext::ToQColor(13303807), "Click to set the label background color");
    tbTransparent = new QToolButton(tbarCaption);
    tbTransparent->setObjectName(QStringLiteral("tbTransparent"));
    tbTransparent->setText(QStringLiteral("T"));
    tbTransparent->setToolTip(QStringLiteral("Click to display labels without panels"));
    cboFontSize = combo("cboFontSize", 41, {"16", "14", "12", "11", "10", "9", "8", "7", "6", "5"}, 7,
                        "Select the font size for the label");
    cboFontList = combo("cboFontList", 132, {}, -1, "Select the label font");
    tbarCaption->addWidget(cboCaptions);
    tbarCaption->addSeparator();
    tbarCaption->addWidget(pnlTextColor);
    tbarCaption->addSeparator();
    tbarCaption->addWidget(pnlLblColor);
    tbarCaption->addSeparator();
    tbarCaption->addWidget(tbTransparent);
    tbarCaption->addSeparator();
    tbarCaption->addWidget(cboFontSize);
    tbarCaption->addSeparator();
    tbarCaption->addWidget(cboFontList);
    m_labelTools = {cboCaptions, cboFontSize, cboFontList, pnlLblColor, pnlTextColor, tbTransparent};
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
    m_treeModel = new TLegendTreeModel(this);
    m_treeModel->AttachView(*VST1);
    Splitter2->addWidget(GIS_Legend);
    Splitter2->addWidget(VST1);
    leftLayout->addWidget(Splitter2);

    pnlMain = new QWidget;
    pnlMain->setObjectName(QStringLiteral("pnlMain"));
    auto *mainLayout = new QVBoxLayout(pnlMain);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    GIS = new gis::GisViewerWnd(pnlMain);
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
    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    New1 = file->addAction(QStringLiteral("New"));
    New1->setObjectName(QStringLiteral("New1"));
    New1->setToolTip(QStringLiteral("Create a new project"));
    New1->setEnabled(false);
    connect(New1, &QAction::triggered, this, &TfrmMainForm::aNewExecute);
    for (const char *name : {"aOpen", "aSaveProject", "aExportLayer", "aPrint"})
        file->addAction(action(QString::fromLatin1(name)));
    mnuExit = file->addAction(QStringLiteral("Exit"));
    mnuExit->setObjectName(QStringLiteral("mnuExit"));
    connect(mnuExit, &QAction::triggered, this, &TfrmMainForm::mnuExitClick);

    QMenu *view = menuBar()->addMenu(QStringLiteral("&View"));
    for (const char *name : {"aZoomExtents", "aZoomWindow", "aZoomIn", "aZoomOut", "aPan"})
        view->addAction(action(QString::fromLatin1(name)));
    QMenu *browse = menuBar()->addMenu(QStringLiteral("&Browse Data"));
    for (const char *name : {"aFinds", "aSamples"})
        browse->addAction(action(QString::fromLatin1(name)));
    QMenu *help = menuBar()->addMenu(QStringLiteral("&Help"));
    mnuHelp = help->addAction(QStringLiteral("Delvescope Help Topics"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuHelp->setShortcut(QKeySequence(Qt::Key_F1));
    help->addAction(action(QStringLiteral("aAbout")));

    const auto popup = [this](const char *name, std::initializer_list<const char *> items) {
        auto *menu = new QMenu(this);
        menu->setObjectName(QString::fromLatin1(name));
        for (const char *item : items) {
            if (item[0] == '|')
                menu->addSeparator();
            else
                menu->addAction(action(QString::fromLatin1(item)));
        }
        return menu;
    };
    pmnuGIS = popup("pmnuGIS", {"aZoomExtents", "aZoomWindow", "aZoomLayer", "|", "aZoomIn", "aZoomOut", "aPan", "|",
                                "aSelect", "|", "aShowScaleBar"});
    pmnuLegend = popup("pmnuLegend", {"aZoomLayer", "aAddLayer", "aDeleteLayer", "|", "aLegendFilter", "aColorChange",
                                      "aCaptions", "|", "aClearLegend", "aReset"});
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
    FProjectName.clear();
    LegendRestore->hide();
    NormaliseToolbars(this);
    cboFontList->addItems(ScreenFontNames());
    cboFontList->setCurrentIndex(cboFontList->findText(QStringLiteral("Arial")));
    QCoreApplication::processEvents();
    FLabelsOffLayers.clear();
    FProjectLayers.clear();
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
    DisableProjectActions();
    PrepareUserDataFolder();
    ReadCommandLine(arguments);
}

void TfrmMainForm::aOpenExecute()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct RestoreCursor {
        ~RestoreCursor() { QApplication::restoreOverrideCursor(); }
    } restore;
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
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    if (isError)
        QMessageBox::critical(this, QStringLiteral("Delvescope"), text);
    else
        QMessageBox::information(this, QStringLiteral("Delvescope"), text);
    QApplication::restoreOverrideCursor();
}

void TfrmMainForm::createMapView()
{
    TMapViewParts parts;
    parts.GIS = GIS;
    parts.GIS_Legend = GIS_Legend;
    parts.GIS_ControlScale1 = GIS_ControlScale1;
    parts.StatusBar1 = StatusBar1;
    parts.pmnuGIS = pmnuGIS;
    parts.pmnuLegend = pmnuLegend;
    parts.action = [this](const QString &name) { return action(name); };
    parts.window = this;
    parts.state = this;
    TMapViewDialogs dialogs;
    dialogs.showMessage = [this](const QString &text) { showMessage(text, false); };
    dialogs.reportError = [this](const QString &text) { showMessage(text, true); };
    m_mapView = std::make_unique<TMapViewSubsystem>(std::move(parts), std::move(dialogs));
}

void TfrmMainForm::createOpener()
{
    TDatasetOpenerHooks hooks;
    hooks.showMessage = [this](const QString &text, bool isError) { showMessage(text, isError); };
    hooks.chooseDataset = [this](const QStringList &names, const QStringList &descriptions, QString *name, QString *details) {
        qsizetype preferred = m_preferredDataset.isEmpty() ? -1 : names.indexOf(m_preferredDataset);
        if (preferred < 0 && m_unattended && m_preferredDataset.isEmpty() && !names.isEmpty())
            preferred = 0; // nobody is there to choose: take the first
        if (preferred >= 0) {
            *name = names[preferred];
            *details = descriptions.value(preferred);
            return true;
        }
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        TOpenProjectDialog dialog(this, names, descriptions);
        const bool chosen = dialog.exec() == QDialog::Accepted;
        QApplication::restoreOverrideCursor();
        *name = dialog.SelectedProject();
        *details = dialog.SelectedDetails();
        return chosen && !name->isEmpty();
    };
    hooks.setOpenEnabled = [this](bool enabled) { action(QStringLiteral("aOpen"))->setEnabled(enabled); };
    hooks.pumpMessages = []() { QCoreApplication::processEvents(); };
    hooks.clearTree = [this]() { m_treeModel->Clear(); };
    hooks.loadTree = [this](const QString &file) {
        // The view follows the loaded nodes' expanded states by itself (AttachView).
        const auto result = m_treeModel->LoadFromFile(file);
        return result.ok ? QString() : result.message;
    };
    hooks.connectDatabase = [this](const QString &root, const QString &name) {
        if (!m_database)
            return QString();
        try {
            // The first opening of a large database copies it, which takes a while.
            m_database->ConnectDatabase(root, name, [this](const QString &table, qint64 rows) {
                StatusBar1->setPanelText(0, QStringLiteral("Reading %1 (%2 rows)").arg(table).arg(rows));
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            });
            m_database->ReadDatabaseVersion();
            StatusBar1->setPanelText(0, QString());
            return QString();
        } catch (const data::DataError &error) {
            StatusBar1->setPanelText(0, QString());
            return QStringLiteral("The attribute database of this dataset cannot be opened.\n%1").arg(error.message());
        }
    };
    hooks.addCurrentField = [this](const QString &layer) { m_mapView->CurrentFields().Add(layer, QString()); };
    hooks.clearCurrentFields = [this]() { m_mapView->CurrentFields().Clear(); };
    hooks.clearCurrentLayer = [this]() { m_mapView->Layers().ClearCurrentLayer(); };
    hooks.enableProjectActions = [this]() {
        EnableProjectActions();
        m_mapView->Layers().RefreshCurrentLayer(QString());
    };
    hooks.setCaption = [this](const QString &caption) { setWindowTitle(caption); };
    hooks.setStatusText = [this](int panel, const QString &text) { StatusBar1->setPanelText(panel, text); };
    hooks.repaintLegend = [this]() { GIS_Legend->refresh(); };
    m_opener = std::make_unique<TDatasetOpener>(*GIS, *this, std::move(hooks));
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

void TfrmMainForm::DisableProjectActions()
{
    for (QAction *a : m_actionList)
        a->setEnabled(a->objectName().toUpper() == QLatin1String("AABOUT"));
    for (QWidget *tool : m_labelTools)
        tool->setEnabled(false);
}

void TfrmMainForm::EnableProjectActions()
{
    static const QStringList keep = {"AOPEN", "ASAVEPROJECT", "ARESET", "ALEGENDFILTER", "AZOOMLAYER"};
    for (QAction *a : m_actionList) {
        if (!keep.contains(a->objectName().toUpper()))
            a->setEnabled(true);
    }
    for (QWidget *tool : m_labelTools)
        tool->setEnabled(true);
}

void TfrmMainForm::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    pnlLeftResize();
}

void TfrmMainForm::closeEvent(QCloseEvent *event)
{
    if (m_closeProjectHandler)
        m_closeProjectHandler();
    m_opener->CloseProject();
    // Close every other window of the program first.
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        if (w != this && w->isVisible())
            w->close();
    }
    event->accept();
}
