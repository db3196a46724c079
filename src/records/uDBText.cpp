/*
 * Shows the record of one feature on four tabs: its narrative text, its finds, a chart of the
 * datable finds and its samples. LoadFeature comes first: it runs the narrative query, fills the
 * text, shows the window, makes the feature's own queries and sets the image commands. The other
 * tabs run their query when first chosen, through PageControl1Change, and an open query marks a
 * tab as loaded. Both grids put their toolbars into one shared bar, which shows those of the
 * visible tab. Copying and saving rebuild the RTF from the stored lines.
 */
#include "records/uDBText.h"
#include "uikit/uHelpContext.h"

#include "common/ErrorMessage.h"
#include "records/uADOFeature.h"
#include "projects/DatasetSession.h"
#include "projects/uADOModule.h"
#include "records/uControlBarLayout.h"
#include "records/uDatingChart.h"
#include "records/uFeatureNarrative.h"
#include "records/uRtfText.h"
#include "records/ufrmDBbase.h"
#include "uikit/ActionSpec.h"
#include "uikit/CloseKeys.h"
#include "uikit/OverrideCursor.h"
#include "uikit/uFileDialogs.h"
#include "uikit/uAppIcons.h"
#include "uikit/uVistaFuncs.h"

#include <QAction>
#include <QChartView>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QSaveFile>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// These texts go out as the first argument of imagesRequested and are all that tells the two
// commands apart there.
const QString kPhotos = QStringLiteral("Photos");
const QString kSections = QStringLiteral("Sections");

/// Puts the browser's columns in the order of `fields` (the query may list them otherwise).
void orderColumns(TfrmDBBase &browser, const std::vector<TPersistentField> &fields)
{
    const data::Recordset *rows = browser.recordset();
    // The grid is found by its object name; under another name the columns would silently keep the
    // query's order.
    auto *grid = browser.findChild<QTableView *>(QStringLiteral("dbgMain"));
    if (!rows || !grid)
        return;
    QHeaderView *header = grid->horizontalHeader();
    int visual = 0;
    // moveSection works on visual positions, so each column's present place is looked up after the
    // moves before it. With query columns A, B, C and fields C, B, the first move gives C, A, B
    // and the second C, B, A: columns not listed end up last. A field the query lacks uses up no
    // position.
    for (const TPersistentField &f : fields) {
        const int logical = rows->fieldIndex(f.name);
        if (logical >= 0)
            header->moveSection(header->visualIndex(logical), visual++);
    }
}

} // namespace

