#pragma once

// The dating chart of a feature: one arrow per dated find record from its lower to its upper
// date (years, BC negative) at the height of its stratigraphic group's rank label, each arrow
// in its own colour; the group labels on the left axis.

#include <QChart>
#include <QColor>
#include <QString>

#include <vector>

class QCategoryAxis;
class QChartView;
class QValueAxis;

namespace data {
class Recordset;
}

/// One row of the dates query as the chart reads it.
struct TDatedFind {
    double rankLabel = 0;   ///< SGRankLabel: the height and the axis label
    bool hasDates = false;  ///< both dates known
    double lower = 0;       ///< Lower Date Value
    double upper = 0;       ///< Upper Date Value
};

class TDatingChart : public QChart {
    Q_OBJECT
public:
    explicit TDatingChart(QGraphicsItem *parent = nullptr);
    ~TDatingChart() override;

    /// The rows of the dates query (SGRankLabel, Lower Date Value, Upper Date Value), read
    /// from the first; a row without a rank label is left out.
    static std::vector<TDatedFind> readRows(data::Recordset &rows);

    /// Draws these rows, replacing what was drawn.
    void setRows(const std::vector<TDatedFind> &rows);

    /// The arrows drawn: one per row with both dates.
    int arrowCount() const { return int(m_arrows.size()); }
    /// The labels of the left axis, from the bottom.
    QStringList rankLabels() const;
    /// The bottom axis's range and label step.
    double dateMin() const;
    double dateMax() const;
    double dateStep() const;

    /// A rank label as the axis writes it: thousands separated, at most six decimals.
    static QString formatRankLabel(double value);
    /// The colour of the n-th arrow (from 0).
    static QColor arrowColor(int n);

private:
    class ArrowHeads;
    /// Sets the bottom axis's label step for the plot's width.
    void updateDateStep();

    struct Arrow {
        QPointF from;
        QPointF to;
        QColor color;
    };

    std::vector<Arrow> m_arrows;
    ArrowHeads *m_heads = nullptr;
    QValueAxis *m_dates = nullptr;
    QCategoryAxis *m_ranks = nullptr;
};

/// Saves what `view` shows as a PNG picture or an SVG drawing, by the file name's extension
/// (any case), at the view's size. The file is written whole or not at all. Throws
/// ProgramError for another extension or a file that cannot be written.
void saveChartView(QChartView &view, const QString &fileName);
