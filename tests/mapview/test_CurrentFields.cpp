/*
 * Exercises the store that keeps a current and a previous field per layer: lookups that miss,
 * names in differing case, doubled entries and clearing.
 */
#include "projects/uCurrentField.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

TEST(CurrentFields, UnknownLayersGiveEmptyTextsAndChangeNothing)
{
    TCurrentFields fields;
    fields.Add("Finds", "PERIOD");
    // Setting a field for an unknown layer must not add an entry, hence the count of 1 below.
    fields.SetCurrentField("Samples", "TYPE");
    fields.Remove("Samples");
    EXPECT_EQ(fields.Count(), 1);
    EXPECT_EQ(fields.CurrentField("Samples"), "");
    EXPECT_EQ(fields.PreviousField("Samples"), "");
    EXPECT_EQ(fields.CurrentField("Finds"), "PERIOD");
    EXPECT_EQ(fields.PreviousField("Finds"), "");
}

TEST(CurrentFields, SetShiftsCurrentToPreviousOnTheFirstEntryInAnyCase)
{
    TCurrentFields fields;
    fields.Add("allfinds.shp", "");
    fields.Add("ALLFINDS.SHP", "OTHER");
    // The first entry goes from empty to PERIOD to MATERIAL, which leaves PERIOD as its previous
    // field; OTHER stays untouched in the second entry.
    fields.SetCurrentField("AllFinds.shp", "PERIOD");
    fields.SetCurrentField("allfinds.shp", "MATERIAL");
    EXPECT_EQ(fields.CurrentField("allfinds.shp"), "MATERIAL");
    EXPECT_EQ(fields.PreviousField("allfinds.shp"), "PERIOD");

    // Removing takes the first entry away; the second one is found next.
    fields.Remove("ALLFINDS.shp");
    EXPECT_EQ(fields.Count(), 1);
    EXPECT_EQ(fields.CurrentField("allfinds.shp"), "OTHER");
    EXPECT_EQ(fields.PreviousField("allfinds.shp"), "");

    fields.Clear();
    EXPECT_EQ(fields.Count(), 0);
    EXPECT_EQ(fields.CurrentField("allfinds.shp"), "");
}
