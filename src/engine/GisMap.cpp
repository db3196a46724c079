/*
 * Keeps a map's layers in drawing order, index 0 at the bottom, and turns changes to them into
 * signals for views and drawing threads. A method that alters the list takes a GisMapLock, edits
 * m_layers, sends its list signal unless open() is running, and then asks for a redraw. While the
 * lock count is above zero a request only sets a pending flag, and the last unlock() sends one
 * signal for them all. Because locks nest, open() can call close() and add(), which lock again,
 * and still cause a single redraw.
 */
#include "engine/GisMap.h"

#include "engine/GisError.h"
#include "engine/GisLayerFactory.h"
#include "engine/GisProjectReader.h"

#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>

namespace gis {

GisMap::GisMap(QObject *parent) : QObject(parent) {}

GisMap::~GisMap()
{
    // Draws still reading the layers stop first.
    Q_EMIT drawingInterrupted();
    // Waits for the readers to finish; as a local it is released before the member m_access is
    // destroyed.
    const QWriteLocker noDrawing(&m_access);
    m_layers.clear();
}

GisLayer *GisMap::layer(int position) const
{
    if (position < 0 || position >= layerCount())
        return nullptr;
    return m_layers[std::size_t(position)].get();
}

GisLayer *GisMap::find(const QString &name) const
{
    for (const auto &l : m_layers) {
        if (l->name().compare(name, Qt::CaseInsensitive) == 0)
            return l.get();
    }
    return nullptr;
}

GisLayer *GisMap::findByFileName(const QString &fileName) const
{
    for (const auto &l : m_layers) {
        if (!l->path().isEmpty() && QFileInfo(l->path()).fileName().compare(fileName, Qt::CaseInsensitive) == 0)
            return l.get();
    }
    return nullptr;
}

int GisMap::position(const GisLayer *layer) const
{
    for (int i = 0; i < layerCount(); ++i) {
        if (m_layers[std::size_t(i)].get() == layer)
            return i;
    }
    return -1;
}

GisLayer *GisMap::add(std::unique_ptr<GisLayer> layer)
{
    if (!layer)
        throw GisError(QStringLiteral("No layer to add"));
    // A throw while opening or configuring leaves the layer list as it was. The map's change
    // handler is set only later, so settings read here do not reach notifyLayerChanged().
    layer->open();
    if (layer->useConfig() && !layer->configPath().isEmpty())
        layer->readConfig(layer->configPath());
    const GisMapLock locked(*this);
    m_layers.push_back(std::move(layer));
    GisLayer *added = m_layers.back().get();
    added->setChangeHandler([this](GisLayer &changed) { notifyLayerChanged(&changed); });
    if (announcing())
        Q_EMIT layerAdded(added, layerCount() - 1);
    // An overlay put on top changes the overlays' picture alone.
    if (added->isOverlay())
        updateOverlays();
    else
        update();
    return added;
}

void GisMap::notifyLayerChanged(GisLayer *layer)
{
    if (position(layer) < 0)
        return;
    if (announcing())
        Q_EMIT layerChanged(layer);
    // Looked up again because a receiver may have moved or removed the layer; a position of -1
    // leads to the full redraw, as overlayStart() is never below 0.
    if (position(layer) >= overlayStart())
        updateOverlays();
    else
        update();
}

void GisMap::setHierarchy(std::vector<std::pair<QString, QString>> lines)
{
    // Read once, so that either both reset signals are sent or neither.
    const bool announce = announcing();
    if (announce)
        Q_EMIT aboutToBeReset();
    m_hierarchy = std::move(lines);
    if (announce)
        Q_EMIT reset();
}

void GisMap::remove(const QString &name)
{
    // The returned layer is a temporary, deleted at the end of this condition, after take() has
    // given up its lock.
    if (!take(name))
        throw GisError(QStringLiteral("There is no layer named \"%1\" in the map").arg(name));
}

std::unique_ptr<GisLayer> GisMap::take(const QString &name)
{
    GisLayer *layer = find(name);
    if (!layer)
        return nullptr;
    const GisMapLock locked(*this);
    if (announcing())
        Q_EMIT layerAboutToBeRemoved(layer, position(layer));
    // Found afresh: a receiver of the signal may have changed the list.
    const int pos = position(layer);
    if (pos < 0)
        return nullptr;
    // Must be read before the erase, which shifts the positions overlayStart() works from.
    const bool overlay = pos >= overlayStart();
    std::unique_ptr<GisLayer> taken = std::move(m_layers[std::size_t(pos)]);
    m_layers.erase(m_layers.begin() + pos);
    m_hooks.remove(taken.get());
    // The handler holds a pointer to this map, which the caller may let the layer outlive.
    taken->setChangeHandler({});
    if (announcing())
        Q_EMIT layerRemoved(taken.get(), pos);
    if (overlay)
        updateOverlays();
    else
        update();
    return taken;
}

int GisMap::zOrder(const GisLayer *layer) const
{
    const int pos = position(layer);
    return pos < 0 ? -1 : layerCount() - pos - 1;
}

void GisMap::setZOrder(GisLayer *layer, int z)
{
    const int pos = position(layer);
    if (pos < 0)
        return;
    const GisMapLock locked(*this);
    const int count = layerCount();
    auto owned = std::move(m_layers[std::size_t(pos)]);
    m_layers.erase(m_layers.begin() + pos);
    // With 5 layers, z = 0 gives 4, the end of the four left (top); z = 4 gives 0 (bottom); z = 9
    // gives -5, clamped to 0.
    const int target = std::clamp(count - z - 1, 0, int(m_layers.size()));
    m_layers.insert(m_layers.begin() + target, std::move(owned));
    if (target != pos && announcing())
        Q_EMIT layerMoved(layer, pos, target);
    update();
}

void GisMap::moveTo(GisLayer *layer, int target)
{
    const int pos = position(layer);
    if (pos < 0)
        return;
    const GisMapLock locked(*this);
    auto owned = std::move(m_layers[std::size_t(pos)]);
    m_layers.erase(m_layers.begin() + pos);
    // The target counts in the list without the layer: in A, B, C, D, moving A to 2 gives B, C, A,
    // D.
    target = std::clamp(target, 0, int(m_layers.size()));
    m_layers.insert(m_layers.begin() + target, std::move(owned));
    if (target != pos && announcing())
        Q_EMIT layerMoved(layer, pos, target);
    update();
}

void GisMap::close()
{
    const GisMapLock locked(*this);
    m_hooks.clear();
    // False when called from open(), which sends the reset pair itself.
    const bool announce = announcing();
    if (announce)
        Q_EMIT aboutToBeReset();
    m_layers.clear();
    m_projectPath.clear();
    m_hierarchy.clear();
    m_projectKeys.clear();
    m_warnings.clear();
    m_initialExtent = {};
    if (announce)
        Q_EMIT reset();
    update();
}

void GisMap::open(const QString &path)
{
    const GisMapLock locked(*this);
    // Whatever part of the project could be read, it is announced once, as a whole.
    if (announcing())
        Q_EMIT aboutToBeReset();
    // Raised only after aboutToBeReset(), since announcing() reads it; a nested open() stays
    // silent.
    ++m_opening;
    // Runs on a throw too. Declared after the lock, it runs before it is released, so reset()
    // precedes the redraw.
    const auto announce = qScopeGuard([this]() {
        if (--m_opening == 0)
            Q_EMIT reset();
    });
    if (GisLayerFactory::isProjectFile(path)) {
        GisProjectReader::open(*this, path);
        return;
    }
    close();
    auto layer = GisLayerFactory::create(path);
    if (!layer)
        throw GisError(QStringLiteral("No layer format reads the file \"%1\"").arg(path));
    add(std::move(layer));
}

void GisMap::lock()
{
    // Only the outermost lock takes m_access, which is not recursive: a second lockForWrite() on
    // this thread would block forever.
    if (m_lockCount++ == 0) {
        Q_EMIT drawingInterrupted();
        m_access.lockForWrite();
    }
}

void GisMap::unlock()
{
    if (m_lockCount == 0)
        return;
    if (--m_lockCount > 0)
        return;
    // Released before the signals, so a receiver that draws at once can get the read lock.
    m_access.unlock();
    // Cleared in either case, because a full redraw covers the overlays.
    const bool overlays = std::exchange(m_pendingOverlays, false);
    if (m_pendingUpdate) {
        m_pendingUpdate = false;
        Q_EMIT changed();
    } else if (overlays) {
        Q_EMIT overlaysChanged();
    }
}

int GisMap::overlayStart() const
{
    // Overlays below an ordinary layer do not count: for overlay, ordinary, overlay, overlay the
    // result is 2.
    int start = layerCount();
    while (start > 0 && m_layers[std::size_t(start - 1)]->isOverlay())
        --start;
    return start;
}

void GisMap::updateOverlays()
{
    if (isLocked()) {
        m_pendingOverlays = true;
        return;
    }
    Q_EMIT overlaysChanged();
}

void GisMap::update()
{
    if (isLocked()) {
        m_pendingUpdate = true;
        return;
    }
    Q_EMIT changed();
}

GisExtent GisMap::extent() const
{
    GisExtent e;
    for (const auto &l : m_layers)
        e = e.united(l->extent());
    return e;
}

void GisMap::recalcExtent()
{
    // Nothing is stored to refresh, as extent() unites the layers' extents on each call.
    update();
}

QStringList GisMap::takeNewLayerWarnings() const
{
    QStringList fresh;
    for (const auto &l : m_layers)
        fresh << l->takeNewWarnings();
    return fresh;
}

QStringList GisMap::warnings() const
{
    QStringList all = m_warnings;
    for (const auto &l : m_layers)
        all << l->warnings();
    return all;
}


} // namespace gis
