// The labels the caption toolbar's choices draw while the display controller shows categories.
#include "mapview/uMapLabels.h"
#include "projects/DisplayScene.h"

using namespace gis;
using displaytest::DisplayScene;

namespace {

TEST_F(DisplayScene, DrawnLabelsFollowTheCaptionChoiceWhileCategoriesShowOrTheBaseMappingIsClassified)
{
    // The numbers the caption choices label by.
    features->addField({"Feature", GisFieldType::String, 10, 0});
    entities->addField({"Entity", GisFieldType::String, 10, 0});
    for (std::uint32_t s = 0; s < 3; ++s)
        features->setAttribute(s, "Feature", QString::number(11 + s));
    entities->setAttribute(0, "Entity", "E7");
    finds->sections().defaultSection().label.field.clear();
    TMapLabels labels(session.map());
    const auto choose = [&](int choice) {
        TLabelLook look;
        look.choice = choice;
        ASSERT_EQ(labels.Relabel(look), TMapLabels::Result::Done);
    };

    // Landscapes shown while the detailed entities are labelled, as a dataset opens.
    choose(TLabelLook::LabelDetailedEntities);
    controller->AddCategory("Field", "clLime");
    controller->AddCategory("Yard", "clRed");
    controller->AddCategory("Road", "clBlue");
    controller->ApplyCategories(true);
    EXPECT_EQ(labelsDrawn(), QStringList{"E7"});
    choose(TLabelLook::LabelFeatures);
    EXPECT_EQ(labelsDrawn(), (QStringList{"11", "12"})) << "the features shown, and no entity numbers";
    choose(TLabelLook::NoLabels);
    EXPECT_EQ(labelsDrawn(), QStringList{});

    // The base mapping classified while it had no labels, then labelled.
    controller->ResetCategories(true);
    controller->ClassifyLayer(*baseMapping, "Phase", false);
    choose(TLabelLook::LabelInterventions);
    EXPECT_EQ(labelsDrawn(), (QStringList{"1", "2"})) << "intervention 0 has no label";
    choose(TLabelLook::NoLabels);
    EXPECT_EQ(labelsDrawn(), QStringList{});
}

} // namespace
