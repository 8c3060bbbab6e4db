/*
 * Tests the Commands queue: how it translates posted codes under modifier keys and the party's
 * selection, how it maps each command mode and hovered column to a default action, the pointer it
 * shows, how it drops records naming deleted objects, its key bindings, and its work as a widget
 * in a dialog. FakeSurroundings answers the queue's questions about the party, the map hover, the
 * quick slots, the mode icons and spell targets from plain fields, and records every cell change
 * and icon check. The fixture builds characters, objects, spells and a map fixture in a script
 * state and item manager, and writes small sprite archives so that cursor and icon sprites can
 * load. Queued records are compared as "code rN a b c" strings, with object words turned back into
 * names.
 */
#include "support/inputlatch.h"
#include "t2wdgts/cmds.h"

#include <gtest/gtest.h>
#include <lua5.4/lua.hpp>

#include <cctype>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "world/entity.h"
#include "harness/gui.h"
#include "world/isosprit.h"
#include "game/itemmngr.h"
#include "script/luastate.h"
#include "world/scenaric.h"
#include "sprite_archives.h"
#include "world/sprmngr.h"
#include "support/gametimer.h"
#include "widgets/dialog.h"
#include "widgets/mousecur.h"
#include "widgets/recording_widget.h"

namespace {

using namespace sprite_archives;

// Test names from the cases' own names.
template <class Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    // Keeps letters and digits and turns spaces into underscores, dropping everything else, since
    // googletest names allow only those characters; "8 casts at the square" becomes
    // "8_casts_at_the_square".
    std::string name;
    for (const char* p = info.param.name; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
        else if (*p == ' ') name += '_';
    return name;
}

// An entity of the class its list holds (a blank character or object, or a
// plain entity for the spells and fixtures), with a name and an icon.
template <class Base>
class Named : public Base {
public:
    // Passes the remaining arguments on to the base class's constructor. The base is a template
    // parameter, so SetIconIndex needs the this-> to be found in it.
    template <class... BaseArgs>
    Named(std::string name, int32_t icon, BaseArgs&&... base_args)
        : Base(std::forward<BaseArgs>(base_args)...), name_(std::move(name)) {
        this->SetIconIndex(icon);
    }
    std::string GetName() const override { return name_; }

private:
    std::string name_;
};

// A minimal Entity: it caches no Lua triggers and reports the "THNG" tag.
class PlainEntity : public Entity {
public:
    explicit PlainEntity(lua_State* L) : Entity(L) {}
    void CacheLuaTriggers() override {}
    uint32_t GetTag() const override { return MakeTag("THNG"); }
};
using Thing = Named<PlainEntity>;
using SpellThing = Named<Spell>;
using Person = Named<Character>;
using Item = Named<Object>;

// Everything the queue asks of the party, the map view, the quick slots, the
// mode icons and the spells, answered from plain fields and recorded.
class FakeSurroundings : public PartySelection,
                         public MapHover,
                         public QuickSlotCells,
                         public ModeIcons,
                         public SpellTargets {
public:
    int32_t Size() override { return static_cast<int32_t>(party.size()); }
    // Linear search of the party vector; -1 means the character is not a member.
    int32_t IndexOf(const Entity* character) override {
        for (size_t i = 0; i < party.size(); ++i)
            if (party[i] == character) return static_cast<int32_t>(i);
        return -1;
    }
    uint32_t GetSelection() override { return selection; }

    const Entity* HoveredCharacter() override { return hovered; }
    int32_t HoveredTileX() override { return tile_x; }
    int32_t HoveredTileY() override { return tile_y; }
    const ScriptedObject* HoveredFixture() override { return fixture; }

    int32_t CellUnderMouse() override { return cell_under_mouse; }
    // std::map's operator[] inserts a null entry for a cell never set, so an unset cell reads as
    // empty.
    Entity* ObjectIn(int32_t cell) override { return cells[cell]; }
    // Logs "cell:name", or "cell:none" for a null object, then stores the object and returns what
    // was there before, so that swaps can be checked.
    Entity* SetItem(int32_t cell, Entity* object) override {
        cell_log.push_back(std::to_string(cell) + ":" + (object ? object->GetName() : "none"));
        Entity* previous = cells[cell];
        cells[cell] = object;
        return previous;
    }

    void SelectModeIcon(int32_t mode) override { icons_checked.push_back(mode); }

    // Spells not in spell_kinds answer -1; the fixture gives the four test spells kinds 0 to 3.
    int32_t TargetKind(const Entity* spell) override {
        const auto found = spell_kinds.find(spell);
        return found == spell_kinds.end() ? -1 : found->second;
    }

    // A host naming these surroundings as the party, the map, the quick
    // slots and the mode icons.
    Host All() {
        // Starts from TheHost() and replaces only the party, map hover, quick slot and mode icon
        // pointers. The queue gets this object directly through its constructor.
        Host host = TheHost();
        host.party = this;
        host.map_hover = this;
        host.quick_slots = this;
        host.mode_icons = this;
        return host;
    }

    std::vector<const Entity*> party;
    uint32_t selection = 0;
    const Entity* hovered = nullptr;
    // The hovered square; go-to and square-spell records carry these as 7 and 9.
    int32_t tile_x = 7, tile_y = 9;
    const ScriptedObject* fixture = nullptr;
    // Cell 2 is the one under the mouse, so the cell log entries read "2:...".
    int32_t cell_under_mouse = 2;
    std::map<int32_t, Entity*> cells;
    std::vector<std::string> cell_log;
    std::vector<int32_t> icons_checked;
    std::map<const Entity*, int32_t> spell_kinds;
};

// The cursor sprites of widgets.tpk and three item icons of objs.tpk.
constexpr int32_t kCursorSprites[] = {25, 26, 27, 31, 33, 35, 36};
// widgets.tpk needs images up to index 36, the highest cursor sprite, so it holds 37 of them.
constexpr int32_t kWidgetItems = 37;
// Icons 0 to 3; objects and spells use 1 to 3, and -1 means no icon.
constexpr int32_t kIconItems = 4;

// Indexes things_ and kNames. kLever has no slot in things_ because the fixture is kept in lever_.
enum Who {
    kNobody,
    kHero,     // party member 0
    kFriend,   // party member 1
    kStranger, // not in the party
    kSword,    // an object, icon 1
    kShield,   // an object, icon 2
    kSpark,    // spell, no target, icon 3
    kBolt,     // spell at a character, icon 3
    kQuake,    // spell at a square, icon 3
    kMend,     // spell at an object, icon 3
    kLever,    // a map fixture
    kWhoCount,
};
const char* const kNames[kWhoCount] = {"nobody", "hero", "friend", "stranger", "sword", "shield",
                                       "spark",  "bolt", "quake",  "mend",     "lever"};

class CommandsTest : public SpriteArchiveTest {
protected:
    // Writes both archives, then takes a reference on each cursor sprite and on icons 1 to 3 so
    // they load. The pointer and key_shifts are global, so they are reset before each test.
    void SetUp() override {
        SpriteArchiveTest::SetUp();
        std::vector<DatafileObject> widgets, icons;
        for (int i = 0; i < kWidgetItems; ++i) widgets.push_back(ImageObject("RLE ", Plain(16, 3, 3, i, 10, 10)));
        for (int i = 0; i < kIconItems; ++i) icons.push_back(ImageObject("RLE ", Plain(16, 4, 4, 10, i, 10)));
        WriteArchive("widgets.tpk", widgets);
        WriteArchive("objs.tpk", icons);
        for (int32_t sprite : kCursorSprites) WidgetSprites().AddRef(sprite);
        for (int32_t icon = 1; icon < kIconItems; ++icon) ObjectSprites().AddRef(icon);
        SetMouseCursor(nullptr);
        key_shifts = 0;

        L_ = OpenScriptState();
        items_ = std::make_unique<ItemManager>(L_);
        const int32_t icons_of[kWhoCount] = {-1, -1, -1, -1, 1, 2, 3, 3, 3, 3, -1};
        // Starts at kHero because kNobody stays null. The ranges follow the enum order: kHero to
        // kStranger are characters, kSword and kShield are objects, kSpark to kMend are spells,
        // and the last is the fixture.
        for (int who = kHero; who < kWhoCount; ++who) {
            if (who <= kStranger) {
                auto* person = new Person(kNames[who], icons_of[who], L_, *items_);
                items_->AddNPC(person);
                things_[who] = person;
            } else if (who <= kShield) {
                auto* item = new Item(kNames[who], icons_of[who], L_, *items_);
                items_->AddObject(item);
                things_[who] = item;
            } else if (who <= kMend) {
                auto* spell = new SpellThing(kNames[who], icons_of[who], L_, nullptr);
                items_->AddSpell(spell);
                things_[who] = spell;
            } else {
                lever_ = new Dmi(L_, nullptr);
                items_->AddDmi(lever_);
            }
        }
        // Only the hero and the friend are members, at positions 0 and 1; the stranger stays
        // outside.
        world_.party = {things_[kHero], things_[kFriend]};
        world_.fixture = lever_;
        world_.spell_kinds = {{things_[kSpark], 0}, {things_[kBolt], 1}, {things_[kQuake], 2}, {things_[kMend], 3}};
    }
    void TearDown() override {
        // Empties the hand before the item manager goes, then re-enables every bound code, because
        // some tests disable codes and that state outlives the fixture.
        commands_.EmptyHand();
        items_.reset();
        CloseScriptState(L_);
        key_shifts = 0;
        for (int32_t i = 0; i < kKeyBindingCount; ++i) EnableCommand(GetKeyBinding(i).code);
        SetMouseCursor(nullptr);
        SpriteArchiveTest::TearDown();
    }

