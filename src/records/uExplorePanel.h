#pragma once

// The Explore panel (a dock window): a search box, the query's text, the chips of what narrows
// the query, "N of M finds", the facets with their counts, and below them the finds grid (the
// record browser on a view of the module's finds, narrowed to the query's) and the charts. Every change of a control becomes a new
// query of the explorer; every result that arrives is shown here, on the map (the overlay)
// and as the session's selection. Rows picked in the grid highlight their interventions and
// are marked in the charts; a click on a bar narrows the query to its value.

#include "explore/FindQuery.h"

#include <QDockWidget>

#include <array>
#include <functional>
#include <memory>

class DatasetSession;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QSpinBox;
class QTabWidget;
class QToolButton;
class TADOModule;
class TExploreCharts;
class TExploreOverlay;
class TFindExplorer;
class TfrmDBBase;

class TAreaSelectTool;

namespace data {
class Recordset;
}
namespace gis {
class GisLayerVector;
class GisViewerWnd;
struct GisExtent;
}

class TExplorePanel : public QDockWidget {
    Q_OBJECT
public:
    TExplorePanel(DatasetSession &session, TADOModule &module, QWidget *parent = nullptr);
    ~TExplorePanel() override;

    TFindExplorer &explorer() { return *m_explorer; }
    TExploreCharts &charts() { return *m_charts; }
    TExploreOverlay &overlay() { return *m_overlay; }
    /// The embedded finds grid (made with the panel).
    TfrmDBBase &grid() { return *m_grid; }

    /// Where the exports ask for a file to write (tests answer it): a caption, a file filter;
    /// an empty answer cancels.
    using SaveFileChooser = std::function<QString(const QString &caption, const QString &filter)>;
    void setSaveFileChooser(SaveFileChooser chooser) { m_chooseFile = std::move(chooser); }
    /// Where names for kept queries are asked (tests answer it); empty cancels.
    using NameChooser = std::function<QString(const QString &proposed)>;
    void setNameChooser(NameChooser chooser) { m_chooseName = std::move(chooser); }

    /// The map whose "select area" tool narrows the query (the button stays off until set).
    void setViewer(gis::GisViewerWnd *viewer);

    /// The facet list of a value facet (tests click its items).
    QListWidget *facetList(explore::Facet facet) const { return m_lists[std::size_t(facet)]; }

Q_SIGNALS:
    /// "Distribution" was chosen: a map of the query's finds (the session's Find selection),
    /// captioned with the query's text (empty when the query narrows nothing: all finds).
    void distributionRequested(const QString &queryText);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    QGroupBox *makeValueFacet(explore::Facet facet);
    QGroupBox *makeRangeFacet(explore::Facet facet);
    void showResult();
    void showQuery();
    void showChips();
    void applyToGrid();
    void itemTicked(explore::Facet facet, QListWidgetItem *item);
    void rangeChanged(explore::Facet facet);
    void queryTextEntered();
    void gridRowsPicked();
    void keepQuery();
    void useKeptQuery(int index);
    void fillKeptQueries();
    void exportGeoJson();
    void exportCharts();
    void datasetClosing();
    void areaSelected(const gis::GisExtent &extent);
    void featureClicked(const gis::GisLayerVector &layer, std::uint32_t shape, Qt::KeyboardModifiers modifiers);
    void requestDistribution();
    void updateDistribution();
    void updateAreaTool();
    QString settingsGroup() const;

    DatasetSession &m_session;
    TADOModule &m_module;
    std::unique_ptr<TFindExplorer> m_explorer;
    std::unique_ptr<TExploreOverlay> m_overlay;
    std::unique_ptr<data::Recordset> m_gridRows; ///< the grid's view on the module's finds
    SaveFileChooser m_chooseFile;
    NameChooser m_chooseName;
    bool m_showing = false; ///< while results are put into the controls
    bool m_applyingGrid = false; ///< while the grid takes the query's rows
    bool m_userPicking = false;  ///< a key or button was pressed in the grid in this turn of events
    bool m_gridWaiting = false; ///< the grid's rows are still arriving: the result waits for them

    QLineEdit *edtSearch;
    QLineEdit *edtQuery;
    QLabel *lblQueryMessage;
    QComboBox *cboKept;
    QToolButton *btnKeep;
    QWidget *pnlChips;
    QHBoxLayout *m_chipsLayout;
    QToolButton *btnClearAll;
    QLabel *lblCount;
    QLabel *lblUnplaced;
    QLabel *lblLegend;
    QCheckBox *chkPoints;
    std::array<QListWidget *, explore::kValueFacets> m_lists{};
    std::array<QGroupBox *, explore::kFacets> m_boxes{};
    struct RangeControls {
        QSpinBox *from = nullptr;
        QSpinBox *to = nullptr;
        QCheckBox *undated = nullptr;
    };
    std::array<RangeControls, 3> m_ranges{};
    QTabWidget *tabResult;
    QWidget *pnlGrid;
    TfrmDBBase *m_grid = nullptr;
    TExploreCharts *m_charts;
    QToolButton *btnExportGeoJson;
    QToolButton *btnExportCharts;
    QToolButton *btnSelectArea;
    QToolButton *btnDistribution;
    gis::GisViewerWnd *m_viewer = nullptr;
    TAreaSelectTool *m_areaTool = nullptr;
};
