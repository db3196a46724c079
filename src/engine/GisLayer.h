#pragma once

// A map layer: what every layer has (name, file, flags, coordinate system, extent, display
// sections) and how it reads its layer configuration file.

#include "engine/GisParams.h"
#include "engine/GisTypes.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <utility>

class IniDocument;

namespace gis {

class GisLayer {
public:
    virtual ~GisLayer();
    GisLayer(const GisLayer &) = delete;
    GisLayer &operator=(const GisLayer &) = delete;

    virtual GisLayerKind kind() const = 0;
    bool isVector() const { return kind() == GisLayerKind::Vector; }
    bool isRaster() const { return !isVector(); }

    /// Reads the layer's file (the map calls it when the layer is added). Does nothing when
    /// already open. Throws GisError with a message naming the file when it cannot be read.
    virtual void open() = 0;
    virtual bool isOpen() const = 0;

    const QString &name() const { return m_name; }
    void setName(const QString &name) { change(m_name, name); }
    /// The layer's file (empty for a layer held only in memory).
    const QString &path() const { return m_path; }
    void setPath(const QString &path) { m_path = path; }
    const QString &caption() const { return m_caption; }
    void setCaption(const QString &caption) { change(m_caption, caption); }

    bool active() const { return m_active; }
    void setActive(bool active) { change(m_active, active); }
    /// An overlay (a highlight, say) changes often and alone: while it lies at the top of the
    /// drawing order, a map window draws it in a picture of its own over the other layers, and
    /// a change of it draws no other layer again.
    bool isOverlay() const { return m_overlay; }
    void setOverlay(bool overlay) { m_overlay = overlay; }
    bool hideFromLegend() const { return m_hideFromLegend; }
    void setHideFromLegend(bool hide) { change(m_hideFromLegend, hide); }
    bool collapsed() const { return m_collapsed; }
    void setCollapsed(bool collapsed) { m_collapsed = collapsed; }
    bool labelsOnTop() const { return m_labelsOnTop; }
    void setLabelsOnTop(bool onTop) { m_labelsOnTop = onTop; }
    /// 100 = opaque (the default), 0 = invisible.
    int transparency() const { return m_transparency; }
    void setTransparency(int percent) { change(m_transparency, std::clamp(percent, 0, 100)); }

    /// Called after setName, setCaption, setActive, setHideFromLegend or setTransparency
    /// changed its value. The map that holds the layer sets it to announce the change (see
    /// GisMap::notifyLayerChanged, which is also how a change of the sections is announced).
    void setChangeHandler(std::function<void(GisLayer &)> handler) { m_changeHandler = std::move(handler); }

    /// EPSG code of the layer's coordinate system; 0 when it has none known.
    int epsg() const { return m_epsg; }
    void setEpsg(int code) { m_epsg = code; }
    /// The coordinate system as WKT when it has no EPSG code (may be empty).
    const QString &wkt() const { return m_wkt; }
    void setWkt(const QString &wkt) { m_wkt = wkt; }

    /// Whether the map reads the layer configuration file when the layer is added (default on).
    bool useConfig() const { return m_useConfig; }
    void setUseConfig(bool use) { m_useConfig = use; }
    /// The layer configuration file; by default the layer's path followed by ".ini".
    QString configPath() const;
    void setConfigPath(const QString &path) { m_configPath = path; }

    /// The extent of the layer's data, or the extent set with setExtent().
    GisExtent extent() const;
    /// Overrides the extent (for example of a layer without data); the empty extent returns to
    /// the extent of the data.
    void setExtent(const GisExtent &extent) { m_extentOverride = extent; }

    GisSectionList &sections() { return m_sections; }
    const GisSectionList &sections() const { return m_sections; }

    /// Reads the layer keys and display sections from a layer configuration file: layer keys
    /// and section 0 from "TatukGIS Layer", one more section from each "TatukGIS Layer k"
    /// (k = 1, 2, ... until one is missing). A missing file leaves the defaults. Values that
    /// cannot be read keep their default and are reported in warnings().
    void readConfig(const QString &file);
    /// As readConfig(), from a file already read (read with its repeated sections joined);
    /// `fileName` names the file in warnings.
    void readConfig(const IniDocument &ini, const QString &fileName = {});
    /// Sets one layer key (not a section key). False when `key` is not a layer key.
    virtual bool applyLayerKey(const QString &key, const QString &value, const GisKeyReporter &report);
    /// Layer keys read and kept as written.
    const std::map<QString, QString> &keptKeys() const { return m_keptKeys; }

    /// Messages about values that could not be read and queries that could not be parsed,
    /// each once. Safe on any thread (a draw adds them as it meets them).
    QStringList warnings() const;
    void addWarning(const QString &message) const;
    /// The warnings added since the last call (each is handed out once; all stay in
    /// warnings()), so that whoever shows them to the user tells each one once.
    QStringList takeNewWarnings() const;

protected:
    GisLayer(const QString &path, const QString &name);
    virtual GisExtent dataExtent() const = 0;

private:
    template <typename T>
    void change(T &member, const T &value)
    {
        if (member == value)
            return;
        member = value;
        if (m_changeHandler)
            m_changeHandler(*this);
    }

    std::function<void(GisLayer &)> m_changeHandler;
    QString m_name;
    QString m_path;
    QString m_caption;
    QString m_configPath;
    bool m_active = true;
    bool m_hideFromLegend = false;
    bool m_overlay = false;
    bool m_collapsed = false;
    bool m_labelsOnTop = false;
    bool m_useConfig = true;
    int m_transparency = 100;
    int m_epsg = 0;
    QString m_wkt;
    GisExtent m_extentOverride;
    GisSectionList m_sections;
    std::map<QString, QString> m_keptKeys;
    mutable std::mutex m_warningLock;
    mutable QStringList m_warnings;
    mutable qsizetype m_warningsTaken = 0;
};

} // namespace gis
