// What characters do with objects and with each other: taking from the
// ground, dropping, equipping, giving, using and talking, each with the
// hooks that may refuse it and the messages the player gets; and the
// actions that wait for spells and map fixtures.
#include <gtest/gtest.h>
#include <lua5.4/lua.hpp>

#include <string>
#include <vector>

#include "chars/char.h"
#include "host/host.h"
#include "map/isotile.h"
#include "game/itemmngr.h"
#include "message_fakes.h"
#include "messages_world.h"
#include "items/object.h"
#include "world_records.h"
#include "map/worldmap.h"

namespace {

using world_records::Person;
using world_records::Template;

// Tests how characters take, drop, equip, give, use and talk, on a Google Test fixture built on a
// world that records its messages. SetUp loads a Lua chunk whose hook factory counts each call in
// `calls`, runs any function stored in `before`, and returns `allow[name]`, or 1 when that entry
// is unset. It then writes the templates and both characters and places the two on a blank map.
// Tests make a hook refuse by setting its `allow` entry, and read its call count back through
// Calls. StackKnowledgeTest adds helpers that mark an object with a knowledge level, charges and
// Lua-table notes, then read them back to check what split and merged stacks keep.
enum TemplateId : int32_t { kArrows, kSword, kAxe, kPotion, kChest, kCharm, kTorch };
// Like the template ids, these values line up with the order in which SetUp writes the records:
// Bran is written first, Mira second.
enum CharacterId : int32_t { kBran, kMira };

class ActionsTest : public world_records::MessagesWorldTest {
protected:
    void SetUp() override {
        // The base SetUp runs before anything here touches Chunks, the record writers or game_.
        MessagesWorldTest::SetUp();
        // Every hook allows while its global says so, and counts its calls.
        world_fakes::Chunks()[20] = R"(
            allow = {}
            calls = {}
            before = {}
            local function hook(name)
                return function(self, ...)
                    calls[name] = (calls[name] or 0) + 1
                    if before[name] then before[name]() end
                    if allow[name] == nil then return 1 end
                    return allow[name]
                end
            end
            function Picky(self)
                for _, name in ipairs({"onget", "ongive", "ongiven", "onequip", "onunequip"}) do
                    self[name] = hook("char_" .. name)
                end
            end
            function Thing(self)
                for _, name in ipairs({"ontaken", "ondropped", "onequip", "onunequip", "onuse"}) do
                    self[name] = hook("obj_" .. name)
                end
            end)";
        // Each template gets only what its tests need: arrows and potions stack, and the sword
        // takes one hand and runs the Thing hooks from chunk 20. The axe asks for three hands, so
        // equipping it fails with kNotEnoughHands.
        ObjectRecord arrows = Template(17, "arrow");
        arrows.fixed[kObjFlags] = kObjStackable;
        ObjectRecord sword = Template(0, "sword");
        sword.fixed[kObjFlags] = kObjEquippable;
        sword.fixed[kObjHands] = 1;
        sword.script = {20, "Thing"};
        ObjectRecord axe = Template(2, "axe");
        axe.fixed[kObjFlags] = kObjEquippable;
        axe.fixed[kObjHands] = 3;
        ObjectRecord potion = Template(15, "potion");
        potion.fixed[kObjFlags] = kObjStackable;
        potion.script = {20, "Thing"};
        // The chest holds up to 5 items and 500 weight; it is used only to hold a charm that must
        // not be taken.
        ObjectRecord chest = Template(kContainerClass, "chest");
        chest.fixed[kObjMaxContents] = 5;
        chest.fixed[kObjMaxContentWeight] = 500;
        ObjectRecord charm = Template(14, "charm");
        // Torches equip, burn and stack, and start at their full 50 charges; the joining test
        // expects a fresh torch to keep those 50.
        ObjectRecord torch = Template(15, "torch", "es");
        torch.fixed[kObjFlags] = kObjEquippable | kObjBurns | kObjStackable;
        torch.fixed[kObjCharges] = 50;
        torch.fixed[kObjMaxCharges] = 50;
        torch.script = {20, "Thing"};
        WriteObjects({arrows, sword, axe, potion, chest, charm, torch});
        // Both characters run Picky, so their get, give and equip hooks are counted and can
        // refuse.
        CharacterRecord bran = Person("Bran");
        bran.script = {20, "Picky"};
        CharacterRecord mira = Person("Mira");
        mira.script = {20, "Picky"};
        WriteCharacters({bran, mira});
        LoadBlankMap("TOWN", 8, 8);
        bran_ = NewCharacter(kBran);
        mira_ = NewCharacter(kMira);
        // Only Bran is a party member and the player; the drop test relies on Mira, who is not a
        // player, getting no message.
        bran_->set_party_flag(true);
        bran_->set_player_flag(true);
        // The two stand side by side, and objects laid at (2, 2) lie on Bran's own cell.
        Place(bran_, 2, 2);
        Place(mira_, 3, 2);
        // Recovery starts at -5, so a finished action shows up as a reset to 0 and a refused one
        // leaves -5.
        bran_->set_recovery(-5);
    }
    // Sets the map, the square and the cell's occupant list together, so the character's position
    // and the cell agree.
    void Place(Character* character, int32_t x, int32_t y) {
        character->SetMap(game_->Map()->map_id());
        character->SetSquare(x, y);
        Cell(x, y).AddOccupant(character);
    }
    IsoTile& Cell(int32_t x, int32_t y) { return game_->Map()->Cell(x, y); }
    // The object gets the cell's map position and joins the cell's list, owned by no one.
    Object* Lay(int32_t template_id, int32_t quantity, int32_t x, int32_t y) {
        Object* object = NewObject(template_id);
        object->set_quantity(quantity);
        object->position() = Position(game_->Map()->map_id(), x, y);
        Cell(x, y).AddObject(object);
        return object;
    }
    Object* Carry(Character* character, int32_t template_id, int32_t quantity = 1) {
        Object* object = NewObject(template_id);
        object->set_quantity(quantity);
        character->AddToInventory(object, -1, false);
        return object;
    }
    // A 0 makes the named hook refuse; Run("allow = {}") clears every entry, so each hook goes
    // back to answering 1.
    void Allow(const std::string& hook, int answer) { Run("allow." + hook + " = " + std::to_string(answer)); }
    // A hook never called leaves a nil entry, which lua_tointeger turns into 0. Popping both the
    // `calls` table and the field leaves the Lua stack as it was.
    int32_t Calls(const std::string& hook) {
        lua_getglobal(L(), "calls");
        lua_getfield(L(), -1, hook.c_str());
        const auto count = static_cast<int32_t>(lua_tointeger(L(), -1));
        lua_pop(L(), 2);
        return count;
    }
    // Compares pointers, so it finds this object and not merely one of the same kind.
    static bool Lies(const IsoTile& cell, const Object* object) {
        for (const Entity* lying : cell.objects())
            if (lying == object) return true;
        return false;
    }

