// Map fixtures: the squares their footprints cover, using one from a
// square it covers and from elsewhere, their hooks, their records, and a
// save and load that keeps what they were.
#include "map/dmi.h"

#include <gtest/gtest.h>
#include <lua5.4/lua.hpp>

#include <string>
#include <vector>

#include "chars/char.h"
#include "game/itemmngr.h"
#include "world_records.h"

namespace {

using world_records::Person;

const uint32_t kTown = FourCharacterId("TOWN");

// Record indices in the database SetUp writes, in its order. Lever (0) and shrine (3) cover only
// their own square, and the well (1) covers all nine. The gate (2) has footprint 0x1EF, bits 0–3
// and 5–8, so it covers every square but its centre. Lever and well use the Fixture class, the
// gate uses Plain, and the shrine has no script chunk (-1).
enum DmiId : int32_t { kLever, kWell, kGate, kShrine };
// The three hook bits a record whose class defines onuse, onactivate and ondeactivate is expected
// to get; Plain defines none of them.
constexpr uint32_t kAllHooks = kDmiOnUse | kDmiOnActivate | kDmiOnDeactivate;

class DmiTest : public world_records::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // Chunk 21 holds both classes. Fixture's hooks count their calls in globals and record the
        // user and the kind seen at load, so the tests can check them through Global and Run.
        world_fakes::Chunks()[21] = R"(
            uses, activations, deactivations, loads = 0, 0, 0, 0
            function Fixture(self)
                self.kind = "fixture"
                self.onuse = function(self, user) uses = uses + 1; last_user = user end
                self.onactivate = function(self) activations = activations + 1 end
                self.ondeactivate = function(self) deactivations = deactivations + 1 end
                self.onload = function(self, stream) loads = loads + 1; kind_at_load = self.kind end
            end
            function Plain(self) end)";
        WriteDmis({DmiRecord{kFootprintOwnSquare, {21, "Fixture"}}, DmiRecord{kFootprintAll, {21, "Fixture"}},
                   DmiRecord{0x1EF, {21, "Plain"}}, DmiRecord{kFootprintOwnSquare, {-1, ""}}});
        // Bran is the one character; tests move him with BeamToMap before using a fixture.
        WriteCharacters({Person("Bran")});
        LoadBlankMap("TOWN", 12, 12);
        bran_ = NewCharacter(0);
        bran_->BeamToMap(kTown, 1, 1);
    }

    Dmi* NewDmi(int32_t record, int32_t x, int32_t y, int32_t layer = 0) {
        return WorldTest::NewDmi(record, kTown, x, y, layer);
    }
    // Reads a Lua global as an integer; lua_tointeger yields 0 for nil or a non-number. The pop
    // keeps the Lua stack balanced between calls.
    int64_t Global(const char* name) {
        lua_getglobal(L(), name);
        const int64_t value = lua_tointeger(L(), -1);
        lua_pop(L(), 1);
        return value;
    }

    Character* bran_ = nullptr;
};

// Every square from two steps left and above to two steps right and below,
// row by row: '#' where the footprint covers it.
std::string CoverageAround(const Dmi& fixture) {
    // For the lever at (5,5), only the middle character of the middle row, square (5,5), is '#'.
    std::string rows;
    for (int32_t dy = -2; dy <= 2; ++dy) {
        for (int32_t dx = -2; dx <= 2; ++dx)
            rows += fixture.Covers(fixture.position().x + dx, fixture.position().y + dy) ? '#' : '.';
        rows += '\n';
    }
    return rows;
}

TEST_F(DmiTest, AFootprintCoversTheSquaresOfItsBitsAndNothingFarther) {
    struct Case {
        DmiId record;
        const char* coverage;
    } const cases[] = {
        {kLever, ".....\n"
                 ".....\n"
                 "..#..\n"
                 ".....\n"
                 ".....\n"},
        {kWell, ".....\n"
                ".###.\n"
                ".###.\n"
                ".###.\n"
                ".....\n"},
        {kGate, ".....\n"
                ".###.\n"
                ".#.#.\n"
                ".###.\n"
                ".....\n"},
    };
    for (const Case& c : cases) {
        const Dmi* fixture = NewDmi(c.record, 5, 5);
        EXPECT_EQ(CoverageAround(*fixture), c.coverage) << "record " << c.record;
    }
}

// The footprint bit index is (dx+1) + 3*(dy+1), so Covers returns that bit itself, not just true.
// For example, dx=1, dy=-1 gives bit 2, which is 4, and the centre is bit 4, which is 16.
TEST_F(DmiTest, EachSquareHasItsOwnFootprintBit) {
    const Dmi* well = NewDmi(kWell, 5, 5);
    for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx)
            EXPECT_EQ(well->Covers(5 + dx, 5 + dy), 1 << ((dx + 1) + 3 * (dy + 1))) << dx << "," << dy;
    // Far squares, at the edges of the numbers, are not one step away.
    EXPECT_EQ(well->Covers(INT32_MAX, 5), 0);
    EXPECT_EQ(well->Covers(INT32_MIN, INT32_MIN), 0);
}

