/*
 * Sets up GDAL once per process, gathers its error messages into objects, and reads the EPSG code
 * or WKT of a coordinate system. A collector installs itself as GDAL's error handler for its
 * lifetime, and epsgCodeOf() uses one to keep its failed attempts quiet.
 */
#include "engine/GisGdal.h"

#include <QStringList>

#include <cpl_conv.h>
#include <gdal.h>
#include <ogr_api.h>
#include <ogr_spatialref.h>

#include <cstring>
#include <memory>
#include <mutex>

namespace gis {

void ensureGdal()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Published datasets stay as they are: no statistics or auxiliary files beside them.
        CPLSetConfigOption("GDAL_PAM_ENABLED", "NO");
        // A shapefile whose .shx is missing is read without writing a new one beside it.
        CPLSetConfigOption("SHAPE_RESTORE_SHX", "NO");
        GDALAllRegister();
    });
}

GdalErrorCollector::GdalErrorCollector()
{
    // GDAL keeps handlers on a per-thread stack, so collectors must be destroyed on the thread
    // that made them, last one first. Passing this lets the static handler find its object.
    CPLPushErrorHandlerEx(&GdalErrorCollector::handler, this);
}

GdalErrorCollector::~GdalErrorCollector()
{
    CPLPopErrorHandler();
}

void CPL_STDCALL GdalErrorCollector::handler(CPLErr level, CPLErrorNum, const char *message)
{
    auto *self = static_cast<GdalErrorCollector *>(CPLGetErrorHandlerUserData());
    if (!self)
        return;
    const QString text = QString::fromUtf8(message ? message : "");
    self->m_messages.push_back(text);
    if (level >= CE_Failure)
        self->m_failures.push_back(text);
}

QString GdalErrorCollector::failures() const
{
    QStringList parts;
    for (const QString &m : m_failures)
        parts << m;
    return parts.join(QStringLiteral("; "));
}

int epsgCodeOf(const OGRSpatialReference *srs)
{
    if (!srs || srs->IsEmpty())
        return 0;
    GdalErrorCollector quiet;
    auto codeOf = [](const OGRSpatialReference &s) {
        const char *authority = s.GetAuthorityName(nullptr);
        const char *code = s.GetAuthorityCode(nullptr);
        if (authority && code && QByteArray(authority).compare("EPSG", Qt::CaseInsensitive) == 0)
            return QByteArray(code).toInt();
        return 0;
    };
    // A code that is not a number converts to 0 and so moves on to the next attempt.
    if (const int code = codeOf(*srs))
        return code;
    // AutoIdentifyEPSG() writes into the object it is called on, so it works on a copy and the
    // caller's system stays unchanged.
    OGRSpatialReference copy(*srs);
    if (copy.AutoIdentifyEPSG() == OGRERR_NONE) {
        if (const int code = codeOf(copy))
            return code;
    }
    std::unique_ptr<OGRSpatialReference> best(srs->FindBestMatch(70));
    return best ? codeOf(*best) : 0;
}

QString wktOf(const OGRSpatialReference *srs)
{
    if (!srs || srs->IsEmpty())
        return {};
    char *wkt = nullptr;
    QString out;
    if (srs->exportToWkt(&wkt) == OGRERR_NONE && wkt)
        out = QString::fromUtf8(wkt);
    // GDAL allocated the buffer, so its own function must free it; null is fine here.
    CPLFree(wkt);
    return out;
}

} // namespace gis
