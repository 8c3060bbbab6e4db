// What a new game of the demonstration holds. The heroes bring the same
// spells, things and coins whatever the dice rolled (only their statistics
// may differ), so that the adventure the README tells is the one every
// player gets; the creatures that cannot talk offer no words; the ways out
// of the house and the cave lead out from every square they cover; and the
// skeleton wakes when a hero comes into its chamber.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "demoworld.h"
#include "chars/inventory.h"
#include "items/object.h"

namespace {

using namespace demo_world;

// Record numbers of the spells database.
enum DemoSpell : int32_t { kLight, kFireBolt, kFireball };

// A hero's kit as a line to compare: its spells, its things with their
// counts and whether each is held or worn, and its coins.
std::string KitOf(const Character& hero) {
    std::string kit = hero.GetName() + ": spells";
    for (int32_t spell : hero.known_spells()) kit += " " + std::to_string(spell);
    kit += "; things:";
    const Inventory& inventory = hero.inventory();
    for (size_t i = 0; i < inventory.carried().size(); ++i) {
        const Object& thing = *inventory.carried()[i];
        kit += (i ? ", " : " ") + thing.GetName() + (inventory.equipped(i) ? " (held)" : "");
    }
    return kit + "; coins " + std::to_string(inventory.Money(-1));
}

class DemonstrationKitTest : public DemonstrationWorldTest, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(DemonstrationKitTest, TheHeroesBringTheSameSpellsThingsAndCoins) {
    NewGame(GetParam());
    std::vector<std::string> kits;
    for (const Character* hero : Heroes()) kits.push_back(KitOf(*hero));
    EXPECT_EQ(kits, (std::vector<std::string>{
                        "Bran: spells; things: a sword (held), a shield, leather armour, a helm, a torch (held), "
                        "2 silver coins, 5 torches; coins 24",
                        "Wren: spells; things: a bow (held), 18 arrows (held), 3 daggers, leather armour, "
                        "a healing draught, a torch (held); coins 0",
                        "Odo: spells 0 1 2; things: a letter, a torch (held); coins 0",
                    }));
    EXPECT_TRUE(ScriptErrors().empty()) << ScriptErrors().front();
}

TEST_P(DemonstrationKitTest, OdoKnowsLightFireBoltAndFireball) {
    NewGame(GetParam());
    ASSERT_NE(Hero(kOdo), nullptr);
    EXPECT_EQ(Hero(kOdo)->known_spells(), (std::vector<int32_t>{kLight, kFireBolt, kFireball}));
}

// A draught handed to a hero (here Wren hands hers to herself, as a click on
// her with the flask on the pointer does) is drunk: the potion of healing,
// gulped, closes her wounds and says so; the flask stays with her, empty,
// and heals no more.
TEST_F(DemonstrationWorldTest, ADraughtHandedToAHeroIsDrunkAsThePotionOfHealing) {
    NewGame(1);
    Character* wren = Hero(kWren);
    Object* draught = nullptr;
    for (Object* thing : wren->inventory().carried())
        if (thing->GetName() == "a healing draught") draught = thing;
    ASSERT_NE(draught, nullptr);
    wren->Wound(kUnresistedWound, 20);
    const int32_t wounded = wren->hit_points();
    const auto drink = [&] {
        message_fakes::ConsoleLog().clear();
        EXPECT_EQ(wren->PerformGive(draught, wren), kActionDone);
        return Messages();
    };
    const std::string healed = "Wren drinks a potion of healing: hit points " + std::to_string(wounded + 12) + " of " +
                               std::to_string(wren->GetMaxHP()) + ".";
    EXPECT_EQ(drink(), std::vector<std::string>{healed});
    EXPECT_EQ(wren->hit_points(), wounded + 12);
    EXPECT_EQ(draught->owner(), wren);
    EXPECT_EQ(drink(), std::vector<std::string>{"The flask is empty."});
    EXPECT_EQ(wren->hit_points(), wounded + 12);
    EXPECT_TRUE(ScriptErrors().empty()) << ScriptErrors().front();
}

// Talking opens the talk window with anyone; a wolf or the skeleton answers
// whatever is said with a sound and offers no keywords, while the folk of
// the town, the guards among them, answer with topics to choose from.
TEST_F(DemonstrationWorldTest, OnlyTheTownsFolkAnswerWithWords) {
    NewGame(1);
    const struct {
        int32_t record;
        const char* answer;  // the growl, or null for words with keywords
    } cases[] = {{kYoungWolf, "Grrr... (it bares its teeth)"},
                 {kWolf, "Grrr... (it bares its teeth)"},
                 {kSkeleton, "(its jaw clacks; no word comes out)"},
                 {kGuard, nullptr},
                 {kMerchant, nullptr}};
    Character* bran = Hero(kBran);
    for (const auto& c : cases) {
        Character* other = NewCharacter(c.record);
        SCOPED_TRACE(other->GetName());
        message_fakes::RecordingDialogs dialogs;
        dialogs.talk_open = true;
        HostScope talking(HostWith<GameDialogs*>(&Host::dialogs, &dialogs));
        EXPECT_EQ(bran->PerformTalk(other), kActionDone);
        other->Say(bran, "Hello");
        ASSERT_EQ(dialogs.calls.size(), 2u);
        EXPECT_EQ(dialogs.calls[0], "Converse Bran " + other->GetName() + " [] 0");
        if (c.answer)
            EXPECT_EQ(dialogs.calls[1], "Say " + other->GetName() + " Bran [" + c.answer + "] -1");
        else
            EXPECT_EQ(dialogs.calls[1].rfind("SayWithChoices " + other->GetName() + " Bran [", 0), 0u)
                << dialogs.calls[1];
    }
    EXPECT_TRUE(ScriptErrors().empty()) << ScriptErrors().front();
}

// A walk onto any square of a way out takes the party out: the house's
// door, its threshold and the squares before it; the cave's mouth, where its
// floor runs off the map's west edge.
TEST_F(DemonstrationWorldTest, EverySquareOfAWayOutLeadsOut) {
    const uint32_t house = FourCharacterId("HOUS");
    const struct {
        uint32_t map;
        int32_t x, y;
    } cases[] = {{house, 5, 17}, {house, 6, 17}, {house, 7, 17}, {house, 6, 18}, {house, 5, 16},
                 {Cave(), 0, 14}, {Cave(), 1, 15}, {Cave(), 0, 16},  {Cave(), 1, 17}};
    NewGame(1);
    Character* bran = Hero(kBran);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y) + (c.map == house ? " in the house" : " in the cave"));
        ASSERT_TRUE(game_->Map()->MovePartyToMap(*bran, c.map, 0));
        ASSERT_EQ(game_->Map()->map_id(), c.map);
        for (Character* hero : Heroes()) hero->CancelScheduledActions();
        ActionTarget square;
        square.x = c.x;
        square.y = c.y;
        bran->ScheduleAction(ScheduledKind::kGoTo, square);
        EXPECT_NE(TickUntil([&] { return game_->Map()->map_id() == Town(); }, 400), 0)
            << "Bran stands at " << bran->position().x << ", " << bran->position().y;
    }
}

