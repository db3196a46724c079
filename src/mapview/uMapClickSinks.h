#pragma once

// What a click on the map hands to the windows that answer it: the feature record window
// (select mode) and the measuring window (while the distance tool is down).

#include <QPoint>
#include <QPointF>
#include <QString>

/// Receives the feature picked by a select click on the map.
class IFeatureRecordSink {
public:
    virtual ~IFeatureRecordSink() = default;
    /// Opens a record window for feature number `feature` (the shape's "Feature" value as
    /// text), loads it and shows it. Called once per click on a "Features" shape.
    virtual void ShowFeatureRecord(const QString &feature) = 0;
};

/// Receives the points of the measuring tool.
class IMeasureSink {
public:
    virtual ~IMeasureSink() = default;
    /// A point clicked while measuring, in map units.
    virtual void AddPoint(QPointF mapPoint) = 0;
};

/// The measuring state the map and the measuring window share.
struct TMeasureState {
    bool Active = false;         ///< the measuring window is collecting points
    bool SegmentStarted = false; ///< a first point has been clicked: the rubber band is shown
    QPoint Anchor;               ///< the last clicked point, map-window pixels
    QPoint LastPointer;          ///< the last pointer position, map-window pixels
};
