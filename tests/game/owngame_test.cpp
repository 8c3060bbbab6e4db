// A world object works in the game it was made for, whatever game is current
// meanwhile: its map, its stop watches, its object factories and its saved
// references are that game's. Each case makes the object in one game and
// acts while another game, with a map of the same name, is the current one.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "chars/char.h"
#include "game/game.h"
#include "game/itemmngr.h"
#include "items/object.h"
#include "map/isotile.h"
#include "map/worldmap.h"
#include "support/persistent.h"
#include "world/swatch.h"
#include "world_records.h"

namespace {

using world_records::Person;

constexpr int32_t kSize = 8;

class OwnGameTest : public world_records::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        WriteCharacters({Person("Hero")});
        WriteObjects({world_records::Template(0, "stone")});
        LoadBlankMap("TOWN", kSize, kSize);
        other_ = world_fakes::StartGame();
        other_->Map()->LoadMap(game_->Map()->map_id(), false);
        ASSERT_EQ(other_->Map()->map_id(), game_->Map()->map_id());
    }
    void TearDown() override {
        if (other_) {
            CurrentGameScope current(other_.get());
            other_.reset();
        }
        WorldTest::TearDown();
    }

    static bool Holds(const std::vector<Entity*>& entities, const Entity* entity) {
        return std::find(entities.begin(), entities.end(), entity) != entities.end();
    }

    std::unique_ptr<Game> other_;
};

TEST_F(OwnGameTest, ACharacterBeamsAndDropsOntoItsOwnGamesMap) {
    Character* hero = NewCharacter(0);
    Object* stone = NewObject(0);
    hero->AddToInventory(stone, -1, true);
    CurrentGameScope current(other_.get());

    hero->BeamTo(3, 4);
    EXPECT_TRUE(Holds(game_->Map()->Cell(3, 4).occupants(), hero));
    EXPECT_FALSE(Holds(other_->Map()->Cell(3, 4).occupants(), hero));

    hero->DropEverything();
    EXPECT_TRUE(Holds(game_->Map()->Cell(3, 4).objects(), stone));
    EXPECT_FALSE(Holds(other_->Map()->Cell(3, 4).objects(), stone));
}

TEST_F(OwnGameTest, MadeForAGameAnObjectOrCharacterJoinsThatGameOnly) {
    CurrentGameScope current(other_.get());
    const uint32_t town = game_->Map()->map_id();

    Object* stone = CreateObjectAt(*game_, 0, town, 2, 2);
    Character* hero = MakeCharacter(*game_, 0, town, 5, 5);
    Object* carried = CreateObjectCarried(*game_, 0, *hero);

    EXPECT_TRUE(Items().Objects().Contains(stone));
    EXPECT_TRUE(Items().Objects().Contains(carried));
    EXPECT_TRUE(Items().Characters().Contains(hero));
    EXPECT_EQ(other_->Items()->Objects().Count(), 0);
    EXPECT_EQ(other_->Items()->Characters().Count(), 0);
    EXPECT_TRUE(Holds(game_->Map()->Cell(2, 2).objects(), stone));
    EXPECT_TRUE(Holds(game_->Map()->Cell(5, 5).occupants(), hero));
    EXPECT_TRUE(other_->Map()->Cell(2, 2).objects().empty());
    EXPECT_TRUE(other_->Map()->Cell(5, 5).occupants().empty());
}

TEST_F(OwnGameTest, ADeletedCharacterLeavesItsOwnGamesWatchesAndCell) {
    Character* hero = NewCharacter(0);
    hero->BeamTo(1, 1);
    auto watch = std::make_unique<StopWatch>();
    watch->Init(MakeTag("WAKE"), 10, hero);
    game_->Watches()->Add(std::move(watch));
    CurrentGameScope current(other_.get());

    Items().Delete(hero);
    ASSERT_EQ(game_->Watches()->Count(), 1u);
    EXPECT_EQ(game_->Watches()->At(0)->owner, nullptr);
    EXPECT_TRUE(game_->Map()->Cell(1, 1).occupants().empty());
}

TEST_F(OwnGameTest, WatchesSaveTheirOwnersAsPositionsInTheirOwnGame) {
    NewCharacter(0);
    Character* hero = NewCharacter(0);
    auto watch = std::make_unique<StopWatch>();
    watch->Init(MakeTag("WAKE"), 10, hero);
    game_->Watches()->Add(std::move(watch));
    std::vector<uint8_t> saved;
    {
        CurrentGameScope current(other_.get());
        saved = Save(*game_->Watches());
    }
    game_->Watches()->CancelCharacter(hero);
    CurrentGameScope current(other_.get());
    ASSERT_TRUE(Load(*game_->Watches(), saved));
    ASSERT_EQ(game_->Watches()->Count(), 1u);
    EXPECT_EQ(game_->Watches()->At(0)->owner, hero);
}

// Made from its record, a world object takes its class from its game's
// scripts: in a manager without a game that is an error of the program.
TEST_F(OwnGameTest, MadeFromARecordWithoutAGameIsFatalNamingTheUnit) {
    ItemManager without_game(L());
    EXPECT_EXIT(new Character(L(), without_game, 0), ::testing::ExitedWithCode(1),
                "src/char \\([0-9]+\\): Unexpected error");
    EXPECT_EXIT(new Object(L(), without_game, 0), ::testing::ExitedWithCode(1),
                "src/object \\([0-9]+\\): Unexpected error");
}

}  // namespace
