#pragma once

// The distance and area measuring window: one line per measured segment, the running total
// and, when ticked, the area the clicked points enclose. The clicked path is kept on the map in
// the layer "Drafting", an overlay, so that a new segment draws no other layer again. The
// commands of the main window are held while it is open by whoever opened it.

#include <QPointF>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace gis {
class GisLayerVector;
class GisMap;
class GisMeasure;
}

/// Where the measuring window stands and what it tells when it ends.
struct TDistanceHost {
    /// The height of the main window's toolbar strip, for placing the window below it.
    int toolbarHeight = 0;
    /// Run once when measuring ends (the distance button is released there, the map goes back
    /// to selecting and the commands come back).
    std::function<void()> ended;
};

class TfrmDistance : public QWidget {
    Q_OBJECT
public:
    /// A measuring window over `map` (which must outlive it), owned by `owner` (the main window).
    TfrmDistance(gis::GisMap &map, TDistanceHost host, QWidget *owner);
    ~TfrmDistance() override;

    /// A point clicked on the map, in map units.
    void AddPoint(QPointF point);

    /// The segment lengths' texts, as listed (for reading the window).
    QStringList Lines() const;

    /// Rounds to two decimal places and writes the shortest form ("12.5", "3", "7.25").
    static QString FormatMeasure(double value);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void AddSegment();
    void ComputeArea();
    void EndMeasuring();
    /// The layer "Drafting", put (back) on the map when it is not there.
    gis::GisLayerVector &DraftingLayer();

    gis::GisMap &FMap;
    TDistanceHost FHost;
    QPointF FStartPoint;
    QPointF FEndPoint;
    const QPointF FEmptyPoint{0, 0};
    std::optional<std::uint32_t> FAreaPolygon;
    const QString FUnit = QStringLiteral("metres");
    /// The layer while it is on the map (null once the map has let it go).
    gis::GisLayerVector *FLayer = nullptr;
    std::unique_ptr<gis::GisMeasure> FMeasure;
    bool FEnded = false;

    QCheckBox *EnableArea;
    QLabel *lblArea;
    QLabel *Label1;
    QLabel *Label2;
    QLabel *lblTotal;
    QListWidget *lstDistance;
    QPushButton *cmdEnd;
};
