// The affect list on its own: removal by moving the last in, the update's
// walk with its countdown and expiries, and the saved form.
#include "chars/affectlist.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "harness/memstream.h"
#include "support/persistent.h"

namespace {

std::vector<int32_t> Types(const AffectList& list) {
    std::vector<int32_t> types;
    for (const Affect& affect : list.affects()) types.push_back(affect.type);
    return types;
}

TEST(AffectListTest, RemovingMovesTheLastIntoThePlaceAndFindingStartsWhereAsked) {
    AffectList list;
    for (int32_t type : {20, 21, 20, 22}) list.Add(Affect{type, 0, 0, 0});
    EXPECT_EQ(list.Find(20), 0);
    EXPECT_EQ(list.Find(20, 1), 2);
    EXPECT_EQ(list.Find(20, -5), 0);
    EXPECT_EQ(list.Find(23), -1);
    EXPECT_EQ(list.Remove(0), 3);
    EXPECT_EQ(Types(list), (std::vector<int32_t>{22, 21, 20}));
    EXPECT_EQ(list.Remove(3), 3);
    EXPECT_EQ(list.Remove(-1), 3);
    EXPECT_EQ(Types(list), (std::vector<int32_t>{22, 21, 20}));
}

// An expiring affect's place is taken by the last, which the same walk still
// reaches; an affect added while acting is reached too, and counts down.
TEST(AffectListTest, AnUpdateActsOnEveryAffectOnceAndCountsThemDown) {
    AffectList list;
    list.Add(Affect{30, 0, 0, 1});   // runs out now
    list.Add(Affect{31, 0, 0, 0});   // for ever
    list.Add(Affect{32, 0, 0, 5});
    std::vector<int32_t> acted, expired;
    list.Update(
        [&](const Affect& affect) {
            acted.push_back(affect.type);
            if (affect.type == 31) list.Add(Affect{33, 0, 0, 2});
        },
        [&](int32_t type) { expired.push_back(type); });
    EXPECT_EQ(acted, (std::vector<int32_t>{30, 32, 31, 33}));
    EXPECT_EQ(expired, std::vector<int32_t>{30});
    ASSERT_EQ(Types(list), (std::vector<int32_t>{32, 31, 33}));
    EXPECT_EQ(list.affects()[0].duration, 4);
    EXPECT_EQ(list.affects()[1].duration, 0);
    EXPECT_EQ(list.affects()[2].duration, 1);
}

TEST(AffectListTest, TheSavedAffectsLoadAsTheyWere) {
    AffectList list;
    list.Add(Affect{kAffectWeightAllowance, 40, 7, 12});
    list.Add(Affect{kAffectWeightAllowance, 2, 0, -1});
    std::vector<uint8_t> bytes;
    PACKFILE* out = harness::OpenMemoryWriter(&bytes);
    {
        SaveStream stream(out);
        list.Save(stream);
    }
    pack_fclose(out);
    EXPECT_EQ(bytes.size(), 2 * 10u) << "type, duration, P1 and P2 each";

    AffectList loaded;
    loaded.Add(Affect{99, 0, 0, 0});  // replaced, not added to
    PACKFILE* in = harness::OpenMemoryReader(bytes);
    {
        LoadStream stream(in);
        loaded.Load(stream, 2);
        EXPECT_TRUE(stream.ok());
    }
    pack_fclose(in);
    ASSERT_EQ(loaded.count(), 2);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(loaded.affects()[i].type, list.affects()[i].type);
        EXPECT_EQ(loaded.affects()[i].p1, list.affects()[i].p1);
        EXPECT_EQ(loaded.affects()[i].p2, list.affects()[i].p2);
        EXPECT_EQ(loaded.affects()[i].duration, list.affects()[i].duration);
    }
    EXPECT_EQ(loaded.Totals().weight_allowance, 40 + 2);
}

}  // namespace