    Character* bran_ = nullptr;
    Character* mira_ = nullptr;
};

// A quantity of -1 takes the whole pile: all 5 arrows, as the message shows.
TEST_F(ActionsTest, GettingTakesTheObjectOffItsCellIntoTheInventory) {
    Object* arrows = Lay(kArrows, 5, 2, 2);
    EXPECT_EQ(bran_->PerformGet(arrows, -1), kActionDone);
    EXPECT_TRUE(bran_->IsCarrying(arrows));
    EXPECT_EQ(arrows->owner(), bran_);
    EXPECT_FALSE(Lies(Cell(2, 2), arrows));
    EXPECT_EQ(bran_->recovery(), 0);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Bran got 5 arrows"});
}

// Worked numbers: a pile of 5 with 10 carried, and 2 taken. The carried entry becomes the pile
// object holding 10 + 2 = 12. The cell keeps a new, unowned object holding 5 - 2 = 3.
TEST_F(ActionsTest, GettingPartOfAPileLeavesTheRestWhereItLay) {
    Object* arrows = Lay(kArrows, 5, 4, 4);
    Carry(bran_, kArrows, 10);
    EXPECT_EQ(bran_->PerformGet(arrows, 2), kActionDone);
    // The pile taken from goes on with the two, in the place of the stack
    // carried, and the message names what was taken.
    EXPECT_EQ(Messages(), std::vector<std::string>{"Bran got 2 arrows"});
    ASSERT_EQ(bran_->carried(), std::vector<Object*>{arrows});
    EXPECT_EQ(arrows->quantity(), 12);
    ASSERT_EQ(Cell(4, 4).ObjectCount(), 1);
    auto* rest = static_cast<Object*>(Cell(4, 4).objects()[0]);
    EXPECT_EQ(rest->quantity(), 3);
    EXPECT_EQ(rest->owner(), nullptr);
    EXPECT_EQ(rest->position().x, 4);
    // What is carried stands where its carrier does.
    EXPECT_EQ(arrows->position().x, 2);
}