// The skeleton lies still until a hero comes into the deep chamber; the
// bones rattle, and a few seconds later it rises and goes for that hero.
TEST_F(DemonstrationWorldTest, AHeroInTheDeepChamberStirsTheSkeletonWhichRisesSoonAfter) {
    NewGame(1);
    ASSERT_TRUE(game_->Map()->MovePartyToMap(*Hero(kBran), Cave(), 0));
    Character* skeleton = Living(kSkeleton, Cave()).at(0);
    Character* bran = Hero(kBran);
    ActionTarget square;
    // Just outside the chamber, the skeleton within the wolves' reach.
    bran->BeamTo(kLocketX - 5, kLocketY + 5);
    message_fakes::ConsoleLog().clear();
    for (int tick = 0; tick < 100; ++tick) game_->Tick();
    EXPECT_TRUE(skeleton->scheduled_actions().empty()) << "the skeleton woke with nobody in its chamber";
    EXPECT_TRUE(Messages().empty()) << Messages().front();

    square.x = kLocketX - 1;
    square.y = kLocketY + 1;
    bran->ScheduleAction(ScheduledKind::kGoTo, square);
    EXPECT_NE(TickUntil([&] { return !Messages().empty(); }, 200), 0) << "Bran stands at " << bran->position().x
                                                                        << ", " << bran->position().y;
    EXPECT_EQ(Messages(), std::vector<std::string>{"Bones rattle in the dark of the deep chamber."});
    EXPECT_NE(TickUntil([&] { return skeleton->scheduled_actions().size() == 1; }, 200), 0) << "it never rose";
    ASSERT_FALSE(skeleton->scheduled_actions().empty());
    EXPECT_EQ(skeleton->scheduled_actions().front().target.Get(), bran);
    EXPECT_EQ(Messages().back(), "The skeleton rises, its mace in its hand.");
    EXPECT_TRUE(ScriptErrors().empty()) << ScriptErrors().front();
}

INSTANTIATE_TEST_SUITE_P(Seeds, DemonstrationKitTest, ::testing::Range(1u, 13u));

}  // namespace