    // things_[kLever] is never set, so Get(kLever) is null as well.
    Entity* Get(Who who) const { return who == kNobody ? nullptr : things_[who]; }

    std::string NameOfWord(intptr_t word) const {
        // The fixture is checked first because it is not in things_. Words that match nothing
        // print as numbers, including 0 and the words of deleted things whose slots were nulled.
        if (lever_ && word == ObjectWord(lever_)) return kNames[kLever];
        for (int who = kHero; who < kWhoCount; ++who)
            if (things_[who] && word == ObjectWord(things_[who])) return kNames[who];
        return std::to_string(word);
    }

    // "code rN a b c", objects by name.
    std::string Describe(const Command& command) const {
        // For example, "3002 r1 0 0 stranger" is an attack whose c word names the stranger.
        return std::to_string(static_cast<int32_t>(command.code)) + " r" + std::to_string(command.replace) + " " +
               NameOfWord(command.a) + " " + NameOfWord(command.b) + " " + NameOfWord(command.c);
    }

    // Pops everything queued.
    std::vector<std::string> Drain() {
        std::vector<std::string> records;
        while (commands_.Count() > 0) records.push_back(Describe(*commands_.Pop()));
        return records;
    }

    // The same sprite objects the queue sets as the pointer, so pointer identity can be compared
    // directly.
    PlayableMultiAnim* WidgetCursor(int32_t sprite) const { return WidgetSprites().Get(sprite); }
    PlayableMultiAnim* IconCursor(Who who) const { return ObjectSprites().Get(Get(who)->icon_index()); }

