/*
 * Loads a project's INI text into a map: map-wide keys first, then, under the drawing lock, the
 * layers, the hierarchy and the first view. Layers are created one after another, opened
 * concurrently and added one after another again, so the opening is the one step that runs on
 * several threads. Unreadable values and entries without a matching format become warnings on the
 * map. Layer failures stay with their entry as text and are thrown together once the lock's scope
 * has ended.
 */
#include "engine/GisProjectReader.h"

#include "engine/GisError.h"
#include "engine/GisLayerFactory.h"
#include "engine/GisLayerSource.h"
#include "engine/GisMap.h"
#include "engine/GisValueForms.h"

#include "common/IniDocument.h"
#include "common/uPathResolver.h"

#include <QFileInfo>
#include <QtConcurrent/QtConcurrentMap>

namespace gis {
namespace {

const QString kProjectSection = QStringLiteral("TatukGIS");
const QString kLayerSection = QStringLiteral("TatukGIS Layer");
const QString kHierarchySection = QStringLiteral("TatukGIS Hierarchy");

/// The value of a key, empty when the key or its section is absent.
QString textOf(const IniDocument &ini, const QString &section, const QString &key)
{
    return ini.value(section, key).value_or(QString());
}

// Matches keys in lower case; a value that cannot be read leaves the map's setting untouched and
// adds a warning. It runs before the layers are added, so nothing here may depend on them.
void readProjectKeys(GisMap &map, const IniDocument &ini, const QString &fileName)
{
    if (!ini.hasSection(kProjectSection))
        return;
    const QString sectionName = ini.sectionName(kProjectSection);
    auto report = [&](const QString &key, const QString &value) {
        map.addWarning(QStringLiteral("%1, [%2] %3: the value \"%4\" cannot be read; the default is used")
                           .arg(fileName, sectionName, key, value));
    };
    for (const IniDocument::Entry &entry : ini.uniqueEntries(kProjectSection)) {
        const QString &key = entry.key;
        const QString &value = entry.value;
        const QString k = key.toLower();
        if (k == QLatin1String("backgroundcolor")) {
            if (const auto c = forms::parseColor(value))
                map.setBackgroundColor(*c);
            else
                report(key, value);
        } else if (k == QLatin1String("cs.epsg")) {
            const auto n = forms::parseInteger(value);
            // The upper bound keeps the cast to int in range: 999999999 is taken, 1000000000 is
            // reported.
            if (n && *n >= 0 && *n < 1000000000)
                map.setEpsg(int(*n));
            else
                report(key, value);
        } else if (k == QLatin1String("cs.wkt")) {
            map.setWkt(value);
        } else if (!k.startsWith(QLatin1String("visibleextent."))) {
            // Kept with its original spelling, not the lower-case copy. VisibleExtent keys are
            // held back because open() applies them after the layers, when the full extent is
            // known.
            map.projectKeys().emplace_back(key, value);
        }
    }
}

/// The configuration file of a layer entry: Config, else Path, with ".ini" appended.
QString configFileOf(const IniDocument &ini, const QString &entry, const QString &folder)
{
    QString config = textOf(ini, entry, QStringLiteral("Config")).trimmed();
    if (config.isEmpty())
        config = textOf(ini, entry, QStringLiteral("Path")).trimmed();
    // Path "roads.shp" without a Config gives "roads.shp.ini", while a Config of "roads.INI" stays
    // as it is. Path is used as written, so a "|LAYER" part remains in the file name.
    if (!config.endsWith(QLatin1String(".ini"), Qt::CaseInsensitive))
        config += QLatin1String(".ini");
    return paths::resolve(folder, config);
}

} // namespace

void GisProjectReader::open(GisMap &map, const QString &path)
{
    // Closing comes before loading, so the former content is gone even when the file turns out to
    // be unreadable.
    map.close();
    const std::optional<IniDocument> ini = IniDocument::load(path, IniDocument::RepeatedSections::Joined);
    if (!ini)
        throw GisError(QStringLiteral("The project file \"%1\" cannot be read").arg(path));
    map.setProjectPath(path);
    const QString folder = QFileInfo(path).absolutePath();
    const QString fileName = QFileInfo(path).fileName();
    readProjectKeys(map, *ini, fileName);

    // Layers run from 1 to the first entry without a Path.
    QStringList entries;
    for (int n = 1; n <= kMaxLayers; ++n) {
        const QString section = kLayerSection + QString::number(n);
        // A missing section, a missing Path and a blank one all read as empty. With entries 1, 2
        // and 4 present the run stops at 3, and 4 is not loaded.
        if (textOf(*ini, section, QStringLiteral("Path")).trimmed().isEmpty())
            break;
        entries << section;
    }

    QStringList failures;
    {
        const GisMapLock lock(map);
        struct Entry {
            QString name;
            std::unique_ptr<GisLayer> layer;
            QString failure;
        };
        std::vector<Entry> layers;
        for (const QString &entry : entries) {
            const QString written = textOf(*ini, entry, QStringLiteral("Path")).trimmed();
            // "FILE.gpkg|LAYER" names one layer of a file: the file is found, the layer kept.
            GisLayerSource source = GisLayerSource::parse(written);
            // Only the file part is resolved; the layer part is not a path and must stay out of
            // it.
            source.file = paths::resolve(folder, source.file);
            const QString file = source.text();
            QString name = textOf(*ini, entry, QStringLiteral("Name"));
            if (name.isEmpty())
                name = source.layer.isEmpty() ? paths::splitParts(written).value(paths::splitParts(written).size() - 1) : source.layer;
            try {
                std::unique_ptr<GisLayer> layer = GisLayerFactory::create(file, name);
                if (!layer) {
                    // A null layer is a warning, not a failure, so such an entry alone does not
                    // make open() throw.
                    map.addWarning(QStringLiteral("%1, [%2]: no layer format reads \"%3\"; the entry is skipped")
                                       .arg(fileName, ini->sectionName(entry), written));
                    continue;
                }
                // Set before the parallel step below, so the layer has its configuration path when
                // its open() runs.
                layer->setConfigPath(configFileOf(*ini, entry, folder));
                layers.push_back({name, std::move(layer), {}});
            } catch (const GisError &e) {
                // The failed entry keeps its place with a null layer, so the failures are listed
                // in project order.
                layers.push_back({name, nullptr, e.message()});
            }
        }
        // The files are read side by side; the layers join the map in the project's order.
        QtConcurrent::blockingMap(layers, [](Entry &e) {
            // Each call touches just its own entry. The exception is turned into text here so that
            // it does not leave the mapped function and the other layers still get opened.
            try {
                if (e.layer)
                    e.layer->open();
            } catch (const std::exception &error) {
                e.failure = errorMessage(error);
            }
        });
        for (Entry &e : layers) {
            try {
                // A layer that failed to open is not handed over; it is destroyed with the list. A
                // failure of add() itself is recorded in the same field and collected below.
                if (e.failure.isEmpty())
                    map.add(std::move(e.layer));
            } catch (const GisError &error) {
                e.failure = error.message();
            }
            if (!e.failure.isEmpty())
                failures << QStringLiteral("Layer \"%1\": %2").arg(e.name, e.failure);
        }

        if (ini->hasSection(kHierarchySection)) {
            std::vector<std::pair<QString, QString>> lines;
            for (IniDocument::Entry &e : ini->uniqueEntries(kHierarchySection))
                lines.emplace_back(std::move(e.key), std::move(e.value));
            map.setHierarchy(std::move(lines));
        }

        // The layers are in the map by now, so a side without a readable key keeps the full
        // extent's value. With 0 to 100 both ways and only XMin=10 given, the view is X 10 to 100,
        // Y 0 to 100.
        GisExtent visible = map.extent();
        bool anyKey = false;
        auto readCoordinate = [&](const char *key, double &target) {
            const auto text = ini->value(kProjectSection, QLatin1String(key));
            if (!text)
                return;
            if (const auto v = forms::parseReal(*text)) {
                target = *v;
                // Set for a readable value only: when no key can be used, setInitialExtent() is
                // not called at all.
                anyKey = true;
            } else {
                map.addWarning(QStringLiteral("%1, [%2] %3: the value \"%4\" cannot be read; the default is used")
                                   .arg(fileName, ini->sectionName(kProjectSection), QLatin1String(key), *text));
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
