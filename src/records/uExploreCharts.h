#pragma once

// The explore panel's two charts: the query's finds by the facet the user picks (bars, the
// most numerous values first; a click on a bar tells its value), and their date profile (the
// aoristic sum per 25-year bin, drawn as a histogram over years with BC/AD labels). Rows picked
// in the grid are marked: their values' bars and their bins drawn in a second colour.

#include "explore/DateProfile.h"
#include "explore/FindSearch.h"

#include <QWidget>

class QChartView;
class QComboBox;

class TExploreCharts : public QWidget {
    Q_OBJECT
public:
    explicit TExploreCharts(QWidget *parent = nullptr);

    /// Draws `result` of `index` (null: empties both charts).
    void show(const explore::FindIndex *index, const explore::SearchResult &result,
              const std::vector<explore::ProfileBin> &profile);
    /// Marks the finds of these rows of the index (none: no mark).
    void mark(const std::vector<std::uint32_t> &rows);

    /// The facet the bars show.
    explore::Facet barFacet() const;
    QChartView *barView() const { return m_barView; }
    QChartView *profileView() const { return m_profileView; }
    /// The values the bars show now, left to right.
    const QStringList &barValues() const { return m_barValues; }
    /// Writes a chart as a PNG picture; false when it cannot be written.
    static bool savePng(QChartView *view, const QString &path);

Q_SIGNALS:
    /// A bar was clicked: narrow the query to `value` of `facet`.
    void barClicked(explore::Facet facet, const QString &value);

private:
    void drawBars();
    void drawProfile();

    QComboBox *m_facet;
    QChartView *m_barView;
    QChartView *m_profileView;
    const explore::FindIndex *m_index = nullptr;
    explore::SearchResult m_result;
    std::vector<explore::ProfileBin> m_profile;
    std::vector<std::uint32_t> m_marked;
    QStringList m_barValues;
};
