// The demonstration as a new game makes it, on its own records, maps and
// scripts, without drawing: the start script runs, the party forms, the
// farmer's greeting plays out, and the game is the test's to tick.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "chars/char.h"
#include "chars/fightmngr.h"
#include "chars/party.h"
#include "game/game.h"
#include "game/itemmngr.h"
#include "harness/shellrun.h"
#include "harness/sourcefile.h"
#include "host/host.h"
#include "map/worldmap.h"
#include "script_world.h"
#include "support/random.h"
#include "world/scenaric.h"

namespace demo_world {


enum DemoCharacter : int32_t { kBran, kWren, kOdo, kWolf = 5, kMerchant = 6, kGuard = 7, kSkeleton = 8, kYoungWolf = 9 };
// Squares of the town's road a little west of the meadow where the pack
// lies, as the party comes along it.
constexpr int32_t kRoadX = 35, kRoadY = 19;
// The road's last square, on the town's east edge.
constexpr int32_t kRoadsEndX = 47, kRoadsEndY = 20;
constexpr uint32_t kWholeParty = ~0u;
constexpr int32_t kPictures = 300;
// A square a few steps into the cave from its mouth (1, 15), and the square
// beside the skeleton where the locket lies.
constexpr int32_t kInsideX = 4, kInsideY = 15;
constexpr int32_t kLocketX = 33, kLocketY = 9;
// Two minutes of play: far longer than any of these fights.
constexpr int32_t kFightTicks = 2400;

inline std::vector<std::string>& ScriptErrors() {
    static std::vector<std::string> errors;
    return errors;
}
inline void RecordScriptError(const std::string& message) { ScriptErrors().push_back(message); }

class DemonstrationWorldTest : public script_world::ScriptWorldTest {
protected:
    void SetUp() override {
        ScriptWorldTest::SetUp();
        ScriptErrors().clear();
        errors_host_.emplace(HostWith(&Host::show_script_error, RecordScriptError));
        // Pictures enough for every tile, figure and thing the maps and
        // records name: the fights are not drawn.
        WriteSprites("floors.tpk", kPictures);
        WriteSprites("fringes.tpk", kPictures);
        WriteSprites("chars.tpk", kPictures);
        WriteSprites("objs.tpk", kPictures);
        WriteSprites("misc.tpk", kPictures);
        // And sound as they sound: the maps' ambient sounds and the blows'.
        const harness::ShellRun sounds =
            harness::Shell(std::string(TAMREL_SFXGEN_BINARY) + " " + directory_ + "sfx.tpk");
        ASSERT_EQ(sounds.status, 0) << sounds.out;
        written_.push_back("sfx.tpk");
        const std::string records = std::string(TAMREL_RECORDCONV_BINARY) + " " + TAMREL_SOURCE_DIR +
                                    "/data/records " + directory_ + " 2>&1";
        ASSERT_EQ(std::system(records.c_str()), 0);
        for (const char* base : {"objs", "chars", "spells", "dmis"})
            for (const char* suffix : {".idx", ".dat", "a.dat"}) written_.push_back(std::string(base) + suffix);
        for (const char* name : {"potions.idx", "potions.dat", "misls.idx", "misls.dat"}) written_.push_back(name);
        const std::string maps = std::string(TAMREL_SOURCE_DIR) + "/data/maps/";
        const harness::ShellRun run = harness::Shell(std::string(TAMREL_MAPCONV_BINARY) + " '" + directory_ +
                                                     "maps.tpk' " + maps + "town.tmj " + maps + "cave.tmj " + maps +
                                                     "hous.tmj");
        ASSERT_EQ(run.status, 0) << run.out;
        // The small town the fixture began on gives way to the real one.
        game_->Map()->LoadMap(0, false);
        const std::pair<int, const char*> chunks[] = {{0, "start.lua"},  {15, "places.lua"}, {20, "chars.lua"},
                                                      {21, "objs.lua"},  {22, "dmis.lua"},   {23, "magic.lua"},
                                                      {26, "misls.lua"}};
        for (const auto& [chunk, file] : chunks) {
            world_fakes::Chunks()[chunk] = SourceFile(std::string("data/scripts/") + file);
            ASSERT_FALSE(world_fakes::Chunks()[chunk].empty()) << file;
        }
        // The shared chunks run before the start script, as in a new game.
        for (const char* shared : {"data/scripts/task.lua", "data/scripts/scenes.lua", "data/scripts/places.lua"}) {
            std::string error;
            ASSERT_TRUE(RunScriptText(L(), SourceFile(shared), shared, &error)) << error;
        }
        game_->MakeSpellsAndPotions();
    }

    void TearDown() override {
        errors_host_.reset();
        ScriptWorldTest::TearDown();
    }

    // A new game as the program starts one: the start script, then the
    // party formed into one fight group.
    void NewGame(uint32_t seed) {
        RandomSource::Seed(seed);
        game_->Map()->LoadMap(Town(), false);
        game_->RunStartScript();
        FightManager& fights = *game_->Fights();
        const int32_t group = fights.AllocateFightGroup();
        for (Character* hero : Heroes()) hero->JoinFightGroup(fights, group);
        Party::SetSelection(kWholeParty);
        // The farmer comes down the road to greet the party, the view
        // following him; then the game is the player's.
        ASSERT_TRUE(IsScenaricControlPending());
        ASSERT_NE(TickUntil([] { return !IsScenaricControlPending(); }), 0);
        message_fakes::ConsoleLog().clear();
    }

    std::vector<Character*> Heroes() const {
        std::vector<Character*> heroes;
        const auto& party = Items().Party();
        for (int32_t i = 0; i < party.Count(); ++i) heroes.push_back(party.At(i));
        return heroes;
    }
    std::vector<Character*> Living(int32_t record, uint32_t map) const {
        std::vector<Character*> found;
        const auto& characters = Items().Characters();
        for (int32_t i = 0; i < characters.Count(); ++i)
            if (Character* c = characters.At(i);
                c && c->database_index() == record && c->position().map == map && c->GetHP() > 0)
                found.push_back(c);
        return found;
    }
    Character* Hero(int32_t record) const {
        for (Character* hero : Heroes())
            if (hero->database_index() == record) return hero;
        return nullptr;
    }

    // Ticks the game until `over` holds; the ticks it took, or 0 when it
    // never did.
    int32_t TickUntil(const std::function<bool()>& over, int32_t limit = kFightTicks) {
        for (int32_t tick = 1; tick <= limit; ++tick) {
            game_->Tick();
            if (over()) return tick;
        }
        return 0;
    }

    static void Order(Character& hero, ScheduledKind kind, const ActionTarget& target) {
        hero.CancelScheduledActions();
        hero.ScheduleAction(kind, target);
    }
    static ActionTarget Aim(Character* character) {
        ActionTarget target;
        target.character = character;
        return target;
    }
    static ActionTarget Square(int32_t x, int32_t y) {
        ActionTarget target;
        target.x = x;
        target.y = y;
        return target;
    }

    std::optional<HostScope> errors_host_;
};

}  // namespace demo_world
