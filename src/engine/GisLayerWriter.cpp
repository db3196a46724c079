/*
 * Exports a vector layer to a file whose extension picks the GDAL driver. write() builds the
 * output in a temporary folder beside the destination: it settles one geometry type for the layer,
 * creates the fields, then writes one feature per live shape. Once the dataset has closed without
 * errors, the finished files are moved into place and stale side files are deleted. Refusals,
 * failures and cancellation are thrown as GisError, and the temporary folder is removed when
 * write() is left.
 */
#include "engine/GisLayerWriter.h"

#include "engine/GisError.h"
#include "engine/GisGdal.h"
#include "engine/GisLayerVector.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>
#include <optional>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

namespace gis {
namespace {

// Pairs a driver, looked up in GDAL by this exact name, with the side files that write() deletes
// at the destination when the driver made none.
struct Target {
    const char *driver;
    QStringList extraExtensions; // files the driver writes beside the main one
};

std::optional<Target> targetFor(const QString &path)
{
    // The part after the last dot decides, in any letter case: "roads.v2.SHP" gives "shp".
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("shp"))
        return Target{"ESRI Shapefile", {QStringLiteral("shx"), QStringLiteral("dbf"), QStringLiteral("prj"), QStringLiteral("cpg")}};
    if (ext == QLatin1String("mif"))
        return Target{"MapInfo File", {QStringLiteral("mid")}};
    if (ext == QLatin1String("dxf"))
        return Target{"DXF", {}};
    if (ext == QLatin1String("gml"))
        return Target{"GML", {QStringLiteral("xsd")}};
    if (ext == QLatin1String("gpkg"))
        return Target{"GPKG", {}};
    if (ext == QLatin1String("geojson"))
        return Target{"GeoJSON", {}};
    return std::nullopt;
}

OGRFieldType ogrType(GisFieldType t)
{
    // Logical fields are written as integers, and a type not listed here becomes text.
    switch (t) {
    case GisFieldType::Integer:
    case GisFieldType::Logical: return OFTInteger;
    case GisFieldType::Integer64: return OFTInteger64;
    case GisFieldType::Real: return OFTReal;
    case GisFieldType::Date: return OFTDate;
    case GisFieldType::Time: return OFTTime;
    case GisFieldType::DateTime: return OFTDateTime;
    case GisFieldType::String: break;
    }
    return OFTString;
}

/// Number of outer (clockwise) rings of area `i`.
int outerRings(const GisGeometryStore &g, std::uint32_t i)
{
    int outer = 0;
    // A clockwise ring has a negative area, and a ring of zero area counts as outer: areas of -10,
    // 2 and -5 give two. makeGeometry() splits rings by the same test, and the two must stay in
    // step.
    for (std::uint32_t k = 0; k < g.shape(i).partCount; ++k)
        outer += GisGeometryStore::signedArea(g.part(i, k)) <= 0 ? 1 : 0;
    return outer;
}

/// The OGR geometry type a layer of these shape kinds is written as: the single form (point,
/// line, polygon) when every shape fits it, else the multi form.
OGRwkbGeometryType layerGeometryType(const GisLayerVector &layer, bool singleKind, const QString &path)
{
    bool points = false, lines = false, areas = false, multi = false;
    const GisGeometryStore &g = layer.geometry();
    for (std::uint32_t i = 0; i < layer.shapeCount(); ++i) {
        // Deleted shapes are not written, so they must not force the multi form or cause the error
        // about mixed kinds.
        if (layer.isDeleted(i))
            continue;
        switch (layer.shapeType(i)) {
        case GisShapeType::Point: points = true; break;
        case GisShapeType::MultiPoint: points = true; multi = true; break;
        case GisShapeType::Arc: lines = true; multi = multi || g.shape(i).partCount > 1; break;
        case GisShapeType::Polygon: areas = true; multi = multi || outerRings(g, i) > 1; break;
        case GisShapeType::Unknown: break;
        }
    }
    const int kinds = int(points) + int(lines) + int(areas);
    // Formats that can mix kinds do not stop here and get wkbUnknown below.
    if (kinds > 1 && singleKind)
        throw GisError(QStringLiteral("The file \"%1\" cannot hold points, lines and areas together; "
                                      "the layer \"%2\" mixes them").arg(path, layer.name()));
    // Covers a mix of kinds as well as a layer with no shape of a known type, where the count is
    // 0.
    if (kinds != 1)
        return wkbUnknown;
    if (areas)
        return multi ? wkbMultiPolygon : wkbPolygon;
    if (lines)
        return multi ? wkbMultiLineString : wkbLineString;
    return multi ? wkbMultiPoint : wkbPoint;
}

/// Shape `i` as an OGR geometry of its natural form (single where one part or outer ring).
std::unique_ptr<OGRGeometry> makeGeometry(const GisLayerVector &layer, std::uint32_t i)
{
    const GisGeometryStore &g = layer.geometry();
    const auto &s = g.shape(i);
    auto fill = [&](std::uint32_t k, OGRSimpleCurve *curve) {
        const auto pts = g.part(i, k);
        // FALSE skips clearing the new points, since the loop sets each of them.
        curve->setNumPoints(int(pts.size()), FALSE);
        for (std::size_t j = 0; j < pts.size(); ++j)
            curve->setPoint(int(j), pts[j].x(), pts[j].y());
    };
    switch (s.type) {
    case GisShapeType::Point:
        // A point shape without coordinates becomes an empty OGR point.
        if (s.partCount > 0 && !g.part(i, 0).empty())
            return std::make_unique<OGRPoint>(g.part(i, 0)[0].x(), g.part(i, 0)[0].y());
        return std::make_unique<OGRPoint>();
    case GisShapeType::MultiPoint: {
        auto mp = std::make_unique<OGRMultiPoint>();
        // The collection takes ownership of the new point, so it is not deleted here.
        for (const QPointF &p : g.points(i))
            mp->addGeometryDirectly(new OGRPoint(p.x(), p.y()));
        return mp;
    }
    case GisShapeType::Arc: {
        if (s.partCount == 1) {
            auto ls = std::make_unique<OGRLineString>();
            fill(0, ls.get());
            return ls;
        }
        auto ml = std::make_unique<OGRMultiLineString>();
        for (std::uint32_t k = 0; k < s.partCount; ++k) {
            auto *ls = new OGRLineString();
            fill(k, ls);
            ml->addGeometryDirectly(ls);
        }
        return ml;
    }
    case GisShapeType::Polygon: {
        // Outer rings are clockwise, holes counter-clockwise: each outer ring starts a polygon.
        std::vector<std::unique_ptr<OGRPolygon>> polygons;
        for (std::uint32_t k = 0; k < s.partCount; ++k) {
            auto *lr = new OGRLinearRing();
            fill(k, lr);
            // OGR expects a ring's last point to repeat its first; this adds the point where it is
            // missing.
            lr->closeRings();
            const bool outer = GisGeometryStore::signedArea(g.part(i, k)) <= 0;
            // Rings in the order outer, hole, outer give two polygons, the first with the hole. A
            // leading hole also starts a polygon, because back() needs one to exist.
            if (outer || polygons.empty())
                polygons.push_back(std::make_unique<OGRPolygon>());
            polygons.back()->addRingDirectly(lr);
        }
        if (polygons.size() == 1)
            return std::move(polygons.front());
        // A shape without rings also ends here, as an empty multipolygon.
        auto mp = std::make_unique<OGRMultiPolygon>();
        for (auto &p : polygons)
            mp->addGeometryDirectly(p.release());
        return mp;
    }
    case GisShapeType::Unknown: break;
    }
    // The caller then writes a feature with attributes but no geometry.
    return nullptr;
}

} // namespace