// The sword from the last pass still lies on the cell, so each pass lays a new one. A refused get
// still answers kActionDone.
TEST_F(ActionsTest, AHookThatRefusesATakingChangesNothing) {
    for (const char* hook : {"char_onget", "obj_ontaken"}) {
        SCOPED_TRACE(hook);
        Run("allow = {}");
        Allow(hook, 0);
        Object* sword = Lay(kSword, 1, 2, 2);
        EXPECT_EQ(bran_->PerformGet(sword, -1), kActionDone);
        EXPECT_FALSE(bran_->IsCarrying(sword));
        EXPECT_TRUE(Lies(Cell(2, 2), sword));
        EXPECT_EQ(bran_->recovery(), -5);
        EXPECT_TRUE(Messages().empty());
    }
}

// Both gets answer kActionDone but move nothing. char_onget is never called, so these objects are
// turned away before any hook is asked.
TEST_F(ActionsTest, WhatSomeoneCarriesOrAContainerHoldsIsNotTaken) {
    Object* carried = Carry(mira_, kArrows, 4);
    Object* chest = Lay(kChest, 1, 2, 2);
    Object* inside = NewObject(kCharm);
    ASSERT_EQ(chest->AddItem(inside), kContainerDone);
    for (Object* object : {carried, inside}) {
        EXPECT_EQ(bran_->PerformGet(object, -1), kActionDone);
        EXPECT_FALSE(bran_->IsCarrying(object));
    }
    EXPECT_TRUE(mira_->IsCarrying(carried));
    EXPECT_EQ(inside->container(), chest);
    EXPECT_EQ(Calls("char_onget"), 0);
}

// Worked numbers: 7 carried and 3 dropped leaves a separate carried stack of 7 - 3 = 4.
TEST_F(ActionsTest, DroppingPutsTheObjectOnTheCharactersCell) {
    Object* arrows = Carry(bran_, kArrows, 7);
    EXPECT_EQ(bran_->PerformDrop(arrows, 3), kActionDone);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Bran dropped 3 arrows"});
    // The object dropped is the one named, with the three; the other four
    // stay carried as a stack of their own.
    EXPECT_EQ(Cell(2, 2).objects(), std::vector<Entity*>{arrows});
    EXPECT_EQ(arrows->quantity(), 3);
    EXPECT_EQ(arrows->owner(), nullptr);
    ASSERT_EQ(bran_->carried().size(), 1u);
    EXPECT_NE(bran_->carried()[0], arrows);
    EXPECT_EQ(bran_->carried()[0]->quantity(), 4);
    EXPECT_EQ(bran_->recovery(), 0);

    // Only player characters are told.
    Object* more = Carry(mira_, kArrows, 2);
    // Mira stands at (3, 2), so her arrows land on that cell.
    EXPECT_EQ(mira_->PerformDrop(more, -1), kActionDone);
    EXPECT_TRUE(Lies(Cell(3, 2), more));
    EXPECT_TRUE(Messages().empty());
}

TEST_F(ActionsTest, DroppingWhatIsNotCarriedOrWhatItsHookKeeps) {
    Object* lying = Lay(kArrows, 2, 5, 5);
    // An object on the ground is reported as kNotCarried, while a drop the hook refuses still
    // answers kActionDone.
    EXPECT_EQ(bran_->PerformDrop(lying, -1), kNotCarried);
    Object* sword = Carry(bran_, kSword);
    Allow("obj_ondropped", 0);
    EXPECT_EQ(bran_->PerformDrop(sword, -1), kActionDone);
    EXPECT_TRUE(bran_->IsCarrying(sword));
    EXPECT_EQ(Cell(2, 2).ObjectCount(), 0);
    EXPECT_TRUE(Messages().empty());
}

