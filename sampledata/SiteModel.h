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
#include <vector>

namespace sample {

enum class DatasetSize { Small, Large };

struct Landscape {
    QString code;        ///< the LANDSCAPE value
    QString caption;     ///< what the category tree shows
    QString colorText;   ///< colour text as the tree stores it (may be empty)
    QString hint;
};

struct LandscapeZone {
    QRectF area;
    int landscape = 0;   ///< index into SiteModel::landscapes
};

struct Context {
    int number = 0;
    int sgNumber = 0;
    int fillOf = 0;             ///< equals number for an intervention
    QString interpretation;
    QString siteCode;
    QPolygonF outline;          ///< interventions only
    QString startDate;          ///< interventions only, "YYYY-MM-DD"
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
    std::vector<LandscapeZone> zones;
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
};

/// Builds the whole excavation from a seed. The same seed and size give the same site.
SiteModel buildSiteModel(std::uint64_t seed, DatasetSize size);

} // namespace sample
