/*
 * Shows the rows of one recordset in a read-only grid and lets the user move, sort, filter, find
 * and export them. build() makes the widgets and actions once, setDataSource() binds a recordset
 * or keeps a query that showEvent() opens later, and bindModel() then ties the grid's current cell
 * and the recordset's current row together in both directions. Commands act on the field that
 * selectedField() returns. An export runs as a job over a snapshot of the rows; while it runs the
 * commands are disabled, and a close request is put off until exportFinished().
 */
#include "records/ufrmDBbase.h"

#include "projects/DatasetSession.h"

#include "records/uBrowserRows.h"
#include "records/uDBMemo.h"
#include "records/uFindDialog.h"

#include "data/uAttributeDatabase.h"
#include "uikit/uHelpContext.h"
#include "data/uDataError.h"
#include "data/uRecordset.h"
#include "data/uRecordsetModel.h"

#include "uikit/ActionSpec.h"
#include "uikit/CloseKeys.h"
#include "uikit/OverrideCursor.h"
#include "uikit/uFileDialogs.h"
#include "uikit/uStatusPanels.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <limits>
#include <utility>

namespace {

using browserrows::kAscending;
using browserrows::kDescending;
// Text and mask alternate, separated by bars. Both helpers below rely on that order, and the
// position of a pair is what links a dialog filter to its extension.
const QString kFilterList = QStringLiteral("Comma separated value files (.csv)|*.CSV|Extensible Markup Language (.xml)|*.XML");

/// The name filters of a file dialog from a filter list of the form "text|*.ext|text|*.ext".
QStringList nameFiltersOf(const QString &list)
{
    // The list is taken in pairs, so the first one becomes "Comma separated value files (.csv)
    // (*.CSV)". A last text without a mask is dropped, because i + 1 must still be inside the
    // list.
    const QStringList parts = list.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i] + QStringLiteral(" (") + parts[i + 1] + QLatin1Char(')');
    return filters;
}

/// The default extension for the `index`-th filter (from 1) of a filter list: the characters
/// after the n-th "|*." up to the next "|" or the end.
QString defaultExtensionFor(const QString &list, int index)
{
    // For index 2 the first pass reads "CSV" and moves on to the bar after it; the second finds
    // "|*.XML", which runs to the end of the list, and returns "XML". An index that no pass
    // reaches, such as 0 for a filter that was not found, gives the last extension of the list.
    QString ext;
    int from = 0;
    for (int n = 1;; ++n) {
        const int at = list.indexOf(QStringLiteral("|*"), from);
        if (at < 0)
            break;
        const int start = at + 2;
        int end = list.indexOf(QLatin1Char('|'), start);
        if (end < 0)
            end = list.size();
        ext = list.mid(start, end - start);
        // The search stops at the star, so the dot is still in front here; the dialog's default
        // suffix is set without it.
        if (ext.startsWith(QLatin1Char('.')))
            ext.remove(0, 1);
        if (n == index)
            break;
        from = end;
    }
    return ext;
}

} // namespace

TfrmDBBase::TfrmDBBase(DatasetSession &session, QWidget *owner) : TfrmChild(owner), m_session(session)
{
    build();
}

TfrmDBBase::TfrmDBBase(DatasetSession &session, QWidget *owner, QWidget *host) : TfrmChild(owner, host), m_session(session)
{
    build();
}

TfrmDBBase::~TfrmDBBase()
{
    // build() installed this object as a filter on the whole application. It is removed while the
    // members that eventFilter() reads still exist, since the child widgets are destroyed later,
    // by the base class.
    qApp->removeEventFilter(this);
}

