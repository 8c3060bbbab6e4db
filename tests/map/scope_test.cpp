/*
 * Tests ScopeManager, which groups watcher characters per location. On each OnMove it calls the
 * Lua hook onenterscope or onleavescope of every watcher whose location the mover crossed into or
 * out of. Each fake watcher's hooks append to a Lua string, so a test reads the calls and their
 * order as text. The tests also cover watchers deleted or scopes cleared during hooks, scopes kept
 * across Backup and Restore onto a new location table, and saving and loading them as big-endian
 * words. The last test covers the Position record's own save format.
 */
#include "map/scope.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "world/position.h"
#include "support/byteorder.h"
#include "world_fakes.h"

namespace {

using world_fakes::FakeCharacter;

// Tags made with MakeTag serve as location ids and as the id of the map the locations belong to.
constexpr uint32_t kWell = MakeTag("WELL");
constexpr uint32_t kGate = MakeTag("GATE");
constexpr uint32_t kMap = MakeTag("TOWN");

// ClearScopes is a plain C function called from Lua, so it reaches the manager through this
// global, which the test that registers it sets.
ScopeManager* clearing_manager = nullptr;

int ClearScopes(lua_State*) {
    clearing_manager->Clear();
    return 0;
}

// Characters whose scope hooks write "<watcher> <hook> <id> <mover>;" into
// the global `log`.
class ScopeTest : public world_fakes::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // on_enter, when set, runs right after the enter line is logged, which lets a test make a
        // hook act at that moment; leave hooks never call it.
        Run(R"(
            log = ""
            function Watcher(self)
                self.onenterscope = function(self, id, mover)
                    log = log .. self.name .. " enter " .. id .. " " .. mover.name .. ";"
                    if self.on_enter then self.on_enter() end
                end
                self.onleavescope = function(self, id, mover)
                    log = log .. self.name .. " leave " .. id .. " " .. mover.name .. ";"
                end
            end)");
        // The moves below treat (2, 3) and (5, 4) as inside the well and (1, 3) and (6, 4) as
        // outside it. The gate is the single square (9, 9).
        locations_.Insert(std::make_unique<RectLocation>(kWell, kMap, 2, 3, 4, 2));
        locations_.Insert(std::make_unique<PointLocation>(kGate, kMap, 9, 9));
        // The game lets the manager turn saved positions back into characters when loading;
        // Restore and OnMove work without it, as later tests show.
        scopes_ = std::make_unique<ScopeManager>(&locations_, game_.get());
    }
    void TearDown() override {
        // The manager is dropped before the game it points at.
        scopes_.reset();
        GameTest::TearDown();
    }

    FakeCharacter* MakeCharacter(const std::string& name) {
        FakeCharacter* character = MakeFakeCharacter();
        EXPECT_TRUE(character->SetClass("Watcher"));
        SetGlobalObject("who", character);
        // The name is set in Lua because the hooks log self.name.
        Run("who.name = '" + name + "'");
        return character;
    }
    Location* Well() const { return locations_.Find(kWell); }
    Location* Gate() const { return locations_.Find(kGate); }
    // Returns the log so far and empties it, so each check sees only the calls made since the
    // previous one.
    std::string TakeLog() {
        const std::string log = GlobalString("log");
        Run("log = ''");
        return log;
    }

    LocationTable locations_;
    std::unique_ptr<ScopeManager> scopes_;
};

struct MoveCase {
    const char* name;
    int32_t old_x, old_y, new_x, new_y;
    const char* log;
};