    lua_State* L_ = nullptr;
    std::unique_ptr<ItemManager> items_;
    Entity* things_[kWhoCount] = {};
    Dmi* lever_ = nullptr;  // a map fixture is no entity
    FakeSurroundings world_;
    // Members are built in declaration order, so world_ exists before All() reads it, and the host
    // scope is in place before commands_ is constructed with it.
    HostScope host_{world_.All()};
    Commands commands_{&world_};
};

// ---- Posting ---------------------------------------------------------------------

struct PostCase {
    const char* name;
    int shifts;
    uint32_t selection;
    CommandCode code;
    intptr_t a, b, c;
    std::vector<std::string> queued;
};

std::ostream& operator<<(std::ostream& out, const PostCase& c) { return out << c.name; }

class PostTranslationTest : public CommandsTest, public ::testing::WithParamInterface<PostCase> {};

// Sets the selection and the global modifier state before posting. Post answers 0 because the
// queue starts empty.
TEST_P(PostTranslationTest, QueuesTheTranslatedRecord) {
    const PostCase& c = GetParam();
    world_.selection = c.selection;
    key_shifts = c.shifts;
    EXPECT_EQ(commands_.Post(c.code, c.a, c.b, c.c), 0);
    EXPECT_EQ(Drain(), c.queued);
}

// With the selection 5 (binary 101), Shift ORs the posted mask 2 in and gives 7. Ctrl clears the
// replace flag, and Ctrl with member 2 adds bit 1 to selection 1, giving 3. A member beyond the
// party's two is queued under its own code.
constexpr int kShift = KB_SHIFT_FLAG;
constexpr int kCtrl = KB_CTRL_FLAG;

// The party has two members (bits 0 and 1).
INSTANTIATE_TEST_SUITE_P(
    Cases, PostTranslationTest,
    ::testing::Values(
        PostCase{"any other code is queued as it is", 0, 0, CommandCode::kCenterOnSquare, 5, 7, 0, {"2400 r1 5 7 0"}},
        PostCase{"Ctrl clears the replace flag", kCtrl, 0, CommandCode::kStop, 0, 0, 0, {"3005 r0 0 0 0"}},
        PostCase{"Shift alone keeps it", kShift, 0, CommandCode::kStop, 0, 0, 0, {"3005 r1 0 0 0"}},
        PostCase{"select by mask becomes select", 0, 5, CommandCode::kSelectByMask, 9, 2, 9, {"2000 r1 0 2 0"}},
        PostCase{"Shift adds the current selection", kShift, 5, CommandCode::kSelectByMask, 0, 2, 0,
                 {"2000 r1 0 7 0"}},
        PostCase{"the Ctrl state reaches the select record", kCtrl, 5, CommandCode::kSelectByMask, 0, 2, 0,
                 {"2000 r0 0 2 0"}},
        PostCase{"the whole party is every bit", 0, 0, CommandCode::kSelectParty, 0, 0, 0, {"2000 r1 0 4294967295 0"}},
        PostCase{"member 1 of 2", 0, 2, SelectMemberCode(0), 0, 0, 0, {"2000 r1 0 1 0"}},
        PostCase{"member 2 of 2", 0, 1, SelectMemberCode(1), 0, 0, 0, {"2000 r1 0 2 0"}},
        PostCase{"Ctrl adds the member to the selection", kCtrl, 1, SelectMemberCode(1), 0, 0, 0,
                 {"2000 r0 0 3 0"}},
        PostCase{"member 3 of 2 stays a plain record", 0, 0, SelectMemberCode(2), 0, 0, 0, {"2303 r1 0 0 0"}},
        PostCase{"so does Ctrl with it", kCtrl, 0, SelectMemberCode(2), 0, 0, 0, {"2303 r0 0 0 0"}}));

TEST_F(CommandsTest, PostAnswersTheQueuePositionOrMinusOneForNothingQueued) {
    // Positions count from the head: 0, then 1; after a pop one record remains, so the next also
    // lands at 1. A default action in select mode over the unused column queues nothing and
    // answers -1.
    EXPECT_EQ(commands_.Post(CommandCode::kPause, 0, 0, 0), 0);
    EXPECT_EQ(commands_.Post(CommandCode::kShowFps, 0, 0, 0), 1);
    commands_.Pop();
    EXPECT_EQ(commands_.Post(CommandCode::kRefresh, 0, 0, 0), 1);
    commands_.SetSubMode(kHoverUnused);  // select mode, column 5: nothing
    EXPECT_EQ(commands_.Post(CommandCode::kDefaultAction, 0, 0, 0), -1);
    EXPECT_EQ(Drain(), (std::vector<std::string>{"6002 r1 0 0 0", "6000 r1 0 0 0"}));
}

TEST_F(CommandsTest, PopGivesTheOldestAndAnEmptyQueueGivesCodeZero) {
    commands_.Post(CommandCode::kPause, 1, 2, 3);
    commands_.Post(CommandCode::kStop, 0, 0, 0);
    EXPECT_EQ(commands_.Pop()->code, CommandCode::kPause);
    EXPECT_EQ(commands_.Pop()->code, CommandCode::kStop);
    // An empty queue still hands back a record, with code 0 and a clear replace flag, so Describe
    // can read it.
    const std::unique_ptr<Command> empty = commands_.Pop();
    EXPECT_EQ(Describe(*empty), "0 r0 0 0 0");
    EXPECT_EQ(commands_.Count(), 0);
}

TEST_F(CommandsTest, TheWidgetIsOnePixelInTheCornerAndStartsInSelectMode) {
    EXPECT_EQ(commands_.GetX(), 0);
    EXPECT_EQ(commands_.GetY(), 0);
    EXPECT_EQ(commands_.GetWidth(), 1);
    EXPECT_EQ(commands_.GetHeight(), 1);
    EXPECT_EQ(commands_.GetMode(), kModeSelect);
    EXPECT_EQ(commands_.GetColumn(), kHoverGround);
    EXPECT_EQ(commands_.GetContext(), nullptr);
}

// ---- The default action ----------------------------------------------------------

struct ActionCase {
    const char* name;
    int32_t mode;
    Who context;
    int32_t column;
    Who hovered;
    // Placed in the cell under the mouse before the mode is set.
    Who in_cell;       // what the cell under the mouse holds
    bool fixture;      // a fixture under the mouse
    int32_t action;
    // kContextIconCursor means the icon of the context entity, for example the item in hand or the
    // readied spell.
    int32_t cursor;    // widgets.tpk sprite, or kContextIconCursor
    std::vector<std::string> queued;
    std::vector<std::string> cell_log;
    int32_t mode_after;
    Who context_after;
};

std::ostream& operator<<(std::ostream& out, const ActionCase& c) { return out << c.name; }

class DefaultActionTest : public CommandsTest, public ::testing::WithParamInterface<ActionCase> {};

TEST_P(DefaultActionTest, ShowsItsCursorPostsAndLeavesTheMode) {
    const ActionCase& c = GetParam();
    world_.hovered = Get(c.hovered);
    world_.cells[world_.cell_under_mouse] = Get(c.in_cell);
    if (!c.fixture) world_.fixture = nullptr;
    commands_.SetMode(c.mode, Get(c.context));
    // Checks that the case's action number agrees with the table, so the case really tests the
    // action it names.
    ASSERT_EQ(DefaultActionOf(c.mode, c.column), c.action);
    // Setting the column is what picks the pointer; the check then allows no case to leave the
    // pointer null.
    commands_.SetSubMode(c.column);
    EXPECT_EQ(GetMouseCursor(), c.cursor == kContextIconCursor ? IconCursor(c.context) : WidgetCursor(c.cursor));
    EXPECT_NE(GetMouseCursor(), nullptr);
    // Clears icon checks made during setup, so only checks made by the post remain; exactly one is
    // expected, for the mode left afterwards.
    world_.icons_checked.clear();

    commands_.Post(CommandCode::kDefaultAction, 0, 0, 0);
    EXPECT_EQ(Drain(), c.queued);
    EXPECT_EQ(world_.cell_log, c.cell_log);
    EXPECT_EQ(commands_.GetMode(), c.mode_after);
    EXPECT_EQ(commands_.GetContext(), Get(c.context_after));
    EXPECT_EQ(world_.icons_checked, std::vector<int32_t>{c.mode_after}) << "the mode's icon is checked";
}

using V = std::vector<std::string>;

// Cast records carry the target in b (a character) or in a and b (a square) and the spell in c.
// Action 13 empties the cell into the hand, 14 trades hand and cell, and 15 either casts a spell
// that has no target kind at once or readies it in the mode matching its target kind.
INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultActionTest,
    ::testing::Values(
        ActionCase{"0 ground with a character spell readied", kModeCharacterSpell, kBolt, kHoverGround, kNobody,
                   kNobody, false, 0, 31, V{}, V{}, kModeSelect, kNobody},
        ActionCase{"0 an empty cell", kModeSelect, kNobody, kHoverEmptyCell, kNobody, kNobody, false, 0, 31, V{}, V{},
                   kModeSelect, kNobody},
        ActionCase{"1 selects the member", kModeSelect, kNobody, kHoverPartyMember, kFriend, kNobody, false, 1, 31,
                   V{"2000 r1 0 2 0"}, V{}, kModeSelect, kNobody},
        ActionCase{"2 goes to the square", kModeSelect, kNobody, kHoverGround, kNobody, kNobody, false, 2, 31,
                   V{"3004 r1 7 9 0"}, V{}, kModeSelect, kNobody},
        ActionCase{"2 in attack mode", kModeAttack, kNobody, kHoverUnused, kNobody, kNobody, false, 2, 31,
                   V{"3004 r1 7 9 0"}, V{}, kModeSelect, kNobody},
        ActionCase{"3 attacks the hostile", kModeSelect, kNobody, kHoverHostile, kStranger, kNobody, false, 3, 25,
                   V{"3002 r1 0 0 stranger"}, V{}, kModeSelect, kNobody},
        ActionCase{"3 attack mode on an ally", kModeAttack, kNobody, kHoverAllied, kStranger, kNobody, false, 3, 25,
                   V{"3002 r1 0 0 stranger"}, V{}, kModeSelect, kNobody},
        ActionCase{"4 talks to the neutral", kModeSelect, kNobody, kHoverNeutral, kStranger, kNobody, false, 4, 35,
                   V{"9 r1 0 0 stranger"}, V{}, kModeSelect, kNobody},
        ActionCase{"5 nothing", kModeSelectAlike, kNobody, kHoverAllied, kStranger, kNobody, false, 5, 33, V{}, V{},
                   kModeSelect, kNobody},
        ActionCase{"6 nothing", kModeSelect, kNobody, kHoverUnused, kNobody, kNobody, false, 6, 26, V{}, V{},
                   kModeSelect, kNobody},
        ActionCase{"7 gives the item in hand", kModeItemInHand, kSword, kHoverPartyMember, kHero, kNobody, false, 7,
                   kContextIconCursor, V{"200 r1 0 sword hero"}, V{}, kModeSelect, kNobody},
        ActionCase{"8 casts at the character", kModeCharacterSpell, kBolt, kHoverHostile, kStranger, kNobody, false, 8,
                   kContextIconCursor, V{"8 r1 0 stranger bolt"}, V{}, kModeSelect, kNobody},
        ActionCase{"8 casts at the square", kModeSquareSpell, kQuake, kHoverGround, kNobody, kNobody, false, 8,
                   kContextIconCursor, V{"8 r1 7 9 quake"}, V{}, kModeSelect, kNobody},
        ActionCase{"8 an object spell casts nothing", kModeObjectSpell, kMend, kHoverItemCell, kNobody, kShield,
                   false, 8, kContextIconCursor, V{}, V{}, kModeSelect, kNobody},
        ActionCase{"9 uses the fixture", kModeUse, kNobody, kHoverMapFixture, kNobody, kNobody, true, 9, 36,
                   V{"20 r1 0 0 lever"}, V{}, kModeSelect, kNobody},
        ActionCase{"9 without a fixture", kModeUse, kNobody, kHoverUnused, kNobody, kNobody, false, 9, 36, V{}, V{},
                   kModeSelect, kNobody},
        ActionCase{"10 nothing", kModeReset, kNobody, kHoverGround, kNobody, kNobody, false, 10, 27, V{}, V{},
                   kModeSelect, kNobody},
        ActionCase{"11 drops the item in hand", kModeItemInHand, kSword, kHoverGround, kNobody, kNobody, false, 11,
                   kContextIconCursor, V{"6 r1 0 0 sword"}, V{}, kModeSelect, kNobody},
        ActionCase{"12 puts the item into the empty cell", kModeItemInHand, kSword, kHoverEmptyCell, kNobody, kNobody,
                   false, 12, kContextIconCursor, V{}, V{"2:sword"}, kModeSelect, kNobody},
        ActionCase{"13 takes the item into the hand", kModeSelect, kNobody, kHoverItemCell, kNobody, kShield, false,
                   13, 26, V{}, V{"2:none"}, kModeItemInHand, kShield},
        ActionCase{"14 swaps hand and cell", kModeItemInHand, kSword, kHoverItemCell, kNobody, kShield, false, 14,
                   kContextIconCursor, V{}, V{"2:sword"}, kModeItemInHand, kShield},
        ActionCase{"15 casts a spell without target at once", kModeSelect, kNobody, kHoverInstantSpellCell, kNobody,
                   kSpark, false, 15, 26, V{"8 r1 0 0 spark"}, V{}, kModeSelect, kNobody},
        ActionCase{"15 readies a spell at a character", kModeSelect, kNobody, kHoverCharacterSpellCell, kNobody,
                   kBolt, false, 15, 26, V{}, V{}, kModeCharacterSpell, kBolt},
        ActionCase{"15 readies a spell at a square", kModeAttack, kNobody, kHoverSquareSpellCell, kNobody, kQuake,
                   false, 15, 26, V{}, V{}, kModeSquareSpell, kQuake},
        ActionCase{"15 readies a spell at an object", kModeItemInHand, kSword, kHoverObjectSpellCell, kNobody, kMend,
                   false, 15, 26, V{}, V{}, kModeObjectSpell, kMend}),
    CaseName<ActionCase>);

