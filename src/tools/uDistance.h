#pragma once

// The distance and area measuring window: one line per measured segment, the running total
// and, when ticked, the area the clicked points enclose. The clicked path is kept on the map in
// the layer "Drafting", an overlay, so that a new segment draws no other layer again. While
// the window is open every command of the main window and the caption toolbar are disabled;
// closing it (End) puts them back as they were.

#include <QAction>
#include <QList>
#include <QPointF>
#include <QPointer>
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

/// What the measuring window changes in the main window while it is open.
struct TDistanceHost {
    /// The main window's commands, in its action list's order.
    QList<QAction *> actions;
    /// The caption toolbar (disabled while measuring); may be null.
    QPointer<QWidget> captionToolbar;
    /// The height of the main window's toolbar strip, for placing the window below it.
    int toolbarHeight = 0;
    /// Run when measuring ends, before the commands are put back (the distance button is
    /// released there and the map goes back to selecting).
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
    void EnableAreaClick();
    void EndMeasuring();
    /// Tells the map that the "Drafting" overlay changed (no other layer is drawn again).
    void ShowDrafting();

    gis::GisMap &FMap;
    TDistanceHost FHost;
    QStringList FSavedActionStates;
    QList<QPointer<QAction>> FActions; ///< those of the states (any may go before this window)
    QPointF FStartPoint;
    QPointF FEndPoint;
    const QPointF FEmptyPoint{0, 0};
    std::optional<std::uint32_t> FAreaPolygon;
    const QString FUnit = QStringLiteral("metres");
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
