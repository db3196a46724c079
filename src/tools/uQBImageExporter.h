#pragma once

// The grid image export: a raster layer (an image or a grid) drawn at its own pixel size over
// its whole extent into a TIFF file with a world file, on a map of its own that no window shows.
// Run as a job (the layer export's), it reports to the job and stops when the job is cancelled.

#include "common/Job.h"
#include "engine/GisMap.h"

#include <QImage>
#include <QString>

#include <memory>

class TQBGISImageExporter {
public:
    TQBGISImageExporter();
    ~TQBGISImageExporter();
    TQBGISImageExporter(const TQBGISImageExporter &) = delete;
    TQBGISImageExporter &operator=(const TQBGISImageExporter &) = delete;

    /// The job the export runs in (none by default): its reports go there as the job's
    /// progress, (0, 0) at the start, (rows done, rows) on the way, (-1, -1) at the end; its
    /// cancel is seen between bands of the picture and stops the export (nothing is left).
    void SetJob(concurrency::Job::Context *job) { FJob = job; }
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
    concurrency::Job::Context *FJob = nullptr;
};

/// Exports `source` to `destination` with an exporter of its own, in `job` when given (see
/// SetJob). Errors reach the caller (GisError); a cancelled export throws
/// concurrency::JobCancelled. Returns true.
bool GridImageExport(const QString &source, const QString &destination, concurrency::Job::Context *job = nullptr);