TEST_F(CommandsTest, TheTableHasEveryActionAndNothingOutsideIt) {
    // Actions range from 0 to 15; every one must appear somewhere in the table, and a mode or
    // column outside the table gives 0.
    std::vector<int32_t> seen(16, 0);
    for (int32_t mode = 0; mode < kCommandModeCount; ++mode)
        for (int32_t column = 0; column < kHoverColumnCount; ++column) ++seen[DefaultActionOf(mode, column)];
    for (int32_t action = 0; action < 16; ++action) EXPECT_GT(seen[action], 0) << action;
    EXPECT_EQ(DefaultActionOf(kCommandModeCount, 0), 0);
    EXPECT_EQ(DefaultActionOf(0, kHoverColumnCount), 0);
    EXPECT_EQ(DefaultActionOf(-1, 0), 0);
    EXPECT_EQ(DefaultActionOf(4, 0), 11);
    EXPECT_EQ(DefaultActionOf(9, 12), 10);
}

TEST_F(CommandsTest, AReadiedSpellIsCastAtTheCharacterClickedNext) {
    // The bolt has target kind 1, so acting on its cell readies it instead of casting, and the
    // pointer becomes its icon.
    world_.cells[2] = things_[kBolt];
    commands_.SetSubMode(kHoverCharacterSpellCell);
    commands_.Post(CommandCode::kDefaultAction, 0, 0, 0);
    ASSERT_EQ(commands_.GetMode(), kModeCharacterSpell);
    world_.hovered = things_[kStranger];
    commands_.SetSubMode(kHoverHostile);
    EXPECT_EQ(GetMouseCursor(), IconCursor(kBolt));
    commands_.Post(CommandCode::kDefaultAction, 0, 0, 0);
    EXPECT_EQ(Drain(), V{"8 r1 0 stranger bolt"});
    EXPECT_EQ(commands_.GetMode(), kModeSelect);
}

