#pragma once

// GDAL/OGR set-up and small RAII helpers shared by the engine.

#include <QString>

#include <cpl_error.h>

class OGRSpatialReference;

#include <vector>

namespace gis {

/// Registers GDAL's drivers once and switches off its auxiliary (.aux.xml) files, so that
/// reading a dataset never writes into it. Safe to call any number of times.
void ensureGdal();

/// Collects GDAL's error messages while it lives, instead of printing them; restores the
/// previous handler when destroyed.
class GdalErrorCollector {
public:
    GdalErrorCollector();
    ~GdalErrorCollector();
    GdalErrorCollector(const GdalErrorCollector &) = delete;
    GdalErrorCollector &operator=(const GdalErrorCollector &) = delete;

    /// The collected messages of level CE_Failure or worse, joined by "; " (empty when none).
    QString failures() const;
    /// Every collected message (warnings too).
    const std::vector<QString> &messages() const { return m_messages; }

private:
    static void CPL_STDCALL handler(CPLErr level, CPLErrorNum, const char *message);
    std::vector<QString> m_messages;
    std::vector<QString> m_failures;
};

/// The EPSG code of a coordinate system, identified as well as GDAL can (0 when unknown).
int epsgCodeOf(const OGRSpatialReference *srs);
/// The coordinate system as WKT (empty when none).
QString wktOf(const OGRSpatialReference *srs);

} // namespace gis