TEST_F(DmiTest, UsingAFixtureCallsItsHookOnlyFromASquareItCovers) {
    struct Case {
        const char* name;
        DmiId record;
        int32_t x, y;  // where Bran stands; the fixture is at (5, 5)
        int32_t result;
    } const cases[] = {
        {"lever from its own square", kLever, 5, 5, kActionDone},
        {"lever from beside it", kLever, 6, 5, kOutOfReach},
        {"well from a corner", kWell, 4, 6, kActionDone},
        {"well from two steps", kWell, 7, 5, kOutOfReach},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dmi* fixture = NewDmi(c.record, 5, 5);
        bran_->BeamToMap(kTown, c.x, c.y);
        // Resets the hook's globals so each case counts only its own use.
        Run("uses = 0; last_user = nil");
        EXPECT_EQ(bran_->PerformUseFixture(fixture), c.result);
        EXPECT_EQ(Global("uses"), c.result == kActionDone ? 1 : 0);
        // Pushes Bran's Lua table and compares it with last_user by identity. Only a successful
        // use should have passed Bran to onuse.
        bran_->PushTable(L());
        lua_getglobal(L(), "last_user");
        EXPECT_EQ(lua_rawequal(L(), -1, -2) != 0, c.result == kActionDone) << "the hook is given the user";
        lua_pop(L(), 2);
        // Deletes this case's fixture so the next case's fixture at (5,5) is the only one there.
        Items().Delete(fixture);
    }
}

TEST_F(DmiTest, AFixtureOfAnotherMapOrNoneIsOutOfReach) {
    Dmi* elsewhere = WorldTest::NewDmi(kWell, FourCharacterId("CAVE"), 1, 1, 0);
    EXPECT_EQ(bran_->PerformUseFixture(elsewhere), kOutOfReach);
    EXPECT_EQ(bran_->PerformUseFixture(nullptr), kOutOfReach);
    EXPECT_EQ(Global("uses"), 0);
}

// Every fixture gets all three calls. The counts come out at 1 only because the gate (Plain) and
// the shrine (no script) have no hook bits and so run nothing.
TEST_F(DmiTest, TheHooksAreProbedFromTheClassAndCalledOnlyWhenDefined) {
    Dmi* lever = NewDmi(kLever, 2, 2);
    Dmi* gate = NewDmi(kGate, 3, 3);
    Dmi* bare = NewDmi(kShrine, 4, 4);
    EXPECT_EQ(lever->trigger_bits() & kAllHooks, kAllHooks);
    EXPECT_EQ(gate->trigger_bits() & kAllHooks, 0u);
    EXPECT_EQ(bare->trigger_bits() & kAllHooks, 0u);
    for (Dmi* fixture : {lever, gate, bare}) {
        fixture->CallOnActivate();
        fixture->CallOnDeactivate();
        fixture->CallOnUse(bran_);
    }
    EXPECT_EQ(Global("activations"), 1);
    EXPECT_EQ(Global("deactivations"), 1);
    EXPECT_EQ(Global("uses"), 1);
}

TEST_F(DmiTest, SavingAndLoadingKeepsEveryFixtureAsItWas) {
    NewDmi(kLever, 2, 3, 7);
    Dmi* gate = NewDmi(kGate, 4, 5, 0);
    // Sets the gate inactive so the test checks that a false active flag survives the round trip.
    gate->SetActive(false);
    const std::vector<uint8_t> saved = Save(Items());
    ASSERT_TRUE(Load(Items(), saved));
    ASSERT_EQ(Items().Dmis().Count(), 2);
    struct Expected {
        int32_t record, footprint, x, y, layer;
        bool active;
        uint32_t triggers;
    } const expected[] = {
        {kLever, kFootprintOwnSquare, 2, 3, 7, true, kDmiOnUse | kDmiOnActivate | kDmiOnDeactivate},
        {kGate, 0x1EF, 4, 5, 0, false, 0},
    };
    for (int32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const Dmi* loaded = Items().Dmis().At(i);
        const Expected& e = expected[i];
        EXPECT_EQ(loaded->record_index(), e.record);
        // The footprint is not taken from the save; it is looked up again through the record
        // index.
        EXPECT_EQ(loaded->footprint(), e.footprint) << "read again from its record";
        EXPECT_EQ(loaded->position().map, kTown);
        EXPECT_EQ(loaded->position().x, e.x);
        EXPECT_EQ(loaded->position().y, e.y);
        EXPECT_EQ(loaded->layer(), e.layer);
        EXPECT_EQ(loaded->active(), e.active);
        EXPECT_EQ(loaded->trigger_bits() & kAllHooks, e.triggers);
    }
    // The class was set again before the script read its data.
    EXPECT_EQ(Global("loads"), 1);
    Run("assert(kind_at_load == 'fixture', tostring(kind_at_load))");
    // Saving again gives the same bytes, so a load followed by a save changes nothing.
    EXPECT_EQ(Save(Items()), saved);
}