TEST_F(ScopeTest, MovesAcrossTheBorderTellEveryWatcherInOrderAndOtherMovesTellNobody) {
    FakeCharacter* ann = MakeCharacter("ann");
    FakeCharacter* bob = MakeCharacter("bob");
    FakeCharacter* cat = MakeCharacter("cat");
    scopes_->AddListener(Well(), ann);
    scopes_->AddListener(Well(), bob);
    // (-1, -1) means off the map, as in a default Position. cat moves while ann and bob watch, and
    // each watcher is called in the order it was added. A move that stays on one side of the well,
    // or comes from off the map to outside it, calls no one.
    const MoveCase cases[] = {
        {"outside onto the edge square", 1, 3, 2, 3, "ann enter WELL cat;bob enter WELL cat;"},
        {"the edge square off the area", 5, 4, 6, 4, "ann leave WELL cat;bob leave WELL cat;"},
        {"placed on the map inside", -1, -1, 3, 4, "ann enter WELL cat;bob enter WELL cat;"},
        {"taken off the map from inside", 3, 4, -1, -1, "ann leave WELL cat;bob leave WELL cat;"},
        {"inside to inside", 2, 3, 5, 4, ""},
        {"outside to outside", 0, 0, 9, 9, ""},
        {"off the map to outside", -1, -1, 0, 0, ""},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        scopes_->OnMove(cat, c.old_x, c.old_y, c.new_x, c.new_y);
        EXPECT_EQ(TakeLog(), c.log);
    }
}

TEST_F(ScopeTest, TheWatcherItselfMovingIsReportedLikeAnyMover) {
    FakeCharacter* ann = MakeCharacter("ann");
    scopes_->AddListener(Gate(), ann);
    // From (8, 9) onto (9, 9): ann enters the gate as both watcher and mover.
    scopes_->OnMove(ann, 8, 9, 9, 9);
    EXPECT_EQ(TakeLog(), "ann enter GATE ann;");
}

TEST_F(ScopeTest, ScopesAreKeptPerLocationInTheOrderTheyWereFirstWatched) {
    FakeCharacter* ann = MakeCharacter("ann");
    scopes_->AddListener(Gate(), ann);
    scopes_->AddListener(Well(), ann);
    // Adding ann to the gate a second time adds a second entry but no new scope. Scopes are
    // numbered by first watch: gate 0, then well 1.
    scopes_->AddListener(Gate(), ann);
    ASSERT_EQ(scopes_->Count(), 2);
    EXPECT_EQ(scopes_->IndexOf(Gate()), 0);
    EXPECT_EQ(scopes_->IndexOf(Well()), 1);
    EXPECT_EQ(scopes_->At(0).watchers().size(), 2u);
    EXPECT_EQ(scopes_->IndexOf(nullptr), -1);
}

TEST_F(ScopeTest, RemovingAWatcherAddedTwiceRemovesOneEntry) {
    FakeCharacter* ann = MakeCharacter("ann");
    FakeCharacter* bob = MakeCharacter("bob");
    scopes_->AddListener(Gate(), ann);
    scopes_->AddListener(Gate(), bob);
    scopes_->AddListener(Gate(), ann);
    // Removal takes the earlier of ann's two entries, so the gate's watchers now run bob, then
    // ann.
    scopes_->RemoveListener(Gate(), ann);
    scopes_->OnMove(bob, 0, 0, 9, 9);
    EXPECT_EQ(TakeLog(), "bob enter GATE bob;ann enter GATE bob;");
    scopes_->RemoveListener(Well(), ann);  // no scope there: nothing happens
    EXPECT_EQ(scopes_->Count(), 1);
}

TEST_F(ScopeTest, AWatcherDeletedWhileWatchingIsPassedOver) {
    FakeCharacter* ann = MakeCharacter("ann");
    FakeCharacter* bob = MakeCharacter("bob");
    scopes_->AddListener(Gate(), ann);
    scopes_->AddListener(Gate(), bob);
    // The deleted ann is not called by OnMove and is left out of LiveWatchers.
    CurrentGame()->Items()->Delete(ann);
    scopes_->OnMove(bob, 0, 0, 9, 9);
    EXPECT_EQ(TakeLog(), "bob enter GATE bob;");
    EXPECT_EQ(scopes_->At(0).LiveWatchers(), std::vector<ScriptedObject*>{bob});
}

// doomed and DeleteDoomed let a Lua hook delete a character that the test chose in C++.
FakeCharacter* doomed = nullptr;

