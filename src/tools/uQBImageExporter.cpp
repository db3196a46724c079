/*
 * Writes a raster file out again as a picture, using a map that has no window. SetSource() opens
 * the file in that map and Execute() renders it to the destination, so both paths must be set
 * before Execute(). A job, when given, receives the progress and can cancel the writing.
 */
#include "tools/uQBImageExporter.h"

#include "engine/GisError.h"
#include "engine/GisImageWriter.h"
#include "engine/GisLayerPixel.h"

TQBGISImageExporter::TQBGISImageExporter()
    : FViewer(std::make_unique<gis::GisMap>()), FBitmap(128, 128, QImage::Format_RGB32)
{
}

TQBGISImageExporter::~TQBGISImageExporter()
{
    // The bitmap first, then the viewer.
    FBitmap = QImage();
    FViewer.reset();
}

void TQBGISImageExporter::SetSource(const QString &path)
{
    FSource = path;
    FViewer->open(path);
}

void TQBGISImageExporter::Execute()
{
    if (FSource.isEmpty() || FDestination.isEmpty() || FViewer->layerCount() != 1)
        return;
    gis::GisLayer *layer = FViewer->layer(0);
    // A copy, because the guard below needs the name after the layer has left the map. Once it is
    // taken out, another Execute() does nothing until SetSource() opens a file again.
    const QString name = layer->name();
    struct RemoveLayer {
        gis::GisMap &map;
        const QString &name;
        ~RemoveLayer() { (void)map.take(name); }
    } remove{*FViewer, name};
    const auto *raster = dynamic_cast<const gis::GisLayerPixel *>(layer);
    if (!raster)
        return;
    gis::GisImageWriteRequest request;
    request.extent = FViewer->extent();
    // One output pixel for each source pixel over the whole extent.
    request.size = QSize(raster->pixelWidth(), raster->pixelHeight());
    request.path = FDestination;
    request.pixelsPerInch = 300;
    if (FJob) {
        concurrency::Job::Context *job = FJob;
        request.busy = [job](int position, int maximum) { job->progress(QString(), position, maximum); };
        request.cancelled = [job]() { return job->cancelled(); };
    }
    // The world's coordinate system goes with the picture (".prj").
    if (FViewer->epsg() == 0 && FViewer->wkt().isEmpty()) {
        FViewer->setEpsg(layer->epsg());
        FViewer->setWkt(layer->wkt());
    }
    QString error;
    if (!gis::GisImageWriter::write(*FViewer, request, &error)) {
        // Asked first, so that a cancelled job ends as cancelled and not with the writer's error.
        if (FJob)
            FJob->throwIfCancelled();
        throw gis::GisError(error);
    }
}

bool GridImageExport(const QString &source, const QString &destination, concurrency::Job::Context *job)
{
    TQBGISImageExporter exporter;
    exporter.SetJob(job);
    exporter.SetSource(source);
    exporter.SetDestination(destination);
    exporter.Execute();
    return true;
}