// Builds the whole window without touching the database. m_queries stays null until LoadFeature
// has run, and the methods that open a tab return at once until then.
TfrmDBText::TfrmDBText(TADOModule &module, QWidget *parent)
    : TBaseForm(parent),
      aPhotos(createAction({"aPhotos", "View Photographs", "Click to view photographs for this feature", nullptr, "camera-photo"}, this)),
      aSections(createAction({"aSections", "View Sections", "Click to view sections for this feature", nullptr, "image-x-generic"}, this)),
      aCopyText(createAction({"aCopyText", "Copy Text", "Copies the text of the stratigraphic groups (RTF, HTML and plain text)",
                              nullptr, "edit-copy"},
                             this)),
      aSaveText(createAction({"aSaveText", "Save Text as RTF...", "Saves the text of the stratigraphic groups as an RTF document",
                              nullptr, "document-save"},
                             this)),
      aSaveChart(createAction({"aSaveChart", "Save Chart...", "Saves the chart of datable finds as a PNG picture or an SVG drawing",
                               nullptr, "document-save-as"},
                              this)),
      m_module(module)
{
    help::setHelpContext(this, help::FeatureRecord);
    setObjectName(QStringLiteral("frmDBText"));
    // The window deletes itself when closed, so it must be created with new, and a plain pointer
    // to it must not be used after closing.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(appIcon(QStringLiteral("app")));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    setFont(QFont(QStringLiteral("Arial"), 8));
    resize(411, 440);

    // Both image commands stay usable until the database says otherwise.
    aPhotos->setEnabled(true);
    aSections->setEnabled(true);
    for (QAction *a : {aCopyText, aSaveText, aSaveChart})
        a->setEnabled(true);
    connect(aPhotos, &QAction::triggered, this, &TfrmDBText::aPhotosExecute);
    connect(aSections, &QAction::triggered, this, &TfrmDBText::aSectionsExecute);
    connect(aCopyText, &QAction::triggered, this, &TfrmDBText::aCopyTextExecute);
    connect(aSaveText, &QAction::triggered, this, &TfrmDBText::aSaveTextExecute);
    connect(aSaveChart, &QAction::triggered, this, &TfrmDBText::aSaveChartExecute);

    mnuDBText = new QMenuBar(this);
    mnuDBText->setObjectName(QStringLiteral("mnuDBText"));
    mnuImages = mnuDBText->addMenu(QStringLiteral("Images"));
    mnuImages->setObjectName(QStringLiteral("mnuImages"));
    mnuImages->addAction(aPhotos);
    mnuImages->addAction(aSections);
    QMenu *report = mnuDBText->addMenu(QStringLiteral("Report"));
    report->setObjectName(QStringLiteral("mnuReport"));
    report->addAction(aCopyText);
    report->addAction(aSaveText);
    report->addAction(aSaveChart);

    ControlBar1 = new QWidget(this);
    ControlBar1->setObjectName(QStringLiteral("ControlBar1"));
    // The browsers' toolbars join it, in further rows where the window is too narrow.
    auto *bar = new TControlBarLayout(ControlBar1, 4);
    ToolBar1 = new QToolBar(ControlBar1);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setIconSize(QSize(16, 16));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ToolBar1->addAction(aPhotos);
    ToolBar1->addAction(aSections);
    bar->addWidget(ToolBar1);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    QFont tabs = PageControl1->tabBar()->font();
    tabs.setBold(true);
    PageControl1->tabBar()->setFont(tabs);

    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    RichEdit1 = new QTextEdit(TabSheet1);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setReadOnly(true);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit1->setFont(QFont(QStringLiteral("Arial"), 8));
    // With this policy Qt builds the context menu from the widget's own actions, so the two added
    // below appear on a right click in place of the editor's standard menu.
    RichEdit1->setContextMenuPolicy(Qt::ActionsContextMenu);
    RichEdit1->addAction(aCopyText);
    RichEdit1->addAction(aSaveText);
    auto *sheet1 = new QVBoxLayout(TabSheet1);
    sheet1->setContentsMargins(0, 0, 0, 0);
    sheet1->addWidget(RichEdit1);

    tbsFinds = new QWidget;
    tbsFinds->setObjectName(QStringLiteral("tbsFinds"));
    tbsDating = new QWidget;
    tbsDating->setObjectName(QStringLiteral("tbsDating"));
    m_chart = new TDatingChart;
    // The view takes ownership of the chart; m_chart is just a way to reach it and must not be
    // deleted separately.
    DBChartDates = new QChartView(m_chart, tbsDating);
    help::setHelpContext(DBChartDates, help::DateChart);
    DBChartDates->setObjectName(QStringLiteral("DBChartDates"));
    DBChartDates->setRenderHint(QPainter::Antialiasing);
    DBChartDates->setContextMenuPolicy(Qt::ActionsContextMenu);
    DBChartDates->addAction(aSaveChart);
    auto *dating = new QVBoxLayout(tbsDating);
    dating->setContentsMargins(0, 0, 0, 0);
    dating->addWidget(DBChartDates);
    tbsSamples = new QWidget;
    tbsSamples->setObjectName(QStringLiteral("tbsSamples"));

    PageControl1->addTab(TabSheet1, QStringLiteral("Stratigraphic Group Text"));
    PageControl1->addTab(tbsFinds, QStringLiteral("    Finds    "));
    PageControl1->addTab(tbsDating, QStringLiteral("Chart Datable Finds"));
    PageControl1->addTab(tbsSamples, QStringLiteral("  Samples  "));
    PageControl1->setCurrentIndex(0);
    // Connected after the tabs are added, because adding the first tab already changes the current
    // index and would call the slot during construction.
    connect(PageControl1, &QTabWidget::currentChanged, this, &TfrmDBText::PageControl1Change);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // setMenuBar places the menu above the layout's items, so the control bar starts below it.
    layout->setMenuBar(mnuDBText);
    layout->addWidget(ControlBar1);
    layout->addWidget(PageControl1, 1);

    // Fonts are settled before the tab bar is measured below, since the width of the tabs depends
    // on them.
    ApplyFontRule(this);
    closekeys::addCloseKeys(this, true);
    // Wide enough for the four tabs side by side, without scroll arrows.
    const int tabsWidth = PageControl1->tabBar()->sizeHint().width()
        + 2 * PageControl1->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 8;
    // The window only ever widens here: tabs needing 480 pixels turn the 411 set above into 480,
    // while tabs needing 380 leave it at 411.
    resize(std::max(width(), tabsWidth), height());
}

