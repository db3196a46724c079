#pragma once

// The map: its layers in drawing order (position 0 drawn first, at the bottom), the coordinate
// system, the paint hooks, the drawing lock and the project it was opened from. No windows and
// no view: what part of it is shown belongs to each viewport showing it (GisViewport).

#include "engine/GisLayer.h"
#include "engine/GisPaintHooks.h"
#include "engine/GisTypes.h"

#include <QObject>
#include <QReadWriteLock>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

namespace gis {

class GisMap : public QObject {
    Q_OBJECT
public:
    explicit GisMap(QObject *parent = nullptr);
    ~GisMap() override;

    // -- layers ------------------------------------------------------------------------------
    int layerCount() const { return int(m_layers.size()); }
    /// The layer at drawing position `position`; null when out of range.
    GisLayer *layer(int position) const;
    const std::vector<std::unique_ptr<GisLayer>> &layers() const { return m_layers; }
    /// The first layer named `name` without regard to case; null when none.
    GisLayer *find(const QString &name) const;
    /// The first layer whose file name (without folder) is `fileName` without regard to case.
    GisLayer *findByFileName(const QString &fileName) const;
    /// Drawing position of `layer`; -1 when it is not in the map.
    int position(const GisLayer *layer) const;

    /// Opens the layer (reading its file), reads its layer configuration file when its
    /// use-configuration-file flag is on, and puts it on top of the drawing order. Returns the
    /// layer, now owned by the map. Throws GisError (and drops the layer) when it cannot be read.
    GisLayer *add(std::unique_ptr<GisLayer> layer);
    /// Deletes the first layer named `name` (any letter case). Throws GisError when none exists.
    void remove(const QString &name);
    /// Takes the layer out of the map without deleting it; null when none is named so.
    std::unique_ptr<GisLayer> take(const QString &name);

    /// Distance from the top of the drawing order: count - position - 1 (0 = top).
    int zOrder(const GisLayer *layer) const;
    /// Moves `layer` so that its z-order becomes `z`: it is taken out and put back at position
    /// count - z - 1 (count before taking it out), clamped to the bottom and top.
    void setZOrder(GisLayer *layer, int z);
    /// Moves `layer` to drawing position `position` (clamped).
    void moveTo(GisLayer *layer, int position);

    /// Frees every layer and forgets the project.
    void close();

    /// Tells the map that something `layer` shows changed that it was not told of otherwise
    /// (its display sections): announces layerChanged() and asks for a redraw. The layer's own
    /// setters (active, name, caption, ...) announce themselves through it. Does nothing for a
    /// layer that is not in the map.
    void notifyLayerChanged(GisLayer *layer);

    // -- opening -----------------------------------------------------------------------------
    /// Opens a project file (".ttkgp" or ".ini") or a single layer file, replacing what the map
    /// held. A project whose layers partly fail keeps the others and then throws one GisError
    /// listing every failure, one per line.
    void open(const QString &path);
    /// The project file last opened (empty when none, or a single file was opened).
    const QString &projectPath() const { return m_projectPath; }
    void setProjectPath(const QString &path) { m_projectPath = path; }

    /// Name=value lines of the project's "TatukGIS Hierarchy" section, for the legend.
    const std::vector<std::pair<QString, QString>> &hierarchy() const { return m_hierarchy; }
    /// Replaces the grouping; announced as a reset.
    void setHierarchy(std::vector<std::pair<QString, QString>> lines);
    /// Project keys kept as written (code pages, incremental painting, ...).
    std::vector<std::pair<QString, QString>> &projectKeys() { return m_projectKeys; }

    // -- drawing lock ----------------------------------------------------------------------
    // Drawing threads read the layers while they draw (readLock()); the program changes them
    // only on its own thread and only while the drawing is locked. Every method of the map
    // that changes layers locks by itself; code that changes a layer object directly (its
    // sections, its active flag, its hooks) holds a GisMapLock meanwhile.

    /// Suspends redrawing until the matching unlock(); locks nest. The first lock asks running
    /// draws to stop (drawingInterrupted) and waits until none reads the map any more.
    void lock();
    /// Ends one lock; the last unlock asks for one redraw when anything changed meanwhile.
    void unlock();
    bool isLocked() const { return m_lockCount > 0; }
    /// Asks for a redraw (deferred while locked).
    void update();
    /// Asks for a redraw of the overlays at the top of the drawing order alone (deferred while
    /// locked; a redraw of everything asked for meanwhile wins).
    void updateOverlays();
    /// Drawing position of the first of the overlay layers that lie at the top of the drawing
    /// order, one after the other (layerCount() when the top layer is no overlay).
    int overlayStart() const;
    /// Held by a drawing thread for the whole of a draw.
    QReadWriteLock &readLock() const { return m_access; }