// Bran is moved to a map other than the loaded TOWN, so the test checks only the dropped object's
// position and owner, not any cell.
TEST_F(ActionsTest, OffTheCurrentMapADroppedObjectOnlyTakesTheSquare) {
    bran_->SetMap(FourCharacterId("WOOD"));
    bran_->SetSquare(40, 50);
    Object* arrows = Carry(bran_, kArrows, 2);
    EXPECT_EQ(bran_->PerformDrop(arrows, -1), kActionDone);
    EXPECT_EQ(arrows->position().map, FourCharacterId("WOOD"));
    EXPECT_EQ(arrows->position().x, 40);
    EXPECT_EQ(arrows->position().y, 50);
    EXPECT_EQ(arrows->owner(), nullptr);
}

// `calls` is not reset between passes, so counts add up. Pass one: the object refuses, so it is
// asked once and the character not at all. Pass two: the object allows and the character refuses,
// giving totals of 2 and 1.
TEST_F(ActionsTest, EquippingAsksTheObjectThenTheCharacter) {
    Object* sword = Carry(bran_, kSword);
    struct Case {
        const char* refusing;
        int32_t object_calls, character_calls;
    };
    for (const Case& c : {Case{"obj_onequip", 1, 0}, Case{"char_onequip", 2, 1}}) {
        SCOPED_TRACE(c.refusing);
        Run("allow = {}");
        Allow(c.refusing, 0);
        EXPECT_EQ(bran_->PerformEquip(sword), kActionDone);
        EXPECT_EQ(bran_->IsEquipped(sword), 0);
        EXPECT_EQ(Calls("obj_onequip"), c.object_calls);
        EXPECT_EQ(Calls("char_onequip"), c.character_calls);
    }
    // With every hook allowing, the equip takes effect and resets recovery.
    Run("allow = {}");
    EXPECT_EQ(bran_->PerformEquip(sword), kActionDone);
    EXPECT_EQ(bran_->IsEquipped(sword), 1);
    EXPECT_EQ(bran_->recovery(), 0);

    // A refusal by the character's unequip hook leaves the sword equipped.
    Allow("char_onunequip", 0);
    EXPECT_EQ(bran_->PerformUnequip(sword), kActionDone);
    EXPECT_EQ(bran_->IsEquipped(sword), 1);
    Run("allow = {}");
    EXPECT_EQ(bran_->PerformUnequip(sword), kActionDone);
    EXPECT_EQ(bran_->IsEquipped(sword), 0);
}

// The axe asks for 3 hands, so the inventory refuses it and the player is told. A sword lying on
// the ground cannot be equipped.
TEST_F(ActionsTest, AnEquipThatTheInventoryRefusesIsTold) {
    Object* axe = Carry(bran_, kAxe);
    EXPECT_EQ(bran_->PerformEquip(axe), kNotEnoughHands);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Bran does not have that many hands"});
    Object* lying = Lay(kSword, 1, 2, 2);
    EXPECT_EQ(bran_->PerformEquip(lying), kNotCarried);
}

// The charm keeps Bran carrying something after the gift. The arrows take Mira's x of 3, which
// shows that the position follows the receiver.
TEST_F(ActionsTest, GivingHandsTheWholeObjectOver) {
    Object* arrows = Carry(bran_, kArrows, 6);
    Carry(bran_, kCharm);
    EXPECT_EQ(bran_->PerformGive(arrows, mira_), kActionDone);
    EXPECT_TRUE(mira_->IsCarrying(arrows));
    EXPECT_EQ(arrows->quantity(), 6);
    EXPECT_EQ(arrows->position().x, 3);
    EXPECT_FALSE(bran_->IsCarrying(arrows));
}