int DeleteDoomed(lua_State*) {
    CurrentGame()->Items()->Delete(doomed);
    return 0;
}

TEST_F(ScopeTest, AWatcherDeletedByAnEarlierWatchersHookIsNotCalled) {
    FakeCharacter* ann = MakeCharacter("ann");
    FakeCharacter* cat = MakeCharacter("cat");
    doomed = MakeCharacter("bob");
    scopes_->AddListener(Gate(), ann);
    scopes_->AddListener(Gate(), cat);
    scopes_->AddListener(Gate(), doomed);
    lua_register(L(), "DeleteDoomed", DeleteDoomed);
    SetGlobalObject("cat", cat);
    Run("cat.on_enter = DeleteDoomed");
    // The watchers run ann, cat, bob. cat's on_enter deletes bob before his turn, and bob is then
    // passed over.
    scopes_->OnMove(ann, 0, 0, 9, 9);
    EXPECT_EQ(TakeLog(), "ann enter GATE ann;cat enter GATE ann;");
    EXPECT_EQ(scopes_->At(0).LiveWatchers(), (std::vector<ScriptedObject*>{ann, cat}));
}

TEST_F(ScopeTest, AHookThatClearsTheScopesEndsTheWalk) {
    FakeCharacter* ann = MakeCharacter("ann");
    scopes_->AddListener(Gate(), ann);
    scopes_->AddListener(Well(), ann);
    // ann watches the gate, the well, and BOTH at (2, 3), which also lies inside the well.
    clearing_manager = scopes_.get();
    lua_register(L(), "ClearScopes", ClearScopes);
    SetGlobalObject("ann", ann);
    Run("ann.on_enter = ClearScopes");
    // Into both areas at once: only the first scope gets to tell.
    locations_.Insert(std::make_unique<PointLocation>(MakeTag("BOTH"), kMap, 2, 3));
    scopes_->AddListener(locations_.Find(MakeTag("BOTH")), ann);
    scopes_->OnMove(ann, 9, 9, 2, 3);  // leaves GATE first: leave hooks do not clear
    EXPECT_EQ(TakeLog(), "ann leave GATE ann;ann enter WELL ann;");
    // ann's enter hook clears every scope after the well's call, so the walk stops there: BOTH
    // gets no call and no scope is left.
    EXPECT_EQ(scopes_->Count(), 0);
}

TEST_F(ScopeTest, BackupAndRestoreKeepScopesAndWatchersInOrder) {
    FakeCharacter* ann = MakeCharacter("ann");
    FakeCharacter* bob = MakeCharacter("bob");
    scopes_->AddListener(Well(), bob);
    scopes_->AddListener(Well(), ann);
    scopes_->AddListener(Gate(), ann);
    // The backup holds each scope's location id and watchers, so it can be put back on a manager
    // built over another table.
    const std::unique_ptr<ScopeBackup> backup = scopes_->Backup();
    // The map is left and entered again: new tables, new scopes.
    scopes_.reset();
    LocationTable again;
    again.Insert(std::make_unique<PointLocation>(kGate, kMap, 9, 9));
    again.Insert(std::make_unique<RectLocation>(kWell, kMap, 2, 3, 4, 2));
    // The new table holds the gate before the well, and this manager has no game. Even so,
    // restored scopes keep the backup's order, with the well first, and bind to the new table's
    // locations. Watchers keep their order too, and their hooks still run.
    ScopeManager restored(&again);
    restored.Restore(*backup);
    ASSERT_EQ(restored.Count(), 2);
    EXPECT_EQ(restored.At(0).location(), again.Find(kWell));
    EXPECT_EQ(restored.At(0).LiveWatchers(), (std::vector<ScriptedObject*>{bob, ann}));
    EXPECT_EQ(restored.At(1).location(), again.Find(kGate));
    restored.OnMove(bob, 0, 0, 2, 3);
    EXPECT_EQ(TakeLog(), "bob enter WELL bob;ann enter WELL bob;");
}