// With nobody selected no quick slots are shown: a cell action changes
// neither the cells, the hand, a readied spell nor the mode.
TEST_F(CommandsTest, CellActionsWithNobodySelectedDoNothing) {
    struct Case {
        int32_t mode;
        Who context;
        int32_t column;
        int32_t action;
    };
    const Case cases[] = {
        {kModeItemInHand, kSword, kHoverEmptyCell, 12},
        {kModeSelect, kNobody, kHoverItemCell, 13},
        {kModeItemInHand, kSword, kHoverItemCell, 14},
        {kModeCharacterSpell, kBolt, kHoverCharacterSpellCell, 15},
        {kModeSelect, kNobody, kHoverInstantSpellCell, 15},
    };
    // -1 stands for no cell under the mouse.
    world_.cell_under_mouse = -1;
    for (const Case& c : cases) {
        ASSERT_EQ(DefaultActionOf(c.mode, c.column), c.action);
        commands_.SetMode(c.mode, Get(c.context));
        commands_.SetSubMode(c.column);
        commands_.Post(CommandCode::kDefaultAction, 0, 0, 0);
        EXPECT_EQ(Drain(), V{}) << c.action;
        EXPECT_EQ(world_.cell_log, V{}) << c.action;
        EXPECT_EQ(commands_.GetMode(), c.mode) << c.action;
        EXPECT_EQ(commands_.GetContext(), Get(c.context)) << c.action;
    }
}

TEST_F(CommandsTest, ALeftPressOnAnItemCellIsAClick) {
    commands_.SetSubMode(kHoverGround);
    // A left press over an item acts as a default-action click, here a walk to the hovered square;
    // the right press queues nothing.
    commands_.OnMessage(kMsgItemLeftPress, 0);
    commands_.OnMessage(kMsgItemRightPress, 0);
    EXPECT_EQ(Drain(), V{"3004 r1 7 9 0"});
}

TEST_F(CommandsTest, WithoutSurroundingsAClickDoesOnlyWhatNeedsNone) {
    // TheHost() with all four surroundings cleared; the queue is default-constructed and has no
    // spell targets either.
    Host nothing_around = TheHost();
    nothing_around.party = nullptr;
    nothing_around.map_hover = nullptr;
    nothing_around.quick_slots = nullptr;
    nothing_around.mode_icons = nullptr;
    HostScope scope(nothing_around);
    Commands bare;
    for (int32_t mode = 0; mode < kCommandModeCount; ++mode)
        for (int32_t column = 0; column < kHoverColumnCount; ++column) {
            bare.SetMode(mode, nullptr);
            bare.SetSubMode(column);
            bare.Post(CommandCode::kDefaultAction, 0, 0, 0);
        }
    // No combination of mode and column may queue anything or dereference the missing
    // surroundings.
    EXPECT_EQ(bare.Count(), 0);
    // Without a party to translate against, the member code is queued unchanged at position 0.
    EXPECT_EQ(bare.Post(SelectMemberCode(0), 0, 0, 0), 0) << "no party: the member code is queued";
}

// ---- The pointer -----------------------------------------------------------------

TEST_F(CommandsTest, ThePointerIsSetOnlyWhenItChanges) {
    commands_.SetSubMode(kHoverHostile);
    ASSERT_EQ(GetMouseCursor(), WidgetCursor(25));
    // Counted after the first build. Repeating a column changes nothing, and the hostile and
    // allied columns in select mode show different pointers (attack, then talk), so exactly one
    // build follows.
    const int32_t builds = MouseCursorBuildCount();
    commands_.SetSubMode(kHoverHostile);
    commands_.SetSubMode(kHoverAllied);  // talk
    commands_.SetSubMode(kHoverAllied);
    EXPECT_EQ(MouseCursorBuildCount(), builds + 1);
    EXPECT_EQ(GetMouseCursor(), WidgetCursor(35));
}

TEST_F(CommandsTest, AnItemWithoutAnIconShowsTheSelectPointer) {
    // The stranger has icon -1, so an item in hand without an icon falls back to sprite 31.
    commands_.SetMode(kModeItemInHand, things_[kStranger]);
    commands_.SetSubMode(kHoverGround);
    EXPECT_EQ(GetMouseCursor(), WidgetCursor(31));
}

TEST_F(CommandsTest, AnItemInHandThatLeavesTheWorldEmptiesTheHand) {
    commands_.SetMode(kModeItemInHand, things_[kSword]);
    items_->Delete(things_[kSword]);
    things_[kSword] = nullptr;
    world_.icons_checked.clear();
    // The next column update finds the hand's item gone: it returns to select mode with no context
    // and checks the select icon once.
    commands_.SetSubMode(kHoverGround);
    EXPECT_EQ(commands_.GetMode(), kModeSelect);
    EXPECT_EQ(commands_.GetContext(), nullptr);
    EXPECT_EQ(GetMouseCursor(), WidgetCursor(31));
    EXPECT_EQ(world_.icons_checked, std::vector<int32_t>{kModeSelect});
}

// The icon stays loaded while it is in the hand, though its object has
// left the world before the next frame finds the hand empty.
TEST_F(CommandsTest, TheHandsIconOutlivesItsObjectUntilTheHandLetsGo) {
    commands_.SetMode(kModeItemInHand, things_[kSword]);
    commands_.SetSubMode(kHoverGround);
    ASSERT_EQ(GetMouseCursor(), IconCursor(kSword));
    PlayableMultiAnim* icon = GetMouseCursor();
    items_->Delete(things_[kSword]);
    things_[kSword] = nullptr;
    // Drops the reference SetUp took; the sprite stays loaded because the hand still holds its
    // own.
    ObjectSprites().Release(1);  // the last reference but the hand's
    EXPECT_EQ(ObjectSprites().Get(1), icon);
    UpdateMouseCursor();
    // The hand is found empty here and lets go of its reference, which unloads icon 1.
    commands_.SetSubMode(kHoverGround);
    EXPECT_EQ(GetMouseCursor(), WidgetCursor(31));
    EXPECT_EQ(ObjectSprites().Get(1), nullptr) << "let go with the hand";
}

