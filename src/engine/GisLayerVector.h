#pragma once

// A vector layer held in memory: geometry in map coordinates with a spatial index, attributes
// by column, display sections, per-shape overrides. File layers are read once through OGR
// when opened; a layer without a path is an in-memory layer from the start.
//
// Shapes are numbered 0 .. shapeCount() - 1 in file order; a deleted shape keeps its number
// and is skipped everywhere. Drawing asks drawSections() for the section of every shape,
// computed once after a change of the data, the queries, the scope or the overrides.

#include "engine/GisAttributeTable.h"
#include "engine/GisGeometryStore.h"
#include "engine/GisLayer.h"
#include "engine/GisQuery.h"
#include "engine/GisSpatialIndex.h"

#include <QHash>

#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace gis {

/// The look a single shape carries of its own, over its section's.
struct GisShapeOverride {
    enum Flags : std::uint8_t { AreaColor = 1, OutlineColor = 2, Pattern = 4, Hidden = 8 };
    GisColor areaColor = 0;
    GisColor outlineColor = 0;
    GisPattern pattern = GisPattern::Solid;
    std::uint8_t flags = 0;
};

class GisShapeCursor;

class GisLayerVector : public GisLayer {
public:
    /// A layer on file `path` (read by open()); an empty path makes an in-memory layer.
    explicit GisLayerVector(const QString &path = {}, const QString &name = {});
    ~GisLayerVector() override;

    GisLayerKind kind() const override { return GisLayerKind::Vector; }
    void open() override;
    bool isOpen() const override { return m_open; }
    bool applyLayerKey(const QString &key, const QString &value, const GisKeyReporter &report) override;

    // -- layer settings --------------------------------------------------------------------
    /// The kind of shape the layer holds (from its file, else its first shape).
    GisShapeType defaultShapeType() const { return m_defaultShapeType; }
    void setDefaultShapeType(GisShapeType type) { m_defaultShapeType = type; }
    /// Points and multipoints are styled through markers, anything else through areas.
    bool isPointLayer() const
    {
        return m_defaultShapeType == GisShapeType::Point || m_defaultShapeType == GisShapeType::MultiPoint;
    }
    /// Filter expression limiting the shapes drawn and found by locate(); empty for all.
    const QString &scope() const { return m_scope; }
    void setScope(const QString &scope) { m_scope = scope; }
    /// Extent limiting the shapes drawn (empty: no limit).
    const GisExtent &scopeExtent() const { return m_scopeExtent; }
    void setScopeExtent(const GisExtent &e) { m_scopeExtent = e; }
    bool ignoreShapeParams() const { return m_ignoreShapeParams; }
    void setIgnoreShapeParams(bool ignore) { m_ignoreShapeParams = ignore; }

    // -- fields and attributes ---------------------------------------------------------------
    const GisAttributeTable &attributes() const { return m_attributes; }
    const std::vector<GisField> &fields() const { return m_attributes.fields(); }
    /// Adds a field (a name already present, in any letter case, is ignored). Returns its index.
    int addField(const GisField &field);
    /// Adds every field of `source` that this layer lacks.
    void copyFieldStructure(const GisLayerVector &source);
    /// A shape's attribute as text; empty for an unknown field or no value.
    QString attributeText(std::uint32_t shape, const QString &field) const;
    void setAttribute(std::uint32_t shape, const QString &field, const QString &value);

    // -- geometry ----------------------------------------------------------------------------
    const GisGeometryStore &geometry() const { return m_geometry; }
    std::uint32_t shapeCount() const { return m_geometry.shapeCount(); }
    /// Shapes that are not deleted.
    std::uint32_t liveShapeCount() const { return m_liveShapes; }
    bool isDeleted(std::uint32_t shape) const { return m_geometry.shape(shape).deleted; }
    GisShapeType shapeType(std::uint32_t shape) const { return m_geometry.shape(shape).type; }
    GisExtent shapeExtent(std::uint32_t shape) const { return m_geometry.shape(shape).extent; }
    double shapeArea(std::uint32_t shape) const { return m_geometry.area(shape); }
    double shapeLength(std::uint32_t shape) const { return m_geometry.length(shape); }

    /// A new empty shape (with empty attributes); returns its number.
    std::uint32_t createShape(GisShapeType type);
    /// Starts a new part of a shape; addPoint() then extends it.
    void addPart(std::uint32_t shape);
    /// Appends a point to the shape's last part.
    void addPoint(std::uint32_t shape, QPointF point);
    void deleteShape(std::uint32_t shape);
    /// Adds a copy of shape `shape` of `source` with the attributes of the fields both layers
    /// have, reprojected when both layers know their coordinate system and they differ.
    /// Returns the new shape's number. Throws GisError when reprojection is impossible.
    std::uint32_t addShapeCopy(const GisLayerVector &source, std::uint32_t shape);
    /// As addShapeCopy() for each of `shapes` of `source` in turn, with the fields matched once.
    void addShapeCopies(const GisLayerVector &source, const std::vector<std::uint32_t> &shapes);
    /// Appends a shape made of parts, with no attributes (used by readers).
    std::uint32_t appendShape(GisShapeType type, const std::vector<std::vector<QPointF>> &parts);

    // -- queries and enumeration -------------------------------------------------------------
    /// The query compiled for this layer (cached until the data change). A text that cannot
    /// be parsed selects nothing and is reported once in warnings().
    const GisQuery &query(const QString &text) const;
    /// Shapes (not deleted) meeting `extent` and satisfying `query`, in shape order. Scope and
    /// hidden flags do not apply.
    std::vector<std::uint32_t> findShapes(const GisExtent &extent, const QString &query = {}) const;
    /// First / next over findShapes().
    GisShapeCursor find(const GisExtent &extent, const QString &query = {}) const;
    /// Shapes whose extent meets `extent` (not deleted), in shape order, from the spatial index.
    void shapesIn(const GisExtent &extent, std::vector<std::uint32_t> &out) const;