void TfrmDBBase::build()
{
    setObjectName(QStringLiteral("frmDBBase"));
    help::setHelpContext(this, help::RecordBrowser);
    setFont(QFont(QStringLiteral("Arial"), 8));
    if (!isEmbedded())
        resize(647, 510);

    aSortAscending = createAction({"aSortAscending", "Sort Ascending", "Sorts the active field in ascending order", nullptr,
                                   "view-sort-ascending"}, this);
    aSortDescending = createAction({"aSortDescending", "Sort Descending", "Sorts the selected field in descending order",
                                    nullptr, "view-sort-descending"}, this);
    aFilter = createAction({"aFilter", "Filter on Selected Value", "Filter on Selected Value", nullptr, "view-filter"}, this);
    aFilterOff = createAction({"aFilterOff", "Remove Filter", "Remove all active filters", nullptr, "edit-clear"}, this);
    aFilterExclude = createAction({"aFilterExclude", "Filter excluding the selection", "Filters to exclude the selected value"}, this);
    aFind = createAction({"aFind", "Find Record", "Opens the Find dialog box", nullptr, "edit-find",
                          QKeySequence(Qt::CTRL | Qt::Key_F)}, this);
    aExport = createAction({"aExport", "Export", "Export current data to  a  comma separated values format file", nullptr,
                            "document-save-as"}, this);
    for (QAction *a : {aSortAscending, aSortDescending, aFilter, aFilterOff, aFilterExclude, aFind, aExport}) {
        // The shortcut works only with the focus inside a widget that holds the action, so Ctrl+F
        // in another part of the program is not taken. That is also why each action is added to
        // the browser itself and not just to the toolbar.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }
    connect(aSortAscending, &QAction::triggered, this, &TfrmDBBase::aSortAscendingExecute);
    connect(aSortDescending, &QAction::triggered, this, &TfrmDBBase::aSortDescendingExecute);
    connect(aFilter, &QAction::triggered, this, &TfrmDBBase::aFilterExecute);
    connect(aFilterExclude, &QAction::triggered, this, &TfrmDBBase::aFilterExcludeExecute);
    connect(aFilterOff, &QAction::triggered, this, &TfrmDBBase::aFilterOffExecute);
    connect(aFind, &QAction::triggered, this, &TfrmDBBase::aFindExecute);
    connect(aExport, &QAction::triggered, this, &TfrmDBBase::aExportExecute);

    // The control bar and its toolbar.
    cbarMain = new QWidget(this);
    cbarMain->setObjectName(QStringLiteral("cbarMain"));
    tbarMain = new QToolBar(cbarMain);
    tbarMain->setObjectName(QStringLiteral("tbarMain"));
    tbarMain->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // The separators are kept in a list because they are actions too: ownsControl() must recognise
    // them after the toolbar's content has moved to another bar.
    const auto separator = [this]() {
        QAction *s = tbarMain->addSeparator();
        m_separators << s;
    };
    tbarMain->addAction(aFind);
    separator();
    tbarMain->addAction(aSortAscending);
    tbarMain->addAction(aSortDescending);
    separator();
    tbarMain->addAction(aFilter);
    tbarMain->addAction(aFilterOff);
    separator();
    tbarMain->addAction(aExport);
    // The toolbar's own hints for the filter buttons.
    if (QWidget *b = tbarMain->widgetForAction(aFilter))
        b->setToolTip(QStringLiteral("Filters on the selected value"));
    if (QWidget *b = tbarMain->widgetForAction(aFilterOff))
        b->setToolTip(QStringLiteral("Removes the filter"));
    auto *barLayout = new QHBoxLayout(cbarMain);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->addWidget(tbarMain);
    barLayout->addStretch();

    // The grid.
    dbgMain = new QTableView(this);
    dbgMain->setObjectName(QStringLiteral("dbgMain"));
    dbgMain->setFrameShape(QFrame::NoFrame);
    dbgMain->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgMain->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgMain->setSelectionBehavior(QAbstractItemView::SelectItems);
    dbgMain->setTabKeyNavigation(true);
    dbgMain->setShowGrid(true);
    dbgMain->setWordWrap(false);
    // The view's own sorting stays off. A title click goes to dbgMainTitleClick() instead, which
    // skips blob fields and ignores the end of a column drag.
    dbgMain->setSortingEnabled(false);
    QHeaderView *titles = dbgMain->horizontalHeader();
    titles->setSectionsMovable(true);
    titles->setSectionsClickable(true);
    titles->setHighlightSections(false);
    titles->setSectionResizeMode(QHeaderView::Interactive);
    titles->setTextElideMode(Qt::ElideRight);
    QFont titleFont(QStringLiteral("Arial"), 8);
    titleFont.setBold(true);
    titles->setFont(titleFont);
    QHeaderView *indicator = dbgMain->verticalHeader();
    indicator->setSectionResizeMode(QHeaderView::Fixed);
    // Row height follows the font: a font 14 pixels high gives rows of 18 pixels and a lower limit
    // of 16.
    indicator->setDefaultSectionSize(dbgMain->fontMetrics().height() + 4);
    indicator->setMinimumSectionSize(dbgMain->fontMetrics().height() + 2);
    indicator->setSectionsClickable(false);
    connect(titles, &QHeaderView::sectionClicked, this, &TfrmDBBase::dbgMainTitleClick);
    connect(titles, &QHeaderView::sectionMoved, this, &TfrmDBBase::dbgMainColumnMoved);
    // A column the user has sized keeps its width.
    connect(titles, &QHeaderView::sectionResized, this, [this]() {
        if (!m_fitting)
            m_columnsResized = true;
    });
    connect(dbgMain, &QAbstractItemView::doubleClicked, this, &TfrmDBBase::dbgMainDblClick);
    // The application-wide filter installed at the end of build() sees these objects' events as
    // well, so eventFilter() can run twice for one event. What it does must therefore bear
    // repeating, as setting the pointer flag or clearing the drag flag does.
    dbgMain->installEventFilter(this);
    titles->viewport()->installEventFilter(this);

    // The navigator.
    pnlNavigator = new QWidget(this);
    pnlNavigator->setObjectName(QStringLiteral("pnlNavigator"));
    DBNavigator1 = new QWidget(pnlNavigator);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    DBNavigator1->setToolTip(QStringLiteral(
        "Use these buttons to navigate to the first, previous, next and last records in the data grid"));
    // Makes one navigator button from a recordset move given as a member pointer. The recordset is
    // looked up at the click and not here, so the buttons keep working after another recordset is
    // bound.
    const auto navButton = [this](const char *name, QStyle::StandardPixmap icon, void (data::Recordset::*move)()) {
        auto *b = new QToolButton(DBNavigator1);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoRaise(true);
        b->setIcon(style()->standardIcon(icon));
        b->setToolTip(DBNavigator1->toolTip());
        connect(b, &QToolButton::clicked, this, [this, move]() {
            // Without a recordset or without records there is no first or last row to return to,
            // so the click does nothing.
            if (m_recordset && m_recordset->recordCount() > 0) {
                (m_recordset.data()->*move)();
                // Past either end the cursor stays on the first or last record.
                if (m_recordset->isEof())
                    m_recordset->last();
                if (m_recordset->currentRow() < 0)
                    m_recordset->first();
            }
        });
        return b;
    };
    btnFirst = navButton("btnFirst", QStyle::SP_MediaSkipBackward, &data::Recordset::first);
    btnPrior = navButton("btnPrior", QStyle::SP_MediaSeekBackward, &data::Recordset::prior);
    btnNext = navButton("btnNext", QStyle::SP_MediaSeekForward, &data::Recordset::next);
    btnLast = navButton("btnLast", QStyle::SP_MediaSkipForward, &data::Recordset::last);
    auto *navLayout = new QHBoxLayout(DBNavigator1);
    navLayout->setContentsMargins(0, 0, 0, 0);
    navLayout->setSpacing(0);
    for (QToolButton *b : {btnFirst, btnPrior, btnNext, btnLast})
        navLayout->addWidget(b);
    auto *pnlLayout = new QHBoxLayout(pnlNavigator);
    pnlLayout->setContentsMargins(2, 2, 2, 2);
    pnlLayout->addWidget(DBNavigator1);
    pnlLayout->addStretch();

    // The status bar: record count, filter state, two empty panels (the export's progress
    // shows in the third while it runs).
    StatusBar1 = new TStatusPanels({112, 100, 100, 50}, this);
    // Panel 0 takes the record count and panel 1 the filter state, both written by updateStatus().
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    pbExport = new QProgressBar(StatusBar1->panel(2));
    pbExport->setObjectName(QStringLiteral("pbExport"));
    pbExport->setTextVisible(false);
    pbExport->hide();
    auto *pbLayout = new QHBoxLayout(StatusBar1->panel(2));
    pbLayout->setContentsMargins(0, 0, 0, 0);
    pbLayout->addWidget(pbExport);

    // The right-click menu.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(aFilter);
    PopupMenu1->addAction(aFilterOff);
    PopupMenu1->addAction(aFilterExclude);
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(aSortAscending);
    PopupMenu1->addAction(aSortDescending);
    // The menu is requested from the browser as a whole, so the position is relative to this
    // widget and is mapped from it. The excluding filter is offered here and has no toolbar
    // button.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu1->popup(mapToGlobal(at)); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(cbarMain);
    layout->addWidget(dbgMain, 1);
    layout->addWidget(pnlNavigator);
    layout->addWidget(StatusBar1);

    // A window of its own closes by the keyboard; an embedded one goes with its host window.
    if (!isEmbedded())
        closekeys::addCloseKeys(this, true);

    // The export's job: its reports move the progress bar, its state the commands.
    connect(&m_exportJob, &concurrency::Job::runningChanged, this, &TfrmDBBase::updateActions);
    connect(&m_exportJob, &concurrency::Job::progress, this, [this](const QString &, qint64 done, qint64 total) {
        // A total of 0 would give the range 0 to 0, which Qt draws as a busy bar, so such a report
        // leaves the bar as it is. Otherwise 250 of 1000 gives the range 0 to 1000 and the value
        // 250.
        if (total > 0 && done >= 0) {
            pbExport->setRange(0, int(std::min<qint64>(total, std::numeric_limits<int>::max())));
            pbExport->setValue(int(std::min(done, total)));
        }
    });
    connect(&m_exportJob, &concurrency::Job::finished, this, &TfrmDBBase::exportFinished);

    // The wheel rule sees every event of the program.
    qApp->installEventFilter(this);
    // No recordset is bound yet, so this disables the commands and the next call shows "0
    // records".
    updateActions();
    updateStatus();
}

// -- binding ----------------------------------------------------------------------------------

void TfrmDBBase::setDataSource(data::DataQuery &query)
{
    // A query that is not open yet is only remembered; showEvent() opens it when the browser is
    // first shown.
    m_query = &query;
    if (query.isOpen())
        setDataSource(query.recordset());
}

void TfrmDBBase::setDataSource(data::Recordset &recordset)
{
    // Binding the same recordset again would throw away the model, and with it the current cell
    // and the widths the user has set.
    if (m_recordset == &recordset)
        return;
    // The old recordset may live on, and its signals must no longer move this grid or change its
    // status bar.
    if (m_recordset)
        disconnect(m_recordset, nullptr, this, nullptr);
    m_recordset = &recordset;
    bindModel();
}

data::Recordset *TfrmDBBase::recordset() const
{
    return m_recordset.data();
}

void TfrmDBBase::bindModel()
{
    // The view gets the new model before the old one is deleted, so it never points at a deleted
    // model. On the first binding the old one is null and the delete does nothing.
    data::RecordsetModel *old = m_model;
    m_model = new data::RecordsetModel(*m_recordset, this);
    dbgMain->setModel(m_model);
    delete old;
    data::Recordset &rs = *m_recordset;
    // With -1 even an empty recordset counts as more rows than were fitted before, so its columns
    // still get the width of their titles.
    m_fittedRows = -1;
    m_columnsResized = false;
    fitColumns();
    // One half of the link between cursor and grid: a move of the recordset's cursor selects the
    // row. The other half is the selection handler below, and syncGridToCursor() ends the circle
    // by returning when the grid is already on that row.
    connect(&rs, &data::Recordset::currentChanged, this, &TfrmDBBase::syncGridToCursor);
    connect(&rs, &data::Recordset::reordered, this, [this]() {
        syncGridToCursor();
        updateStatus();
    });
    // Rows of a recordset that loads in blocks arrive while the grid shows.
    connect(&rs, &data::Recordset::rowsAppended, this, [this]() {
        fitColumns();
        updateStatus();
    });
    connect(&rs, &data::Recordset::loaded, this, [this]() {
        updateStatus();
        // A load that fails part way still ends here; the rows that did arrive stay in the grid
        // and the error is told.
        if (m_recordset && !m_recordset->loadError().isEmpty())
            showMessage(QMessageBox::Critical, m_recordset->loadError());
    });
    connect(&rs, &QObject::destroyed, this, [this]() {
        updateActions();
        updateStatus();
    });
    // This must follow setModel(), which gives the view a new selection model; a connection made
    // to the former one would not report the new cells.
    connect(dbgMain->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
        if (!current.isValid())
            return;
        // The column is remembered so that selectedField() and syncGridToCursor() can return to it
        // when the grid has no current cell.
        m_column = current.column();
        if (m_recordset)
            m_recordset->setCurrentRow(current.row());
    });
    syncGridToCursor();
    updateActions();
    updateStatus();
}

