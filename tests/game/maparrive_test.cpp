// Characters arriving on cells of the current map: walk triggers, exit cells
// and map edges that take the party (or a lone character) to another map,
// the map hooks around it, beaming, the cells' occupants, and the cell
// setters.
#include <gtest/gtest.h>
#include <lua5.4/lua.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chars/char.h"
#include "harness/mapworld.h"
#include "game/itemmngr.h"
#include "host/host.h"
#include "message_fakes.h"
#include "messages_world.h"
#include "host/partyseam.h"
#include "world/playrmsg.h"
#include "host/screenseam.h"
#include "world/sprmngr.h"
#include "world/swatch.h"
#include "world/calendar.h"
#include "support/filemngr.h"
#include "world_records.h"
#include "map/worldmap.h"

namespace {

const uint32_t kEdge = FourCharacterId("EDGE");
const uint32_t kDest = FourCharacterId("DEST");

// EDGE's cells that do more than stand there.
constexpr int32_t kExitCellX = 2, kExitCellY = 2;        // walk trigger 0 and an exit to DEST entry 1
constexpr int32_t kPlateX = 4, kPlateY = 2;              // walk trigger 1 alone
constexpr int32_t kQuietEdgeX = 7, kQuietEdgeY = 3;      // on the east edge, with the trigger flag
// DEST's entry points, entry id i at kDestEntries[i].
constexpr int32_t kDestEntries[4][2] = {{1, 1}, {4, 1}, {1, 4}, {4, 4}};

// EDGE, 8 x 6: each edge leads to its own entry of DEST (east 0, north 1,
// west 2, south 3; `north` names the north one), a cell with a walk trigger
// and an exit, a pressure plate, a cell of the east edge with the trigger
// flag, and its script with hooks that record. DEST, 6 x 6: four entry
// points and a script whose chunk records that it ran.
MapFile Edge(uint32_t north = kDest) {
    MapFile map = MakeBlankMap(8, 6);
    map.script = "40:Edge";
    map.edge_exits[kEdgeEast] = {kDest, 0};
    map.edge_exits[kEdgeNorth] = {north, 1};
    map.edge_exits[kEdgeWest] = {kDest, 2};
    map.edge_exits[kEdgeSouth] = {kDest, 3};
    CellRecord trigger;
    trigger.flags = kTileTrigger | kTileExit;
    SetMapCell(&map, kExitCellX, kExitCellY, trigger);
    trigger.flags = kTileTrigger;
    SetMapCell(&map, kPlateX, kPlateY, trigger);
    SetMapCell(&map, kQuietEdgeX, kQuietEdgeY, trigger);
    harness::AddPlacement(&map, kExitCellX, kExitCellY, kPlaceWalkTrigger);
    harness::AddPlacement(&map, kPlateX, kPlateY, kPlaceWalkTrigger);
    harness::AddPlacement(&map, kExitCellX, kExitCellY, kPlaceExitCell, kDest, 1);
    harness::AddPlacement(&map, 3, 3, kPlaceEntryPoint);
    harness::AddPlacement(&map, 6, 4, kPlaceLight, 0x00FFFFFF, EncodeLightId(0, 1, 1));
    return map;
}

MapFile Dest() {
    MapFile map = MakeBlankMap(6, 6);
    map.script = "41:Dest";
    for (const auto& entry : kDestEntries) harness::AddPlacement(&map, entry[0], entry[1], kPlaceEntryPoint);
    return map;
}

const char kEdgeScript[] = R"(
    hooks = hooks or {}
    function Edge(t)
        t.onleave = function(self) hooks[#hooks + 1] = "leave EDGE" end
        t.onwalk = function(self, c, x, y, i)
            hooks[#hooks + 1] = "walk " .. type(c) .. " " .. x .. " " .. y .. " " .. i
            if on_walk then on_walk() end
        end
    end
)";
const char kDestScript[] = R"(
    hooks = hooks or {}
    hooks[#hooks + 1] = "load DEST"
    function Dest(t)
        t.onenter = function(self)
            hooks[#hooks + 1] = "enter DEST"
            if on_enter then on_enter() end
        end
    end
)";
// A character class that records its activations and the stop watches it
// hears.
const char kGuardScript[] = R"(
    hooks = hooks or {}
    function Guard(self)
        self.onactivate = function(self) hooks[#hooks + 1] = "activate" end
        self.ondeactivate = function(self) hooks[#hooks + 1] = "deactivate" end
        self.onevent = function(self, id) hooks[#hooks + 1] = "event " .. id end
    end
)";

// The view as the world moves it.
class RecordingScreen : public GameScreen {
public:
    void MarkMapViewDirty() override {}
    void CenterMapView(int32_t x, int32_t y, bool, bool) override {
        centres.push_back({x, y});
        centre_x = x;
        centre_y = y;
    }
    bool MapViewCentre(int32_t* x, int32_t* y) override {
        *x = centre_x;
        *y = centre_y;
        return true;
    }
    void UpdateScreen() override {}
    void ScrollMapViewAtEdges() override {}
    void SaveMapView(SaveStream&) override {}
    void LoadMapView(LoadStream&) override {}
    std::vector<std::pair<int32_t, int32_t>> centres;
    int32_t centre_x = -1, centre_y = -1;
};

// A selection mask as the party would keep it.
class FixedSelection : public PartySelection {
public:
    explicit FixedSelection(uint32_t mask) : mask_(mask) {}
    int32_t Size() override { return 0; }
    int32_t IndexOf(const Entity*) override { return -1; }
    uint32_t GetSelection() override { return mask_; }

private:
    uint32_t mask_;
};

class MapArrivalTest : public world_records::MessagesWorldTest {
protected:
    void SetUp() override {
        MessagesWorldTest::SetUp();
        world_fakes::Chunks()[40] = kEdgeScript;
        world_fakes::Chunks()[41] = kDestScript;
        world_fakes::Chunks()[42] = kGuardScript;
        CharacterRecord guard = world_records::Person("guard");
        guard.script = {42, "Guard"};
        WriteCharacters({guard});
        WriteMaps(Edge());
        screen_host_.emplace(HostWith<GameScreen*>(&Host::screen, &screen_));
        Map().LoadMap(kEdge, false);
    }
    void TearDown() override {
        screen_host_.reset();
        MessagesWorldTest::TearDown();
    }
    void WriteMaps(const MapFile& edge) {
        ASSERT_TRUE(WriteBytesToFile(directory_ + "maps.tpk", harness::MapsArchive({{"EDGE", edge}, {"DEST", Dest()}})));
        if (written_.empty() || written_.back() != "maps.tpk") written_.push_back("maps.tpk");
    }

    WorldMap& Map() { return *game_->Map(); }

    // A blank character standing on (x, y) of the current map.
    Character* Standing(int32_t x, int32_t y) {
        auto* character = new Character(L(), Items());
        Items().AddNPC(character);
        character->BeamToMap(0, x, y);
        return character;
    }
    Character* Member(int32_t x, int32_t y) {
        Character* member = Standing(x, y);
        member->set_party_flag(true);
        Items().AddToParty(member);
        return member;
    }
    // A guard made on (x, y) of the map, as a script makes one: for the
    // running game.
    static Character* Guard(uint32_t map, int32_t x, int32_t y) {
        return MakeCharacter(*CurrentGame(), 0, map, x, y);
    }
    // A stop watch of the character that is due now, and the tick that
    // fires it.
    void RingWatch(Character* owner, const char (&id)[5]) {
        auto watch = std::make_unique<StopWatch>();
        watch->Init(MakeTag(id), static_cast<uint32_t>(game_->GetCalendar()->GetElapsedRounds()), owner);
        game_->Watches()->Add(std::move(watch));
        game_->Tick();
    }
    // Steps the character onto (x, y) as a move does: off its cell, onto
    // the square, and then the arrival.
    WorldMap::Arrival Arrive(Character* character, int32_t x, int32_t y) {
        Map().RemoveFromCell(*character);
        character->SetSquare(x, y);
        return Map().OnCharacterEntersTile(*character, x, y);
    }
    std::vector<std::string> Hooks() {
        std::vector<std::string> hooks;
        lua_getglobal(L(), "hooks");
        if (lua_istable(L(), -1))
            for (lua_Integer i = 1; lua_rawgeti(L(), -1, i) == LUA_TSTRING; ++i) {
                hooks.push_back(lua_tostring(L(), -1));
                lua_pop(L(), 1);
            }
        lua_settop(L(), 0);
        return hooks;
    }
    void ClearHooks() {
        lua_newtable(L());
        lua_setglobal(L(), "hooks");
    }
    bool At(const Character* character, uint32_t map, int32_t x, int32_t y) {
        const Position& p = character->position();
        return p.map == map && p.x == x && p.y == y;
    }
    static std::vector<std::string> Messages() { return message_fakes::ShownTexts(); }
    void Run(const std::string& text) {
        std::string error;
        ASSERT_TRUE(RunScriptText(L(), text, "=test", &error)) << error;
    }

    RecordingScreen screen_;
    std::optional<HostScope> screen_host_;
};

struct EdgeCase {
    int32_t x, y;
    int32_t entry;  // of DEST; -1: the member stays on EDGE
};

// A party member arriving on a cell of an edge goes to the entry of the
// first edge (east, north, west, south) that the cell lies on; the trigger
// flag keeps the edge exits shut, and so does the middle of the map.
TEST_F(MapArrivalTest, EdgeExitsTakeThePartyByTheFirstEdgeInTheirOrder) {
    const EdgeCase cases[] = {
        {7, 2, 0},  {3, 0, 1},  {0, 2, 2},  {3, 5, 3},  // one edge each
        {7, 0, 0},  {0, 0, 1},  {0, 5, 2},  {7, 5, 0},  // corners
        {3, 2, -1}, {kQuietEdgeX, kQuietEdgeY, -1},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
        Map().LoadMap(kEdge, false);
        Character* member = Member(3, 3);
        const WorldMap::Arrival arrival = Arrive(member, c.x, c.y);
        EXPECT_EQ(arrival, c.entry < 0 ? WorldMap::Arrival::kStays : WorldMap::Arrival::kMovedOn);
        if (c.entry < 0) {
            EXPECT_EQ(Map().map_id(), kEdge);
            EXPECT_TRUE(At(member, kEdge, c.x, c.y));
        } else {
            EXPECT_EQ(Map().map_id(), kDest);
            const auto& entry = kDestEntries[c.entry];
            EXPECT_TRUE(At(member, kDest, entry[0], entry[1]));
            EXPECT_EQ(Map().Cell(entry[0], entry[1]).occupants(), (std::vector<Entity*>{member}));
            EXPECT_EQ(screen_.centres.back(), (std::pair<int32_t, int32_t>{entry[0], entry[1]}));
        }
        Items().Delete(member);
    }
}

TEST_F(MapArrivalTest, AnEdgeWithoutAnExitGivesWayToTheNextEdgeOfTheCell) {
    WriteMaps(Edge(0));
    Map().LoadMap(0, false);
    Map().LoadMap(kEdge, false);
    Character* member = Member(3, 3);
    Arrive(member, 0, 0);
    EXPECT_TRUE(At(member, kDest, kDestEntries[2][0], kDestEntries[2][1])) << "the west exit";
}

// The walk trigger's hook runs with the character, the cell and the
// trigger's place in the list; then the cell's exit takes the party.
TEST_F(MapArrivalTest, ATriggerCellRunsItsWalkHookAndThenItsExit) {
    Character* member = Member(3, 3);
    ClearHooks();
    EXPECT_EQ(Arrive(member, kPlateX, kPlateY), WorldMap::Arrival::kStays);
    EXPECT_EQ(Hooks(), (std::vector<std::string>{"walk table 4 2 1"}));
    EXPECT_EQ(Map().Cell(kPlateX, kPlateY).occupants(), (std::vector<Entity*>{member}));

    ClearHooks();
    EXPECT_EQ(Arrive(member, kExitCellX, kExitCellY), WorldMap::Arrival::kMovedOn);
    EXPECT_EQ(Hooks(), (std::vector<std::string>{"walk table 2 2 0", "leave EDGE", "load DEST", "enter DEST"}));
    EXPECT_TRUE(At(member, kDest, kDestEntries[1][0], kDestEntries[1][1]));
}

// A walk hook that takes the game elsewhere ends the arrival: the exit of a
// cell on a map no longer shown does not fire.
TEST_F(MapArrivalTest, AWalkHookThatLeavesTheMapEndsTheArrival) {
    Character* member = Member(3, 3);
    lua_pushlightuserdata(L(), &Map());
    lua_pushcclosure(
        L(),
        [](lua_State* state) {
            static_cast<WorldMap*>(lua_touserdata(state, lua_upvalueindex(1)))->LoadMap(kDest, false);
            return 0;
        },
        1);
    lua_setglobal(L(), "on_walk");
    EXPECT_EQ(Arrive(member, kExitCellX, kExitCellY), WorldMap::Arrival::kMovedOn);
    EXPECT_EQ(Map().map_id(), kDest);
    EXPECT_TRUE(At(member, kEdge, kExitCellX, kExitCellY)) << "no exit moved the member";
}

// Hooks fire leave (old map), load (the new map's chunk, at its first
// visit), enter (new map); the party is then seen at the entry point.
TEST_F(MapArrivalTest, AMoveFiresLeaveThenLoadThenEnter) {
    Character* member = Member(3, 3);
    ClearHooks();
    ASSERT_TRUE(Map().MovePartyToMap(*member, kDest, 3));
    EXPECT_EQ(Hooks(), (std::vector<std::string>{"leave EDGE", "load DEST", "enter DEST"}));
    EXPECT_TRUE(At(member, kDest, 4, 4));
}

// The party sees round where it arrives before anything is drawn: the
// view, which keeps over what has been explored, is centred on it there,
// also on a map it has seen before only from elsewhere.
TEST_F(MapArrivalTest, ThePartyHasExploredWhereItArrivesAtOnce) {
    Character* member = Member(3, 3);
    ASSERT_TRUE(Map().MovePartyToMap(*member, kDest, 3));
    const ExploredBox box = Map().explored_box();
    ASSERT_FALSE(box.Empty());
    const Position& at = member->position();
    EXPECT_TRUE(box.min_x <= at.x && at.x <= box.max_x && box.min_y <= at.y && at.y <= box.max_y)
        << box.min_x << "," << box.min_y << " to " << box.max_x << "," << box.max_y;
}

// Every selected member must be close to the one at the exit; one five
// steps away stops the party, with the message, and nothing changes.
TEST_F(MapArrivalTest, ASelectedMemberFiveStepsAwayStopsThePartyAtTheExit) {
    Character* leader = Member(7, 2);
    Character* straggler = Member(2, 2);
    ClearHooks();
    EXPECT_EQ(Arrive(leader, 7, 2), WorldMap::Arrival::kRefused);
    EXPECT_EQ(Messages(), (std::vector<std::string>{kRegroupFirstMessage}));
    EXPECT_EQ(Map().map_id(), kEdge);
    EXPECT_TRUE(At(leader, kEdge, 7, 2));
    EXPECT_TRUE(At(straggler, kEdge, 2, 2));
    EXPECT_EQ(Map().VisitedRecord(2), nullptr) << "DEST was not visited";
    EXPECT_TRUE(Hooks().empty());

    // Four steps away it follows, beside the leader at the entry point.
    Arrive(straggler, 3, 2);
    EXPECT_EQ(Arrive(leader, 7, 2), WorldMap::Arrival::kMovedOn);
    EXPECT_EQ(Map().map_id(), kDest);
    EXPECT_TRUE(At(leader, kDest, 1, 1));
    const Position& p = straggler->position();
    EXPECT_EQ(p.map, kDest);
    EXPECT_LE(std::abs(p.x - 1), 1);
    EXPECT_LE(std::abs(p.y - 1), 1);
    EXPECT_FALSE(p.x == 1 && p.y == 1) << "the entry cell was taken";
}

// A step onto an exit that refuses the party sends the walker back to the
// square it came from, on its cell, with its walk given up: standing on the
// exit square it would be taken the moment the straggler came near.
TEST_F(MapArrivalTest, AStepOntoARefusedExitGoesBackAndGivesUpTheWalk) {
    Character* leader = Member(6, 2);
    Member(2, 2);
    leader->ScheduleAction(ScheduledKind::kGoTo, ActionTarget{7, 2});
    ASSERT_FALSE(leader->scheduled_actions().empty());
    leader->set_recovery(0);  // ready to step
    EXPECT_EQ(leader->PerformMove(7, 2, true), kActionDone);
    EXPECT_EQ(Messages(), (std::vector<std::string>{kRegroupFirstMessage}));
    EXPECT_TRUE(At(leader, kEdge, 6, 2));
    EXPECT_EQ(Map().Cell(6, 2).occupants(), (std::vector<Entity*>{leader}));
    EXPECT_EQ(Map().Cell(7, 2).OccupantCount(), 0);
    EXPECT_TRUE(leader->scheduled_actions().empty());
}

// Only the selected members are asked to be together and go along; one on
// another map is never together with the party.
TEST_F(MapArrivalTest, OnlyTheSelectedMembersGoAndAMemberElsewhereStopsThem) {
    Character* leader = Member(7, 2);
    Character* other = Member(1, 4);
    FixedSelection leader_only(1u);
    std::optional<HostScope> selecting;
    selecting.emplace(HostWith<PartySelection*>(&Host::party, &leader_only));
    Arrive(leader, 7, 2);
    EXPECT_EQ(Map().map_id(), kDest);
    EXPECT_TRUE(At(other, kEdge, 1, 4)) << "not selected, left behind";

    // Back on EDGE with both selected: the other member is on DEST.
    FixedSelection both(3u);
    selecting.reset();
    selecting.emplace(HostWith<PartySelection*>(&Host::party, &both));
    Map().LoadMap(kEdge, false);
    leader->BeamToMap(0, 6, 2);
    other->BeamToMap(kDest, 1, 1);
    EXPECT_EQ(Arrive(leader, 7, 2), WorldMap::Arrival::kRefused);
    EXPECT_EQ(Messages().back(), kRegroupFirstMessage);
    EXPECT_EQ(Map().map_id(), kEdge);
}

// A character outside the party that crosses an exit goes alone: the
// current map is left as it is (no hooks, no new load, the view where it
// was), and the character is on the other map's entry point, on no cell
// here.
TEST_F(MapArrivalTest, ANonPartyCharacterLeavesAloneAndTheCurrentMapStaysAsItWas) {
    Character* member = Member(3, 3);
    Character* walker = Standing(1, 1);
    auto* missile =
        static_cast<world_fakes::FakeMissile*>(world_fakes::NewFake(L(), Items(), world_fakes::FakeList::kMissiles));
    world_fakes::AddToItems(Items(), missile);
    screen_.centres.clear();
    ClearHooks();
    EXPECT_EQ(Arrive(walker, kExitCellX, kExitCellY), WorldMap::Arrival::kMovedOn);
    EXPECT_EQ(Hooks(), (std::vector<std::string>{"walk table 2 2 0", "load DEST"}));
    EXPECT_EQ(Map().map_id(), kEdge);
    EXPECT_TRUE(At(walker, kDest, kDestEntries[1][0], kDestEntries[1][1]));
    EXPECT_EQ(Map().Cell(kExitCellX, kExitCellY).OccupantCount(), 0);
    EXPECT_EQ(Items().Missiles().Count(), 1) << "no load deleted the missiles";
    EXPECT_TRUE(screen_.centres.empty());
    EXPECT_TRUE(At(member, kEdge, 3, 3));
    ASSERT_NE(Map().VisitedRecord(2), nullptr) << "DEST had its first visit";

    // The party follows later and finds it there.
    Map().MovePartyToMap(*member, kDest, 0);
    EXPECT_EQ(Map().Cell(kDestEntries[1][0], kDestEntries[1][1]).occupants(), (std::vector<Entity*>{walker}));
}

// Entering a map puts its characters and its lying objects on their cells
// and activates the characters; leaving deactivates them and frees the
// cells. Deleting a character or an object takes it off its cell.
TEST_F(MapArrivalTest, EnteringAndLeavingAMapFillsAndEmptiesItsCells) {
    Character* here = Standing(5, 1);
    auto* away = new Character(L(), Items());
    Items().AddNPC(away);
    away->BeamToMap(kDest, 2, 2);
    WriteObjects({world_records::Template(kLastWeaponClass + 1, "bone")});
    auto* lying = new Object(L(), Items(), 0);
    lying->position() = Position(kEdge, 6, 1);
    auto* carried = new Object(L(), Items(), 0);
    here->AddToInventory(carried, -1, false);

    Map().LoadMap(0, false);
    Map().LoadMap(kEdge, false);
    EXPECT_EQ(Map().Cell(5, 1).occupants(), (std::vector<Entity*>{here}));
    EXPECT_TRUE(here->IsActive());
    EXPECT_FALSE(away->IsActive());
    EXPECT_EQ(Map().Cell(6, 1).objects(), (std::vector<Entity*>{lying}));
    EXPECT_EQ(Map().Cell(5, 1).ObjectCount(), 0) << "what is carried lies on no cell";

    Map().LoadMap(kDest, false);
    EXPECT_FALSE(here->IsActive());
    EXPECT_TRUE(away->IsActive());
    EXPECT_EQ(Map().Cell(2, 2).occupants(), (std::vector<Entity*>{away}));
    Map().LoadMap(kEdge, false);
    Items().Delete(here);
    Items().Delete(lying);
    EXPECT_EQ(Map().Cell(5, 1).OccupantCount(), 0);
    EXPECT_EQ(Map().Cell(6, 1).ObjectCount(), 0);
}

// While a map is entered, a character that comes onto it is activated as
// it arrives (and so hears its stop watches), and one that goes to another
// map is deactivated as it goes; moves that change neither leave it as it
// is. Entering the other map later activates it once.
TEST_F(MapArrivalTest, ACharacterComingOntoTheEnteredMapIsActivatedAndOneLeavingItDeactivated) {
    ClearHooks();
    Character* guard = Guard(kEdge, 5, 1);
    EXPECT_TRUE(guard->IsActive());
    RingWatch(guard, "BELL");
    EXPECT_EQ(Hooks(), (std::vector<std::string>{"activate", "event BELL"}));

    ClearHooks();
    guard->BeamTo(6, 1);
    EXPECT_TRUE(Hooks().empty()) << "a move on the map changes nothing";
    guard->BeamToMap(kDest, 2, 2);
    EXPECT_FALSE(guard->IsActive());
    RingWatch(guard, "LOST");
    guard->BeamToMap(kDest, 3, 3);
    Character* elsewhere = Guard(kDest, 4, 4);
    EXPECT_FALSE(elsewhere->IsActive());
    EXPECT_EQ(Hooks(), (std::vector<std::string>{"deactivate"}));

    ClearHooks();
    Map().LoadMap(kDest, false);
    EXPECT_TRUE(guard->IsActive());
    EXPECT_TRUE(elsewhere->IsActive());
    EXPECT_EQ(Hooks(), (std::vector<std::string>{"leave EDGE", "load DEST", "enter DEST", "activate", "activate"}));
}

// The party through an exit: each member is deactivated with the map it
// leaves and activated as it arrives at the entry point, once each.
TEST_F(MapArrivalTest, APartyGoingThroughAnExitIsActiveOnTheMapItReaches) {
    Character* member = Guard(kEdge, 3, 3);
    member->set_party_flag(true);
    Items().AddToParty(member);
    ClearHooks();
    ASSERT_TRUE(Map().MovePartyToMap(*member, kDest, 3));
    EXPECT_TRUE(member->IsActive());
    RingWatch(member, "BELL");
    EXPECT_EQ(Hooks(), (std::vector<std::string>{"leave EDGE", "deactivate", "load DEST", "enter DEST", "activate",
                                                 "event BELL"}));
}

// A character the map's "onenter" hook makes on the map is activated with
// the others, once.
TEST_F(MapArrivalTest, ACharacterMadeAsTheMapIsEnteredIsActivatedOnce) {
    lua_pushcfunction(L(), [](lua_State*) {
        Guard(kDest, 2, 2);
        return 0;
    });
    lua_setglobal(L(), "on_enter");
    ClearHooks();
    Map().LoadMap(kDest, false);
    EXPECT_EQ(Hooks(), (std::vector<std::string>{"leave EDGE", "load DEST", "enter DEST", "activate"}));
}

// Beaming onto a taken cell takes the first free neighbour row by row,
// passing over exits; with every neighbour taken the cell stays.
TEST_F(MapArrivalTest, BeamingOntoATakenCellLooksAroundIt) {
    Standing(4, 4);
    Character* second = Standing(4, 4);
    EXPECT_TRUE(At(second, kEdge, 3, 3)) << "the first neighbour, row y - 1 from x - 1";
    Map().SetTileExit(2, 1, true);
    Standing(3, 2);
    Character* by_exit = Standing(3, 2);
    EXPECT_TRUE(At(by_exit, kEdge, 3, 1)) << "(2, 1) is an exit";

    for (int32_t y = 3; y <= 5; ++y)
        for (int32_t x = 5; x <= 7; ++x)
            if (!(x == 6 && y == 4)) Standing(x, y);
    Standing(6, 4);
    Character* crowded = Standing(6, 4);
    EXPECT_TRUE(At(crowded, kEdge, 6, 4));
    EXPECT_EQ(Map().Cell(6, 4).OccupantCount(), 2);
}

// An entry id the map lacks takes the first entry point; the view is
// centred there on the current map only.
TEST_F(MapArrivalTest, PlacingAtAnEntryPointTheMapLacksTakesTheFirst) {
    Character* member = Member(1, 1);
    screen_.centres.clear();
    Map().PlaceAtEntryPoint(member, 9, 0);
    EXPECT_TRUE(At(member, kEdge, 3, 3));
    EXPECT_EQ(screen_.centres, (std::vector<std::pair<int32_t, int32_t>>{{3, 3}}));
    Map().PlaceAtEntryPoint(member, -1, kDest);
    EXPECT_TRUE(At(member, kDest, 3, 3));
    EXPECT_EQ(screen_.centres.size(), 1u);
    EXPECT_EQ(Map().Cell(3, 3).OccupantCount(), 0);
}

TEST_F(MapArrivalTest, CellSettersRefuseCellsOffTheMapAndRecomputeSight) {
    for (const auto& cell : {std::pair{-1, 0}, std::pair{8, 0}, std::pair{0, 6}, std::pair{0, -1}}) {
        EXPECT_FALSE(Map().SetTileBlockedFlags(cell.first, cell.second, kTileBlocked));
        EXPECT_FALSE(Map().SetTileOpaqueFlags(cell.first, cell.second, kTileOpaque));
        EXPECT_FALSE(Map().SetTileMissileBarrier(cell.first, cell.second, true));
        EXPECT_FALSE(Map().SetTileExit(cell.first, cell.second, true));
        EXPECT_FALSE(Map().SetFringe(cell.first, cell.second, 0, 0));
    }
    // A wall on the x-edge of (5, 2) stops the step from (4, 2) only.
    ASSERT_TRUE(Map().SetTileBlockedFlags(5, 2, kTileMoveWallX | kTileOpaque));
    EXPECT_EQ(Map().Cell(5, 2).flags & kTileOpaque, 0u) << "only the movement flags";
    EXPECT_EQ(Map().IsBlockedFor(nullptr, 4, 2, 5, 2), 1);
    EXPECT_EQ(Map().IsBlockedFor(nullptr, 5, 1, 5, 2), 0);
    ASSERT_TRUE(Map().SetTileOpaqueFlags(5, 3, kTileOpaque | kTileBlocked));
    EXPECT_NE(Map().Sight().Word(5, 3) & kLosOpaque, 0u);
    EXPECT_EQ(Map().Cell(5, 3).flags & kTileBlocked, 0u);

    // The seen mark of a neighbour goes with a recomputation, which the exit
    // setter does not make.
    const auto seen = [this] { return (Map().Sight().Word(1, 1) & kLosSeen) != 0; };
    Map().Sight().Column(1)[1] |= kLosSeen;
    ASSERT_TRUE(Map().SetTileExit(1, 2, true));
    EXPECT_NE(Map().Cell(1, 2).flags & kTileExit, 0u);
    EXPECT_TRUE(seen());
    ASSERT_TRUE(Map().SetTileMissileBarrier(1, 2, true));
    EXPECT_NE(Map().Cell(1, 2).flags & kTileMissileBarrier, 0u);
    EXPECT_FALSE(seen());
}

// A fringe new to the map is referenced through the map's usage while the
// map is current; slots and sprites that do not exist are refused.
TEST_F(MapArrivalTest, AFringeSetByAScriptIsHeldWhileTheMapIsCurrent) {
    WriteSprites("fringes.tpk", 4);
    ASSERT_TRUE(Map().SetFringe(2, 3, 5, 3));
    EXPECT_EQ(Map().Cell(2, 3).fringe[5], 3);
    EXPECT_EQ(FringeSprites().GetRefCount(3), 1);
    ASSERT_TRUE(Map().SetFringe(1, 3, 0, 3));
    EXPECT_EQ(FringeSprites().GetRefCount(3), 1) << "one reference for the map";
    EXPECT_NE(FringeSprites().Get(3), nullptr);
    EXPECT_FALSE(Map().SetFringe(2, 3, 8, 1));
    EXPECT_FALSE(Map().SetFringe(2, 3, -1, 1));
    EXPECT_FALSE(Map().SetFringe(2, 3, 1, 4)) << "the archive has 4 items";
    EXPECT_FALSE(Map().SetFringe(2, 3, 1, 70000));
    EXPECT_EQ(Map().Cell(2, 3).fringe[1], 0);
    ASSERT_TRUE(Map().SetFringe(2, 3, 5, kNoFringe));
    EXPECT_EQ(Map().Cell(2, 3).fringe[5], kNoFringe);
    Map().LoadMap(kDest, false);
    EXPECT_EQ(FringeSprites().GetRefCount(3), 0);
}

TEST_F(MapArrivalTest, APlacedLightIsFoundOnItsCell) {
    ASSERT_NE(Map().FindLightsource(6, 4), nullptr);
    EXPECT_EQ(Map().FindLightsource(6, 4), &Map().placed_lights()[0].light);
    EXPECT_EQ(Map().FindLightsource(4, 6), nullptr);
}

}  // namespace