// Either hook refusing answers kGiftRefused. Each pass removes the arrows afterwards, so the next
// pass starts with nothing carried.
TEST_F(ActionsTest, AGiftRefusedStaysWithTheGiver) {
    for (const char* hook : {"char_ongive", "char_ongiven"}) {
        SCOPED_TRACE(hook);
        Run("allow = {}");
        Allow(hook, 0);
        Object* arrows = Carry(bran_, kArrows, 6);
        EXPECT_EQ(bran_->PerformGive(arrows, mira_), kGiftRefused);
        EXPECT_TRUE(bran_->IsCarrying(arrows));
        EXPECT_EQ(arrows->owner(), bran_);
        EXPECT_TRUE(mira_->carried().empty());
        EXPECT_EQ(bran_->RemoveFromInventory(arrows, -1), kInventoryDone);
    }
    // Nothing carried to give.
    EXPECT_EQ(bran_->PerformGive(Lay(kCharm, 1, 2, 2), mira_), kNotCarried);
}

// An answer of 1 leaves all 3 potions. An answer of 0 uses one up: 3 - 1 = 2 remain, and the world
// then holds just that one object.
TEST_F(ActionsTest, UsingUpTakesOneItemWhenTheHookAnswersNothingLeft) {
    Object* potions = Carry(bran_, kPotion, 3);
    Allow("obj_onuse", 1);
    EXPECT_EQ(bran_->PerformUse(potions), kActionDone);
    EXPECT_EQ(potions->quantity(), 3);
    Allow("obj_onuse", 0);
    EXPECT_EQ(bran_->PerformUse(potions), kActionDone);
    ASSERT_EQ(bran_->carried().size(), 1u);
    EXPECT_EQ(bran_->carried()[0]->quantity(), 2);
    int32_t objects = 0;
    Items().Objects().Walk(WalkOrder::kFirstToLast, [&objects](Object*) { ++objects; });
    EXPECT_EQ(objects, 1);
    // Without the hook nothing is used.
    Object* charm = Carry(bran_, kCharm);
    // The charm runs no script and so has no onuse hook, and nothing is used.
    EXPECT_EQ(bran_->PerformUse(charm), kActionDone);
    EXPECT_TRUE(bran_->IsCarrying(charm));
}

// Hands the giver's last carried object to the receiver.
int GiveAway(lua_State* L) {
    // Both upvalues are light userdata holding the characters. The function takes the giver's last
    // carried object, so the giver must carry at least one.
    auto* giver = static_cast<Character*>(lua_touserdata(L, lua_upvalueindex(1)));
    auto* receiver = static_cast<Character*>(lua_touserdata(L, lua_upvalueindex(2)));
    Object* object = giver->carried().back();
    giver->RemoveFromInventory(object, -1);
    receiver->AddToInventory(object, -1, false);
    return 0;
}

// GiveAway is stored under before.obj_onuse, so it runs inside the hook just before the hook
// answers 0. By then the potion is already Mira's, so nothing is used up.
TEST_F(ActionsTest, AnObjectItsHookGaveAwayIsNotUsedUp) {
    Object* potion = Carry(bran_, kPotion, 1);
    // The Lua stack goes: the `before` table, then two light userdata, which the closure takes as
    // upvalues. The closure is stored in the table, and the pop removes the table.
    lua_getglobal(L(), "before");
    lua_pushlightuserdata(L(), bran_);
    lua_pushlightuserdata(L(), mira_);
    lua_pushcclosure(L(), GiveAway, 2);
    lua_setfield(L(), -2, "obj_onuse");
    lua_pop(L(), 1);
    Allow("obj_onuse", 0);
    EXPECT_EQ(bran_->PerformUse(potion), kActionDone);
    EXPECT_TRUE(mira_->IsCarrying(potion));
    EXPECT_FALSE(potion->dead());
    EXPECT_EQ(potion->quantity(), 1);
}

// Inside the walk the potion is marked dead and leaves the inventory at once. The WorldRef only
// reads null, and the object count only drops to 0, after the walk ends.
TEST_F(ActionsTest, AnObjectUsedUpDuringAWalkGoesWhenTheWalkEnds) {
    Object* potion = Carry(bran_, kPotion, 1);
    Allow("obj_onuse", 0);
    const WorldRef<Object> ref(potion);
    Items().Walk(Items().Characters(), WalkOrder::kFirstToLast, [&](Character* character) {
        if (character != bran_) return;
        bran_->PerformUse(potion);
        EXPECT_TRUE(potion->dead());
        EXPECT_FALSE(bran_->IsCarrying(potion));
    });
    EXPECT_EQ(ref.Get(), nullptr);
    int32_t objects = 0;
    Items().Objects().Walk(WalkOrder::kFirstToLast, [&objects](Object*) { ++objects; });
    EXPECT_EQ(objects, 0);
}