void TfrmDBBase::fitColumns()
{
    // Once the user has sized a column, no automatic fitting is done until a recordset is bound
    // anew.
    if (!m_recordset || m_columnsResized)
        return;
    const data::Recordset &rs = *m_recordset;
    // The widths follow the first rows; later rows do not move the columns under the user.
    constexpr int kSampleRows = 200;
    // With blocks that bring the count to 60, 120 and 500 rows, the columns are fitted at 60, 120
    // and 200 sampled rows. After that the sample cannot grow and each later call returns at the
    // next test.
    const int rows = std::min(rs.recordCount(), kSampleRows);
    if (rows <= m_fittedRows)
        return;
    m_fittedRows = rows;
    QHeaderView *titles = dbgMain->horizontalHeader();
    const QFontMetrics cells = dbgMain->fontMetrics();
    const int charWidth = cells.averageCharWidth();
    // The text margins of a cell, and room for the sort mark that a title shows once sorted.
    const int cellMargin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, dbgMain) + 1) + 4;
    // Once the sort indicator is shown, the header's own size hint includes it, so nothing is
    // added a second time.
    const int sortMark = titles->isSortIndicatorShown()
        ? 0
        : titles->fontMetrics().height() + style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, titles);
    // setColumnWidth() raises the same sectionResized signal as a drag by the user. The flag keeps
    // these calls from being taken for one, which would stop the fitting for good.
    m_fitting = true;
    for (int c = 0; c < rs.fieldCount(); ++c) {
        // A designed width is the most a column takes for its values; a field without one
        // takes up to 40 characters, a memo its whole preview (short by its making, and it
        // ends with the hint to double-click). A column is never narrower than its title.
        const int designed = rs.field(c).displayWidth();
        // With an average character of 6 pixels, a designed width of 10 allows 64 pixels, and a
        // field without one allows 244.
        const int most = rs.field(c).type() == data::FieldType::Memo ? std::numeric_limits<int>::max()
                                                                      : (designed > 0 ? designed : 40) * charWidth + 4;
        int widest = 0;
        // The measuring stops at the first text that reaches the limit, since a wider one could
        // not change the result.
        for (int r = 0; r < rows && widest < most; ++r)
            widest = std::max(widest, cells.horizontalAdvance(rs.displayText(r, c)) + cellMargin);
        const int title = titles->sectionSizeHint(c) + sortMark;
        // With a limit of 64 and a widest value of 90, a title of 50 pixels gives a column of 64,
        // and a title of 80 gives 80.
        dbgMain->setColumnWidth(c, std::max(title, std::min(widest, most)));
    }
    m_fitting = false;
}

