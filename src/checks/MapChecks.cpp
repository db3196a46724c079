// The checks of the map against the database and the category tree: the layers' files, the
// shapes of the features and interventions, and the category values the tree names.
#include "checks/CheckRun.h"

#include "categories/uLegendTree.h"
#include "categories/uTreeFileReader.h"
#include "common/IniDocument.h"
#include "common/uPathResolver.h"
#include "engine/GisGdal.h"

#include <QDir>
#include <QFileInfo>

#include <gdal.h>
#include <ogr_api.h>

#include <cmath>
#include <memory>

namespace checks {
namespace {

// Layer names are compared with these exactly, letter case included.
const QString kFeatures = QStringLiteral("Features");
const QString kEntities = QStringLiteral("Detailed Entities");
const QString kBaseMapping = QStringLiteral("Archaeological base mapping");
const QString kFeatureField = QStringLiteral("Feature");
const QString kInterventionField = QStringLiteral("Context_ID");
const QString kLayerSection = QStringLiteral("TatukGIS Layer");

struct DatasetCloser {
    // The handle calls this on each way out of a method, exceptions included, and not for a null
    // dataset.
    void operator()(void *dataset) const { GDALClose(dataset); }
};
using DatasetHandle = std::unique_ptr<void, DatasetCloser>;

/// A category value as a number, when it is one (a shapefile may keep 12 as "12.000").
std::optional<double> numeric(const QString &text)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok && std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

// The field is lower-cased, so "Feature" and "FEATURE" share a key; the file is not, so callers
// must pass the same spelling of the path throughout. m_layerValues and m_missingFields both use
// this key.
QString layerKey(const QString &file, const QString &field) { return file + QLatin1Char('\n') + field.toLower(); }

/// The numbers of a field's texts, in order, each once (texts that are no whole number are
/// left out; 0 too when `skipZero`).
std::vector<qint64> numbersOf(const std::vector<QString> &texts, bool skipZero)
{
    // The texts "12.000", "7", "12" and "12.5" give 12 and 7: the set drops the repeated 12, the
    // vector keeps the order of first appearance, and 12.5 is no whole number. An empty text is
    // left out as well.
    std::vector<qint64> out;
    std::unordered_set<qint64> seen;
    for (const QString &t : texts) {
        const auto v = numeric(t);
        if (!v || std::floor(*v) != *v || (skipZero && *v == 0))
            continue;
        if (seen.insert(qint64(*v)).second)
            out.push_back(qint64(*v));
    }
    return out;
}

} // namespace

void CheckRun::readProject()
{
    QString error;
    const std::optional<IniDocument> ini = IniDocument::load(m_source.projectFile, IniDocument::RepeatedSections::Joined, &error);
    // Without the project file there is no list of layers to check, so this ends the whole check
    // instead of being one problem of it.
    if (!ini)
        throw DatasetUnreadable(QStringLiteral("The project file %1 cannot be read: %2").arg(QDir::toNativeSeparators(m_source.projectFile), error));
    const QString folder = QFileInfo(m_source.projectFile).absolutePath();
    // Layer sections are numbered from 1, and the first one without a path ends the list. With
    // sections 1, 2 and 4 the reading stops at 3.
    for (int n = 1;; ++n) {
        const QString section = kLayerSection + QString::number(n);
        const QString written = ini->value(section, QStringLiteral("Path")).value_or(QString()).trimmed();
        if (written.isEmpty())
            break;
        QString name = ini->value(section, QStringLiteral("Name")).value_or(QString());
        if (name.isEmpty())
            name = paths::splitParts(written).value(paths::splitParts(written).size() - 1);
        const QString file = paths::resolve(folder, written);
        // A missing file is only noted here, by an empty `file`; readMap() reports it, with the
        // path as the project writes it.
        m_layers.push_back({name, written, QFileInfo(file).isFile() ? file : QString()});
    }

    // The category tree: as the session holds it, else from its file.
    if (m_source.treeRecords) {
        m_tree = *m_source.treeRecords;
        m_treeRead = true;
        return;
    }
    TLegendTree tree;
    const treefile::TLoadResult loaded = treefile::LoadFromFile(m_source.treeFile, tree);
    if (!loaded) {
        // The check goes on with m_tree empty, so readMap() and checkCategoryTree() simply find no
        // nodes to look at.
        report(kinds::CategoryTreeUnreadable, QStringLiteral("File %1").arg(QFileInfo(m_source.treeFile).fileName()), loaded.message);
        return;
    }
    // The records are copied out because `tree` ends with this method. Nodes without a record have
    // no category to check.
    TLegendTree::Walk(tree.Root(), [this](const TLegendNode &node) {
        if (node.Record)
            m_tree.push_back(*node.Record);
        return true;
    });
    m_treeRead = true;
}

// Opens the file's first layer and passes the texts of one shape after another to `shape`, in the
// order of `fields`. Problems go through report(), which makes the method usable on readMap()'s
// thread. Cancelling leaves it by exception.
bool CheckRun::readShapes(const QString &layer, const QString &file, const QStringList &fields,
                          const std::function<void(const QStringList &values)> &shape, QStringList *missingFields)
{
    gis::ensureGdal();
    // Stays in place for the whole reading: its failures explain a file that does not open, and
    // later one that breaks off.
    gis::GdalErrorCollector errors;
    const QByteArray path = QFile::encodeName(file);
    DatasetHandle dataset(GDALOpenEx(path.constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
    // The layer belongs to the dataset and is valid only while `dataset` is held. A file that
    // opens but has no layer is treated like one that does not open.
    OGRLayerH source = dataset ? GDALDatasetGetLayer(dataset.get(), 0) : nullptr;
    if (!source) {
        const QString why = errors.failures();
        report(kinds::LayerFileUnreadable, QStringLiteral("Layer \"%1\"").arg(layer),
               QStringLiteral("%1 cannot be read%2").arg(QDir::toNativeSeparators(file), why.isEmpty() ? QString() : QStringLiteral(": ") + why));
        return false;
    }
    OGRFeatureDefnH definition = OGR_L_GetLayerDefn(source);
    std::vector<int> indices;
    for (const QString &field : fields) {
        // A field that is not there keeps its place with index -1, so the values below still line
        // up with `fields`. GDAL compares field names without regard to case.
        const int index = OGR_FD_GetFieldIndex(definition, field.toUtf8().constData());
        indices.push_back(index);
        if (index < 0 && missingFields)
            *missingFields << field;
    }
    // Only the fields asked for are read: no geometry, no other attribute.
    std::vector<QByteArray> ignoredNames;
    // If a file has fields A, B and C and only B is asked for, A and C are named here. Skipping
    // them and the geometry saves most of the work on large layers.
    for (int i = 0; i < OGR_FD_GetFieldCount(definition); ++i) {
        if (std::find(indices.begin(), indices.end(), i) == indices.end())
            ignoredNames.push_back(OGR_Fld_GetNameRef(OGR_FD_GetFieldDefn(definition, i)));
    }
    ignoredNames.push_back("OGR_GEOMETRY");
    ignoredNames.push_back("OGR_STYLE");
    // These pointers lead into `ignoredNames`, which therefore has to be complete and stay alive
    // until the call below. The null at the end closes the list for GDAL.
    std::vector<const char *> ignored;
    for (const QByteArray &n : ignoredNames)
        ignored.push_back(n.constData());
    ignored.push_back(nullptr);
    OGR_L_SetIgnoredFields(source, ignored.data());

    OGR_L_ResetReading(source);
    QStringList values;
    qint64 count = 0;
    // Each feature returned is owned by this loop and must be destroyed.
    while (OGRFeatureH feature = OGR_L_GetNextFeature(source)) {
        values.clear();
        // A missing, unset or null field gives an empty text, so `values` has one entry for each
        // of `fields`.
        for (int index : indices)
            values << (index >= 0 && OGR_F_IsFieldSetAndNotNull(feature, index) ? QString::fromUtf8(OGR_F_GetFieldAsString(feature, index)).trimmed()
                                                                                 : QString());
        // The texts are copies by now. Destroying the feature before calling `shape` means that an
        // exception from there leaks nothing.
        OGR_F_Destroy(feature);
        shape(values);
        // The low 14 bits are zero once in 16384 shapes, which keeps the cost of asking small.
        if ((++count & 0x3FFF) == 0)
            throwIfCancelled();
    }
    // The loop ends in the same way at the last shape and at a read error; only the collected
    // messages tell them apart. A file read in part is reported but still returns true, and the
    // shapes read so far are used.
    const QString why = errors.failures();
    if (!why.isEmpty()) {
        report(kinds::LayerFileUnreadable, QStringLiteral("Layer \"%1\"").arg(layer),
               QStringLiteral("%1 could be read only in part: %2").arg(QDir::toNativeSeparators(file), why));
    }
    return true;
}

// Works in three stages: it lists the files and fields needed by the project's layers, adds those
// the tree needs, then reads the files. It runs beside readRecords(), so the members it fills must
// not be touched elsewhere until run() has joined it, and its problems wait in m_mapProblems.
void CheckRun::readMap()
{
    // What is read of each file: the fields the checks and the tree's category values need.
    struct FileUse {
        QString layer;        ///< as the user knows it
        QString file;
        QStringList fields;
    };
    std::vector<FileUse> uses;
    const auto useOf = [&uses](const QString &layer, const QString &file) -> FileUse & {
        // One entry per file, however many layers or nodes use it, keeps a file from being read
        // twice. The first name given to it is the one reported.
        for (FileUse &u : uses) {
            if (u.file == file)
                return u;
        }
        // Adding an entry can move the others, so a reference from an earlier call must not be
        // used after this.
        uses.push_back({layer, file, {}});
        return uses.back();
    };
    const auto addField = [](FileUse &use, const QString &field) {
        // The first spelling wins. The project's layers are entered before the tree's fields, so
        // "Feature" and "Context_ID" stand in this spelling, which the exact searches further down
        // depend on.
        if (!use.fields.contains(field, Qt::CaseInsensitive))
            use.fields << field;
    };
    // These point into m_layers, which must not change while the method runs. They stay null when
    // the layer is not named or its file is missing.
    const ProjectLayer *features = nullptr;
    const ProjectLayer *baseMapping = nullptr;
    for (const ProjectLayer &layer : m_layers) {
        if (layer.file.isEmpty()) {
            report(kinds::LayerFileMissing, QStringLiteral("Layer \"%1\"").arg(layer.name),
                   QStringLiteral("the project names %1, which is not there").arg(layer.written));
            continue;
        }
        // Entered even if no field is wanted, so that the file is at least opened once to see
        // whether it can be read.
        FileUse &use = useOf(layer.name, layer.file);
        if (layer.name == kFeatures) {
            features = &layer;
            addField(use, kFeatureField);
        } else if (layer.name == kBaseMapping) {
            baseMapping = &layer;
            addField(use, kInterventionField);
        }
    }
    for (const QString &fixed : {kFeatures, kBaseMapping}) {
        // Only a layer the project does not name at all is meant: one that is named but has no
        // file was reported in the loop above.
        const bool named = std::any_of(m_layers.begin(), m_layers.end(), [&](const ProjectLayer &l) { return l.name == fixed; });
        if (!named)
            report(kinds::LayerFileMissing, QStringLiteral("Layer \"%1\"").arg(fixed), QStringLiteral("the project file names no such layer"));
    }

    // The layers the tree names: a layer of the project (by name or file name), else a file
    // of the dataset's "spatialdata" folder.
    m_treeLayers.clear();
    for (const TMyRec &rec : m_tree) {
        if (rec.LayerRef.isEmpty()) {
            // A node that names no layer speaks of the features and the detailed entities alike,
            // so its field is read from both.
            if (!rec.FieldName.isEmpty() && !rec.CategoryValue.isEmpty()) {
                for (const ProjectLayer &layer : m_layers) {
                    if ((layer.name == kFeatures || layer.name == kEntities) && !layer.file.isEmpty())
                        addField(useOf(layer.name, layer.file), rec.FieldName);
                }
            }
            continue;
        }
        // Many nodes can share a reference; it is resolved, and if need be reported, only for the
        // first of them.
        if (m_treeLayers.contains(rec.LayerRef))
            continue;
        const QStringList parts = paths::splitParts(rec.LayerRef);
        const QString fileName = parts.value(parts.size() - 1);
        QString file;
        QString name = fileName;
        bool found = false;
        for (const ProjectLayer &layer : m_layers) {
            // Only the last part of the reference is compared: with the layer's name exactly, with
            // its file names in any letter case.
            if (layer.name == fileName || QFileInfo(layer.written).fileName().compare(fileName, Qt::CaseInsensitive) == 0 ||
                QFileInfo(layer.file).fileName().compare(fileName, Qt::CaseInsensitive) == 0) {
                // Counts as found even if the layer's file is missing. That was reported with the
                // project's layers, so neither the folder search nor a second problem follows.
                found = true;
                file = layer.file;
                name = layer.name;
                break;
            }
        }
        if (!found) {
            const std::optional<QString> path = paths::resolveInside(m_source.root, QStringLiteral("spatialdata/") + rec.LayerRef);
            if (path && QFileInfo(*path).isFile())
                file = *path;
            else
                report(kinds::LayerFileMissing, QStringLiteral("Layer \"%1\"").arg(rec.LayerRef),
                       QStringLiteral("the category tree's node \"%1\" names it, but neither the project nor the spatialdata folder holds it")
                           .arg(rec.Caption));
        }
        // An empty file is stored too: it stops the next node from searching again and tells
        // checkCategoryTree() to leave these nodes out.
        m_treeLayers.insert(rec.LayerRef, file);
        if (!file.isEmpty())
            useOf(name, file);
    }
    // A second pass, because the first one skips a node whose reference is already resolved, while
    // the field of that node is still needed.
    for (const TMyRec &rec : m_tree) {
        if (!rec.LayerRef.isEmpty() && !rec.FieldName.isEmpty() && !rec.CategoryValue.isEmpty()) {
            const QString file = m_treeLayers.value(rec.LayerRef);
            // The file has its entry by now, so the name passed here does not replace the one it
            // was entered with.
            if (!file.isEmpty())
                addField(useOf(rec.LayerRef, file), rec.FieldName);
        }
    }

    // Read every file once.
    std::vector<QString> &featureShapes = m_featureShapes;
    std::vector<QString> &interventionShapes = m_interventionShapes;
    bool &featuresReadable = m_featuresReadable;
    bool &baseReadable = m_baseReadable;
    for (const FileUse &use : uses) {
        throwIfCancelled();
        // No field is wanted of this file, so opening it is the whole test. Raster layers are
        // accepted here as well, and the file does not enter m_readFiles.
        if (use.fields.isEmpty()) {
            gis::ensureGdal();
            gis::GdalErrorCollector errors;
            DatasetHandle dataset(GDALOpenEx(QFile::encodeName(use.file).constData(), GDAL_OF_VECTOR | GDAL_OF_RASTER | GDAL_OF_READONLY,
                                             nullptr, nullptr, nullptr));
            if (!dataset) {
                const QString why = errors.failures();
                report(kinds::LayerFileUnreadable, QStringLiteral("Layer \"%1\"").arg(use.layer),
                       QStringLiteral("%1 cannot be read%2").arg(QDir::toNativeSeparators(use.file), why.isEmpty() ? QString() : QStringLiteral(": ") + why));
            }
            continue;
        }
        // The position of the feature number among the values of a shape, or -1 when this is not
        // the file of "Features". `baseIndex` does the same for the base mapping.
        const int featureIndex = features && use.file == features->file ? int(use.fields.indexOf(kFeatureField)) : -1;
        const int baseIndex = baseMapping && use.file == baseMapping->file ? int(use.fields.indexOf(kInterventionField)) : -1;
        std::vector<QSet<QString> *> sets;
        for (const QString &field : use.fields)
            sets.push_back(&m_layerValues[layerKey(use.file, field)]);
        QStringList missing;
        const bool readable = readShapes(use.layer, use.file, use.fields, [&](const QStringList &values) {
            for (qsizetype i = 0; i < values.size(); ++i) {
                // The numbers of features and interventions go to lists of their own, one entry
                // per shape, for checkPlan().
                if (qsizetype(i) == featureIndex)
                    featureShapes.push_back(values[i]);
                else if (qsizetype(i) == baseIndex)
                    interventionShapes.push_back(values[i]);
                else
                    sets[std::size_t(i)]->insert(values[i]);
            }
        }, &missing);
        if (readable) {
            // checkCategoryTree() judges only files entered here; one that could not be read would
            // make its categories look unused.
            m_readFiles.insert(use.file);
            for (const QString &field : missing)
                m_missingFields.insert(layerKey(use.file, field));
        }
        // A missing field counts as not readable. Otherwise checkPlan() would report every feature
        // in the database as lacking a shape, on top of the one problem reported below.
        if (featureIndex >= 0)
            featuresReadable = readable && !missing.contains(kFeatureField);
        if (baseIndex >= 0)
            baseReadable = readable && !missing.contains(kInterventionField);
        if (readable && featureIndex >= 0 && missing.contains(kFeatureField))
            report(kinds::LayerFileUnreadable, QStringLiteral("Layer \"%1\"").arg(use.layer), QStringLiteral("its shapes carry no field Feature"));
        if (readable && baseIndex >= 0 && missing.contains(kInterventionField))
            report(kinds::LayerFileUnreadable, QStringLiteral("Layer \"%1\"").arg(use.layer), QStringLiteral("its shapes carry no field Context_ID"));
    }
    // The features' and interventions' own numbers count for a category of the tree by them.
    const auto byField = [this](const QString &field) {
        // Asked first because the copy made by `keep` can be large and serves only a tree that has
        // such a category.
        return std::any_of(m_tree.begin(), m_tree.end(), [&field](const TMyRec &rec) {
            return !rec.CategoryValue.isEmpty() && rec.FieldName.compare(field, Qt::CaseInsensitive) == 0;
        });
    };
    const auto keep = [this](const ProjectLayer *layer, const QString &field, const std::vector<QString> &values) {
        QSet<QString> &set = m_layerValues[layerKey(layer->file, field)];
        for (const QString &v : values)
            set.insert(v);
    };
    // With a node for Feature = 12, carried() looks for "12" in m_layerValues, but the reading
    // above put the number into m_featureShapes only. This copies it over.
    if (features && featuresReadable && byField(kFeatureField))
        keep(features, kFeatureField, featureShapes);
    if (baseMapping && baseReadable && byField(kInterventionField))
        keep(baseMapping, kInterventionField, interventionShapes);
}

// Compares the numbers on the map with those in the database, in both directions. Each comparison
// needs both sides to have been read, since an unread side would look empty and make the whole
// other side a problem.
void CheckRun::checkPlan()
{
    const std::vector<QString> &featureShapes = m_featureShapes;
    const std::vector<QString> &interventionShapes = m_interventionShapes;
    const bool featuresReadable = m_featuresReadable;
    const bool baseReadable = m_baseReadable;

    // Interventions and their shapes (evaluation trenches carry Context_ID 0).
    if (baseReadable) {
        const std::vector<qint64> shapes = numbersOf(interventionShapes, true);
        // The set answers whether a number is on the map; the vector beside it keeps the problems
        // in the order of the shapes.
        const std::unordered_set<qint64> onPlan(shapes.begin(), shapes.end());
        if (m_contextsRead) {
            for (qint64 n : m_interventionList) {
                if (onPlan.count(n))
                    continue;
                // Follows intervention to group to feature. If context 57 is in group 9 and group
                // 9 in feature 3, the problem names feature 3 and opens its record. A break
                // anywhere in the chain leaves `feature` at 0.
                const auto group = m_groupOf.find(n);
                const auto owner = group == m_groupOf.end() ? m_featureOf.end() : m_featureOf.find(group->second);
                const qint64 feature = owner == m_featureOf.end() ? 0 : owner->second;
                // The feature must also be in the feature table, or there would be no record
                // window to lead to.
                const bool known = feature && m_features.count(feature);
                report(kinds::InterventionWithoutShape, QStringLiteral("Intervention %1").arg(n),
                       known ? QStringLiteral("of feature %1: no shape carries Context_ID %2").arg(feature).arg(n)
                             : QStringLiteral("no shape carries Context_ID %1").arg(n),
                       known ? Target::FeatureRecord : Target::None, feature);
            }
            for (qint64 n : shapes) {
                // Both cases are the same kind of problem; an entry in m_fillOf only decides which
                // explanation is given.
                if (!m_interventions.count(n))
                    report(kinds::ShapeWithoutIntervention, QStringLiteral("Context_ID %1").arg(n),
                           m_fillOf.count(n) ? QStringLiteral("context %1 is a deposit, not an intervention").arg(n)
                                             : QStringLiteral("no context %1 is in the database").arg(n),
                           Target::LocateIntervention, n);
            }
        }
    }
    throwIfCancelled();
    if (featuresReadable && m_featuresRead) {
        // Unlike Context_ID above, a 0 is kept here, so a shape with Feature 0 is reported unless
        // the table holds a feature 0.
        const std::vector<qint64> shapes = numbersOf(featureShapes, false);
        const std::unordered_set<qint64> onPlan(shapes.begin(), shapes.end());
        std::unordered_set<qint64> told;
        for (qint64 n : m_featureList) {
            // The feature list may repeat a number, and `told` limits it to one problem. The
            // shapes below need no such set, as numbersOf() has removed repeats.
            if (!onPlan.count(n) && told.insert(n).second)
                report(kinds::FeatureWithoutShape, QStringLiteral("Feature %1").arg(n), QStringLiteral("no shape carries Feature %1").arg(n),
                       Target::FeatureRecord, n);
        }
        for (qint64 n : shapes) {
            if (!m_features.count(n))
                report(kinds::ShapeWithoutFeature, QStringLiteral("Feature %1 (shape)").arg(n),
                       QStringLiteral("the feature table holds no feature %1").arg(n), Target::LocateFeature, n);
        }
    }
}

void CheckRun::checkCategoryTree()
{
    // A value counts as carried when a shape of the node's layer (the entity layers for a
    // node that names none) carries it, as text or as the same number.
    const auto carried = [this](const QString &file, const QString &field, const QString &value) {
        const QSet<QString> &values = m_layerValues[layerKey(file, field)];
        // The plain text is tried first, which is a quick lookup and settles values such as "pit".
        // Only a number goes on to the scan below, where "12" in the tree matches "12.000" in the
        // file.
        if (values.contains(value))
            return true;
        const auto number = numeric(value);
        if (!number)
            return false;
        // A carried value that is no number gives an empty optional, which never equals `number`.
        return std::any_of(values.begin(), values.end(), [&](const QString &v) { return numeric(v) == number; });
    };
    for (const TMyRec &rec : m_tree) {
        throwIfCancelled();
        // Without both a field and a value a node states nothing that a shape could carry.
        if (rec.FieldName.isEmpty() || rec.CategoryValue.isEmpty())
            continue;
        // For a node without a layer reference it is enough that one of these layers carries the
        // value.
        std::vector<std::pair<QString, QString>> layers; // name, file
        if (rec.LayerRef.isEmpty()) {
            for (const ProjectLayer &layer : m_layers) {
                if (layer.name == kFeatures || layer.name == kEntities)
                    layers.emplace_back(layer.name, layer.file);
            }
        } else {
            layers.emplace_back(rec.LayerRef, m_treeLayers.value(rec.LayerRef));
        }
        bool anyRead = false;
        bool found = false;
        QStringList names;
        for (const auto &[name, file] : layers) {
            if (file.isEmpty() || !m_readFiles.contains(file))
                continue; // missing or unreadable: told already
            // Named before the test for the field, so that the message for a missing field can say
            // which layers were looked at.
            names << QStringLiteral("\"%1\"").arg(name);
            if (m_missingFields.contains(layerKey(file, rec.FieldName)))
                continue;
            // Stays false only if every layer that was read lacks the field, which chooses the
            // second message. If "Features" has the field and "Detailed Entities" does not, the
            // first message is used and names both.
            anyRead = true;
            if (carried(file, rec.FieldName, rec.CategoryValue)) {
                found = true;
                break;
            }
        }
        // No names means that none of the node's layers could be read. Nothing can be said of the
        // value then, and the cause has been reported.
        if (found || names.isEmpty())
            continue;
        report(kinds::CategoryValueUnused, QStringLiteral("Category \"%1\"").arg(rec.Caption),
               anyRead ? QStringLiteral("no shape of %1 carries %2 = %3").arg(names.join(QStringLiteral(" or ")), rec.FieldName, rec.CategoryValue)
                       : QStringLiteral("%1 has no field %2").arg(names.join(QStringLiteral(" or ")), rec.FieldName));
    }
}

} // namespace checks
