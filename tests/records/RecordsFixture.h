#pragma once

// The small sample dataset, written once for a test program, and a session that has it open
// with the attribute-database module on it.

#include "projects/uADOModule.h"
#include "projects/DatasetSession.h"
#include "sampledata/SampleDataset.h"
#include "support/TestSupport.h"

#include "engine/GisLayerVector.h"
#include "engine/GisViewport.h"

#include <gtest/gtest.h>

#include <memory>

namespace recordstest {

struct SampleData {
    QString root;
    QString name;
    QString description;
    sample::SiteModel site;
};

/// The small sample dataset (seed 1), written on first use into a folder that lives as long
/// as the test program.
const SampleData &sampleData();

/// A session with the sample dataset open, its module and a viewport of 800 x 600 pixels that
/// locating zooms, showing the whole map.
class SampleSession : public ::testing::Test {
protected:
    void SetUp() override;

    gis::GisLayerVector &layer(const QString &name);
    /// The highlight layer; null when the map holds none.
    gis::GisLayerVector *highlight();
    /// Live shapes on the highlight layer (0 when there is none).
    int highlighted();

    const sample::SiteModel &site() const { return sampleData().site; }

    DatasetSession session;
    TADOModule module{session};
    gis::GisViewport viewport;
};

} // namespace recordstest