void TfrmDBBase::syncGridToCursor()
{
    if (!m_recordset || !m_model)
        return;
    const int row = m_recordset->currentRow();
    // The cursor can stand before the first or after the last record, where there is no grid row
    // to select; the grid then keeps its cell.
    if (row < 0 || row >= m_recordset->recordCount())
        return;
    const QModelIndex current = dbgMain->currentIndex();
    // Returning here keeps the user's column when only the row was compared, and stops the
    // selection handler and the cursor signal from calling each other without end.
    if (current.isValid() && current.row() == row)
        return;
    // Falls back to the column shown leftmost, which need not be field 0 once columns were
    // dragged. Without columns that lookup gives -1, hence the lower bound of 0 below.
    const int column = m_column >= 0 && m_column < m_recordset->fieldCount() ? m_column
                                                                             : dbgMain->horizontalHeader()->logicalIndex(0);
    const QModelIndex target = m_model->index(row, std::max(column, 0));
    dbgMain->selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
    dbgMain->scrollTo(target);
}

// -- the control bar --------------------------------------------------------------------------

void TfrmDBBase::moveToolbarTo(QWidget *controlBar)
{
    if (!controlBar)
        return;
    // A toolbar as target takes over the single actions, so they line up with its own; any other
    // widget receives the whole toolbar as a child.
    if (auto *bar = qobject_cast<QToolBar *>(controlBar)) {
        bar->addActions(tbarMain->actions());
        // clear() takes the actions off without deleting them. The separators still belong to
        // tbarMain, so they vanish from the other bar when the browser is destroyed.
        tbarMain->clear();
        // The other bar makes its own buttons for the actions, so the hints set in build() have to
        // be given again.
        if (QWidget *b = bar->widgetForAction(aFilter))
            b->setToolTip(QStringLiteral("Filters on the selected value"));
        if (QWidget *b = bar->widgetForAction(aFilterOff))
            b->setToolTip(QStringLiteral("Removes the filter"));
    } else {
        tbarMain->setParent(controlBar);
        if (controlBar->layout())
            controlBar->layout()->addWidget(tbarMain);
        // Giving a widget a new parent hides it, so it must be shown again.
        tbarMain->show();
        // The toolbar goes with the browser.
        connect(this, &QObject::destroyed, tbarMain, &QObject::deleteLater);
    }
    m_controlBar = controlBar;
    cbarMain->hide();
}