// HostScope installs the recording dialogs for this block only; the string records the dialog,
// both names, an empty list and a 0.
TEST_F(ActionsTest, TalkingOpensTheTalkDialogBetweenTheTwo) {
    message_fakes::RecordingDialogs dialogs;
    {
        HostScope talking(HostWith<GameDialogs*>(&Host::dialogs, &dialogs));
        EXPECT_EQ(bran_->PerformTalk(mira_), kActionDone);
    }
    EXPECT_EQ(dialogs.calls, std::vector<std::string>{"Converse Bran Mira [] 0"});
}

// What is known of a stack: appraised, half spent, and notes the scripts
// keep on its table, one of them a table of its own.
struct StackState {
    int32_t knowledge;
    int32_t charges;
    std::string note;
    int32_t runes;
};

// Makes the inherited helpers public, so the captureless lambdas in the case tables can reach them
// through the fixture reference they are given.
class StackKnowledgeTest : public ActionsTest {
public:
    // The cases' functions act through the fixture.
    using ActionsTest::Allow;
    using ActionsTest::bran_;
    using ActionsTest::Carry;
    using ActionsTest::Cell;
    using ActionsTest::Lay;
    using ActionsTest::Lies;
    using ActionsTest::mira_;
    using ActionsTest::NewObject;

    // Knowledge 2 and 25 charges differ from a fresh object, whose charges the joining test
    // expects to be 50 for a torch and 0 otherwise. The notes go into the object's Lua table: a
    // string, plus a `marks` table holding runes = 3. The final pop removes the object's table.
    void Mark(Object* object) {
        object->SetKnowledgeLevel(2);
        object->SetWord(kObjCharges, 25);
        object->PushTable(L());
        lua_pushstring(L(), "found in the crypt");
        lua_setfield(L(), -2, "note");
        lua_createtable(L(), 0, 1);
        lua_pushinteger(L(), 3);
        lua_setfield(L(), -2, "runes");
        lua_setfield(L(), -2, "marks");
        lua_pop(L(), 1);
    }
    // Three values are pushed: the object's table, the note and marks. runes is popped inside the
    // branch, so the closing pop of 3 balances the stack even when marks is nil.
    StackState StateOf(Object* object) {
        StackState state{object->knowledge_level(), object->charges(), "", 0};
        object->PushTable(L());
        lua_getfield(L(), -1, "note");
        if (lua_isstring(L(), -1)) state.note = lua_tostring(L(), -1);
        lua_getfield(L(), -2, "marks");
        if (lua_istable(L(), -1)) {
            lua_getfield(L(), -1, "runes");
            state.runes = static_cast<int32_t>(lua_tointeger(L(), -1));
            lua_pop(L(), 1);
        }
        lua_pop(L(), 3);
        return state;
    }
    void ExpectMarked(Object* object) {
        const StackState state = StateOf(object);
        EXPECT_EQ(state.knowledge, 2);
        EXPECT_EQ(state.charges, 25);
        EXPECT_EQ(state.note, "found in the crypt");
        EXPECT_EQ(state.runes, 3);
    }
    // The one object, other than `besides`, that lies on the cell.
    Object* OtherOnCell(int32_t x, int32_t y, const Object* besides) {
        for (Entity* lying : Cell(x, y).objects())
            if (lying != besides) return dynamic_cast<Object*>(lying);
        return nullptr;
    }
};