// Each case overwrites one big-endian word of a valid save; the load must fail, and then the
// unmodified save must still load.
TEST_F(DmiTest, ALoadRefusesAFixtureItsDatabaseCannotMakeOrThatHasNoPicture) {
    NewDmi(kWell, 2, 3, 4);
    const std::vector<uint8_t> saved = Save(Items());
    // The fixture is the last thing saved. Its record ends with its script's
    // chunk, empty here (an 8-byte head); the words before that are: record
    // index, position (tag, map, x, y), layer, active.
    const auto word_from_end = [&](size_t words_back) { return saved.size() - 8 - 4 * (words_back + 1); };
    struct Case {
        const char* name;
        size_t word;  // counted back from the active flag
        uint32_t value;
    } const cases[] = {
        {"a record past the database", 6, 9},
        {"layer 8", 1, 8},
        {"layer -1", 1, 0xFFFFFFFF},
        {"active 2", 0, 2},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> spoilt = saved;
        const size_t at = word_from_end(c.word);
        // Writes the most significant byte first: for 0xFFFFFFFF all four bytes become 0xFF.
        for (int b = 0; b < 4; ++b) spoilt[at + b] = static_cast<uint8_t>(c.value >> (24 - 8 * b));
        EXPECT_FALSE(Load(Items(), spoilt)) << c.name;
        // Reloading the good save between cases also shows a refused load leaves Items able to
        // load again.
        ASSERT_TRUE(Load(Items(), saved)) << c.name;
    }
}

// A map places its fixtures on its first visit, in the layer its template
// names; each time the map becomes current they are activated, and each time
// it stops being current, deactivated.
TEST_F(DmiTest, AMapPlacesItsFixturesOnceAndActivatesThemWhileItIsCurrent) {
    MapFile field = MakeBlankMap(8, 8);
    // One lever placement at (3,4) in layer 6. CAVE is a second map, left so FELD stops being
    // current.
    harness::AddPlacement(&field, 3, 4, kPlaceFixture, kLever, 6);
    ASSERT_TRUE(WriteBytesToFile(directory_ + "maps.tpk", harness::MapsArchive({{"TOWN", MakeBlankMap(12, 12)},
                                                                               {"FELD", field},
                                                                               {"CAVE", MakeBlankMap(4, 4)}})));
    WorldMap& map = *game_->Map();
    struct Step {
        const char* map;
        int64_t activations, deactivations;
    } const steps[] = {{"FELD", 1, 0}, {"CAVE", 1, 1}, {"FELD", 2, 1}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.map);
        map.LoadMap(FourCharacterId(step.map), false);
        ASSERT_EQ(Items().Dmis().Count(), 1) << "made on the first visit only";
        EXPECT_EQ(Global("activations"), step.activations);
        EXPECT_EQ(Global("deactivations"), step.deactivations);
    }
    const Dmi* lever = Items().Dmis().At(0);
    EXPECT_EQ(lever->position().map, FourCharacterId("FELD"));
    EXPECT_EQ(lever->position().x, 3);
    EXPECT_EQ(lever->position().y, 4);
    EXPECT_EQ(lever->layer(), 6);
    EXPECT_EQ(lever->footprint(), kFootprintOwnSquare);
}

TEST_F(DmiTest, ARecordIsReadWithinItsBytes) {
    DmiRecord record;
    const std::vector<uint8_t> whole = DmiRecordBytes(DmiRecord{kFootprintAll, {21, "Fixture"}});
    ASSERT_TRUE(ParseDmiRecord(whole.data(), whole.size(), &record));
    EXPECT_EQ(record.footprint, kFootprintAll);
    EXPECT_EQ(record.script.chunk, 21);
    EXPECT_EQ(record.script.class_name, "Fixture");
    // Every shorter prefix of a valid record, from zero bytes up to one short of whole, must be
    // refused.
    for (size_t size = 0; size < whole.size(); ++size)
        EXPECT_FALSE(ParseDmiRecord(whole.data(), size, &record)) << size << " bytes";
    // 0x200 is bit 9, one past the nine squares' bits 0–8.
    const std::vector<uint8_t> wide = DmiRecordBytes(DmiRecord{0x200, {-1, ""}});
    EXPECT_FALSE(ParseDmiRecord(wide.data(), wide.size(), &record)) << "a tenth square";
}

using DmiDeathTest = DmiTest;

TEST_F(DmiDeathTest, AShortRecordIsFatalNamingTheDatabase) {
    RecordDatabaseWriter writer;
    // A record of three small fields, too short to hold a footprint and a script reference. Making
    // a fixture from it should exit with code 1 and name dmis.dat and record 0.
    ASSERT_TRUE(writer.Add({0x10, 0, 0}, {}));
    Write(writer, "dmis");
    EXPECT_EXIT(NewDmi(0, 1, 1), testing::ExitedWithCode(1),
                "Error: src/dmi \\([0-9]+\\): Error reading file: dmis.dat, record 0: its fields do not fit it");
}

}  // namespace