bool TfrmDBBase::ownsControl(const QObject *control) const
{
    if (!control)
        return false;
    if (control == tbarMain)
        return true;
    const QList<QAction *> commands = {aFind, aSortAscending, aSortDescending, aFilter, aFilterOff, aExport};
    for (QAction *a : commands) {
        if (control == a)
            return true;
    }
    for (QAction *s : m_separators) {
        if (control == s)
            return true;
    }
    // In a foreign toolbar the visible buttons belong to that bar and can only be found through
    // their actions. An action without a button gives null, which cannot match because a null
    // control was turned away at the top.
    if (auto *bar = qobject_cast<QToolBar *>(m_controlBar.data())) {
        for (QAction *a : commands + m_separators) {
            if (bar->widgetForAction(a) == control)
                return true;
        }
    }
    return false;
}

// -- state ------------------------------------------------------------------------------------

void TfrmDBBase::updateActions()
{
    // This asks for a bound recordset, not for records: an empty one leaves the commands enabled,
    // so a filter that hides every row can still be removed.
    const bool rows = m_recordset != nullptr;
    const bool free = rows && !isExporting();
    for (QAction *a : {aSortAscending, aSortDescending, aFilter, aFilterOff, aFilterExclude})
        a->setEnabled(free);
    aFind->setEnabled(free);
    aExport->setEnabled(free);
}

void TfrmDBBase::updateStatus()
{
    const bool filtered = m_recordset && m_recordset->isFiltered();
    // While a recordset loads in blocks this is the count so far; rowsAppended brings it up to
    // date.
    const int count = m_recordset ? m_recordset->recordCount() : 0;
    StatusBar1->setPanelText(0, QString::number(count) + (filtered ? QStringLiteral(" records (filtered)")
                                                                    : QStringLiteral(" records")));
    StatusBar1->setPanelText(1, filtered ? QStringLiteral("FILTER: On") : QStringLiteral("FILTER: Off"));
}

void TfrmDBBase::showMessage(QMessageBox::Icon icon, const QString &text)
{
    m_session.tell(text, icon == QMessageBox::Critical || icon == QMessageBox::Warning, this);
}

int TfrmDBBase::selectedField() const
{
    // The result is a field index, not a position on the screen: the model's columns keep their
    // numbers when the user drags them. Callers must allow for -1.
    if (!m_recordset || m_recordset->fieldCount() == 0)
        return -1;
    const QModelIndex current = dbgMain->currentIndex();
    if (current.isValid())
        return current.column();
    if (m_column >= 0 && m_column < m_recordset->fieldCount())
        return m_column;
    return dbgMain->horizontalHeader()->logicalIndex(0);
}

