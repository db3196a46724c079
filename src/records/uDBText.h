#pragma once

// The feature record window: the excavation record of one feature on four tabs (the
// narrative of its stratigraphic groups, its finds, a chart of its dated finds, its samples),
// and the commands that open its photographs and section drawings. Made by
// TFeatureRecordWindows, one per click on the map; it frees itself when closed.

#include "uikit/uBaseForm.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QChartView;
class QMenu;
class QMenuBar;
class QTabWidget;
class QTextEdit;
class QToolBar;
class TADOFeature;
class TADOModule;
class TDatingChart;
class TfrmDBBase;
struct TPersistentField;

namespace data {
class DataQuery;
}

class TfrmDBText : public TBaseForm {
    Q_OBJECT
public:
    /// A window reading through `module` (it must outlive the window), hidden until loaded.
    explicit TfrmDBText(TADOModule &module, QWidget *parent = nullptr);
    ~TfrmDBText() override;

    /// Builds and shows everything for feature `feature`: the narrative, the queries of the
    /// other tabs (opened when their tab is first shown) and the states of the image commands.
    /// An error of the narrative query is thrown (DataError) after the query is closed; the
    /// image flags are then not read.
    void LoadFeature(int feature);

    int feature() const { return m_feature; }
    /// The narrative as RTF, as copied and saved.
    QString documentRtf() const;
    /// Whether the database says the feature has photographs / section drawings.
    bool hasPhotos() const { return m_photos; }
    bool hasSections() const { return m_sections; }

    /// Shows a message to the user (an information box unless replaced, as tests do).
    /// Asks for the name of a file to save (a save dialog unless replaced, as tests do); an
    /// empty name cancels.
    using FileNameChooser = std::function<QString(const QString &title, const QString &filter)>;
    void setFileNameChooser(FileNameChooser chooser) { m_chooseFile = std::move(chooser); }

    // Commands, named as the window designs them, and the commands for reports.
    QAction *aPhotos;
    QAction *aSections;
    QAction *aCopyText;
    QAction *aSaveText;
    QAction *aSaveChart;

signals:
    /// The user asked for the photographs ("Photos") or section drawings ("Sections") of the
    /// feature.
    void imagesRequested(const QString &kind, int feature);

private:
    void PageControl1Change(int index);
    void aPhotosExecute();
    void aSectionsExecute();
    void aCopyTextExecute();
    void aSaveTextExecute();
    void aSaveChartExecute();
    void readImageFlags();
    void openChart();
    void openFinds();
    void openSamples();
    /// A browser embedded in `sheet` showing `query` (open) with its columns in the order of
    /// `fields`, its toolbar moved into the control bar.
    TfrmDBBase *makeBrowser(QWidget *sheet, data::DataQuery &query, const std::vector<TPersistentField> &fields);
    /// Shows and enables, or hides and disables, the controls of the control bar that `browser`
    /// owns (none: nothing).
    void showGridControls(TfrmDBBase *browser, bool enabled);
    void showMessage(const QString &text);
    QString chooseFile(const QString &title, const QString &filter);

    TADOModule &m_module;
    int m_feature = 0;
    bool m_photos = false;
    bool m_sections = false;
    QStringList m_document; ///< the narrative's lines
    std::unique_ptr<TADOFeature> m_queries;
    FileNameChooser m_chooseFile;

    QMenuBar *mnuDBText;
    QMenu *mnuImages;
    QWidget *ControlBar1;
    QToolBar *ToolBar1;
    QTabWidget *PageControl1;
    QWidget *TabSheet1;
    QTextEdit *RichEdit1;
    QWidget *tbsFinds;
    QWidget *tbsDating;
    QChartView *DBChartDates;
    TDatingChart *m_chart;
    QWidget *tbsSamples;
    TfrmDBBase *m_findsBrowser = nullptr;
    TfrmDBBase *m_samplesBrowser = nullptr;
};