// New game from the game menu with an item on the pointer: the menu keeps
// the pointer it covered, the old game goes (its queue, then its objects
// and their icons), and the menu closes over the new game.
TEST_F(CommandsTest, AnItemInHandWhoseGameEndsUnderAMenuIsNeverShownAgain) {
    auto game_queue = std::make_unique<Commands>(&world_);
    game_queue->SetMode(kModeItemInHand, things_[kShield]);
    game_queue->SetSubMode(kHoverGround);
    ASSERT_EQ(GetMouseCursor(), IconCursor(kShield));
    // Opening the menu must replace the game's pointer.
    harness::GuiHarness gui(16);
    Dialog menu;
    menu.Open(nullptr);
    EXPECT_NE(GetMouseCursor(), IconCursor(kShield));

    // The queue goes first, so it has released the hand's reference to icon 2 by the time SetUp's
    // reference is released.
    game_queue.reset();
    items_->Delete(things_[kShield]);
    things_[kShield] = nullptr;
    ObjectSprites().Release(2);
    ASSERT_EQ(ObjectSprites().Get(2), nullptr) << "the icon is gone";

    // Closing the menu must restore the select pointer, not the icon it covered, because that
    // sprite is gone.
    menu.Close();
    EXPECT_EQ(GetMouseCursor(), WidgetCursor(31));
    UpdateMouseCursor();
}

TEST_F(CommandsTest, AClickAfterTheHandsItemWasDeletedPostsNothingForIt) {
    commands_.SetMode(kModeItemInHand, things_[kSword]);
    commands_.SetSubMode(kHoverGround);  // drop
    items_->Delete(things_[kSword]);
    things_[kSword] = nullptr;
    // At post time the hand is found empty, so select mode applies and the click walks to 7, 9.
    commands_.Post(CommandCode::kDefaultAction, 0, 0, 0);
    EXPECT_EQ(Drain(), V{"3004 r1 7 9 0"}) << "select mode: the click walks";
}

// ---- Records of objects that left the world --------------------------------------

TEST_F(CommandsTest, ARecordNamingADeletedObjectIsDroppedWhenPopped) {
    commands_.Post(CommandCode::kAttack, 0, 0, ObjectWord(things_[kStranger]));
    commands_.Post(CommandCode::kGive, 0, ObjectWord(things_[kSword]), ObjectWord(things_[kHero]));
    commands_.Post(CommandCode::kCast, 0, ObjectWord(things_[kFriend]), ObjectWord(things_[kBolt]));
    // a and b hold a square here, so deleting objects never drops this record; only the spell word
    // in c is an object.
    commands_.Post(CommandCode::kCast, 3, 4, ObjectWord(things_[kQuake]));  // b is a square, not an object
    commands_.Post(CommandCode::kInformation, 0, 0, 0);                     // nobody named: the first selected
    commands_.Post(CommandCode::kTalk, 0, 0, ObjectWord(things_[kHero]));
    items_->Delete(things_[kStranger]);
    items_->Delete(things_[kSword]);
    items_->Delete(things_[kFriend]);
    // A new object may take a freed address; the record still knows.
    auto* newcomer = new Person("newcomer", -1, L_, *items_);
    items_->AddNPC(newcomer);
    things_[kStranger] = things_[kSword] = things_[kFriend] = nullptr;
    // Each record naming a deleted object comes out in place as code 0 with r0, so the order of
    // the others is kept.
    EXPECT_EQ(Drain(), (V{"0 r0 0 0 0", "0 r0 0 0 0", "0 r0 0 0 0", "8 r1 3 4 quake", "19 r1 0 0 0",
                          "9 r1 0 0 hero"}));
}

// Nobody is told of a deletion: the enemy lists and the queue find out by
// themselves, without reading the freed character.
TEST_F(CommandsTest, ACharacterKnownAsAnEnemyAndNamedByARecordIsDeletedCleanly) {
    auto* hero = static_cast<Character*>(things_[kHero]);
    auto* friend_ = static_cast<Character*>(things_[kFriend]);
    auto* stranger = static_cast<Character*>(things_[kStranger]);
    // The stranger is on both lists: alone on the hero's, and ahead of the hero on the friend's.
    hero->AddKnownEnemy(stranger);
    friend_->SetKnownEnemies({stranger, hero});
    commands_.Post(CommandCode::kAttack, 0, 0, ObjectWord(stranger));
    items_->Delete(stranger);
    things_[kStranger] = nullptr;
    // The deletion removed the stranger from both enemy lists, and the queued attack on it pops as
    // an empty record.
    EXPECT_TRUE(hero->known_enemies().empty());
    EXPECT_FALSE(hero->KnowsAsEnemy(stranger));
    EXPECT_EQ(friend_->known_enemies(), std::vector<Character*>{hero});
    EXPECT_EQ(Drain(), V{"0 r0 0 0 0"});
}

TEST_F(CommandsTest, ARecordNamingAnObjectDeletedDuringAWalkIsDropped) {
    commands_.Post(CommandCode::kUseFixture, 0, 0, ObjectWord(lever_));
    commands_.Post(CommandCode::kDrop, 0, 0, ObjectWord(things_[kShield]));
    std::vector<std::string> popped;
    // Deleting the lever inside the walk only marks it dead, yet the pop already drops the record
    // that names it. The shield record is untouched.
    items_->Walk(items_->Dmis(), WalkOrder::kFirstToLast, [&](DmiItem* fixture) {
        items_->Delete(fixture);  // only marked dead until the walk ends
        popped.push_back(Describe(*commands_.Pop()));
        popped.push_back(Describe(*commands_.Pop()));
    });
    // The walk has ended, so the lever is really deleted; the pointer is cleared so the fixture
    // does not use it again.
    lever_ = nullptr;
    EXPECT_EQ(popped, (V{"0 r0 0 0 0", "6 r1 0 0 shield"}));
}

// ---- Key bindings ----------------------------------------------------------------

struct BindingRow {
    const char* name;
    int32_t modifiers;
    int32_t scancode;
    int32_t code;
};

constexpr int kAlt = KB_ALT_FLAG;