void TfrmDBBase::setGridPointer(bool overGrid)
{
    m_gridPointer = overGrid;
}

// -- showing and closing ----------------------------------------------------------------------

void TfrmDBBase::showEvent(QShowEvent *event)
{
    TfrmChild::showEvent(event);
    // If opening fails, no recordset is bound, so the next time the browser is shown it tries
    // again.
    if (m_query && !m_recordset) {
        try {
            OverrideCursor wait;
            setDataSource(m_query->openInBlocks());
        } catch (const std::exception &e) {
            showMessage(QMessageBox::Critical, errorMessage(e));
        }
    }
    updateStatus();
}

void TfrmDBBase::closeEvent(QCloseEvent *event)
{
    if (isExporting()) {
        // The export ends first (cancelled, no file); the window closes after it.
        m_closeAfterExport = true;
        // The flag is set before the cancel, so exportFinished() finds it however soon the job
        // ends. Ignoring the event keeps the window until then.
        m_exportJob.cancel();
        event->ignore();
        return;
    }
    TfrmChild::closeEvent(event);
}

bool TfrmDBBase::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Enter:
        if (watched == dbgMain)
            m_gridPointer = true;
        break;
    case QEvent::Leave:
        if (watched == dbgMain)
            m_gridPointer = false;
        break;
    case QEvent::Wheel:
        // Only a turn over the grid itself: the flag may have been set from outside (the record
        // window sets it when its finds tab shows) with the pointer elsewhere, and a wheel over
        // the map or another window stays theirs.
        if (m_gridPointer && watched->isWidgetType() && (watched == dbgMain || dbgMain->isAncestorOf(static_cast<QWidget *>(watched)))) {
            // The wheel pages through the grid: the turn becomes a Page Up or Page Down key
            // for the focused control.
            const auto *wheel = static_cast<QWheelEvent *>(event);
            const int key = wheel->angleDelta().y() > 0 ? Qt::Key_PageUp : Qt::Key_PageDown;
            // The focused control need not be the grid; the grid gets the key only when nothing
            // has the focus. Each wheel event gives one key press, whatever the size of the turn.
            QWidget *target = QApplication::focusWidget();
            if (!target)
                target = dbgMain;
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(target, &press);
            // The wheel event ends here, otherwise the grid would scroll by it as well as page.
            return true;
        }
        break;
    case QEvent::ShortcutOverride:
        // While an export writes, Esc in the browser cancels it and closes no window: the key
        // is taken before the window's shortcut sees it, and arrives as a key press below.
        if (isExporting() && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && isMine(watched))
            event->accept();
        break;
    case QEvent::KeyPress:
        if (isExporting() && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && isMine(watched)) {
            cancelExport();
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        // The filter runs before the header handles the release, so a column move it causes is not
        // known yet. The zero timer looks at the flag afterwards, and the call with -1 clears it
        // without sorting.
        if (watched == dbgMain->horizontalHeader()->viewport()) {
            // The release that ends a column drag is no title click: it clears the flag.
            QTimer::singleShot(0, this, [this]() {
                if (m_columnMoved)
                    dbgMainTitleClick(-1);
            });
        }
        break;
    default:
        break;
    }
    return TfrmChild::eventFilter(watched, event);
}

bool TfrmDBBase::isMine(const QObject *watched) const
{
    // The application filter also sees objects that are no widgets, so the type is tested before
    // the cast.
    if (!watched || !watched->isWidgetType())
        return false;
    const auto *widget = static_cast<const QWidget *>(watched);
    // isAncestorOf() is false for the widget itself and for widgets in another window, so Esc in a
    // dialog opened from the browser stays with that dialog.
    return widget == this || isAncestorOf(widget);
}

// -- sorting ----------------------------------------------------------------------------------

void TfrmDBBase::sortOn(int field)
{
    if (!m_recordset || field < 0 || field >= m_recordset->fieldCount() || m_recordset->field(field).isBlob())
        return;
    try {
        OverrideCursor wait;
        // The title's mark changes only when the sort reports success, so it keeps showing the
        // order the rows really have.
        if (browserrows::sortBy(*m_recordset, field, m_direction)) {
            dbgMain->horizontalHeader()->setSortIndicatorShown(true);
            dbgMain->horizontalHeader()->setSortIndicator(field, m_direction == kDescending ? Qt::DescendingOrder
                                                                                           : Qt::AscendingOrder);
        }
    } catch (const std::exception &e) {
        showMessage(QMessageBox::Critical, errorMessage(e));
    }
}

void TfrmDBBase::aSortAscendingExecute()
{
    // The direction is kept in a member, so the next click on a title sorts the other way round.
    m_direction = kAscending;
    sortOn(selectedField());
}

void TfrmDBBase::aSortDescendingExecute()
{
    m_direction = kDescending;
    sortOn(selectedField());
}

