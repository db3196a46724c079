#pragma once

// A small excavation database made for the feature record window's cases, opened on a session
// with the database module on it.
//
// Feature 10 (photographs, no sections): group 11 (rank 2, "Ditch", "Roman") with two narrative
// rows and two dated finds in context 102, context 101 without finds, one sample; group 12
// (rank, interpretation and date Null) with a comment that holds RTF control characters and an
// undated find; group 13 (rank -1) with a dated find the chart leaves out.
// Feature 20 (HasPhotos Null, sections): no narrative. Feature 99 is not in the database.

#include "projects/uADOModule.h"
#include "projects/DatasetSession.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace recordstest {

/// The comment of group 12, as the database holds it.
QString controlCharacterComment();

class FeatureSession : public ::testing::Test {
protected:
    void SetUp() override;

    testsupport::TempDir dir;
    DatasetSession session;
    TADOModule module{session};
};

} // namespace recordstest