// Must match GetKeyBinding row for row. Add PC and Select PC rows share a code and differ only by
// Ctrl, which clears the replace flag. Rows 23 and 24 are the two keys of member 1.
const BindingRow kBindings[kKeyBindingCount] = {
    {"Exit", kAlt, KEY_X, 1},
    {"Load", 0, KEY_F3, 2},
    {"New", kAlt, KEY_N, 3},
    {"Save", 0, KEY_F2, 4},
    {"Get", kAlt, KEY_G, 5},
    {"Look", kAlt, KEY_L, 10},
    {"Info", 0, KEY_I, 19},
    {"Options", 0, KEY_F10, 16},
    {"Show minimap", 0, KEY_M, 17},
    {"West", 0, KEY_HOME, 1000},
    {"South", 0, KEY_END, 1002},
    {"North", 0, KEY_PGUP, 1001},
    {"East", 0, KEY_PGDN, 1003},
    {"Previous item", 0, KEY_MINUS_PAD, 4000},
    {"Next item", 0, KEY_PLUS_PAD, 4001},
    {"Stop", 0, KEY_S, 3005},
    {"Toggle party mode", kAlt, KEY_P, 100},
    {"Refresh display", kCtrl, KEY_R, 6000},
    {"Screenshot", 0, KEY_PRTSCR, 6001},
    {"Show FPS", 0, KEY_F12, 6002},
    {"Pause", 0, KEY_SPACE, 18},
    {"Skip", 0, KEY_ESC, 21},
    {"Select party", 0, KEY_0, 2300},
    {"Add PC 1", kCtrl, KEY_1, 2301},
    {"Select PC 1", 0, KEY_1, 2301},
    {"Add PC 2", kCtrl, KEY_2, 2302},
    {"Select PC 2", 0, KEY_2, 2302},
    {"Add PC 3", kCtrl, KEY_3, 2303},
    {"Select PC 3", 0, KEY_3, 2303},
    {"Add PC 4", kCtrl, KEY_4, 2304},
    {"Select PC 4", 0, KEY_4, 2304},
    {"Add PC 5", kCtrl, KEY_5, 2305},
    {"Select PC 5", 0, KEY_5, 2305},
    {"Add PC 6", kCtrl, KEY_6, 2306},
    {"Select PC 6", 0, KEY_6, 2306},
    {"Debug impulse 0", kAlt, KEY_0, 32000},
    {"Debug impulse 1", kAlt, KEY_1, 32001},
    {"Debug impulse 2", kAlt, KEY_2, 32002},
    {"Debug impulse 3", kAlt, KEY_3, 32003},
    {"Debug impulse 4", kAlt, KEY_4, 32004},
    {"Debug impulse 5", kAlt, KEY_5, 32005},
    {"Debug impulse 6", kAlt, KEY_6, 32006},
    {"Debug impulse 7", kAlt, KEY_7, 32007},
    {"Debug impulse 8", kAlt, KEY_8, 32008},
    {"Debug impulse 9", kAlt, KEY_9, 32009},
};

class KeyBindingTest : public CommandsTest {
protected:
    void SetUp() override {
        CommandsTest::SetUp();
        // With no party, member codes are queued as they are; Select party still becomes a select
        // record with every bit set.
        world_.party.clear();  // member codes stay as they are
    }
    // The key with the modifiers held: what it queued ("" for nothing) and
    // whether it was used.
    std::string Press(int shifts, int scancode, int ascii = 0) {
        key_shifts = shifts;
        // The scancode goes in the high byte and the character in the low byte, the same layout as
        // MSG_XCHAR.
        const int used = commands_.OnXChar(scancode << 8 | ascii);
        key_shifts = 0;
        const V queued = Drain();
        EXPECT_LE(queued.size(), 1u);
        // A key queues at most one record, and it is reported as used exactly when it queued one.
        EXPECT_EQ(used, queued.empty() ? D_O_K : D_USED_CHAR);
        return queued.empty() ? "" : queued[0];
    }
};

// A quick Alt+X or Ctrl+3 in a slow frame: the modifier is up again by the
// time the key is handled, and the key still counts with it.
TEST_F(KeyBindingTest, TheModifiersAreThoseHeldWhenTheKeyWentDown) {
    InputLatch::Reset();
    // Records Alt as held when X went down; Press then hands the queue no modifiers, yet the
    // latched Alt still applies.
    InputLatch::OnKey(KEY_X, KB_ALT_FLAG);
    EXPECT_EQ(Press(0, KEY_X), "1 r1 0 0 0");
    // A later key-down without modifiers replaces the latched state, so the Alt passed at handling
    // time is ignored.
    InputLatch::OnKey(KEY_X, 0);
    EXPECT_EQ(Press(KB_ALT_FLAG, KEY_X), "") << "released before the key: a plain x";
    InputLatch::Reset();
}

TEST_F(KeyBindingTest, EveryBindingHasItsKeysAndPostsItsCode) {
    for (int32_t i = 0; i < kKeyBindingCount; ++i) {
        const KeyBinding& binding = GetKeyBinding(i);
        const BindingRow& row = kBindings[i];
        SCOPED_TRACE(row.name);
        EXPECT_STREQ(binding.name, row.name);
        EXPECT_EQ(binding.modifiers, row.modifiers);
        EXPECT_EQ(binding.scancode, row.scancode);
        EXPECT_EQ(static_cast<int32_t>(binding.code), row.code);
        // Every binding starts enabled. Ctrl rows post r0 and all others r1, and code 2300 turns
        // into a select-all record.
        EXPECT_EQ(binding.enabled, 1);
        const std::string posted = Press(row.modifiers, row.scancode);
        const std::string replace = row.modifiers & kCtrl ? " r0" : " r1";
        if (row.code == 2300)
            EXPECT_EQ(posted, "2000 r1 0 4294967295 0");
        else
            EXPECT_EQ(posted, std::to_string(row.code) + replace + " 0 0 0");
    }
}

struct KeyCase {
    const char* name;
    int shifts;
    int scancode;
    const char* posted;
};

TEST_F(KeyBindingTest, CtrlAndAltMustMatchExactlyAndShiftIsIgnored) {
    // Shift never blocks a binding but still reaches the record's flags: Shift+Ctrl+1 matches Add
    // PC 1 and posts r0. Ctrl+S has no row, so it posts nothing.
    const KeyCase cases[] = {
        {"Alt+X", kAlt, KEY_X, "1 r1 0 0 0"},
        {"X alone", 0, KEY_X, ""},
        {"Ctrl+Alt+X", kCtrl | kAlt, KEY_X, ""},
        {"Shift+Alt+X", kShift | kAlt, KEY_X, "1 r1 0 0 0"},
        {"Ctrl+Alt+1", kCtrl | kAlt, KEY_1, ""},
        {"Shift+1", kShift, KEY_1, "2301 r1 0 0 0"},
        {"Shift+Ctrl+1", kShift | kCtrl, KEY_1, "2301 r0 0 0 0"},
        {"R", 0, KEY_R, ""},
        {"Ctrl+S", kCtrl, KEY_S, ""},
        {"Alt+9", kAlt, KEY_9, "32009 r1 0 0 0"},
        {"Y", 0, KEY_Y, ""},
    };
    for (const KeyCase& c : cases) EXPECT_EQ(Press(c.shifts, c.scancode), c.posted) << c.name;
}