void TfrmDBBase::dbgMainTitleClick(int column)
{
    if (isExporting() || !m_recordset)
        return;
    // Tested before the direction is switched, so a click on a memo title has no effect on the
    // next sort.
    if (column >= 0 && column < m_recordset->fieldCount() && m_recordset->field(column).isBlob())
        return;
    if (m_columnMoved) {
        m_columnMoved = false;
        return;
    }
    if (column < 0)
        return;
    // The direction switches at each sorting click, whichever title is clicked: after an ascending
    // sort on one column, a click on another sorts that one descending.
    m_direction = m_direction == kAscending ? kDescending : kAscending;
    sortOn(column);
    m_columnMoved = false;
}

void TfrmDBBase::dbgMainColumnMoved()
{
    m_columnMoved = true;
}

// -- filtering --------------------------------------------------------------------------------

void TfrmDBBase::filterOnSelection(const QString &op)
{
    const int field = selectedField();
    if (!m_recordset || field < 0)
        return;
    data::Recordset &rs = *m_recordset;
    try {
        OverrideCursor wait;
        // The value compared is that of the cursor's row in the selected column, and the operator
        // is "=" or "<>" from the two actions.
        browserrows::filterOnCell(rs, rs.currentRow(), field, op);
    } catch (const std::exception &e) {
        showMessage(QMessageBox::Critical, errorMessage(e));
    }
    // Done after a failure too, so the panels show the state the recordset is actually in.
    updateStatus();
}

void TfrmDBBase::aFilterExecute()
{
    filterOnSelection(QStringLiteral("="));
}

void TfrmDBBase::aFilterExcludeExecute()
{
    filterOnSelection(QStringLiteral("<>"));
}

void TfrmDBBase::aFilterOffExecute()
{
    if (m_recordset && m_recordset->isFiltered()) {
        OverrideCursor wait;
        m_recordset->clearFilter();
    }
    updateStatus();
}

// -- find -------------------------------------------------------------------------------------

void TfrmDBBase::aFindExecute()
{
    const int field = selectedField();
    if (!m_recordset || field < 0)
        return;
    const QString fieldName = m_recordset->field(field).name();
    QString sought;
    // The index in the dialog's list of ways to match: 0 is the whole field, 1 the start of the
    // field, and anything else any part of it.
    int match = 2;
    {
        TfrmFindDialog dialog(this);
        dialog.setWindowTitle(QStringLiteral("Find in field: ") + fieldName);
        if (!m_lastFind.isEmpty())
            dialog.edtToFind->setText(m_lastFind);
        if (dialog.exec() != QDialog::Accepted)
            return;
        sought = dialog.edtToFind->text();
        match = dialog.cboMatch->currentIndex();
    }
    m_lastFind = sought;
    // The dialog ran an event loop of its own, in which the recordset may have gone, so it is
    // tested again.
    if (!m_recordset)
        return;
    data::Recordset &rs = *m_recordset;
    bool found = false;
    try {
        OverrideCursor wait;
        // The search must cover every row, not just the blocks that have arrived; the count read
        // below is final because of this.
        rs.waitUntilLoaded();
        if (match == 0 || match == 1) {
            found = rs.locate(fieldName, sought, match == 0 ? data::LocateMode::WholeField : data::LocateMode::StartOfField);
        } else {
            // Any part of the field: the letters a to z compare without regard to case.
            const auto upper = [](QString text) {
                for (QChar &c : text) {
                    // Only the 26 plain letters are changed: "q" (113) becomes "Q" (81), while "é"
                    // stays and does not match "É".
                    if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
                        c = QChar(c.unicode() - 32);
                }
                return text;
            };
            const QString needle = upper(sought);
            const int count = rs.recordCount();
            // The search starts at the first row each time, so repeating it finds the same record
            // again. An empty text is contained in any other, so it stops at the first row where
            // the field is not null.
            for (int row = 0; row < count && !found; ++row) {
                if (!rs.isNull(row, field) && upper(rs.text(row, field)).contains(needle)) {
                    rs.setCurrentRow(row);
                    found = true;
                }
            }
            // A search in any part of the field that finds nothing leaves the cursor on the last
            // record.
            if (!found && count > 0)
                rs.last();
        }
    } catch (const std::exception &e) {
        showMessage(QMessageBox::Critical, errorMessage(e));
        return;
    }
    if (!found)
        showMessage(QMessageBox::Information, QStringLiteral("The value ") + sought + QStringLiteral(" was not found in ") + fieldName);
}

// -- memo -------------------------------------------------------------------------------------

void TfrmDBBase::dbgMainDblClick(const QModelIndex &cell)
{
    if (!m_recordset || !cell.isValid())
        return;
    const int field = cell.column();
    if (m_recordset->field(field).type() != data::FieldType::Memo)
        return;
    const int row = cell.row();
    if (row < 0 || row >= m_recordset->recordCount())
        return;
    const QString text = m_recordset->text(row, field);
    // An empty or null memo opens no window.
    if (text.isEmpty())
        return;
    TfrmMemo memo(this);
    memo.Memo1->setPlainText(text);
    memo.exec();
}

// -- export -----------------------------------------------------------------------------------