TEST_F(ScopeTest, AWatcherDeletedWhileThePartyWasAwayIsDroppedOnRestore) {
    FakeCharacter* ann = MakeCharacter("ann");
    FakeCharacter* bob = MakeCharacter("bob");
    scopes_->AddListener(Gate(), ann);
    scopes_->AddListener(Gate(), bob);
    scopes_->AddListener(Well(), ann);
    const std::unique_ptr<ScopeBackup> backup = scopes_->Backup();
    // Clear empties the manager, but the backup still holds ann.
    scopes_->Clear();
    CurrentGame()->Items()->Delete(ann);
    // Another character may now live where the deleted one did.
    FakeCharacter* cat = MakeCharacter("cat");
    // Restore must not give ann's entries to cat. The gate keeps only bob, and the well keeps its
    // scope with no watchers, so Count stays 2.
    scopes_->Restore(*backup);
    ASSERT_EQ(scopes_->Count(), 2);
    EXPECT_EQ(scopes_->At(0).LiveWatchers(), std::vector<ScriptedObject*>{bob});
    EXPECT_TRUE(scopes_->At(1).watchers().empty());
    scopes_->OnMove(cat, 0, 0, 9, 9);
    EXPECT_EQ(TakeLog(), "bob enter GATE cat;");
}

TEST_F(ScopeTest, RestorePassesOverLocationsTheMapNoLongerHas) {
    FakeCharacter* ann = MakeCharacter("ann");
    scopes_->AddListener(Gate(), ann);
    scopes_->AddListener(Well(), ann);
    const std::unique_ptr<ScopeBackup> backup = scopes_->Backup();
    // The well is missing from the new table, so Restore leaves its scope out and keeps only the
    // gate.
    LocationTable fewer;
    fewer.Insert(std::make_unique<PointLocation>(kGate, kMap, 9, 9));
    ScopeManager restored(&fewer);
    restored.Restore(*backup);
    ASSERT_EQ(restored.Count(), 1);
    EXPECT_EQ(restored.At(0).location()->id(), kGate);
}

TEST_F(ScopeTest, SaveWritesLocationIdsAndCharacterPositionsAndLoadRebuildsThem) {
    FakeCharacter* ann = MakeCharacter("ann");
    FakeCharacter* bob = MakeCharacter("bob");
    scopes_->AddListener(Well(), bob);
    scopes_->AddListener(Well(), ann);
    scopes_->AddListener(Gate(), bob);
    // The words are SCPM and the scope count, then for each scope SCOP, the location id, the
    // watcher count and each watcher's position in the game's character list. ann was made first,
    // so she is 0 and bob is 1, and the well's bob-then-ann list saves as 1, 0.
    const std::vector<uint8_t> bytes = world_fakes::SaveToBytes(*scopes_);
    std::vector<uint8_t> expected;
    for (uint32_t word : {MakeTag("SCPM"), 2u, MakeTag("SCOP"), kWell, 2u, 1u, 0u, MakeTag("SCOP"), kGate, 1u, 1u})
        AppendBE(expected, word);
    EXPECT_EQ(bytes, expected);

    // Loading with the game turns the positions back into the same characters, in the same order.
    ScopeManager loaded(&locations_, game_.get());
    ASSERT_TRUE(world_fakes::LoadFromBytes(loaded, bytes));
    ASSERT_EQ(loaded.Count(), 2);
    EXPECT_EQ(loaded.At(0).location(), Well());
    EXPECT_EQ(loaded.At(0).LiveWatchers(), (std::vector<ScriptedObject*>{bob, ann}));
    EXPECT_EQ(loaded.At(1).LiveWatchers(), std::vector<ScriptedObject*>{bob});
}