TfrmDBText::~TfrmDBText()
{
    // The grids show the rows of the window's queries: they go first.
    delete m_findsBrowser;
    delete m_samplesBrowser;
    // m_queries is null when no feature was loaded or when the load failed before making it.
    if (m_queries)
        m_queries->ADOFeatureDates.close();
}

QString TfrmDBText::documentRtf() const
{
    // Built from the stored lines rather than read back from the editor, so what is copied or
    // saved is the RTF that filled the editor.
    return narrative::documentText(m_document);
}

// An exception from the narrative query passes to the caller before show() is reached, so no empty
// window appears. A failure to read the image flags is only reported, as the text is already on
// screen by then.
void TfrmDBText::LoadFeature(int feature)
{
    m_feature = feature;
    {
        data::DataQuery &query = m_module.ADOQuery1;
        // The closer lives until the end of the inner block, so it is done with the shared query
        // before readImageFlags starts on the next one.
        const data::QueryCloser closer(query);
        query.close(); // shared: rows another window left would not be this feature's
        query.setSqlLines(narrative::querySqlLines(feature));
        // The lines are kept in m_document because copying and saving need them long after the
        // shared query has moved on to other rows.
        m_document = narrative::documentLines(query.open());
        rtf::toTextDocument(documentRtf(), *RichEdit1->document());
        RichEdit1->moveCursor(QTextCursor::Start); // the reader starts at the introduction
        setWindowTitle(QStringLiteral("Stratigraphic Group Text for Feature: ") + QString::number(feature));
        show();
        m_queries = std::make_unique<TADOFeature>(m_module);
        m_queries->setFeature(feature);
        // openChart takes a closed date query to mean that the chart is not filled yet, so it has
        // to be closed at this point.
        m_queries->ADOFeatureDates.close();
    }
    readImageFlags();
}

void TfrmDBText::readImageFlags()
{
    data::DataQuery &query = m_module.ADOEnableImages;
    const data::QueryCloser closer(query);
    // Errors end here in a message instead of reaching LoadFeature's caller; the text tab works
    // without the flags.
    try {
        query.close();
        query.parameters().set(QStringLiteral("Feature"), m_feature);
        data::Recordset &rows = query.open();
        rows.first();
        if (rows.isEof())
            return; // a feature the database does not list: the commands stay as they are
        // Kept in members as well as in the actions, because the image commands switch both
        // actions off for a while and restore them from these two.
        m_photos = rows.fieldValue(QStringLiteral("HasPhotos")).toBool();
        m_sections = rows.fieldValue(QStringLiteral("HasSections")).toBool();
        aPhotos->setEnabled(m_photos);
        aSections->setEnabled(m_sections);
    } catch (const std::exception &error) {
        showMessage(QStringLiteral("Cannot tell whether the feature has photographs or sections:\n") + errorMessage(error));
    }
}

