#pragma once

// The excavation that a sample dataset describes: landscapes, features with their
// stratigraphic groups and contexts, finds, samples, photographs and section drawings, all
// placed on the British National Grid so that every item lies inside what holds it.

#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace sample {

/// Small: about 1 500 finds; Large: 200 000; Huge: the large site with 1 000 000 finds.
enum class DatasetSize { Small, Large, Huge };

struct Landscape {
    QString code;        ///< the LANDSCAPE value
    QString caption;     ///< what the category tree shows
    QString colorText;   ///< colour text as the tree stores it (may be empty)
    QString hint;
};

/// The ground of the site on a regular grid: heights above Ordnance Datum and the landscape of
/// every cell. Row 0 is the north edge. The landscapes are irregular regions that follow the
/// terrain: fen and salt marsh low down, roddons as sinuous silt ridges, the palaeochannels as
/// hollows, the fen edge, the gravel terrace and the clay upland rising out of it.
struct TerrainGrid {
    QRectF extent;
    int columns = 0;
    int rows = 0;
    std::vector<float> heights;
    std::vector<std::uint8_t> landscapes;  ///< index into SiteModel::landscapes

    /// The height at a point, interpolated between the cells; the nearest edge cell outside.
    double heightAt(QPointF p) const;
    /// The landscape of the cell holding a point (the nearest edge cell outside).
    int landscapeAt(QPointF p) const;
    /// The cell's column and row of a point, clamped to the grid.
    std::pair<int, int> cellOf(QPointF p) const;
    QPointF cellCentre(int column, int row) const;
};

/// What kind of thing a feature is; it decides its shape, finds and pictures.
enum class FeatureKind : std::uint8_t {
    Pit, Posthole, Stakehole, Ditch, Gully, RingDitch, Burial, Hearth, Waterhole, SunkenBuilding, Tank
};

/// A shape of an excavation area on the base mapping that is no intervention.
struct AreaOutline {
    QPolygonF outline;
    int landscape = 0;
    QString excavated;   ///< "YYYY-MM-DD"; empty for a part left unexcavated
};

struct Context {
    int number = 0;
    int sgNumber = 0;
    int fillOf = 0;             ///< equals number for an intervention
    QString interpretation;
    QString siteCode;
    QPolygonF outline;          ///< interventions only
    QString startDate;          ///< interventions only, "YYYY-MM-DD"
    bool terminal = false;      ///< interventions only: dug at the end of a ditch
    bool isIntervention() const { return fillOf == number; }
};

struct NarrativeText {
    QString theme;
    QString comment;
};

struct StratGroup {
    int number = 0;
    int feature = 0;
    std::optional<int> rank;    ///< empty: position not calculated; -1: left out of the chart
    double rankLabel = 0;
    std::optional<QString> interpretation;
    std::optional<QString> depositDate;
    QString whereDateFrom;
    QString datingProbability;
    QString formationCategory;
    std::vector<NarrativeText> narrative;
};

struct Entity {
    int number = 0;
    QPolygonF outline;
};

struct Feature {
    int number = 0;
    int landscape = 0;
    FeatureKind kind = FeatureKind::Pit;
    int period = 0;             ///< index into SiteModel::dates
    QPolygonF outline;
    std::vector<Entity> entities;
    bool hasPhotos = false;
    bool hasSections = false;
    bool hasPlans = false;
};

struct Find {
    int recordId = 0;
    int objectNumber = 0;
    int deposit = 0;
    int landscape = 0;
    QPointF position;
    double z = 0;
    QString material;
    QString specialism;
    QString object;
    QString period;
    std::optional<QString> typeDate;
    int objectCount = 1;
    int weight = 0;
    QString completeness;
    QString condition;
    std::optional<QString> description;
};

struct Sample {
    int number = 0;
    std::optional<int> parent;
    int context = 0;
    int landscape = 0;
    QPointF position;
    std::optional<QString> type;
    QString collectedFor;
    bool wholeOfDeposit = false;
    QString reason;
    QString process;
    QString comments;
    QString finalStatus;
    std::vector<std::pair<QString, int>> results;
};

struct Image {
    int number = 0;             ///< view number or section number
    std::vector<int> interventions;
    FeatureKind kind = FeatureKind::Pit;  ///< of the first intervention's feature
    int landscape = 0;                    ///< where that feature lies (the colour of the ground)
    std::vector<int> layers;              ///< the deposits filling the first intervention
    QString description;
    QString scale;
    QString viewFrom;
    QString siteCode;
};

struct DateTerm {
    QString term;
    int lower = 0;
    int upper = 0;
};

struct SiteModel {
    QString siteName;
    QRectF extent;
    std::vector<Landscape> landscapes;
    TerrainGrid terrain;        ///< covers the extent with a margin
    std::vector<AreaOutline> areas;  ///< excavation areas, evaluation trenches, unexcavated parts
    std::vector<Feature> features;
    std::vector<StratGroup> groups;
    std::vector<Context> contexts;
    std::vector<Find> finds;
    std::vector<Sample> samples;
    std::vector<Image> photographs;
    std::vector<Image> sections;
    std::vector<DateTerm> dates;
    QStringList siteCodes;
    /// Lines of old watercourses crossing the site (an extra layer of the category tree).
    std::vector<QPolygonF> palaeochannels;
    /// The crests of the roddons.
    std::vector<QPolygonF> roddons;
};

/// Builds the whole excavation from a seed. The same seed and size give the same site.
SiteModel buildSiteModel(std::uint64_t seed, DatasetSize size);

} // namespace sample