// Without a game no position names a character: the load fails, even while
// a game that has them is the current one.
TEST_F(ScopeTest, AManagerMadeWithoutAGameLoadsNoWatchers) {
    scopes_->AddListener(Well(), MakeCharacter("ann"));
    const std::vector<uint8_t> bytes = world_fakes::SaveToBytes(*scopes_);
    ScopeManager without_game(&locations_);
    // A failed load leaves no scope behind.
    EXPECT_FALSE(world_fakes::LoadFromBytes(without_game, bytes));
    EXPECT_EQ(without_game.Count(), 0);
}

TEST_F(ScopeTest, SaveLeavesOutDeletedWatchers) {
    FakeCharacter* ann = MakeCharacter("ann");
    FakeCharacter* bob = MakeCharacter("bob");
    scopes_->AddListener(Gate(), ann);
    scopes_->AddListener(Gate(), bob);
    CurrentGame()->Items()->Delete(ann);  // bob moves to position 0
    std::vector<uint8_t> expected;
    // The deleted ann is left out, the watcher count is 1, and bob is saved under his new
    // position, 0.
    for (uint32_t word : {MakeTag("SCPM"), 1u, MakeTag("SCOP"), kGate, 1u, 0u}) AppendBE(expected, word);
    EXPECT_EQ(world_fakes::SaveToBytes(*scopes_), expected);
}

struct DamagedCase {
    const char* name;
    std::vector<uint32_t> words;
};

TEST_F(ScopeTest, LoadFailsOnAnUnknownLocationAMissingCharacterOrShortData) {
    MakeCharacter("ann");
    // Each case breaks one thing. They are a location id the table lacks, position 1 when only ann
    // exists at 0, and 0xFFFFFFFF read as a negative position. The rest are a count of 2 scopes
    // with one written, a count of 2 watchers with one written, and SCOP where SCPM must come
    // first.
    const DamagedCase cases[] = {
        {"unknown location", {MakeTag("SCPM"), 1, MakeTag("SCOP"), MakeTag("NONE"), 0}},
        {"character position past the list", {MakeTag("SCPM"), 1, MakeTag("SCOP"), kGate, 1, 1}},
        {"negative position", {MakeTag("SCPM"), 1, MakeTag("SCOP"), kGate, 1, 0xFFFFFFFF}},
        {"more scopes than written", {MakeTag("SCPM"), 2, MakeTag("SCOP"), kGate, 0}},
        {"watchers cut short", {MakeTag("SCPM"), 1, MakeTag("SCOP"), kGate, 2, 0}},
        {"wrong tag", {MakeTag("SCOP"), 0}},
    };
    for (const DamagedCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes;
        for (uint32_t word : c.words) AppendBE(bytes, word);
        // Each case loads into a fresh manager over the fixture's locations.
        ScopeManager loaded(&locations_);
        EXPECT_FALSE(world_fakes::LoadFromBytes(loaded, bytes));
    }
}

TEST(PositionTest, SavesTagMapAndSquareAndStartsOffTheMap) {
    Position position;
    // A default Position has map 0 and square (-1, -1), the off-the-map value the moves above use.
    EXPECT_EQ(position.map, 0u);
    EXPECT_EQ(position.x, -1);
    EXPECT_EQ(position.y, -1);
    position = Position(kMap, 7, -1);
    std::vector<uint8_t> expected;
    // Saved as the POS tag, the map id, x and y, each a big-endian 32-bit word. A y of -1 is
    // written as 0xFFFFFFFF and loads back as -1.
    for (uint32_t word : {MakeTag("POS "), kMap, 7u, 0xFFFFFFFFu}) AppendBE(expected, word);
    EXPECT_EQ(world_fakes::SaveToBytes(position), expected);
    Position loaded;
    ASSERT_TRUE(world_fakes::LoadFromBytes(loaded, expected));
    EXPECT_EQ(loaded.map, kMap);
    EXPECT_EQ(loaded.x, 7);
    EXPECT_EQ(loaded.y, -1);
    // With its last byte removed, the data fails to load.
    expected.pop_back();
    EXPECT_FALSE(world_fakes::LoadFromBytes(loaded, expected));
}

}  // namespace
