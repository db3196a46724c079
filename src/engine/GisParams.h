#pragma once

// Display sections ("params") of a layer: how its shapes look and which shapes each look
// applies to. The keys the program reads or writes are typed; every other key of the files is
// kept as written, so nothing a dataset says is lost.

#include "engine/GisTypes.h"
#include "engine/GisValueForms.h"

#include <QString>

#include <functional>
#include <map>
#include <vector>

namespace gis {

/// Called with the key and the value of a configuration entry that could not be read.
using GisKeyReporter = std::function<void(const QString &key, const QString &value)>;

struct GisParamsArea {
    GisColor color = 0xFFFFFF;
    GisColor outlineColor = 0x000000;
    GisPattern pattern = GisPattern::Solid;
    GisPenStyle outlineStyle = GisPenStyle::Solid;
    int outlineWidth = 1;          ///< a size (twips when positive, pixels when negative)
    GisPattern outlinePattern = GisPattern::Solid;
    int smartSize = 0;
    bool showLegend = false;       ///< the legend shows the area symbol
    bool operator==(const GisParamsArea &) const = default;
};

struct GisParamsLine {
    GisColor color = 0x000000;
    int width = 1;
    GisPenStyle style = GisPenStyle::Solid;
    GisColor outlineColor = 0x000000;
    int outlineWidth = 0;
    GisPenStyle outlineStyle = GisPenStyle::Solid;
    GisPattern pattern = GisPattern::Solid;
    int smartSize = 0;
    bool showLegend = false;
    bool operator==(const GisParamsLine &) const = default;
};

struct GisParamsMarker {
    GisMarkerStyle style = GisMarkerStyle::Box;
    int size = 100;
    GisColor color = 0x808080;
    GisPattern pattern = GisPattern::Solid;
    GisColor outlineColor = 0x000000;
    int outlineWidth = 1;
    GisPenStyle outlineStyle = GisPenStyle::Solid;
    GisPattern outlinePattern = GisPattern::Solid;
    double symbolRotate = 0;
    int smartSize = 0;
    QString smartSizeField;
    bool showLegend = false;
    bool operator==(const GisParamsMarker &) const = default;
};

struct GisParamsLabel {
    bool visible = true;
    bool allocator = true;
    bool duplicates = true;
    QString field;                 ///< attribute whose value is the label text
    QString value;                 ///< label text (may name fields); used when not empty
    QString fontName = QStringLiteral("Arial");
    int fontSize = 8;              ///< points
    std::uint32_t fontStyle = 0;   ///< GisFontStyle flags
    GisColor fontColor = 0x000000;
    int width = 1440;              ///< a size
    int height = 320;              ///< a size
    std::uint32_t position = GisLabelPosition::UpRight; ///< GisLabelPosition flags
    GisLabelAlignment alignment = GisLabelAlignment::Single;
    double rotate = 0;
    GisColor color = 0xFFFFFF;     ///< panel colour
    GisPattern pattern = GisPattern::Solid; ///< SOLID draws the panel, TRANSPARENT none
    GisPenStyle outlineStyle = GisPenStyle::Solid;
    int outlineWidth = 1;
    GisColor outlineColor = 0x000000;
    GisPattern outlinePattern = GisPattern::Solid;
    int smartSize = 0;
    bool showLegend = false;
    bool operator==(const GisParamsLabel &) const = default;
};

/// One display section: a query selecting shapes, a legend caption, a visible flag, zoom and
/// scale ranges, and the look of areas, lines, markers and labels.
struct GisSection {
    QString query;       ///< filter expression; empty selects every shape
    QString legend;      ///< legend caption
    QString style;
    bool visible = true;
    double minZoom = 0, maxZoom = kMaxRange;
    double minScale = 0, maxScale = kMaxRange;
    GisParamsArea area;
    GisParamsLine line;
    GisParamsMarker marker;
    GisParamsLabel label;
    /// Keys kept as written (the other parameter families), by key as it was spelt.
    std::map<QString, QString> extra;

    /// Sets one key of the section from its file text. False when the key is not a section
    /// key. A value that cannot be read keeps the default and is passed to `report`.
    bool applyKey(const QString &key, const QString &value, const GisKeyReporter &report = {});
    /// The key/value lines this section would be written as (typed keys first, then the rest).
    std::vector<std::pair<QString, QString>> keys() const;
    /// Swaps a minimum larger than its maximum (in absolute value) and opens a MaxScale above
    /// 1e30 to the largest value; run after a section's keys are read.
    void normalizeRanges();
    /// True when the zoom (screen pixels per map unit) and the scale lie in the section's ranges.
    bool inRange(double zoom, double scale) const;
    /// A kept key's value (any letter case), empty when absent.
    QString extraValue(const QString &key) const;
    /// Copies every label parameter of `other` (label keys kept as text too).
    void copyLabelFrom(const GisSection &other);
};

/// The ordered display sections of a layer; section 0 is the default and always exists.
/// Property changes by the program address the current section.
class GisSectionList {
public:
    GisSectionList() : m_sections(1) {}

    int count() const { return int(m_sections.size()); }
    GisSection &operator[](int i) { return m_sections.at(std::size_t(i)); }
    const GisSection &operator[](int i) const { return m_sections.at(std::size_t(i)); }
    GisSection &defaultSection() { return m_sections.front(); }
    const GisSection &defaultSection() const { return m_sections.front(); }

    /// The section property changes address.
    GisSection &current() { return m_sections.at(std::size_t(m_current)); }
    const GisSection &current() const { return m_sections.at(std::size_t(m_current)); }
    int currentIndex() const { return m_current; }
    /// Makes section `i` current; an index out of range is ignored.
    void setCurrent(int i);

    /// Drops every section but section 0 and makes section 0 current.
    void clear();
    /// Appends a copy of section 0 and makes it current; returns it.
    GisSection &add();
    /// Appends `section` as it is (reading configuration files); does not change the current one.
    void append(GisSection section)
    {
        m_sections.push_back(std::move(section));
        ++m_revision;
    }

    std::vector<GisSection>::const_iterator begin() const { return m_sections.begin(); }
    std::vector<GisSection>::const_iterator end() const { return m_sections.end(); }

    /// Changes with every structural change and every query change through this class; the
    /// drawing cache compares the queries itself, so typed edits of looks need no signal.
    std::uint64_t structureRevision() const { return m_revision; }

private:
    std::vector<GisSection> m_sections;
    int m_current = 0;
    std::uint64_t m_revision = 0;
};

} // namespace gis