// Runs on each change of tab. The tab is opened before its controls are shown, since the first
// visit is what creates the browser. Both browsers are handled every time, so that leaving a
// grid's tab also hides its toolbar.
void TfrmDBText::PageControl1Change(int index)
{
    QWidget *page = PageControl1->widget(index);
    try {
        if (page == tbsDating)
            openChart();
        if (page == tbsFinds)
            openFinds();
        showGridControls(m_findsBrowser, page == tbsFinds);
        if (page == tbsSamples)
            openSamples();
        showGridControls(m_samplesBrowser, page == tbsSamples);
    } catch (const std::exception &error) {
        showMessage(errorMessage(error));
    }
}

void TfrmDBText::openChart()
{
    // The query stays open after the first visit, so coming back to the tab neither reads the rows
    // again nor redraws the chart.
    if (!m_queries || m_queries->ADOFeatureDates.isOpen())
        return;
    const OverrideCursor wait;
    m_chart->setRows(TDatingChart::readRows(m_queries->ADOFeatureDates.open()));
}

void TfrmDBText::openFinds()
{
    if (!m_queries)
        return;
    if (!m_queries->ADOFeatureFinds.isOpen()) {
        const OverrideCursor wait;
        m_queries->openFinds();
        // The browser is made once the query is open, because ordering its columns needs a
        // recordset to look the field names up in.
        if (!m_findsBrowser)
            m_findsBrowser = makeBrowser(tbsFinds, m_queries->ADOFeatureFinds, TADOFeature::findsFields());
    }
    if (m_findsBrowser)
        m_findsBrowser->setGridPointer(true);
}

void TfrmDBText::openSamples()
{
    if (!m_queries)
        return;
    if (!m_queries->ADOFeatureSamples.isOpen()) {
        const OverrideCursor wait;
        m_queries->openSamples();
        // As with the finds, the browser is created on the first visit and reused afterwards.
        if (!m_samplesBrowser)
            m_samplesBrowser = makeBrowser(tbsSamples, m_queries->ADOFeatureSamples, TADOFeature::samplesFields());
    }
}

// The order of steps matters: the data source comes before orderColumns, which does nothing
// without a recordset, and the toolbar must move into ControlBar1, as showGridControls looks for
// it among that bar's children.
TfrmDBBase *TfrmDBText::makeBrowser(QWidget *sheet, data::DataQuery &query, const std::vector<TPersistentField> &fields)
{
    auto *browser = new TfrmDBBase(m_module.session(), this, sheet);
    browser->setDataSource(query);
    orderColumns(*browser, fields);
    browser->moveToolbarTo(ControlBar1);
    browser->show();
    return browser;
}

void TfrmDBText::showGridControls(TfrmDBBase *browser, bool enabled)
{
    if (!browser)
        return;
    // The bar also holds ToolBar1 and perhaps the other grid's controls; ownsControl leaves those
    // as they are. Only direct children are visited, so the buttons inside a toolbar need the
    // extra loop below.
    for (QWidget *control : ControlBar1->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!browser->ownsControl(control))
            continue;
        // Only the grid on the visible tab has its controls in the bar: one row of them.
        control->setVisible(enabled);
        control->setEnabled(enabled);
        // The buttons are switched rather than their actions, so an action's own enabled state is
        // left alone. An action without a widget in the toolbar is skipped.
        if (auto *toolbar = qobject_cast<QToolBar *>(control)) {
            for (QAction *a : toolbar->actions())
                if (QWidget *button = toolbar->widgetForAction(a))
                    button->setEnabled(enabled);
        }
    }
}

void TfrmDBText::aPhotosExecute()
{
    // Directly connected slots run inside the emit, so both commands stay off until the receiver
    // returns and a second request cannot be started meanwhile. Afterwards each gets the state
    // stored by readImageFlags, not simply "on".
    aPhotos->setEnabled(false);
    aSections->setEnabled(false);
    emit imagesRequested(kPhotos, m_feature);
    aPhotos->setEnabled(m_photos);
    aSections->setEnabled(m_sections);
}

