#pragma once

// A distribution map: how much of the chosen finds or samples each unit holds (a feature, an
// intervention, or a square of a grid), drawn as graduated colours or proportional circles on
// a layer held in memory, or as a kernel density surface of the records' own positions.
//
// The work has two halves, measure() and buildLayer(); both read the units' layers
// (UnitGeometry) and ask `stopped` now and then, so that a job reading the map's own layers can
// give way as soon as someone wants to change the map, and start again after.

#include "distribution/Classification.h"
#include "distribution/ColourRamps.h"
#include "distribution/DistributionRecords.h"
#include "distribution/KernelDensity.h"

#include "engine/GisLayerVector.h"

#include <QColor>
#include <QHash>
#include <QStringList>

#include <functional>
#include <memory>

namespace gis {
class GisLayerPixel;
}

namespace distribution {

enum class UnitKind { Feature, Intervention, Grid };
enum class Measure { Count, Objects, Weight };
enum class MapStyle { Graduated, Proportional, Density };

/// What the user chose.
struct DistributionRequest {
    RecordKind records = RecordKind::Find;
    UnitKind unit = UnitKind::Feature;
    double cellSize = 5;             ///< the grid's squares, map units
    Measure measure = Measure::Count;
    MapStyle style = MapStyle::Graduated;
    ClassMethod method = ClassMethod::NaturalBreaks;
    int classes = 5;
    ColourRamp ramp = ColourRamp::Viridis;
    bool showEmpty = true;           ///< units that hold nothing drawn as outlines (features, interventions)
    double bandwidth = 0;            ///< density: 0 = from the data
    double densityCell = 1;          ///< density: map units per cell (a screen pixel)
    QString queryText;               ///< the query that chose the records; empty for all of them
    int epsg = 0;                    ///< the map's coordinate system (0: none known)
};

/// The layers the units' shapes are read from: the map's own (read under its read lock) or
/// copies. Any may be missing (null).
struct UnitGeometry {
    std::shared_ptr<const gis::GisLayerVector> features;      ///< with a "Feature" number field
    std::shared_ptr<const gis::GisLayerVector> interventions; ///< with a "Context_ID" number field
};

/// The number field of a unit's layer ("Feature", "Context_ID").
QString unitField(UnitKind unit);
/// The shapes of the units of `layer` by their number in `field` (numbers <= 0 left out).
/// `stopped` (may be empty) is asked now and then; when it says so the result is incomplete.
QHash<qint64, std::vector<std::uint32_t>> shapesByNumber(const gis::GisLayerVector &layer, const QString &field,
                                                         const std::function<bool()> &stopped = {});
/// The centre of a shape: the centroid of its area, the mean of its points for a line or a
/// point (the extent's centre when neither has any weight).
QPointF shapeCentre(const gis::GisLayerVector &layer, std::uint32_t shape);

/// One unit's total.
struct UnitValue {
    qint64 number = 0;  ///< feature or intervention number; for a grid square its column
    qint64 row = 0;     ///< a grid square's row (0 otherwise)
    double value = 0;
    int records = 0;
};

/// What a distribution counted and could not count.
struct DistributionSummary {
    int records = 0;              ///< records taken in
    int recordsWithoutUnit = 0;   ///< records whose links reach no unit (or no position, for a grid)
    int nullValues = 0;           ///< records whose Object Count or Weight was Null (counted as 0)
    int unitsWithoutGeometry = 0; ///< units reached by the links that have no shape on the map
    int emptyUnits = 0;           ///< units on the map that hold nothing
    int missingSelected = 0;      ///< numbers of the selection that named no record
    std::vector<UnitValue> units; ///< units holding something, with a shape, by number
    Classes classes;
    QList<QColor> colours;        ///< one per class
    DensityGrid density;          ///< the density surface (style Density)
    double largestCircle = 0;     ///< the radius of the largest circle (style Proportional), map units

    /// The lines of the legend under the layer's name, as the legend, the print and the
    /// exported "Range" attribute write them.
    QStringList legendLines(const DistributionRequest &request) const;
    /// What the user is told when the layer is made: what was counted and what was not.
    QString report(const DistributionRequest &request) const;
};

/// Counts the records into the units and classifies the units' values: countUnits(), then
/// classifyUnits(). `cancelled` may be empty; when it says so the summary is incomplete (the
/// caller throws it away).
DistributionSummary measure(const DistributionRequest &request, const RecordTable &records, const UnitGeometry &geometry,
                            const std::function<bool()> &cancelled = {});
/// The half of measure() that reads the units' layers: the units' totals and what could not be
/// counted (and the density surface with its classes, for that style).
DistributionSummary countUnits(const DistributionRequest &request, const RecordTable &records, const UnitGeometry &geometry,
                               const std::function<bool()> &cancelled = {});
/// The half of measure() that needs no layer: the classes of the units' totals and their colours.
void classifyUnits(const DistributionRequest &request, DistributionSummary &summary);

/// The layer of a graduated or proportional map, named `name`, captioned with the query:
/// attributes the unit's number ("Feature", "Context_ID", or "Cell_X" and "Cell_Y"),
/// "Measure", "Class" and "Range"; one display section per class (or per legend size of the
/// circles) with its legend line. Null when `stopped` (which may be empty) said so.
std::unique_ptr<gis::GisLayerVector> buildLayer(const DistributionRequest &request, const DistributionSummary &summary,
                                                const UnitGeometry &geometry, const QString &name,
                                                const std::function<bool()> &stopped = {});

/// The density surface as a raster layer held in GDAL's memory files (at `memoryPath`, a
/// "/vsimem/" path the caller removes with VSIUnlink once the layer is gone): the ramp's
/// classes of the density, semi-transparent, with a legend section per class.
std::unique_ptr<gis::GisLayerPixel> buildDensityLayer(const DistributionRequest &request, const DistributionSummary &summary,
                                                      const QString &memoryPath, const QString &name);

/// The caption of a distribution layer: the query text (or all finds / samples) and what it shows.
QString layerCaption(const DistributionRequest &request);
/// "features", "interventions", "5 m squares".
QString unitWord(const DistributionRequest &request, bool plural = true);
/// "count", "objects", "weight" as the command line spells them.
QString measureKey(Measure measure);
std::optional<Measure> measureFromKey(const QString &key);

} // namespace distribution