bool GisLayerWriter::canWrite(const QString &path)
{
    // Looks at the extension alone; the folder, the driver and the kinds of shape are checked in
    // write().
    return targetFor(path).has_value();
}

void GisLayerWriter::write(const GisLayerVector &layer, const QString &path, const GisWriteProgress &report)
{
    const auto target = targetFor(path);
    if (!target)
        throw GisError(QStringLiteral("Unrecognized file extension"));
    ensureGdal();
    GdalErrorCollector errors;
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    if (!QFileInfo(folder).isDir())
        throw GisError(QStringLiteral("The folder of \"%1\" does not exist").arg(path));
    // Being inside the destination folder, the work folder is on the same file system, so the
    // final step is a plain rename. It is declared before the dataset so that, when an error is
    // thrown, the dataset closes before the folder is deleted.
    QTemporaryDir work(QDir(folder).filePath(QStringLiteral(".%1-XXXXXX").arg(info.completeBaseName())));
    if (!work.isValid())
        throw GisError(QStringLiteral("The file \"%1\" cannot be written: the folder cannot be written to").arg(path));
    // The final file name is used from the start, so that side files named after it already have
    // the right base name.
    const QString tempFile = work.filePath(info.fileName());
    const bool dxf = QString::fromLatin1(target->driver) == QLatin1String("DXF");

    {
        GDALDriver *driver = GetGDALDriverManager()->GetDriverByName(target->driver);
        if (!driver)
            throw GisError(QStringLiteral("The file \"%1\" cannot be written: no %2 writer").arg(path, QLatin1String(target->driver)));
        CPLStringList options;
        if (QString::fromLatin1(target->driver) == QLatin1String("GML")) {
            options.SetNameValue("FORMAT", "GML2");
            options.SetNameValue("SRSNAME_FORMAT", "SHORT");
        }
        GDALDatasetUniquePtr ds(driver->Create(tempFile.toUtf8().constData(), 0, 0, 0, GDT_Unknown, options.List()));
        if (!ds)
            throw GisError(QStringLiteral("The file \"%1\" cannot be written: %2").arg(path, errors.failures()));

        std::unique_ptr<OGRSpatialReference> srs;
        // An EPSG code takes precedence over the WKT text.
        if (layer.epsg() > 0 || !layer.wkt().isEmpty()) {
            srs = std::make_unique<OGRSpatialReference>();
            const bool ok = layer.epsg() > 0 ? srs->importFromEPSG(layer.epsg()) == OGRERR_NONE
                                             : srs->importFromWkt(layer.wkt().toUtf8().constData()) == OGRERR_NONE;
            // A system that cannot be imported is dropped, and the export goes on without one.
            if (!ok)
                srs.reset();
            else
                srs->SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
        }
        const bool singleKind = QString::fromLatin1(target->driver) == QLatin1String("ESRI Shapefile");
        const OGRwkbGeometryType geomType = layerGeometryType(layer, singleKind, path);
        CPLStringList layerOptions;
        if (singleKind)
            layerOptions.SetNameValue("ENCODING", "UTF-8");
        // A shapefile reaches this with wkbUnknown only when no shape has a known type, since
        // mixed kinds have thrown already; it is then created as a point file.
        OGRLayer *out = ds->CreateLayer(info.completeBaseName().toUtf8().constData(), srs.get(),
                                        singleKind && geomType == wkbUnknown ? wkbPoint : geomType, layerOptions.List());
        if (!out)
            throw GisError(QStringLiteral("The file \"%1\" cannot be written: %2").arg(path, errors.failures()));

        // DXF files carry only their own fields.
        std::vector<int> fieldMap(layer.fields().size(), -1);
        if (!dxf) {
            for (std::size_t f = 0; f < layer.fields().size(); ++f) {
                const GisField &gf = layer.fields()[f];
                OGRFieldDefn defn(gf.name.toUtf8().constData(), ogrType(gf.type));
                defn.SetWidth(gf.width);
                defn.SetPrecision(gf.precision);
                if (out->CreateField(&defn) != OGRERR_NONE)
                    throw GisError(QStringLiteral("The file \"%1\" cannot be written: the field \"%2\" cannot be made (%3)")
                                       .arg(path, gf.name, errors.failures()));
                // The new field is the last in the definition, so its index is read back from
                // there. Entries left at -1, as all are for DXF, are skipped when attributes are
                // written.
                fieldMap[f] = out->GetLayerDefn()->GetFieldCount() - 1;
            }
        }

        // MapInfo files need at least one field: a layer without any gets the shape number.
        const bool numberField = !dxf && layer.fields().empty() && QString::fromLatin1(target->driver) == QLatin1String("MapInfo File");
        if (numberField) {
            OGRFieldDefn id("ID", OFTInteger);
            if (out->CreateField(&id) != OGRERR_NONE)
                throw GisError(QStringLiteral("The file \"%1\" cannot be written: %2").arg(path, errors.failures()));
        }

        // Formats of a database (GeoPackage) write one transaction, not one per shape.
        const bool transaction = ds->TestCapability(ODsCTransactions) && ds->StartTransaction() == OGRERR_NONE;
        const GisAttributeTable &attrs = layer.attributes();
        OGRFeatureDefn *defn = out->GetLayerDefn();
        // Deleted shapes are left out of the total as they are out of `done`, so the two meet at
        // the end.
        const std::uint32_t total = layer.liveShapeCount();
        std::uint32_t done = 0;
        const auto tell = [&]() {
            if (report.progress)
                report.progress(done, total);
            // Throwing here is enough to cancel: nothing has been moved yet, so files at the
            // destination are untouched.
            if (report.cancelled && report.cancelled())
                throw GisError(QStringLiteral("The file \"%1\" was not written: the export was cancelled").arg(path));
        };
        tell();
        for (std::uint32_t i = 0; i < layer.shapeCount(); ++i) {
            if (layer.isDeleted(i))
                continue;
            if (++done % kReportEvery == 0)
                tell();
            OGRFeature feature(defn);
            // Numbers start at 1 and keep the gaps of deleted shapes: if shape 1 is deleted,
            // shapes 0 and 2 get 1 and 3.
            if (numberField)
                feature.SetField(0, int(i + 1));
            for (std::size_t f = 0; f < fieldMap.size(); ++f) {
                const int column = fieldMap[f];
                if (column < 0)
                    continue;
                const int fi = int(f);
                if (attrs.isNumeric(fi)) {
                    const double v = attrs.number(i, fi);
                    // NaN marks a missing number and becomes a null field. It must be caught
                    // before the integer conversion below, which is undefined for NaN.
                    if (std::isnan(v))
                        feature.SetFieldNull(column);
                    else if (layer.fields()[f].type == GisFieldType::Real)
                        feature.SetField(column, v);
                    else
                        feature.SetField(column, GIntBig(v));
                } else {
                    // Text is stored by dictionary: the row holds a code, which is the position of
                    // its text in the field's dictionary.
                    feature.SetField(column, attrs.dictionary(fi)[attrs.code(i, fi)].toUtf8().constData());
                }
            }
            std::unique_ptr<OGRGeometry> geom = makeGeometry(layer, i);
            if (geom && srs)
                geom->assignSpatialReference(srs.get());
            // A layer of the multi form takes single shapes as one-part multis.
            if (geom && geomType != wkbUnknown && wkbFlatten(geom->getGeometryType()) != geomType)
                geom.reset(OGRGeometryFactory::forceTo(geom.release(), geomType));
            // The feature takes ownership, hence the release; a null geometry is accepted.
            feature.SetGeometryDirectly(geom.release());
            if (out->CreateFeature(&feature) != OGRERR_NONE)
                throw GisError(QStringLiteral("The file \"%1\" cannot be written: shape %2 was refused (%3)")
                                   .arg(path).arg(i + 1).arg(errors.failures()));
        }
        if (transaction && ds->CommitTransaction() != OGRERR_NONE)
            throw GisError(QStringLiteral("The file \"%1\" cannot be written: %2").arg(path, errors.failures()));
        // Reports the full count and gives a last chance to cancel before the destination is
        // touched.
        tell();
    } // the dataset is closed here, its files complete
    // Drivers may write data while closing, so errors can appear after the last shape. The
    // collector outlives the dataset in order to catch them.
    if (!errors.failures().isEmpty())
        throw GisError(QStringLiteral("The file \"%1\" cannot be written: %2").arg(path, errors.failures()));

    // Move the finished files into place: the main file last, so that it appears only when
    // the files beside it are there.
    const QDir workDir(work.path());
    QStringList made = workDir.entryList(QDir::Files);
    made.removeAll(info.fileName());
    made.append(info.fileName());
    QStringList moved;
    for (const QString &name : made) {
        // For "roads.old.shp" the base name is "roads.old", so "roads.old.dbf" leaves ".dbf".
        const QString suffix = name.mid(info.completeBaseName().size()); // ".dbf" and the like
        const QString dest = QDir(folder).filePath(info.completeBaseName() + suffix);
        // QFile::rename() does not overwrite, so an older file of that name has to go first.
        QFile::remove(dest);
        if (!QFile::rename(workDir.filePath(name), dest)) {
            // Files already moved are taken away again, so that no partial set of new files stays
            // behind.
            for (const QString &m : moved)
                QFile::remove(m);
            throw GisError(QStringLiteral("The file \"%1\" cannot be written to its folder").arg(dest));
        }
        moved << dest;
    }
    // Old side files of the same name that this format does not write would mislead readers.
    for (const QString &ext : target->extraExtensions) {
        const QString dest = QDir(folder).filePath(info.completeBaseName() + QLatin1Char('.') + ext);
        // For example, a layer without a coordinate system may produce no .prj, and one left by an
        // earlier export would give the new shapes the wrong system.
        if (!moved.contains(dest))
            QFile::remove(dest);
    }
}

} // namespace gis