void TfrmDBText::aSectionsExecute()
{
    // Both actions are switched off here too, as in aPhotosExecute, so neither kind of image can
    // be asked for while the other is being handled.
    aPhotos->setEnabled(false);
    aSections->setEnabled(false);
    emit imagesRequested(kSections, m_feature);
    aPhotos->setEnabled(m_photos);
    aSections->setEnabled(m_sections);
}

void TfrmDBText::aCopyTextExecute()
{
    auto *mime = new QMimeData;
    const QByteArray rtf = documentRtf().toLatin1(); // the document is plain ASCII
    // The same bytes go under two type names, since programs differ in which one they ask for when
    // pasting RTF. HTML and plain text come from the editor's document for programs that take no
    // RTF.
    mime->setData(QStringLiteral("text/rtf"), rtf);
    mime->setData(QStringLiteral("application/rtf"), rtf);
    mime->setHtml(RichEdit1->document()->toHtml());
    mime->setText(RichEdit1->document()->toPlainText());
    // The clipboard takes ownership of `mime`, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(mime);
}

void TfrmDBText::aSaveTextExecute()
{
    QString name = chooseFile(QStringLiteral("Save Text as RTF"), QStringLiteral("Rich Text Format (*.rtf)"));
    if (name.isEmpty())
        return;
    const QString suffix = QFileInfo(name).suffix();
    // "report" becomes "report.rtf" and "report.RTF" is kept, while "report.txt" is refused with a
    // message and nothing is written.
    if (suffix.isEmpty())
        name += QStringLiteral(".rtf");
    else if (suffix.compare(QLatin1String("rtf"), Qt::CaseInsensitive) != 0) {
        // RTF in a file named otherwise would open as its markup.
        showMessage(QStringLiteral("The text is saved as an RTF document (.rtf): ") + name);
        return;
    }
    QSaveFile file(name);
    // QSaveFile writes to a temporary file and replaces the target only in commit(). The steps run
    // from left to right and stop at the first failure, so a failed open or write never commits
    // and an existing file keeps its content.
    if (!file.open(QIODevice::WriteOnly) || file.write(documentRtf().toLatin1() + "\r\n") < 0 || !file.commit()) {
        showMessage(QStringLiteral("Cannot write ") + name + QStringLiteral(": ") + file.errorString());
        return;
    }
}

// Switching to the chart tab does more than show it: the change of tab runs openChart, so the
// chart has its rows even if the user never opened that tab. An empty name means the user
// cancelled, and a name without an extension is saved as PNG.
void TfrmDBText::aSaveChartExecute()
{
    QString name = chooseFile(QStringLiteral("Save Chart"), QStringLiteral("PNG picture (*.png);;SVG drawing (*.svg)"));
    if (name.isEmpty())
        return;
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".png");
    // The chart is saved as the tab shows it.
    PageControl1->setCurrentWidget(tbsDating);
    try {
        saveChartView(*DBChartDates, name);
    } catch (const std::exception &error) {
        showMessage(errorMessage(error));
    }
}

void TfrmDBText::showMessage(const QString &text)
{
    m_module.session().tell(text, false, this);
}

QString TfrmDBText::chooseFile(const QString &title, const QString &filter)
{
    // When set, this function replaces the dialog. It must return an empty text for a cancelled
    // choice, as both callers stop on that.
    if (m_chooseFile)
        return m_chooseFile(title, filter);
    QFileDialog dialog(this, title, QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The filter text also selects the dialog's purpose: one with "*.rtf" counts as a record
    // document, everything else as a chart. A further save command with a different filter would
    // be treated as a chart.
    return filedialogs::exec(dialog, filter.contains(QLatin1String("*.rtf")) ? filedialogs::kRecordDocuments : filedialogs::kCharts);
}
