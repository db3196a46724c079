// bench_display [--large] [--runs N] [--keep DIR]
// What the thematic display costs: makes the small (or large) sample dataset (in DIR when
// given, kept for later runs), opens its map with the finds layer added, and prints the median
// of N runs of each step (ms):
//   draw          a full-extent draw of the map at 1280 x 800, no categories, no hooks
//   landscapes    five landscapes shown on the entity layers (every shape recoloured)
//   classify      the finds classified by Material within those landscapes
//   hooked draw   the full-extent draw with the landscapes shown and the finds classified
//   unhooked draw the same draw with the display's hooks taken off
// and the ratio of the hooked draw to the unhooked one.
#include "engine/GisLayerVector.h"
#include "engine/GisMap.h"
#include "engine/GisRenderer.h"
#include "projects/uDisplayController.h"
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
#include <map>
#include <vector>

namespace {

template <typename F>
double timeMs(F &&step)
{
    QElapsedTimer clock;
    clock.start();
    step();
    return clock.nsecsElapsed() / 1e6;
}

double drawMs(const gis::GisMap &map, const gis::GisPaintHookTable *hooks)
{
    const QSize size(1280, 800);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    gis::GisRenderRequest request;
    request.size = size;
    request.extent = gis::GisRenderer::fitExtent(map.extent(), size);
    request.hooks = hooks;
    return timeMs([&] { gis::GisRenderer::draw(painter, map, request); });
}

} // namespace

int main(int argc, char **argv)
{
    setBenchEnvironment();
    QApplication app(argc, argv);
    const auto args = readSampleBenchArgs(app.arguments(), "bench_display", 5);
    if (!args)
        return 1;
    const int runs = args->runs;
    const bool large = args->large;

    QTemporaryDir temporary;
    const BenchSample sample = makeBenchSample(*args, temporary, "bench_display");
    if (sample.root.isEmpty())
        return 1;
    const QString &root = sample.root;

    DatasetSession session;
    QObject::connect(&session, &DatasetSession::message, [](const QString &text, bool) {
        std::fprintf(stderr, "bench_display: %s\n", qPrintable(text));
    });
    if (!session.openMapProject(root + sample.name + ".ini"))
        return 1;
    gis::GisMap &map = session.map();
    auto owned = std::make_unique<gis::GisLayerVector>(root + "spatialdata/allfinds.shp", "allfinds.shp");
    owned->setUseConfig(false);
    auto *finds = static_cast<gis::GisLayerVector *>(map.add(std::move(owned)));

    session.rememberMapLayers();
    TCurrentFields &fields = session.layerFields();
    TDisplayController &display = session.display();
    display.SetCategoryField("LANDSCAPE");

    // Five landscapes the features hold.
    QStringList landscapes;
    const auto *features = dynamic_cast<const gis::GisLayerVector *>(map.find("Features"));
    for (std::uint32_t s = 0; features && s < features->shapeCount() && landscapes.size() < 5; ++s) {
        const QString value = features->attributeText(s, "LANDSCAPE");
        if (!value.isEmpty() && !landscapes.contains(value))
            landscapes << value;
    }
    std::printf("%s sample: %u features, %u finds; landscapes %s\n", large ? "large" : "small",
                features ? features->shapeCount() : 0u, finds->shapeCount(), qPrintable(landscapes.join(", ")));

    drawMs(map, nullptr); // the first draw builds the spatial indexes
    std::vector<double> plain, apply, classify, hooked, unhooked;
    for (int run = 0; run < runs; ++run) {
        display.ResetCategories(true);
        plain.push_back(drawMs(map, nullptr));
        for (const QString &landscape : landscapes)
            display.AddCategory(landscape, "");
        apply.push_back(timeMs([&] { display.ApplyCategories(true); }));
        // Classified by Material, none before: each run classifies anew.
        fields.Remove("allfinds.shp");
        fields.Add("allfinds.shp", "Material");
        classify.push_back(timeMs([&] { display.ClassifyLayer(*finds, "Material", true); }));
        display.InstallHooks();
        hooked.push_back(drawMs(map, &map.hooks()));
        unhooked.push_back(drawMs(map, nullptr));
        map.hooks().clear();
    }
    const double h = median(hooked), u = median(unhooked);
    std::printf("median of %d runs (ms): draw %.1f, landscapes %.1f, classify %.1f, hooked draw %.1f, unhooked draw %.1f; "
                "hooked / unhooked %.2f\n",
                runs, median(plain), median(apply), median(classify), h, u, h / u);
    return 0;
}
