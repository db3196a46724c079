#pragma once

// Writes the picture of a part of a map to a TIFF with a world file (and a ".prj" when the
// map's coordinate system is known), drawn band by band so that memory does not grow with
// the size of the picture. The files appear complete or not at all.

#include "engine/GisTypes.h"

#include <QSize>
#include <QString>

#include <functional>

namespace gis {

class GisMap;
class GisPaintHookTable;

struct GisImageWriteRequest {
    GisExtent extent;          ///< the part of the map; stretched to `size` when the shapes differ
    QSize size;                ///< pixels
    QString path;              ///< the TIFF file; the world file is beside it (".tfw")
    double pixelsPerInch = 96; ///< for sizes in twips and points
    const GisPaintHookTable *hooks = nullptr;
    /// Busy reports: (0, 0) at the start, (done, total) rows, (-1, -1) at the end.
    std::function<void(int done, int total)> busy;
    /// Asked between bands; true stops the writing (nothing is left behind).
    std::function<bool()> cancelled;
};

class GisImageWriter {
public:
    /// Writes the picture. Returns false with `error` set when it could not be written or
    /// was cancelled.
    static bool write(const GisMap &map, const GisImageWriteRequest &request, QString *error);

    /// Rows drawn at a time.
    static constexpr int kBandRows = 512;
};

} // namespace gis
