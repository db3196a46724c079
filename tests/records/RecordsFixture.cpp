/*
 * Writes one sample dataset per test program and opens it in a new session, module and viewport
 * for each test. The session has to open first, because the viewport takes its extent from the
 * session's map and the module is then given that viewport. The layer helpers look up layers by
 * name in the same map.
 */
#include "RecordsFixture.h"

#include "engine/GisMap.h"

namespace recordstest {

const SampleData &sampleData()
{
    static testsupport::TempDir *dir = nullptr;
    static SampleData data;
    // The pointer doubles as the "already written" mark. It is set before generating, so a failure
    // is reported once and later calls return what was stored.
    if (!dir) {
        dir = new testsupport::TempDir; // kept until the program ends
        sample::SampleOptions options;
        options.outputDir = dir->path();
        sample::SampleResult result;
        QString error;
        if (!sample::generateSampleDataset(options, &result, &error))
            ADD_FAILURE() << error.toStdString();
        data.root = result.root;
        data.name = options.name;
        data.description = result.description;
        data.site = sample::buildSiteModel(options.seed, options.size);
    }
    return data;
}

void SampleSession::SetUp()
{
    const SampleData &data = sampleData();
    // A failed open ends SetUp, and GoogleTest then skips the test body.
    ASSERT_TRUE(session.open(data.root, data.name, data.description));
    viewport.setSize(QSize(800, 600));
    viewport.showWhole(session.map().extent());
    module.setViewport(&viewport);
}

gis::GisLayerVector &SampleSession::layer(const QString &name)
{
    auto *found = dynamic_cast<gis::GisLayerVector *>(session.map().find(name));
    if (!found)
        throw std::runtime_error("no vector layer " + name.toStdString());
    return *found;
}

gis::GisLayerVector *SampleSession::highlight()
{
    for (const auto &l : session.map().layers())
        if (l->name() == QLatin1String("Highlighted"))
            return dynamic_cast<gis::GisLayerVector *>(l.get());
    return nullptr;
}

int SampleSession::highlighted()
{
    gis::GisLayerVector *h = highlight();
    return h ? int(h->liveShapeCount()) : 0;
}

} // namespace recordstest
