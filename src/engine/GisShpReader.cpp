/*
 * Turns shapefile records into store shapes by walking the index, whose entries give each record's
 * place in the mapped .shp. Before that, read() requires an empty store, asks GisDbfReader about
 * deleted records and compares the index size with the expected count. Each accepted record adds
 * exactly one shape, so shape numbers follow record numbers. Sizes are tested before the bytes
 * they cover are read, and a refusal can come midway, with earlier shapes already stored.
 */
#include "engine/GisShpReader.h"

#include "engine/GisDbfReader.h"

#include <ogr_geometry.h>

#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <vector>

namespace gis {
namespace {

// Index offsets and lengths are big-endian, while the record content read by le32() is
// little-endian.
std::uint32_t be32(const uchar *p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | std::uint32_t(p[3]);
}

std::int32_t le32(const uchar *p)
{
    return std::int32_t(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24);
}

/// The file beside `shp` with `suffix` in either letter case; empty when there is none.
QString sibling(const QString &shp, const char *lower, const char *upper)
{
    // Only the last suffix is dropped: "a.b.shp" looks for "a.b.shx".
    const QFileInfo info(shp);
    const QString stem = info.path() + QLatin1Char('/') + info.completeBaseName();
    for (const char *suffix : {lower, upper}) {
        if (QFileInfo::exists(stem + QLatin1String(suffix)))
            return stem + QLatin1String(suffix);
    }
    return {};
}

/// A mapped file; null data when it cannot be mapped.
struct Mapped {
    QFile file;
    const uchar *data = nullptr;
    qint64 size = 0;
    explicit Mapped(const QString &path) : file(path)
    {
        // A file shorter than the 100-byte header stays unmapped. The mapping lives as long as
        // `file`, so pointers into it must not outlive this object.
        if (!path.isEmpty() && file.open(QIODevice::ReadOnly) && file.size() >= 100) {
            size = file.size();
            data = file.map(0, size);
        }
    }
};

enum : std::int32_t { kNull = 0, kPoint = 1, kArc = 3, kPolygon = 5, kMultiPoint = 8 };

} // namespace

bool GisShpReader::read(const QString &shpPath, GisGeometryStore &store, GisShapeType emptyType, std::uint32_t expectedRecords)
{
    if (store.shapeCount() != 0 || !GisDbfReader::holdsNoDeletedRecord(GisDbfReader::dbfOf(shpPath), expectedRecords))
        return false;
    const Mapped shp(shpPath);
    const Mapped shx(sibling(shpPath, ".shx", ".SHX"));
    // Index entries take 8 bytes after the header: 3 records make 124 bytes.
    if (!shp.data || !shx.data || (shx.size - 100) % 8 != 0 || std::uint64_t((shx.size - 100) / 8) != expectedRecords)
        return false;

    std::vector<QPointF> points;
    std::vector<OGRRawPoint> raw;
    OGRLinearRing ring;
    for (std::uint32_t r = 0; r < expectedRecords; ++r) {
        const uchar *index = shx.data + 100 + 8 * qint64(r);
        // Offsets and lengths count 16-bit words, so 50 means byte 100. Widening before doubling
        // avoids overflow.
        const qint64 offset = qint64(be32(index)) * 2;
        const qint64 length = qint64(be32(index + 4)) * 2;
        // The length leaves out the record's own 8-byte header, hence the extra 8. At least 4
        // bytes are needed to read the type.
        if (offset < 100 || length < 4 || offset + 8 + length > shp.size)
            return false;
        const uchar *content = shp.data + offset + 8;
        const std::int32_t type = le32(content);
        if (type == kNull) {
            store.addShape(emptyType);
            continue;
        }
        if (type == kPoint) {
            if (length < 20)
                return false;
            QPointF p;
            double xy[2];
            // Copied because the mapped bytes need not be aligned for a double.
            std::memcpy(xy, content + 4, sizeof xy);
            p = QPointF(xy[0], xy[1]);
            store.addShape(GisShapeType::Point);
            store.appendPartToLast(&p, 1);
            continue;
        }
        if (type != kArc && type != kPolygon && type != kMultiPoint)
            return false; // measured or 3D shapes, patches
        const bool multiPoint = type == kMultiPoint;
        if (length < (multiPoint ? 40 : 44))
            return false;
        const std::int32_t partCount = multiPoint ? 0 : le32(content + 36);
        const std::int32_t pointCount = le32(content + (multiPoint ? 36 : 40));
        // Points follow the part starts: 2 parts and 5 points begin at 52 and need 132 bytes.
        const qint64 pointsAt = multiPoint ? 40 : 44 + 4 * qint64(partCount);
        if (partCount < 0 || pointCount < 0 || pointsAt + 16 * qint64(pointCount) > length)
            return false;
        if (type == kPolygon && partCount > 1)
            return false; // outer rings and holes are told apart by OGR
        points.resize(std::size_t(pointCount));
        std::memcpy(static_cast<void *>(points.data()), content + pointsAt, 16 * std::size_t(pointCount));
        if (multiPoint) {
            store.addShape(pointCount == 0 ? emptyType : GisShapeType::MultiPoint);
            for (const QPointF &p : points)
                store.appendPartToLast(&p, 1);
            continue;
        }
        // The extra last entry closes the last part: starts 0 and 3 with 5 points give parts of 3
        // and 2.
        std::vector<std::int32_t> starts(std::size_t(partCount) + 1, pointCount);
        for (std::int32_t k = 0; k < partCount; ++k)
            starts[std::size_t(k)] = le32(content + 44 + 4 * qint64(k));
        // Starting at 0 and never falling keeps every start within 0 to pointCount, so the
        // unsigned subtraction below cannot wrap.
        for (std::int32_t k = 0; k < partCount; ++k) {
            if (starts[std::size_t(k)] > starts[std::size_t(k) + 1] || (k == 0 && starts[0] != 0))
                return false;
        }
        if (pointCount == 0 || partCount == 0) {
            store.addShape(emptyType);
            continue;
        }
        if (type == kArc) {
            store.addShape(GisShapeType::Arc);
            for (std::int32_t k = 0; k < partCount; ++k) {
                const auto from = std::uint32_t(starts[std::size_t(k)]);
                const auto n = std::uint32_t(starts[std::size_t(k) + 1]) - from;
                if (n > 0)
                    store.appendPartToLast(points.data() + from, n);
            }
            continue;
        }
        // One ring, clockwise as a shapefile holds an outer ring, in OGR's reckoning.
        raw.resize(std::size_t(pointCount));
        std::memcpy(static_cast<void *>(raw.data()), content + pointsAt, 16 * std::size_t(pointCount));
        ring.setPoints(pointCount, raw.data());
        store.addShape(GisShapeType::Polygon);
        const auto n = std::uint32_t(pointCount);
        // A counter-clockwise ring is handed over backwards: with n = 4, k = 0 fetches point 3.
        if (ring.isClockwise())
            store.appendPartToLast(points.data(), n);
        else
            store.appendPartToLast(n, [&points, n](std::uint32_t k) { return points[n - 1 - k]; });
    }
    return true;
}

} // namespace gis
