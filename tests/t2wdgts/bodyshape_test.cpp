// The paper doll: its places, the body picture of each race and sex, and
// the bounds that keep a race, sex or equipment location inside its table.
#include "t2wdgts/bodyshape.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "harness/headless.h"

TEST(BodyShapeTest, TwelvePlacesEachFourPixelsBelowItsTableRow) {
    struct Row {
        int32_t x, y;
        uint32_t mask;
        int32_t placeholder;
    };
    // The table as written, before the doll's top margin.
    const Row rows[kDollPlaceCount] = {
        {7, 4, 64, 44},       {161, 44, 512, 39},    {7, 44, 4096, 42},     {42, 149, 8192, 45},
        {126, 149, 8192, 45}, {7, 130, 128, 43},     {161, 92, 34879, 46},  {161, 126, 34879, 47},
        {42, 221, 256, 41},   {161, 160, 131072, 37}, {161, 4, 16384, 38},  {7, 87, 1024, 40},
    };
    ASSERT_EQ(BodyShape::PlaceCount(), 12);
    for (int32_t i = 0; i < BodyShape::PlaceCount(); ++i) {
        const DollPlace& place = BodyShape::Place(i);
        EXPECT_EQ(place.x, rows[i].x) << i;
        EXPECT_EQ(place.y, rows[i].y + 4) << i;
        EXPECT_EQ(place.mask, rows[i].mask) << i;
        EXPECT_EQ(place.placeholder, rows[i].placeholder) << i;
        // Every cell lies inside the doll.
        EXPECT_LE(place.x + 32, BodyShape::kWidth) << i;
        EXPECT_LE(place.y + 32, BodyShape::kHeight) << i;
    }
}

TEST(BodyShapeTest, PlacesTakeTheirItemClasses) {
    struct Case {
        int32_t place, location;
        bool accepts;
    };
    const Case cases[] = {
        {0, 6, true},    // helm
        {0, 9, false},   // armour on the head
        {3, 13, true},   {4, 13, true},  // either hand's ring
        {6, 0, true},    {6, 2, true},   {6, 11, true},  {6, 15, true},  // held things
        {7, 5, true},    {7, 13, false}, {7, 17, false},
        {9, 17, true},   // ammunition
        {6, -1, false},  {6, 32, false}, {6, 47, false}, {9, 49, false},  // no bit, never
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlaceAccepts(BodyShape::Place(c.place).mask, c.location), c.accepts)
            << "place " << c.place << ", location " << c.location;
}

TEST(BodyShapeTest, EachRaceAndSexHasItsBodyAndOthersTakeTheNearest) {
    const int32_t items[kRaceCount][kSexCount] = {{35, 36}, {37, 38}, {43, 44}, {39, 40}, {41, 42}, {45, 46}};
    for (int32_t race = 0; race < kRaceCount; ++race)
        for (int32_t sex = 0; sex < kSexCount; ++sex) EXPECT_EQ(BodyShape::BodyItem(race, sex), items[race][sex]);
    EXPECT_EQ(BodyShape::BodyItem(-1, 0), 35);
    EXPECT_EQ(BodyShape::BodyItem(6, 1), 46);
    EXPECT_EQ(BodyShape::BodyItem(2, 7), 44);
    EXPECT_EQ(BodyShape::BodyItem(0x7fffffff, -0x7fffffff), 45);
    harness::InstallHeadless(16);
    const BodyShape doll(9, -2);
    EXPECT_EQ(doll.race(), 5);
    EXPECT_EQ(doll.sex(), 0);
    // Outside the table, a place index names its nearest row.
    EXPECT_EQ(&BodyShape::Place(-3), &BodyShape::Place(0));
    EXPECT_EQ(&BodyShape::Place(12), &BodyShape::Place(11));
}