TEST_F(KeyBindingTest, DisablingACodeWithholdsEveryKeyOfItUntilEnabled) {
    // Disabling by code withholds both rows that carry 2301 (23 and 24); the debug impulse on
    // Alt+1 has a different code and still posts.
    DisableCommand(SelectMemberCode(0));
    EXPECT_EQ(GetKeyBinding(23).enabled, 0);
    EXPECT_EQ(GetKeyBinding(24).enabled, 0);
    EXPECT_EQ(Press(0, KEY_1), "");
    EXPECT_EQ(Press(kCtrl, KEY_1), "");
    EXPECT_EQ(Press(0, KEY_2), "2302 r1 0 0 0");
    EXPECT_EQ(Press(kAlt, KEY_1), "32001 r1 0 0 0");
    EnableCommand(SelectMemberCode(0));
    EXPECT_EQ(Press(0, KEY_1), "2301 r1 0 0 0");
    EXPECT_EQ(Press(kCtrl, KEY_1), "2301 r0 0 0 0");
}

TEST_F(KeyBindingTest, WithAPartyTheMemberKeysSelect) {
    world_.party = {things_[kHero], things_[kFriend]};
    // Selection 1 is the hero's bit. Key 2 selects the friend (mask 2), Ctrl+2 adds it (1 OR 2 =
    // 3), and key 0 sets every bit.
    world_.selection = 1;
    EXPECT_EQ(Press(0, KEY_2), "2000 r1 0 2 0");
    EXPECT_EQ(Press(kCtrl, KEY_2), "2000 r0 0 3 0");
    EXPECT_EQ(Press(0, KEY_0), "2000 r1 0 4294967295 0");
}

// ---- In the in-game screen's dialog -------------------------------------------------

class CommandsInDialogTest : public ::testing::Test {
protected:
    // The queue is default-constructed here and sits in a real dialog next to a recording widget,
    // placed at 100, 100 and away from the queue's one-pixel corner.
    void SetUp() override {
        install_timer();
        SetPlayerControl();
        key_shifts = 0;
        other_.SetGeometry(100, 100, 40, 20);
        dialog_.AddWidget(&commands_);
        dialog_.AddWidget(&other_);
        dialog_.Open(nullptr);
    }
    void TearDown() override {
        // Closes only if a test left the dialog open, and re-enables the two codes the tests
        // disable, since the enabled flags are global.
        if (dialog_.GetPlayer()) dialog_.Close();
        SetPlayerControl();
        GameTimer::Stop();
        EnableCommand(CommandCode::kSkip);
        EnableCommand(CommandCode::kStop);
    }
    // Runs the scripted input; answers whether the dialog stayed open.
    bool RunScript() {
        bool open = true;
        while (!gui_.ScriptDone()) open = dialog_.Update() != 0 && open;
        return open;
    }
    std::vector<CommandCode> Drain() {
        std::vector<CommandCode> codes;
        while (commands_.Count() > 0) codes.push_back(commands_.Pop()->code);
        return codes;
    }

    harness::GuiHarness gui_{16};
    Dialog dialog_;
    Commands commands_;
    widgets_test::RecordingWidget other_;
};

TEST_F(CommandsInDialogTest, TheEntryRunsThroughTheQueuesProcedureToTheWidget) {
    // The queue's entry runs its own procedure, while the other widget keeps the plain one.
    EXPECT_EQ(commands_.GetEntry()->proc, &Commands::DialogProc);
    EXPECT_EQ(other_.GetEntry()->proc, &WidgetDialogProc);
    gui_.Key(KEY_S, 's');
    gui_.Idle();
    EXPECT_TRUE(RunScript());
    EXPECT_EQ(Drain(), std::vector<CommandCode>{CommandCode::kStop});
    // The S key queued Stop and was used, so it never reached the other widget.
    EXPECT_EQ(other_.CountOf("OnXChar"), 0) << "the key was used";
}

TEST_F(CommandsInDialogTest, EscapeIsTheSkipKeyAndNeverClosesTheScreen) {
    gui_.Key(KEY_ESC, 27);
    gui_.Idle();
    EXPECT_TRUE(RunScript());
    EXPECT_EQ(Drain(), std::vector<CommandCode>{CommandCode::kSkip});
    // With Skip disabled, Escape is no binding's key; the dialog must still stay open and must not
    // start fast-forwarding.
    DisableCommand(CommandCode::kSkip);
    gui_.Key(KEY_ESC, 27);
    gui_.Idle();
    EXPECT_TRUE(RunScript()) << "an unused Escape closes a dialog";
    EXPECT_EQ(commands_.Count(), 0);
    EXPECT_FALSE(IsFastForwarding());
}

TEST_F(CommandsInDialogTest, DuringAScriptedSceneEscapeSkipsItThoughTheScreenIsFrozen) {
    // Under scripted control the frozen screen still lets Escape fast-forward the scene, while S
    // queues nothing.
    SetScenaricControl();
    dialog_.Freeze();
    gui_.Key(KEY_S, 's');
    gui_.Key(KEY_ESC, 27);
    gui_.Idle();
    EXPECT_TRUE(RunScript());
    EXPECT_TRUE(IsFastForwarding());
    EXPECT_EQ(commands_.Count(), 0) << "neither key is a binding's while frozen";
    dialog_.Thaw();
}

TEST_F(CommandsInDialogTest, WithoutASceneAFrozenScreenIgnoresEscapeAndStaysOpen) {
    dialog_.Freeze();
    gui_.Key(KEY_ESC, 27);
    gui_.Idle();
    EXPECT_TRUE(RunScript());
    EXPECT_FALSE(IsFastForwarding());
    EXPECT_EQ(commands_.Count(), 0);
    dialog_.Thaw();
}

TEST_F(CommandsInDialogTest, TheProcedureSurvivesTheEntryMoving) {
    dialog_.Close();
    widgets_test::RecordingWidget first;
    Dialog dialog;
    dialog.AddWidget(&first);
    dialog.AddWidget(&commands_);
    // Removing the first widget moves the queue's entry to index 0; its procedure must still be
    // the queue's.
    dialog.RemoveWidget(&first);
    ASSERT_EQ(commands_.GetEntry(), &dialog.GetEntries()[0]);
    EXPECT_EQ(commands_.GetEntry()->proc, &Commands::DialogProc);
    // Space is the Pause binding.
    EXPECT_EQ(dialog.SendMessage(&commands_, MSG_XCHAR, KEY_SPACE << 8 | ' '), D_USED_CHAR);
    // Here the item press adds nothing to the queue, so the drain holds only Pause.
    EXPECT_EQ(dialog.Broadcast(kMsgItemLeftPress, 0), D_O_K);
    EXPECT_EQ(Drain(), std::vector<CommandCode>{CommandCode::kPause});
    dialog.RemoveWidget(&commands_);
}

}  // namespace