void TfrmDBBase::exportTo(const QString &path)
{
    // The second test also protects a running job: it reads the rows held in m_exportRows, which a
    // second export would replace.
    if (!m_recordset || isExporting())
        return;
    const browserrows::ExportKind kind = browserrows::exportKindOf(path);
    if (kind == browserrows::ExportKind::Unrecognized) {
        showMessage(QMessageBox::Information, browserrows::unrecognizedExtensionMessage());
        return;
    }
    // The rows written are the rows shown now (every row of the query, under its sort and
    // filter of now), whatever is done to the recordset meanwhile. Taken first: the fields are
    // settled once every row is in.
    try {
        OverrideCursor wait;
        m_exportRows = m_recordset->snapshot();
    } catch (const std::exception &e) {
        showMessage(QMessageBox::Critical, errorMessage(e));
        return;
    }
    // A CSV file has the grid's columns in the grid's order; an XML file every field.
    std::vector<data::CsvColumn> columns;
    if (kind == browserrows::ExportKind::Csv) {
        const QHeaderView *titles = dbgMain->horizontalHeader();
        // Goes by screen position and looks up the field. With A, B and C where C was dragged to
        // the front, the positions 0, 1, 2 give the fields 2, 0, 1, and the file starts with C.
        for (int v = 0; v < titles->count(); ++v) {
            const int logical = titles->logicalIndex(v);
            if (titles->isSectionHidden(logical))
                continue;
            columns.push_back({logical, m_model->headerData(logical, Qt::Horizontal).toString()});
        }
    }
    m_exportPath = path;
    m_exportIsCsv = kind == browserrows::ExportKind::Csv;
    // At least 1, because an empty recordset would otherwise give the range 0 to 0 and a busy bar.
    pbExport->setRange(0, std::max(1, m_exportRows->recordCount()));
    pbExport->setValue(0);
    pbExport->show();
    // The job gets a plain pointer, so the snapshot must stay in m_exportRows until
    // exportFinished() releases it. Columns and path go into the job as its own copies.
    const data::Recordset *rows = m_exportRows.get();
    m_exportJob.start([rows, columns = std::move(columns), path](concurrency::Job::Context &context) {
        // The callback reports progress and answers whether to go on, so a cancel takes effect at
        // the next report.
        const bool written = browserrows::exportRows(*rows, columns, path, [&context](int done, int total) {
            context.progress(QString(), done, total);
            return !context.cancelled();
        });
        // A stopped export ends as cancelled and not as done, so exportFinished() announces no
        // finished file.
        if (!written)
            throw concurrency::JobCancelled();
    });
}

void TfrmDBBase::cancelExport()
{
    m_exportJob.cancel();
}

void TfrmDBBase::waitForExport()
{
    m_exportJob.wait();
}

void TfrmDBBase::exportFinished(const concurrency::Job::Outcome &outcome)
{
    pbExport->hide();
    // The job has ended and no longer reads the rows, so they can be released now.
    m_exportRows.reset();
    // A finished CSV export leaves the cursor on the last record; an XML export leaves it where it
    // was. The recordset may have gone during the export, hence the test.
    if (outcome.done() && m_exportIsCsv && m_recordset)
        m_recordset->last();
    // Read and reset in one step, so a later export does not close the window by a request already
    // served.
    const bool closing = std::exchange(m_closeAfterExport, false);
    // A window about to close shows no message, and a cancelled export, neither done nor failed,
    // has none either.
    if (!closing) {
        if (outcome.done())
            showMessage(QMessageBox::Information, QStringLiteral("Finished export to ") + m_exportPath);
        else if (outcome.failed())
            showMessage(QMessageBox::Critical, outcome.error);
    }
    Q_EMIT exportEnded(outcome.done());
    // The close waits for the event loop, so this handler and the receivers of exportEnded have
    // returned before the window goes.
    if (closing)
        QTimer::singleShot(0, this, &QWidget::close);
}

void TfrmDBBase::aExportExecute()
{
    if (!m_recordset || isExporting())
        return;
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("SaveDialogDB"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    const QStringList filters = nameFiltersOf(kFilterList);
    dialog.setNameFilters(filters);
    // A name typed without extension takes the selected type's extension.
    const auto typeChange = [&dialog, filters](const QString &filter) {
        // Filter positions count from 0 and the extension lookup from 1: the XML filter is at
        // position 1, so it asks for 2 and gets "XML".
        dialog.setDefaultSuffix(defaultExtensionFor(kFilterList, static_cast<int>(filters.indexOf(filter)) + 1));
    };
    connect(&dialog, &QFileDialog::filterSelected, &dialog, typeChange);
    // The signal comes only when the user picks another type, so the suffix for the initial one is
    // set by hand.
    typeChange(dialog.selectedNameFilter());
    const QString path = filedialogs::exec(dialog, filedialogs::kTableExports);
    // An empty path means that no file was chosen, and nothing is exported.
    if (!path.isEmpty())
        exportTo(path);
}
