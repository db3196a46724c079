#pragma once

// What a select click on the map hands to the window that answers it: the feature record
// window.

#include <QString>

/// Receives the feature picked by a select click on the map.
class IFeatureRecordSink {
public:
    virtual ~IFeatureRecordSink() = default;
    /// Opens a record window for feature number `feature` (the shape's "Feature" value as
    /// text), loads it and shows it. Called once per click on a "Features" shape.
    virtual void ShowFeatureRecord(const QString &feature) = 0;
};
