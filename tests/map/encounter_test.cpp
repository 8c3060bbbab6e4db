// What the current map does every tick: its "onframe" hook and random
// encounters, rolled from the one random source.
#include <gtest/gtest.h>
#include <lua5.4/lua.hpp>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "chars/char.h"
#include "harness/mapworld.h"
#include "harness/scripteddraws.h"
#include "game/itemmngr.h"
#include "host/host.h"
#include "message_fakes.h"
#include "messages_world.h"
#include "world/playrmsg.h"
#include "host/screenseam.h"
#include "support/filemngr.h"
#include "world_records.h"
#include "map/worldmap.h"

namespace {

const uint32_t kWild = FourCharacterId("WILD");
constexpr int32_t kCentreX = 5, kCentreY = 5;

TEST(EncounterRollTest, OneTickInTheDivisorAndEveryTickForZero) {
    struct Case {
        int32_t divisor, draw;
        bool hits;
    } const cases[] = {{1, 0, true}, {1, 12345, true}, {20, 0, true},  {20, 40, true},
                       {20, 19, false}, {20, 21, false}, {0, 7, true}, {-4, 8, true}, {-4, 9, false}};
    for (const Case& c : cases) EXPECT_EQ(EncounterRollHits(c.divisor, c.draw), c.hits) << c.divisor << " " << c.draw;
}

// The first table whose running sum of weights reaches the roll; none above
// the sum.
TEST(EncounterRollTest, TheRollPicksTheTableByTheRunningSumOfWeights) {
    std::vector<EncounterTable> tables(3);
    tables[0].weight = 50;
    tables[1].weight = 0;
    tables[2].weight = 30;
    struct Case {
        int32_t roll, table;
    } const cases[] = {{1, 0}, {50, 0}, {51, 2}, {80, 2}, {81, -1}, {100, -1}};
    for (const Case& c : cases) {
        const EncounterTable* chosen = ChooseEncounterTable(tables, c.roll);
        EXPECT_EQ(chosen ? static_cast<int32_t>(chosen - tables.data()) : -1, c.table) << c.roll;
    }
}

class CentredScreen : public GameScreen {
public:
    void MarkMapViewDirty() override {}
    void CenterMapView(int32_t, int32_t, bool, bool) override {}
    bool MapViewCentre(int32_t* x, int32_t* y) override {
        *x = kCentreX;
        *y = kCentreY;
        return true;
    }
    void UpdateScreen() override {}
    void ScrollMapViewAtEdges() override {}
    void SaveMapView(SaveStream&) override {}
    void LoadMapView(LoadStream&) override {}
};

// WILD: two tables, 70 and 20 (a roll above 90 is no encounter): the first
// makes 2d6 + 1 wolves, the second 1d3 bats and none of nothing. Its
// "onframe" hook counts the ticks.
MapFile Wild(int32_t divisor) {
    MapFile map = MakeBlankMap(10, 10);
    map.script = "50:Wild";
    map.encounter_divisor = divisor;
    map.encounters = {{70, {{{2, 6, 1}, 0}}}, {20, {{{1, 3, 0}, 1}, {{0, 0, 0}, 0}}}};
    harness::AddPlacement(&map, 1, 1, kPlaceEntryPoint);
    return map;
}

const char kWildScript[] = R"(
    frames = 0
    function Wild(t)
        t.onframe = function(self) frames = frames + 1 end
    end
)";

class EncounterTest : public world_records::MessagesWorldTest {
protected:
    void SetUp() override {
        MessagesWorldTest::SetUp();
        world_fakes::Chunks()[50] = kWildScript;
        WriteCharacters({world_records::Person("Wolf"), world_records::Person("Bat")});
        screen_host_.emplace(HostWith<GameScreen*>(&Host::screen, &screen_));
    }
    void TearDown() override {
        screen_host_.reset();
        MessagesWorldTest::TearDown();
    }
    void LoadWild(int32_t divisor) {
        ASSERT_TRUE(WriteBytesToFile(directory_ + "maps.tpk", harness::MapsArchive({{"WILD", Wild(divisor)}})));
        written_.push_back("maps.tpk");
        game_->Map()->LoadMap(kWild, false);
    }
    static std::vector<std::string> Messages() { return message_fakes::ShownTexts(); }
    int64_t Frames() {
        lua_getglobal(L(), "frames");
        const int64_t frames = lua_tointeger(L(), -1);
        lua_pop(L(), 1);
        return frames;
    }

    CentredScreen screen_;
    std::optional<HostScope> screen_host_;
};

// Draws: the divisor's roll, the table roll (69 % 100 + 1 = 70, the first
// table), then the dice: 2 + 5 + 5 + 1 = 13 wolves, at and around the view's
// centre.
TEST_F(EncounterTest, AnEncounterMakesTheTablesCreaturesAtTheViewsCentre) {
    LoadWild(20);
    {
        harness::ScriptedDraws draws({40, 69, 5, 5});
        game_->Map()->OnFrame();
        EXPECT_EQ(draws.taken(), 4u);
    }
    EXPECT_EQ(Frames(), 1);
    ASSERT_EQ(Items().Characters().Count(), 13);
    for (int32_t i = 0; i < 13; ++i) {
        const Character* wolf = Items().Characters().At(i);
        EXPECT_EQ(wolf->name(), "Wolf");
        EXPECT_EQ(wolf->position().map, kWild);
        EXPECT_LE(std::abs(wolf->position().x - kCentreX), 1);
        EXPECT_LE(std::abs(wolf->position().y - kCentreY), 1);
    }
    EXPECT_EQ(game_->Map()->Cell(kCentreX, kCentreY).OccupantCount(), 5) << "one first, four once all around were taken";
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Thy party is attacked !",
                                                    Items().Characters().At(12)->FormatCountedName(13)}));
}

// The second table: 1d3 bats (a draw of 1: two), and an entry that comes to
// nobody says nothing.
TEST_F(EncounterTest, AnEntryOfNobodyMakesNothingAndSaysNothing) {
    LoadWild(1);
    harness::ScriptedDraws draws({0, 79, 1});
    game_->Map()->OnFrame();
    ASSERT_EQ(Items().Characters().Count(), 2);
    EXPECT_EQ(Items().Characters().At(0)->name(), "Bat");
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Thy party is attacked !",
                                                    Items().Characters().At(1)->FormatCountedName(2)}));
}

TEST_F(EncounterTest, ARollAboveTheWeightsIsNoEncounterAndNoMessage) {
    LoadWild(0);
    harness::ScriptedDraws draws({90});  // no divisor roll for 0; 91 > 70 + 20
    game_->Map()->OnFrame();
    EXPECT_EQ(draws.taken(), 1u);
    EXPECT_EQ(Items().Characters().Count(), 0);
    EXPECT_TRUE(Messages().empty());
}

// The divisor's roll misses: the hook still runs, nothing else is drawn.
TEST_F(EncounterTest, AMissedRollRunsOnlyTheFrameHook) {
    LoadWild(20);
    harness::ScriptedDraws draws({19, 21});
    game_->Map()->OnFrame();
    game_->Map()->OnFrame();
    EXPECT_EQ(draws.taken(), 2u);
    EXPECT_EQ(Frames(), 2);
    EXPECT_EQ(Items().Characters().Count(), 0);
}

// The game's tick runs the map's tick.
TEST_F(EncounterTest, EveryGameTickRunsTheMapsFrameHook) {
    LoadWild(20);
    harness::ScriptedDraws draws({1, 1, 1});
    game_->Tick();
    game_->Tick();
    EXPECT_EQ(Frames(), 2);
}

}  // namespace
