// The demonstration's fights, on its own records, maps and scripts: the game
// begins as the start script makes it, and the party fights as a player
// leads it. A hero with nothing else to do answers a blow and, once its
// target has fallen, goes for the next enemy near it; orders the player gave
// come first. Over a table of seeds the party beats the merchant's pack of
// wolves on the meadow, and the skeleton in the cave, with nobody dead.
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

namespace {

enum DemoCharacter : int32_t { kBran, kWren, kOdo, kSkeleton = 8, kYoungWolf = 9 };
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

std::vector<std::string>& ScriptErrors() {
    static std::vector<std::string> errors;
    return errors;
}
void RecordScriptError(const std::string& message) { ScriptErrors().push_back(message); }

class DemonstrationFightTest : public script_world::ScriptWorldTest {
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

TEST_F(DemonstrationFightTest, ABittenIdleHeroGoesForTheBiterAndIdleFellowsNearItFollow) {
    NewGame(1);
    Character* bran = Hero(kBran);
    ASSERT_NE(bran, nullptr);
    ASSERT_EQ(Heroes().size(), 3u);
    Character* wolf = NewCharacter(kYoungWolf);
    wolf->BeamTo(bran->position().x + 1, bran->position().y);
    wolf->set_recovery(0);
    for (Character* hero : Heroes()) ASSERT_TRUE(hero->scheduled_actions().empty());

    ASSERT_EQ(wolf->PerformAttack(bran, false), kActionDone);
    ASSERT_TRUE(bran->KnowsAsEnemy(wolf)) << "the bite did not reach Bran";
    ASSERT_EQ(bran->scheduled_actions().size(), 1u);
    EXPECT_EQ(bran->scheduled_actions().front().kind, ScheduledKind::kAttack);
    EXPECT_EQ(bran->scheduled_actions().front().target.Get(), wolf);
    // The others heard of the blow through the party's group and stand a
    // step or two away: they join in at their next think.
    game_->Tick();
    for (Character* hero : Heroes()) {
        SCOPED_TRACE(hero->GetName());
        ASSERT_EQ(hero->scheduled_actions().size(), 1u);
        EXPECT_EQ(hero->scheduled_actions().front().kind, ScheduledKind::kAttack);
        EXPECT_EQ(hero->scheduled_actions().front().target.Get(), wolf);
    }
    EXPECT_TRUE(ScriptErrors().empty()) << ScriptErrors().front();
}

TEST_F(DemonstrationFightTest, AnEnemyFarFromAnIdleHeroIsLeftAlone) {
    NewGame(1);
    Character* bran = Hero(kBran);
    Character* wolf = NewCharacter(kYoungWolf);
    wolf->BeamTo(bran->position().x + 15, bran->position().y);
    bran->AddKnownEnemy(wolf);
    for (int tick = 0; tick < 20; ++tick) game_->Tick();
    EXPECT_TRUE(bran->scheduled_actions().empty());
}

// What the player ordered stays the hero's order when a wolf bites it, and
// the hero goes on with it.
TEST_F(DemonstrationFightTest, AHeroBusyWithAnOrderIsNotTurnedAsideByABite) {
    const struct {
        const char* order;
        ScheduledKind kind;
    } cases[] = {{"a walk along the road", ScheduledKind::kGoTo}, {"an attack on another wolf", ScheduledKind::kAttack}};
    NewGame(1);
    Character* bran = Hero(kBran);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        Character* other = NewCharacter(kYoungWolf);
        other->BeamTo(bran->position().x + 6, bran->position().y);
        const ActionTarget target = c.kind == ScheduledKind::kGoTo
                                        ? Square(bran->position().x + 10, bran->position().y)
                                        : Aim(other);
        Order(*bran, c.kind, target);
        Character* biter = NewCharacter(kYoungWolf);
        biter->BeamTo(bran->position().x - 1, bran->position().y);
        biter->set_recovery(0);
        biter->CancelScheduledActions();
        const int32_t start_x = bran->position().x;
        const std::vector<WorldRef<Character>> wolves{WorldRef<Character>(other), WorldRef<Character>(biter)};

        ASSERT_EQ(biter->PerformAttack(bran, false), kActionDone);
        ASSERT_TRUE(bran->KnowsAsEnemy(biter));
        for (int tick = 0; tick < 10; ++tick) game_->Tick();
        ASSERT_EQ(bran->scheduled_actions().size(), 1u) << "nothing waits behind the order either";
        const ScheduledAction& head = bran->scheduled_actions().front();
        EXPECT_EQ(head.kind, c.kind);
        if (c.kind == ScheduledKind::kAttack) {
            EXPECT_EQ(head.target.Get(), other);
        }
        EXPECT_GT(bran->position().x, start_x) << "Bran stopped going east";
        // Both fall before the next case; the other heroes' blows may have
        // felled either already, and a fallen wolf leaves the world.
        for (const WorldRef<Character>& wolf : wolves)
            if (Character* standing = wolf.Get()) standing->SetWord(kCharHitPoints, 0);
        game_->Tick();
    }
}

struct Losses {
    int32_t ticks = 0;
    std::vector<int32_t> hit_points_lost;
    int32_t heroes_dead = 0;
};

class DemonstrationFightSeedTest : public DemonstrationFightTest, public ::testing::WithParamInterface<uint32_t> {
protected:
    // Fights until every foe of `record` on `map` or the whole party is
    // down, from the heroes' hit points as they are now.
    Losses FightOut(int32_t record, uint32_t map) {
        std::vector<int32_t> before;
        for (Character* hero : Heroes()) before.push_back(hero->GetHP());
        const std::vector<Character*> party = Heroes();
        const std::vector<WorldRef<Character>> heroes(party.begin(), party.end());
        Losses losses;
        losses.ticks = TickUntil([&] { return Living(record, map).empty() || Heroes().empty(); });
        for (size_t i = 0; i < heroes.size(); ++i) {
            const Character* hero = heroes[i].Get();
            const bool alive = hero && hero->party_flag() && hero->GetHP() > 0;
            losses.heroes_dead += !alive;
            losses.hit_points_lost.push_back(before[i] - (alive ? hero->GetHP() : 0));
        }
        return losses;
    }