    // -- drawing rule ------------------------------------------------------------------------
    /// The section shape `shape` is drawn with: the highest-numbered section whose query it
    /// satisfies, else 0. Ignores visibility, scope and hidden flags.
    int chooseSection(std::uint32_t shape) const;
    /// For every shape, the section it is drawn with, or -1 when it is not drawn: deleted,
    /// outside the scope or scope extent, hidden, or its section is not visible. Every
    /// section counts whatever its zoom and scale ranges. Recomputed only after a change.
    const std::vector<std::int16_t> &drawSections() const;
    /// As drawSections(), at a zoom (screen pixels per map unit) and scale: a section whose
    /// ranges exclude them is passed over, as if its query matched no shape (section 0 out of
    /// range draws nothing). Recomputed only after a change or when the set of sections in
    /// range changes, not at every zoom.
    const std::vector<std::int16_t> &drawSections(double zoom, double scale) const;
    /// The nearest drawn shape within `tolerance` map units of `point`, if any (every section
    /// counted, as drawSections()).
    std::optional<std::uint32_t> locate(QPointF point, double tolerance) const;

    // -- per-shape overrides -----------------------------------------------------------------
    /// The overrides of a shape (all flags off when it has none).
    GisShapeOverride shapeOverride(std::uint32_t shape) const;
    void setShapeAreaColor(std::uint32_t shape, GisColor color);
    void setShapeOutlineColor(std::uint32_t shape, GisColor color);
    void setShapePattern(std::uint32_t shape, GisPattern pattern);
    void setShapeHidden(std::uint32_t shape, bool hidden);
    /// Drops the shape's own colours, pattern, hidden flag and own section.
    void clearShapeOverrides(std::uint32_t shape);
    /// The shape's own section (its own label settings and the rest), or null.
    const GisSection *ownSection(std::uint32_t shape) const;
    /// The shape's own section, made from `from` (or the default section) when it has none.
    GisSection &makeOwnSection(std::uint32_t shape, const GisSection *from = nullptr);
    /// The label field the shape uses: its own section's, else the default section's.
    QString shapeLabelField(std::uint32_t shape) const;
    void setShapeLabelField(std::uint32_t shape, const QString &field);

    /// Changes with every change of data or overrides (for caches of drawn images).
    std::uint64_t revision() const { return m_revision; }
    /// Changes with every change of the shapes or the attributes, not of their looks.
    std::uint64_t dataRevision() const { return m_dataRevision; }
    /// Bytes held by the layer's data.
    std::size_t memoryUse() const;

    /// An in-memory copy of the layer as it is now (name, caption, coordinate system, shapes,
    /// attributes, overrides, display sections and scope), for long work on another thread
    /// that must not depend on the layer itself, which may change or leave the map meanwhile.
    std::unique_ptr<GisLayerVector> snapshot() const;

protected:
    GisExtent dataExtent() const override;

private:
    friend class GisOgrReader;
    void touchData();
    void touchOverrides();
    GisShapeOverride &overrideOf(std::uint32_t shape);
    void finishLoading();
    const std::vector<std::int16_t> &computeDrawSections(std::vector<bool> inRange) const;

    bool m_open = false;
    GisShapeType m_defaultShapeType = GisShapeType::Unknown;
    QString m_scope;
    GisExtent m_scopeExtent;
    bool m_ignoreShapeParams = false;

    GisAttributeTable m_attributes;
    GisGeometryStore m_geometry;
    std::uint32_t m_liveShapes = 0;
    std::vector<GisShapeOverride> m_overrides; // empty until the first override
    std::unordered_map<std::uint32_t, GisSection> m_ownSections;
    std::uint64_t m_revision = 1;
    std::uint64_t m_dataRevision = 1;

    // Caches, rebuilt on demand. The map window works them out on another thread while it
    // keeps answering the user, who may ask for them meanwhile: they are built under this lock.
    mutable std::recursive_mutex m_cacheLock;
    mutable GisSpatialIndex m_index;
    mutable std::uint64_t m_indexRevision = 0;
    mutable QHash<QString, std::shared_ptr<GisQuery>> m_queries;
    mutable std::uint64_t m_queriesRevision = 0;
    struct DrawKey {
        std::uint64_t revision = 0;
        QStringList queries;
        std::vector<bool> visible;
        std::vector<bool> inRange;
        QString scope;
        GisExtent scopeExtent;
        bool operator==(const DrawKey &) const = default;
    };
    mutable DrawKey m_drawKey;
    mutable GisExtent m_extent;
    mutable std::uint64_t m_extentRevision = 0;
    mutable std::vector<std::int16_t> m_drawSections;
};

/// Walks a list of shapes found in a layer: first(), then next() until it gives no value.
class GisShapeCursor {
public:
    explicit GisShapeCursor(std::vector<std::uint32_t> shapes) : m_shapes(std::move(shapes)) {}
    std::optional<std::uint32_t> first()
    {
        m_pos = 0;
        return next();
    }
    std::optional<std::uint32_t> next()
    {
        if (m_pos >= m_shapes.size())
            return std::nullopt;
        return m_shapes[m_pos++];
    }
    std::size_t size() const { return m_shapes.size(); }

private:
    std::vector<std::uint32_t> m_shapes;
    std::size_t m_pos = 0;
};

} // namespace gis
