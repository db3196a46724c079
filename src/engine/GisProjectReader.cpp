#include "engine/GisProjectReader.h"

#include "engine/GisError.h"
#include "engine/GisIniFile.h"
#include "engine/GisLayerFactory.h"
#include "engine/GisMap.h"
#include "engine/GisValueForms.h"

#include "common/uPathResolver.h"

#include <QFileInfo>
#include <QtConcurrent/QtConcurrentMap>

namespace gis {
namespace {

const QString kProjectSection = QStringLiteral("TatukGIS");
const QString kLayerSection = QStringLiteral("TatukGIS Layer");
const QString kHierarchySection = QStringLiteral("TatukGIS Hierarchy");

/// Releases the map's drawing lock on every path.
class LockGuard {
public:
    explicit LockGuard(GisMap &map) : m_map(map) { m_map.lock(); }
    ~LockGuard() { m_map.unlock(); }
    LockGuard(const LockGuard &) = delete;
    LockGuard &operator=(const LockGuard &) = delete;

private:
    GisMap &m_map;
};

void readProjectKeys(GisMap &map, const GisIniFile &ini, const QString &fileName)
{
    const GisIniFile::Section *s = ini.section(kProjectSection);
    if (!s)
        return;
    auto report = [&](const QString &key, const QString &value) {
        map.addWarning(QStringLiteral("%1, [%2] %3: the value \"%4\" cannot be read; the default is used")
                           .arg(fileName, s->name, key, value));
    };
    for (const auto &[key, value] : s->entries) {
        const QString k = key.toLower();
        if (k == QLatin1String("backgroundcolor")) {
            if (const auto c = forms::parseColor(value))
                map.setBackgroundColor(*c);
            else
                report(key, value);
        } else if (k == QLatin1String("cs.epsg")) {
            const auto n = forms::parseInteger(value);
            if (n && *n >= 0 && *n < 1000000000)
                map.setEpsg(int(*n));
            else
                report(key, value);
        } else if (k == QLatin1String("cs.wkt")) {
            map.setWkt(value);
        } else if (!k.startsWith(QLatin1String("visibleextent."))) {
            map.projectKeys().emplace_back(key, value);
        }
    }
}

/// The configuration file of a layer entry: Config, else Path, with ".ini" appended.
QString configFileOf(const GisIniFile::Section &entry, const QString &folder)
{
    QString config = entry.value(QStringLiteral("Config")).value_or(QString()).trimmed();
    if (config.isEmpty())
        config = entry.value(QStringLiteral("Path")).value_or(QString()).trimmed();
    if (!config.endsWith(QLatin1String(".ini"), Qt::CaseInsensitive))
        config += QLatin1String(".ini");
    return paths::resolve(folder, config);
}

} // namespace

void GisProjectReader::open(GisMap &map, const QString &path)
{
    map.close();
    GisIniFile ini;
    if (!ini.load(path))
        throw GisError(QStringLiteral("The project file \"%1\" cannot be read").arg(path));
    map.setProjectPath(path);
    const QString folder = QFileInfo(path).absolutePath();
    const QString fileName = QFileInfo(path).fileName();
    readProjectKeys(map, ini, fileName);

    // Layers run from 1 to the first entry without a Path.
    std::vector<const GisIniFile::Section *> entries;
    for (int n = 1; n <= kMaxLayers; ++n) {
        const GisIniFile::Section *s = ini.section(kLayerSection + QString::number(n));
        if (!s || s->value(QStringLiteral("Path")).value_or(QString()).trimmed().isEmpty())
            break;
        entries.push_back(s);
    }

    QStringList failures;
    {
        LockGuard lock(map);
        struct Entry {
            QString name;
            std::unique_ptr<GisLayer> layer;
            QString failure;
        };
        std::vector<Entry> layers;
        for (const GisIniFile::Section *entry : entries) {
            const QString written = entry->value(QStringLiteral("Path")).value_or(QString()).trimmed();
            const QString file = paths::resolve(folder, written);
            QString name = entry->value(QStringLiteral("Name")).value_or(QString());
            if (name.isEmpty())
                name = paths::splitParts(written).value(paths::splitParts(written).size() - 1);
            try {
                std::unique_ptr<GisLayer> layer = GisLayerFactory::create(file, name);
                if (!layer) {
                    map.addWarning(QStringLiteral("%1, [%2]: no layer format reads \"%3\"; the entry is skipped")
                                       .arg(fileName, entry->name, written));
                    continue;
                }
                layer->setConfigPath(configFileOf(*entry, folder));
                layers.push_back({name, std::move(layer), {}});
            } catch (const GisError &e) {
                layers.push_back({name, nullptr, e.message()});
            }
        }
        // The files are read side by side; the layers join the map in the project's order.
        QtConcurrent::blockingMap(layers, [](Entry &e) {
            try {
                if (e.layer)
                    e.layer->open();
            } catch (const std::exception &error) {
                e.failure = errorMessage(error);
            }
        });
        for (Entry &e : layers) {
            try {
                if (e.failure.isEmpty())
                    map.add(std::move(e.layer));
            } catch (const GisError &error) {
                e.failure = error.message();
            }
            if (!e.failure.isEmpty())
                failures << QStringLiteral("Layer \"%1\": %2").arg(e.name, e.failure);
        }

        if (const GisIniFile::Section *h = ini.section(kHierarchySection))
            map.setHierarchy(h->entries);

        GisExtent visible = map.extent();
        bool anyKey = false;
        const GisIniFile::Section *project = ini.section(kProjectSection);
        auto readCoordinate = [&](const char *key, double &target) {
            if (!project)
                return;
            const auto text = project->value(QLatin1String(key));
            if (!text)
                return;
            if (const auto v = forms::parseReal(*text)) {
                target = *v;
                anyKey = true;
            } else {
                map.addWarning(QStringLiteral("%1, [%2] %3: the value \"%4\" cannot be read; the default is used")
                                   .arg(fileName, project->name, QLatin1String(key), *text));
            }
        };
        readCoordinate("VisibleExtent.XMin", visible.XMin);
        readCoordinate("VisibleExtent.XMax", visible.XMax);
        readCoordinate("VisibleExtent.YMin", visible.YMin);
        readCoordinate("VisibleExtent.YMax", visible.YMax);
        if (anyKey)
            map.setInitialExtent(visible);
    }
    if (!failures.isEmpty())
        throw GisError(failures.join(QLatin1Char('\n')));
}

} // namespace gis