    /// The paint hooks installed on this map's layers.
    GisPaintHookTable &hooks() { return m_hooks; }
    const GisPaintHookTable &hooks() const { return m_hooks; }

    // -- extents ---------------------------------------------------------------------------
    /// The full extent: the union of the layers' extents (the empty extent when none has one).
    GisExtent extent() const;
    /// Recomputes the full extent after layers changed; asks for a redraw.
    void recalcExtent();
    /// The extent the project asks to be shown first (its stored visible extent); empty when
    /// it asks for none (the full extent is shown).
    GisExtent initialExtent() const { return m_initialExtent; }
    void setInitialExtent(const GisExtent &extent) { m_initialExtent = extent; }
    /// True when the map holds no layer or has an empty extent.
    bool isEmpty() const { return m_layers.empty() || extent().isEmpty(); }

    // -- map settings ------------------------------------------------------------------------
    int epsg() const { return m_epsg; }
    void setEpsg(int code) { m_epsg = code; }
    const QString &wkt() const { return m_wkt; }
    void setWkt(const QString &wkt) { m_wkt = wkt; }
    GisColor backgroundColor() const { return m_background; }
    void setBackgroundColor(GisColor color) { m_background = color; }

    /// Messages from reading the project (values that could not be read, skipped entries),
    /// followed by those of the layers.
    QStringList warnings() const;
    /// The layers' warnings not handed out before (GisLayer::takeNewWarnings()), each once.
    QStringList takeNewLayerWarnings() const;
    void addWarning(const QString &message) { m_warnings << message; }

Q_SIGNALS:
    /// The map is about to change: draws running on other threads must stop now (emitted on
    /// the program's thread, before lock() waits for them).
    void drawingInterrupted();
    /// Something drawn changed: layers, their order or settings.
    void changed();
    /// Only the overlays at the top of the drawing order changed.
    void overlaysChanged();

    // Changes of the layer list, one by one, for views that follow it (the legend). Each is
    // sent as the change happens, before changed(); none is sent while open() reads a project,
    // which is announced as a whole by aboutToBeReset() and reset().
    /// `layer` joined the map at drawing position `position`.
    void layerAdded(gis::GisLayer *layer, int position);
    /// `layer`, at drawing position `position`, is about to leave the map (it is still in it).
    void layerAboutToBeRemoved(gis::GisLayer *layer, int position);
    /// The layer that was at `position` has left the map; `layer` is only for comparing.
    void layerRemoved(gis::GisLayer *layer, int position);
    /// `layer` moved from drawing position `from` to `to`.
    void layerMoved(gis::GisLayer *layer, int from, int to);
    /// Something `layer` shows changed: active, name, caption, sections or other settings.
    void layerChanged(gis::GisLayer *layer);
    /// The layers and their grouping are about to be replaced as a whole (close, open).
    void aboutToBeReset();
    /// The layers and their grouping were replaced as a whole.
    void reset();

private:
    /// Whether the layer list's changes are announced one by one (not while a project opens).
    bool announcing() const { return m_opening == 0; }

    std::vector<std::unique_ptr<GisLayer>> m_layers;
    QString m_projectPath;
    std::vector<std::pair<QString, QString>> m_hierarchy;
    std::vector<std::pair<QString, QString>> m_projectKeys;
    QStringList m_warnings;
    mutable QReadWriteLock m_access;
    GisPaintHookTable m_hooks;
    int m_lockCount = 0;
    int m_opening = 0;
    bool m_pendingUpdate = false;
    bool m_pendingOverlays = false;
    GisExtent m_initialExtent;
    int m_epsg = 0;
    QString m_wkt;
    GisColor m_background = 0xFFFFFF;
};

/// Locks the drawing of a map for the guard's life (see GisMap::lock()).
class GisMapLock {
public:
    explicit GisMapLock(GisMap &map) : m_map(map) { m_map.lock(); }
    ~GisMapLock() { m_map.unlock(); }
    GisMapLock(const GisMapLock &) = delete;
    GisMapLock &operator=(const GisMapLock &) = delete;

private:
    GisMap &m_map;
};

} // namespace gis
