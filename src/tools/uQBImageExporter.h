#pragma once

// The grid image export: a raster layer (an image or a grid) drawn at its own pixel size over
// its whole extent into a TIFF file with a world file, on a map of its own that no window shows.

#include "engine/GisMap.h"

#include <QImage>
#include <QString>

#include <functional>
#include <memory>

/// Busy reports of the export: (0, 0) at the start, (done, total) on the way, (-1, -1) at the end.
using TBusyHandler = std::function<void(int position, int maximum)>;

class TQBGISImageExporter {
public:
    TQBGISImageExporter();
    ~TQBGISImageExporter();
    TQBGISImageExporter(const TQBGISImageExporter &) = delete;
    TQBGISImageExporter &operator=(const TQBGISImageExporter &) = delete;

    /// Where the export's busy reports go (none by default).
    void SetBusyHandler(TBusyHandler handler) { FBusy = std::move(handler); }
    /// Asked between bands of the picture; true stops the export (nothing is left behind).
    void SetCancelled(std::function<bool()> cancelled) { FCancelled = std::move(cancelled); }
    /// Opens `path` as the only layer of the exporter's map. Throws GisError when it cannot.
    void SetSource(const QString &path);
    void SetDestination(const QString &path) { FDestination = path; }
    const QString &Source() const { return FSource; }
    const QString &Destination() const { return FDestination; }
    /// Writes the picture when both paths are set and the source is one raster layer; a vector
    /// source writes nothing. The layer leaves the map afterwards. Throws GisError when the
    /// picture cannot be written (no file is left).
    void Execute();

private:
    QString FSource;
    QString FDestination;
    std::unique_ptr<gis::GisMap> FViewer; ///< the off-screen map
    QImage FBitmap;                       ///< a small drawing surface; the writer draws in bands
    TBusyHandler FBusy;
    std::function<bool()> FCancelled;
};

/// Exports `source` to `destination` with an exporter of its own; busy reports go to `busy`
/// when given. Errors reach the caller (GisError). Returns true.
bool GridImageExport(const QString &source, const QString &destination, const TBusyHandler &busy = {},
                     const std::function<bool()> &cancelled = {});