// Part of a stack moves: the object acted on goes with those items, and
// the rest, split off, stays where the stack was; both know all that was
// known of the stack, and each keeps its notes from then on.
TEST_F(StackKnowledgeTest, TheObjectActedOnMovesAndTheRestStaysWithWhatIsKnown) {
    // `moved` is how many items go with the object acted on, and `rest` is the object holding what
    // stayed.
    struct Case {
        const char* name;
        int32_t template_id;
        bool lying;  // on Bran's cell, else carried by Bran
        int32_t quantity;
        // Acts on the stack; answers the rest that stayed where it was.
        Object* (*act)(StackKnowledgeTest&, Object*);
        int32_t moved;
        bool stack_carried_after;  // else it lies on Bran's cell, or is used up
        bool used_up;
    };
    // Worked cases: using 1 of 4 potions destroys the object used and leaves 3 carried. Dropping 3
    // of 10 arrows puts the named object on the cell with 3 and leaves 7 carried. Taking 3 of a
    // pile of 10 leaves 7 on the cell.
    const Case cases[] = {
        {"use one of an identified stack of four", kPotion, false, 4,
         [](StackKnowledgeTest& t, Object* stack) -> Object* {
             t.Allow("obj_onuse", 0);
             EXPECT_EQ(t.bran_->PerformUse(stack), kActionDone);
             return t.bran_->carried().empty() ? nullptr : t.bran_->carried().back();
         },
         1, false, true},
        {"drop 3 of 10 appraised arrows", kArrows, false, 10,
         [](StackKnowledgeTest& t, Object* stack) -> Object* {
             EXPECT_EQ(t.bran_->PerformDrop(stack, 3), kActionDone);
             return t.bran_->carried().empty() ? nullptr : t.bran_->carried().back();
         },
         3, false, false},
        {"take 3 of 10 appraised arrows from a pile", kArrows, true, 10,
         [](StackKnowledgeTest& t, Object* stack) { return t.OtherOnCell(2, 2, stack); }, 3, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Object* stack = c.lying ? Lay(c.template_id, c.quantity, 2, 2) : Carry(bran_, c.template_id, c.quantity);
        Mark(stack);
        // The WorldRef reads null once the object is destroyed, which is how the used-up case is
        // detected.
        const WorldRef<Object> moved(stack);
        // For the pile, the get happens here, and `act` only finds the rest left on the cell.
        if (c.lying) {
            EXPECT_EQ(bran_->PerformGet(stack, c.moved), kActionDone);
        }
        Object* rest = c.act(*this, stack);
        ASSERT_NE(rest, nullptr);
        EXPECT_NE(rest, stack);
        // For example, 10 - 3 = 7 for the arrow cases.
        EXPECT_EQ(rest->quantity(), c.quantity - c.moved);
        EXPECT_EQ(bran_->IsCarrying(rest), !c.lying);
        EXPECT_EQ(Lies(Cell(2, 2), rest), c.lying);
        ExpectMarked(rest);
        EXPECT_EQ(moved.Get() == nullptr, c.used_up);
        if (moved.Get()) {
            EXPECT_EQ(stack->quantity(), c.moved);
            EXPECT_EQ(bran_->IsCarrying(stack), c.stack_carried_after);
            EXPECT_EQ(Lies(Cell(2, 2), stack), !c.stack_carried_after);
            ExpectMarked(stack);
            // The rest's notes are its own: changing them leaves the object's.
            rest->PushTable(L());
            lua_getfield(L(), -1, "marks");
            lua_pushinteger(L(), 9);
            lua_setfield(L(), -2, "runes");
            lua_pop(L(), 2);
            EXPECT_EQ(StateOf(stack).runes, 3);
            EXPECT_EQ(StateOf(rest).runes, 9);
        }
        // Each object leaves its carrier and its cell as it goes.
        Items().Walk(Items().Objects(), WalkOrder::kFirstToLast, [this](Object* object) { Items().Delete(object); });
        Messages();
    }
}

// Equipping one torch of a stack lights that one, which stays the object
// the player chose; the rest of the stack knows what it knew.
TEST_F(StackKnowledgeTest, EquippingOneOfAStackLeavesTheRestAsItWas) {
    Object* torches = Carry(bran_, kTorch, 3);
    Mark(torches);
    // Equip, unlike PerformEquip, answers with an inventory code. The chosen object keeps slot 0,
    // holding 1 lit torch, and the other 2 go to a new, unlit entry at slot 1.
    EXPECT_EQ(bran_->Equip(torches), kInventoryDone);
    ASSERT_EQ(bran_->carried().size(), 2u);
    EXPECT_EQ(bran_->carried()[0], torches);
    EXPECT_EQ(torches->quantity(), 1);
    EXPECT_TRUE(torches->active());
    Object* rest = bran_->carried()[1];
    EXPECT_EQ(rest->quantity(), 2);
    EXPECT_FALSE(rest->active());
    ExpectMarked(torches);
    ExpectMarked(rest);
}

// Items joining a stack carried take its place: the object that brought
// them is the one carried from then on, with its own charges and notes,
// holding the stack's items too and knowing what was known of the stack;
// the stack is gone.
TEST_F(StackKnowledgeTest, ItemsJoiningAStackTakeItsPlaceAndItsItems) {
    struct Case {
        const char* name;
        int32_t template_id;
        Character* (*keeper)(StackKnowledgeTest&);
        // Brings `count` fresh items to the keeper; answers the object that
        // brought them.
        Object* (*bring)(StackKnowledgeTest&, int32_t count);
        int32_t count;
    };
    // The torch joins through AddToInventory with true, the arrows through a get, the potions
    // through a gift to Mira, and the last through a script call that ignores the count.
    const Case cases[] = {
        {"a fresh torch onto a half-burnt one", kTorch, [](StackKnowledgeTest& t) { return t.bran_; },
         [](StackKnowledgeTest& t, int32_t count) {
             Object* fresh = t.NewObject(kTorch);
             fresh->set_quantity(count);
             EXPECT_EQ(t.bran_->AddToInventory(fresh, -1, true), kInventoryDone);
             return fresh;
         },
         2},
        {"arrows picked up onto appraised ones", kArrows, [](StackKnowledgeTest& t) { return t.bran_; },
         [](StackKnowledgeTest& t, int32_t count) {
             Object* pile = t.Lay(kArrows, count, 2, 2);
             EXPECT_EQ(t.bran_->PerformGet(pile, -1), kActionDone);
             return pile;
         },
         2},
        {"potions given onto the receiver's identified ones", kPotion, [](StackKnowledgeTest& t) { return t.mira_; },
         [](StackKnowledgeTest& t, int32_t count) {
             Object* gift = t.Carry(t.bran_, kPotion, count);
             EXPECT_EQ(t.bran_->PerformGive(gift, t.mira_), kActionDone);
             return gift;
         },
         2},
        {"an object a script creates in the inventory", kArrows, [](StackKnowledgeTest& t) { return t.bran_; },
         [](StackKnowledgeTest& t, int32_t) { return CreateObjectCarried(*CurrentGame(), kArrows, *t.bran_); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Character* keeper = c.keeper(*this);
        // The sword first and the charm last put the stack at index 1, so the brought object must
        // land at that same index.
        Carry(keeper, kSword);
        Object* stack = Carry(keeper, c.template_id, 4);
        Mark(stack);
        Carry(keeper, kCharm);
        const WorldRef<Object> old_stack(stack);
        // Reading old_stack as null shows that the marked stack was merged away.
        const WorldRef<Object> kept(c.bring(*this, c.count));
        EXPECT_EQ(old_stack.Get(), nullptr) << "the stack stayed";
        Object* brought = kept.Get();
        ASSERT_NE(brought, nullptr) << "the object that brought them is gone";
        ASSERT_EQ(keeper->carried().size(), 3u);
        EXPECT_EQ(keeper->carried()[1], brought);
        // For example, 4 + 2 = 6.
        EXPECT_EQ(brought->quantity(), 4 + c.count);
        EXPECT_EQ(brought->owner(), keeper);
        EXPECT_EQ(brought->position().x, keeper->position().x);
        const StackState state = StateOf(brought);
        EXPECT_EQ(state.knowledge, 2);
        // Charges and notes are the brought object's own: a fresh torch keeps 50 rather than the
        // stack's 25, and the note is empty. Only the knowledge level comes from the stack.
        EXPECT_EQ(state.charges, c.template_id == kTorch ? 50 : 0);
        EXPECT_EQ(state.note, "");
        // Three objects remain: the sword, the brought object and the charm.
        EXPECT_EQ(Items().Objects().Count(), 3);
        Items().Walk(Items().Objects(), WalkOrder::kFirstToLast, [this](Object* object) { Items().Delete(object); });
        Messages();
    }
}

}  // namespace
