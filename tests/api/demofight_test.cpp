// The demonstration's fights, on its own records, maps and scripts: the game
// begins as the start script makes it, and the party fights as a player
// leads it. A hero with nothing else to do answers a blow and, once its
// target has fallen, goes for the next enemy near it; orders the player gave
// come first. Over a table of seeds the party beats the merchant's pack of
// wolves on the meadow, and the skeleton in the cave, with nobody dead.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "demoworld.h"

namespace {

using namespace demo_world;

using DemonstrationFightTest = DemonstrationWorldTest;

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

// A hero goes for an enemy it knows of only when the enemy is near the whole
// party, where the player sees it; bitten by one away from the party, it
// still answers.
TEST_F(DemonstrationFightTest, AnIdleHeroStartsNoFightAwayFromThePartyButAnswersABlow) {
    NewGame(1);
    Character* bran = Hero(kBran);
    Character* wolf = NewCharacter(kYoungWolf);
    // Within a hero's reach, but too far from every hero to come for them
    // itself, and out of the view around the party.
    wolf->BeamTo(bran->position().x + 10, bran->position().y);
    bran->AddKnownEnemy(wolf);
    for (int tick = 0; tick < 20; ++tick) game_->Tick();
    EXPECT_TRUE(bran->scheduled_actions().empty()) << "Bran went for a wolf the player cannot see";

    wolf->BeamTo(bran->position().x + 1, bran->position().y);
    wolf->set_recovery(0);
    ASSERT_EQ(wolf->PerformAttack(bran, false), kActionDone);
    ASSERT_EQ(bran->scheduled_actions().size(), 1u) << "Bran did not answer the bite";
    EXPECT_EQ(bran->scheduled_actions().front().target.Get(), wolf);
    EXPECT_TRUE(ScriptErrors().empty()) << ScriptErrors().front();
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