    std::string Summary(const Losses& losses) const {
        std::string text = "seed " + std::to_string(GetParam()) + ": " + std::to_string(losses.ticks) +
                           " ticks, hit points lost";
        for (int32_t lost : losses.hit_points_lost) text += " " + std::to_string(lost);
        return text;
    }
};

// One order, to attack the nearer wolf of the pack, given to the whole
// party as a click in attack mode gives it; the pack's other wolf comes at
// the party, and the heroes answer it without another click.
TEST_P(DemonstrationFightSeedTest, ThePartyBeatsTheMerchantsPackWithNobodyDead) {
    NewGame(GetParam());
    Run("Task.Reach(Task.given) Task.CallThePack()");
    const std::vector<Character*> pack = Living(kYoungWolf, Town());
    ASSERT_EQ(pack.size(), 2u);
    const int32_t road_squares[][2] = {{kRoadX, kRoadY}, {kRoadX - 1, kRoadY}, {kRoadX - 1, kRoadY + 1}};
    for (size_t i = 0; i < Heroes().size(); ++i) Heroes()[i]->BeamTo(road_squares[i][0], road_squares[i][1]);
    for (Character* hero : Heroes()) Order(*hero, ScheduledKind::kAttack, Aim(pack[0]));

    const Losses losses = FightOut(kYoungWolf, Town());
    RecordProperty("fight", Summary(losses));
    EXPECT_NE(losses.ticks, 0) << "the fight did not end";
    EXPECT_TRUE(Living(kYoungWolf, Town()).empty()) << Summary(losses);
    EXPECT_EQ(losses.heroes_dead, 0) << Summary(losses);
    EXPECT_TRUE(ScriptErrors().empty()) << ScriptErrors().front();
}

// The party comes down into the cave and walks to where the locket lies;
// the skeleton beside it goes for the nearest hero, and the heroes answer.
TEST_P(DemonstrationFightSeedTest, ThePartyWalkingUpToTheSkeletonBeatsItWithNobodyDead) {
    NewGame(GetParam());
    // As the town's east edge takes it there.
    ASSERT_TRUE(game_->Map()->MovePartyToMap(*Hero(kBran), Cave(), 0));
    ASSERT_EQ(game_->Map()->map_id(), Cave());
    ASSERT_EQ(Living(kSkeleton, Cave()).size(), 1u);
    // A few steps in: the mouth lies on the edge that leads back out, where
    // a hero set down beside the entry point might step.
    for (Character* hero : Heroes()) hero->BeamTo(kInsideX, kInsideY);
    for (Character* hero : Heroes()) Order(*hero, ScheduledKind::kGoTo, Square(kLocketX, kLocketY));
    const Losses losses = FightOut(kSkeleton, Cave());
    RecordProperty("fight", Summary(losses));
    EXPECT_NE(losses.ticks, 0) << "the fight did not end";
    EXPECT_TRUE(Living(kSkeleton, Cave()).empty()) << Summary(losses);
    EXPECT_EQ(losses.heroes_dead, 0) << Summary(losses);
    EXPECT_TRUE(ScriptErrors().empty()) << ScriptErrors().front();
}

INSTANTIATE_TEST_SUITE_P(Seeds, DemonstrationFightSeedTest, ::testing::Range(1u, 21u));

// Where the road ends on the town's east edge the party goes on into the
// cave: a walk onto the road's last square takes it there.
TEST_F(DemonstrationFightTest, AWalkOntoTheRoadsLastSquareTakesThePartyIntoTheCave) {
    NewGame(1);
    const int32_t squares[][2] = {{kRoadsEndX - 2, kRoadsEndY}, {kRoadsEndX - 3, kRoadsEndY}, {kRoadsEndX - 2, kRoadsEndY + 1}};
    for (size_t i = 0; i < Heroes().size(); ++i) Heroes()[i]->BeamTo(squares[i][0], squares[i][1]);
    Order(*Hero(kBran), ScheduledKind::kGoTo, Square(kRoadsEndX, kRoadsEndY));
    EXPECT_NE(TickUntil([&] { return game_->Map()->map_id() == Cave(); }, 200), 0)
        << "Bran stands at " << Hero(kBran)->position().x << ", " << Hero(kBran)->position().y;
}

}  // namespace
