// bench_labels [--large] [--runs N] [--keep DIR]
// What labelling the features costs: makes the small (or large) sample dataset (in DIR when
// given, kept for later runs), opens its map with the display's hooks on, and for two views at
// 1280 x 800, the full extent and 1:500 around a feature in the middle, prints the median of N
// draws (ms) with "No Labels" and with "Label Features" chosen, their ratio, the number of
// labels drawn, and whether any two drawn labels overlap (from the places the renderer's label
// allocator gave them). Exits with 2 when labels overlap.
#include "engine/GisLayerVector.h"
#include "engine/GisMap.h"
#include "engine/GisRenderer.h"
#include "projects/uDisplayController.h"
#include "mapview/uMapLabels.h"
#include "projects/DatasetSession.h"
#include "sampledata/SampleDataset.h"

#include "../SampleBenchArgs.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const QSize kSize(1280, 800);

struct Draw {
    double ms = 0;
    std::vector<QRectF> labels;
};

Draw draw(const gis::GisMap &map, const gis::GisExtent &extent)
{
    QImage image(kSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    gis::GisRenderRequest request;
    request.size = kSize;
    request.extent = extent;
    request.hooks = &map.hooks();
    QElapsedTimer clock;
    clock.start();
    gis::GisRenderResult result = gis::GisRenderer::draw(painter, map, request);
    return {clock.nsecsElapsed() / 1e6, std::move(result.labelBoxes)};
}

/// Pairs of boxes that overlap (more than touching edges).
int overlaps(std::vector<QRectF> boxes)
{
    std::sort(boxes.begin(), boxes.end(), [](const QRectF &a, const QRectF &b) { return a.left() < b.left(); });
    int found = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        for (std::size_t j = i + 1; j < boxes.size() && boxes[j].left() < boxes[i].right(); ++j) {
            const QRectF common = boxes[i].intersected(boxes[j]);
            if (common.width() > 1e-9 && common.height() > 1e-9)
                ++found;
        }
    }
    return found;
}

} // namespace

int main(int argc, char **argv)
{
    setBenchEnvironment();
    QApplication app(argc, argv);
    const auto args = readSampleBenchArgs(app.arguments(), "bench_labels", 5);
    if (!args)
        return 1;

    QTemporaryDir temporary;
    const BenchSample sample = makeBenchSample(*args, temporary, "bench_labels");
    if (sample.root.isEmpty())
        return 1;
    const QString &root = sample.root;

    DatasetSession session;
    QObject::connect(&session, &DatasetSession::message, [](const QString &text, bool) {
        std::fprintf(stderr, "bench_labels: %s\n", qPrintable(text));
    });
    if (!session.openMapProject(root + sample.name + ".ini"))
        return 1;
    gis::GisMap &map = session.map();
    TDisplayController &display = session.display();
    display.InstallHooks();
    TMapLabels labels(map);
    const auto *features = dynamic_cast<const gis::GisLayerVector *>(map.find("Features"));
    if (!features || features->shapeCount() == 0) {
        std::fprintf(stderr, "bench_labels: the sample has no features\n");
        return 1;
    }

    // 1:500 on a screen of 96 pixels per inch: a pixel is 500 * 0.0254 / 96 metres.
    const double metresPerPixel = 500 * 0.0254 / 96;
    // Around the middle one of the features drawn.
    std::vector<std::uint32_t> shown;
    const std::vector<std::int16_t> &sections = features->drawSections();
    for (std::uint32_t shape = 0; shape < sections.size(); ++shape) {
        if (sections[shape] >= 0)
            shown.push_back(shape);
    }
    if (shown.empty()) {
        std::fprintf(stderr, "bench_labels: no feature is drawn\n");
        return 1;
    }
    const QPointF centre = features->shapeExtent(shown[shown.size() / 2]).center();
    const double halfWidth = kSize.width() * metresPerPixel / 2, halfHeight = kSize.height() * metresPerPixel / 2;
    const struct {
        const char *name;
        gis::GisExtent extent;
    } views[] = {
        {"full extent", gis::GisRenderer::fitExtent(map.extent(), kSize)},
        {"1:500", {centre.x() - halfWidth, centre.y() - halfHeight, centre.x() + halfWidth, centre.y() + halfHeight}},
    };
    std::printf("%s sample: %u features; %zu of them in the 1:500 view\n", args->large ? "large" : "small",
                features->shapeCount(), features->findShapes(views[1].extent).size());

    TLabelLook none;
    none.choice = TLabelLook::NoLabels;
    TLabelLook featureLabels;
    featureLabels.choice = TLabelLook::LabelFeatures;
    int result = 0;
    for (const auto &view : views) {
        labels.Relabel(none);
        draw(map, view.extent); // the first draw builds the spatial indexes
        std::vector<double> plain, labelled;
        std::size_t drawn = 0;
        int overlapping = 0;
        for (int run = 0; run < args->runs; ++run) {
            labels.Relabel(none);
            plain.push_back(draw(map, view.extent).ms);
            labels.Relabel(featureLabels);
            Draw withLabels = draw(map, view.extent);
            labelled.push_back(withLabels.ms);
            drawn = withLabels.labels.size();
            overlapping = std::max(overlapping, overlaps(withLabels.labels));
        }
        const double p = median(plain), l = median(labelled);
        std::printf("%s, median of %d runs (ms): unlabelled %.1f, labelled %.1f; labelled / unlabelled %.2f; "
                    "%zu labels drawn, %d overlapping pairs\n",
                    view.name, args->runs, p, l, l / p, drawn, overlapping);
        if (overlapping > 0)
            result = 2;
    }
    return result;
}
