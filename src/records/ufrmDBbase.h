#pragma once

// The record browser: one query of the attribute database as a read-only grid, which the
// user sorts (title clicks, toolbar), filters on the selected cell, searches (Find), reads
// memo texts in (double-click) and exports to CSV or XML. Free-standing (Browse Finds,
// Browse samples) or embedded in a tab of the feature record window, whose control bar then
// takes the browser's toolbar controls.
//
// Sort and filter belong to the recordset, not to the window: they stay on a shared query
// when its browser closes and are seen by the next browser of that query.
//
// An export runs as a job beside the window, on a snapshot of the rows taken when it starts
// (so neither this browser nor another of the same query can change what it writes): the
// grid stays live, sorting, filtering, finding and a second export wait, and Esc in the
// browser or closing it cancels the export, which then leaves no file.

#include "records/uChildFrm.h"

#include "common/Job.h"

#include <QMessageBox>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QModelIndex;
class QProgressBar;
class QTableView;
class QToolBar;
class QToolButton;
class TStatusPanels;

namespace data {
class DataQuery;
class Recordset;
class RecordsetModel;
} // namespace data

class DatasetSession;

class TfrmDBBase : public TfrmChild {
    Q_OBJECT
public:
    /// Free-standing (owner: null for the application). Messages go through `session`, which
    /// must outlive the browser.
    explicit TfrmDBBase(DatasetSession &session, QWidget *owner = nullptr);
    /// Embedded in `host` (a tab page), filling it.
    TfrmDBBase(DatasetSession &session, QWidget *owner, QWidget *host);
    ~TfrmDBBase() override;

    // -- what the windows that create a browser use -------------------------------------------
    /// Shows the rows of `query`, which is opened when the browser is shown if it is closed.
    /// The query must outlive the browser or be closed (the grid then shows no rows).
    void setDataSource(data::DataQuery &query);
    /// Shows an open recordset that another object owns (the grid empties if it is destroyed).
    void setDataSource(data::Recordset &recordset);
    /// The recordset shown; null before one is bound and opened, or after it was destroyed.
    data::Recordset *recordset() const;

    /// Moves the toolbar's controls into `controlBar` and hides the browser's own bar: into a
    /// QToolBar the commands are added at its end (with their separators); into any other
    /// container the toolbar itself goes (appended to its layout, if it has one). The controls
    /// leave the bar when the browser is destroyed.
    void moveToolbarTo(QWidget *controlBar);
    /// Whether `control` is one of this browser's toolbar controls: one of its commands or
    /// separators, a button made for them in the control bar, or its toolbar.
    bool ownsControl(const QObject *control) const;

    /// The grid-pointer flag: while it is set, a mouse-wheel turn anywhere in the program
    /// becomes a Page Up (wheel away from the user) or Page Down key press for the focused
    /// control. The pointer entering the grid sets it and leaving clears it; the feature window
    /// sets it when the finds tab is shown.
    void setGridPointer(bool overGrid);
    bool gridPointer() const { return m_gridPointer; }

    // -- commands (on the toolbar and the right-click menu) -----------------------------------
    QAction *aSortAscending;
    QAction *aSortDescending;
    QAction *aFilter;
    QAction *aFilterOff;
    QAction *aFilterExclude;
    QAction *aFind;
    QAction *aExport;

    /// " ASC", " DESC" or empty (no sort made here yet).
    const QString &sortDirection() const { return m_direction; }
    /// True while an export writes.
    bool isExporting() const { return m_exportJob.isRunning(); }

    /// Starts writing the grid's rows to `path` as the Export command does once its file is
    /// chosen: CSV (the grid's columns in their order) or XML (every field) by the extension,
    /// any other extension refused with a message. Its end is told as the command tells it
    /// ("Finished export to " and the path, or why it failed; nothing when cancelled), then
    /// exportEnded() is emitted.
    void exportTo(const QString &path);
    /// Asks a running export to stop: it ends as cancelled and leaves no file.
    void cancelExport();
    /// Waits until a running export has ended (its end told before this returns).
    void waitForExport();

Q_SIGNALS:
    /// An export ended; `written` when its file is complete.
    void exportEnded(bool written);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void bindModel();
    void updateActions();
    void updateStatus();
    void showMessage(QMessageBox::Icon icon, const QString &text);
    DatasetSession &m_session;
    /// The selected column's field index; -1 when there is none.
    int selectedField() const;
    void syncGridToCursor();
    /// Sizes the columns to their titles and to the values of the first rows, each within its
    /// field's display width; stops once the user sizes a column.
    void fitColumns();

    void aSortAscendingExecute();
    void aSortDescendingExecute();
    void aFilterExecute();
    void aFilterExcludeExecute();
    void aFilterOffExecute();
    void aFindExecute();
    void aExportExecute();
    void exportFinished(const concurrency::Job::Outcome &outcome);
    /// Whether `watched` is this browser or one of its controls.
    bool isMine(const QObject *watched) const;
    void dbgMainTitleClick(int column);
    void dbgMainColumnMoved();
    void dbgMainDblClick(const QModelIndex &cell);
    void sortOn(int field);
    void filterOnSelection(const QString &op);

    data::DataQuery *m_query = nullptr;
    QPointer<data::Recordset> m_recordset;
    data::RecordsetModel *m_model = nullptr;
    QString m_direction;      ///< the sort direction text
    QString m_lastFind;       ///< the last text searched for
    int m_column = -1;        ///< the selected column (kept while the rows are reordered)
    bool m_columnMoved = false;
    int m_fittedRows = -1;        ///< the rows the column widths were fitted to
    bool m_fitting = false;       ///< while the columns are being sized here
    bool m_columnsResized = false;///< the user has sized a column
    bool m_gridPointer = false;
    bool m_closeAfterExport = false;   ///< closed while exporting: closes once the export ends
    QString m_exportPath;              ///< the file the running export writes
    bool m_exportIsCsv = false;
    /// The rows the running export writes; declared before the job, which goes first (waiting
    /// for its work) when the browser is destroyed.
    std::unique_ptr<const data::Recordset> m_exportRows;
    concurrency::Job m_exportJob;
    QList<QAction *> m_separators;         ///< the toolbar's separators
    QPointer<QWidget> m_controlBar;        ///< where the toolbar's controls are now

    QWidget *cbarMain;
    QToolBar *tbarMain;
    QTableView *dbgMain;
    QWidget *pnlNavigator;
    QWidget *DBNavigator1;
    QToolButton *btnFirst;
    QToolButton *btnPrior;
    QToolButton *btnNext;
    QToolButton *btnLast;
    TStatusPanels *StatusBar1;
    QProgressBar *pbExport;
    QMenu *PopupMenu1;
};
