// The record tool: the demonstration records build, what it writes is what
// the game reads, and a mistake in a source names the file and the field.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#include "chars/charrec.h"
#include "items/objrec.h"
#include "map/dmi.h"
#include "items/spellrec.h"
#include "support/byteorder.h"
#include "support/wholefile.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

using Bytes = std::vector<uint8_t>;

// Result of one run of the tool: its exit code, and everything it printed on both standard output
// and standard error.
struct ToolRun {
    int status;
    std::string out;
};

// Runs the built tool through the shell with the sources directory and the game directory as its
// two arguments, and merges stderr into stdout with 2>&1 so error messages land in out. The output
// is read 256 bytes at a time until end of stream.
ToolRun RecordConv(const std::string& sources, const std::string& game) {
    const std::string command = std::string(TAMREL_RECORDCONV_BINARY) + " " + sources + " " + game + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ToolRun run{-1, ""};
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) run.out += buffer;
    const int status = pclose(pipe);
    // A run ended by a signal rather than an exit reports -1, so it can never match the 0 or 1 the
    // tests expect.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The demonstration sources in the source tree; tests either build from them directly or copy them
// into the fixture's own directory first.
const std::string kDemoRecords = std::string(TAMREL_SOURCE_DIR) + "/data/records";

// json::parse throws on malformed text, so a broken demonstration file fails the calling test
// outright.
json ReadJson(const std::string& path) {
    std::ifstream in(path);
    return json::parse(in);
}

Bytes ReadBytes(const std::string& path) {
    Bytes bytes;
    // A read failure is only an EXPECT, naming the path; the test goes on with whatever
    // ReadWholeFile left in bytes.
    EXPECT_EQ(ReadWholeFile(path.c_str(), &bytes), WholeFile::kRead) << path;
    return bytes;
}

// The records of one column of a database, as the index splits them.
std::vector<Bytes> Records(const std::string& index_path, const std::string& data_path, int column) {
    const Bytes index = ReadBytes(index_path);
    const Bytes data = ReadBytes(data_path);
    std::vector<Bytes> records;
    // The index is a run of 8-byte entries, each holding one little-endian start offset per column
    // (column 0 at +0, column 1 at +4). A record ends where the next entry's offset in the same
    // column begins, so the loop needs 16 bytes from each entry. For example, a 32-byte index has
    // entries at 0, 8 and 16 and yields three records; entry 24 stops because 24 + 16 > 32.
    for (size_t entry = 0; entry + 16 <= index.size(); entry += 8) {
        const uint32_t start = ReadLE32(&index[entry + 4 * column]);
        // Adding 8 moves to the same column of the next entry, whose start is this record's end.
        const uint32_t end = ReadLE32(&index[entry + 8 + 4 * column]);
        // A zero-length record (start == end) gives an empty Bytes; the tests read these as unused
        // ids.
        records.emplace_back(data.begin() + start, data.begin() + end);
    }
    return records;
}

// Each test gets a fresh directory with src for edited sources and game for the tool's output,
// removed again after the test.
class RecordConvTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep concurrent runs and different tests out of each
        // other's directories.
        root_ = ::testing::TempDir() + "recordconv_" + std::to_string(getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Clears anything left behind under the same name before the subdirectories are made.
        fs::remove_all(root_);
        fs::create_directories(root_ + "/src");
        fs::create_directories(root_ + "/game");
    }
    void TearDown() override { fs::remove_all(root_); }

    // The demonstration sources with one change made to one of them.
    void WriteSources(const std::function<void(json& objects, json& characters)>& change) const {
        // Only objects and characters can be edited through change; they are re-serialised with
        // dump(2) after the edit.
        json objects = ReadJson(kDemoRecords + "/objects.json");
        json characters = ReadJson(kDemoRecords + "/characters.json");
        change(objects, characters);
        std::ofstream(root_ + "/src/objects.json") << objects.dump(2);
        std::ofstream(root_ + "/src/characters.json") << characters.dump(2);
        // The spell, potion and missile sources are copied through JSON unchanged.
        for (const char* name : {"/spells.json", "/potions.json", "/missiles.json"})
            std::ofstream(root_ + "/src" + name) << ReadJson(kDemoRecords + name).dump(2);
        // Writes the fixture source unchanged. A test that needs a broken fixture must call
        // WriteDmis after this, or its edit is overwritten.
        WriteDmis([](json&) {});
    }
    void WriteDmis(const std::function<void(json& fixtures)>& change) const {
        json fixtures = ReadJson(kDemoRecords + "/dmis.json");
        change(fixtures);
        std::ofstream(root_ + "/src/dmis.json") << fixtures.dump(2);
    }
    // Builds from the fixture's src into its game directory, unlike the tests that build straight
    // from kDemoRecords.
    ToolRun Run() const { return RecordConv(root_ + "/src", root_ + "/game"); }
    std::string Game(const char* name) const { return root_ + "/game/" + name; }

    std::string root_;
};

TEST_F(RecordConvTest, DemonstrationRecordsBuildAndParse) {
    // Builds from the unmodified demonstration sources, so any failure here points at the tool or
    // the shipped data.
    const ToolRun run = RecordConv(kDemoRecords, root_ + "/game");
    ASSERT_EQ(run.status, 0) << run.out;

    // One index serves two data files: column 0 locates records in chars.dat, column 1 their texts
    // in charsa.dat, so the two vectors share positions.
    const std::vector<Bytes> characters = Records(Game("chars.idx"), Game("chars.dat"), 0);
    const std::vector<Bytes> texts = Records(Game("chars.idx"), Game("charsa.dat"), 1);
    // One built record per source character, in source order, which is why the fixed positions
    // below (5 for the wolf) are meaningful.
    ASSERT_EQ(characters.size(), ReadJson(kDemoRecords + "/characters.json")["characters"].size());
    for (size_t i = 0; i < characters.size(); ++i) {
        SCOPED_TRACE(i);
        CharacterRecord record;
        size_t used = 0;
        ASSERT_TRUE(ParseCharacterRecord(characters[i].data(), characters[i].size(), &record, &used));
        // The parser must consume exactly the record's bytes; leftover bytes would mean the writer
        // and reader disagree on layout.
        EXPECT_EQ(used, characters[i].size());
        ASSERT_FALSE(texts[i].empty());
        // Each text block is NUL-terminated.
        EXPECT_EQ(texts[i].back(), 0);
    }
    CharacterRecord wolf;
    ASSERT_TRUE(ParseCharacterRecord(characters[5].data(), characters[5].size(), &wolf));
    EXPECT_EQ(wolf.names.name + wolf.names.suffix, "wolf");
    // Resistance slots are offsets from kCharResistance0; the wolf's third one is 50.
    EXPECT_EQ(wolf.fixed[kCharResistance0 + 2], 50);
    EXPECT_EQ(wolf.fixed[kCharLightFlag], 1);
    EXPECT_EQ(wolf.script.chunk, 20);
    EXPECT_EQ(wolf.script.class_name, "Wolf");
    EXPECT_EQ(wolf.attack.d, 5);
    ASSERT_EQ(wolf.inventory.size(), 1u);
    EXPECT_EQ(wolf.inventory[0].choices[0].object_id, 10);  // the pelt

    // Objects 0 upward and the money at 4000 to 4002; empty records between.
    const std::vector<Bytes> objects = Records(Game("objs.idx"), Game("objs.dat"), 0);
    const std::vector<Bytes> descriptions = Records(Game("objs.idx"), Game("objsa.dat"), 1);
    // Ids 0 to 4002 each have an index slot, so 4003 records, most of them empty gaps below the
    // money at 4000 to 4002.
    ASSERT_EQ(objects.size(), 4003u);
    // 3999 lies in the gap just below the money, so it must be empty.
    EXPECT_TRUE(objects[3999].empty());
    for (const size_t id : {size_t{0}, size_t{9}, size_t{4000}, size_t{4001}, size_t{4002}}) {
        SCOPED_TRACE(id);
        ObjectRecord record;
        ASSERT_TRUE(ParseObjectRecord(objects[id].data(), objects[id].size(), &record));
        EXPECT_FALSE(descriptions[id].empty());
    }
    ObjectRecord gold;
    ASSERT_TRUE(ParseObjectRecord(objects[4002].data(), objects[4002].size(), &gold));
    EXPECT_EQ(gold.fixed[kObjValue], 144);
    EXPECT_EQ(gold.fixed[kObjClass], kMoneyClass);
    ObjectRecord torch;
    ASSERT_TRUE(ParseObjectRecord(objects[9].data(), objects[9].size(), &torch));
    EXPECT_EQ(torch.names.name, "torch");
    // The torch's flags are the exact union of three bits; an extra or missing flag fails here.
    EXPECT_EQ(torch.fixed[kObjFlags], kObjEquippable | kObjBurns | kObjStackable);
    ASSERT_TRUE(torch.light.has_value());
    EXPECT_EQ(torch.light->radius_index, 2);
    // The torch's description is split into two pieces.
    EXPECT_EQ(ParseDescriptionPieces(descriptions[9].data(), descriptions[9].size()).size(), 2u);

    // The map fixtures: a lever used from its own square, a well from all
    // nine, the standing stones from all round them.
    const std::vector<Bytes> fixtures = Records(Game("dmis.idx"), Game("dmis.dat"), 0);
    ASSERT_EQ(fixtures.size(), 3u);
    // Same order as the fixtures: the lever's own square only, every square of the well, and the
    // stones' ring, which is all squares with the own-square bit cleared.
    const int32_t footprints[] = {kFootprintOwnSquare, kFootprintAll, kFootprintAll & ~kFootprintOwnSquare};
    for (size_t i = 0; i < fixtures.size(); ++i) {
        DmiRecord record;
        ASSERT_TRUE(ParseDmiRecord(fixtures[i].data(), fixtures[i].size(), &record)) << i;
        EXPECT_EQ(record.footprint, footprints[i]) << i;
        // All three fixtures name script chunk 22.
        EXPECT_EQ(record.script.chunk, 22) << i;
    }
}

TEST_F(RecordConvTest, FootprintMistakesNameTheFixture) {
    struct Case {
        const char* what;
        std::function<void(json& fixtures)> change;
        const char* message;
    } const cases[] = {
        {"two rows", [](json& f) { f["fixtures"][0]["footprint"].erase(2); },
         "dmis.json: $.fixtures[0].footprint: must be three rows"},
        {"a long row", [](json& f) { f["fixtures"][1]["footprint"][1] = "####"; },
         "dmis.json: $.fixtures[1].footprint[1]: must be three of '#' and '.'"},
        {"no square", [](json& f) { f["fixtures"][2]["footprint"] = {"...", "...", "..."}; },
         "dmis.json: $.fixtures[2].footprint: must have at least one '#'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Writes valid object and character sources plus an unchanged fixture file; the next line
        // then replaces only the fixture file with the broken one.
        WriteSources([](json&, json&) {});
        WriteDmis(c.change);
        const ToolRun run = Run();
        EXPECT_EQ(run.status, 1);
        // The message must begin with the full path of the source file, then the JSON path of the
        // bad field.
        EXPECT_NE(run.out.find(root_ + "/src/" + c.message), std::string::npos) << run.out;
        // A failed build must write no file at all; the game directory is shared by every case in
        // the loop, so this also checks that no earlier case wrote anything.
        EXPECT_TRUE(fs::is_empty(root_ + "/game"));
    }
}

// The items of an archive that data/art/required.txt names.
std::set<int32_t> RequiredItems(const std::string& archive) {
    // Each line is an archive name followed by an item number, separated by whitespace.
    std::ifstream in(std::string(TAMREL_SOURCE_DIR) + "/data/art/required.txt");
    std::set<int32_t> items;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string name;
        int32_t item = -1;
        // Lines that do not parse as a word then an integer, or that name another archive, are
        // skipped.
        if (words >> name >> item && name == archive) items.insert(item);
    }
    return items;
}

// Every picture the demonstration records name is one the art build must
// make, so that a record never names a sprite the archives lack.
TEST_F(RecordConvTest, DemonstrationRecordsNameOnlyRequiredPictures) {
    // Builds from the demonstration sources.
    ASSERT_EQ(RecordConv(kDemoRecords, root_ + "/game").status, 0);
    const std::set<int32_t> figures = RequiredItems("chars.tpk");
    const std::set<int32_t> pictures = RequiredItems("objs.tpk");
    // Guards against a missing or unreadable list, which would otherwise fail every record below
    // with a less direct message.
    ASSERT_FALSE(figures.empty());
    for (const Bytes& bytes : Records(Game("chars.idx"), Game("chars.dat"), 0)) {
        CharacterRecord record;
        ASSERT_TRUE(ParseCharacterRecord(bytes.data(), bytes.size(), &record));
        // A character's sprite kind must be an item of chars.tpk.
        EXPECT_TRUE(figures.count(record.fixed[kCharSpriteKind])) << record.names.name;
    }
    for (const Bytes& bytes : Records(Game("objs.idx"), Game("objs.dat"), 0)) {
        ObjectRecord record;
        // Empty records are the unused ids between the objects and the money, and have nothing to
        // parse.
        if (bytes.empty()) continue;
        ASSERT_TRUE(ParseObjectRecord(bytes.data(), bytes.size(), &record));
        // Both the inventory icon and the world sprite must come from objs.tpk.
        EXPECT_TRUE(pictures.count(record.icon)) << record.names.name;
        EXPECT_TRUE(pictures.count(record.fixed[kObjSprite])) << record.names.name;
    }
}

// Each broken source fails the build with the file and the JSON path of the
// mistake, and writes nothing.
// Spells keep their icon before their name, potions their name before
// their icon, and the potions' descriptions follow their records in one
// data file; the mage's spell entries name spells by key.
TEST_F(RecordConvTest, SpellsAndPotionsBuildInTheirOwnOrders) {
    const ToolRun run = RecordConv(kDemoRecords, root_ + "/game");
    ASSERT_EQ(run.status, 0) << run.out;
    const std::vector<Bytes> spells = Records(Game("spells.idx"), Game("spells.dat"), 0);
    // Five spells are built; index 1 is the fire bolt.
    ASSERT_EQ(spells.size(), 5u);
    SpellRecord bolt;
    ASSERT_TRUE(ParseSpellRecord(spells[1].data(), spells[1].size(), &bolt));
    EXPECT_EQ(bolt.name, "Fire bolt");
    EXPECT_EQ(bolt.fixed[kSpellTarget], kSpellCharacterTarget);
    EXPECT_EQ(bolt.fixed[kSpellHostile], 1);
    // The spell texts live in spellsa.dat under column 1 of the same index, and end with NUL.
    EXPECT_EQ(Records(Game("spells.idx"), Game("spellsa.dat"), 1)[1].back(), 0);
    const std::vector<Bytes> potions = Records(Game("potions.idx"), Game("potions.dat"), 0);
    // Unlike spells, potion descriptions are read through column 1 of the same potions.dat, not a
    // separate file.
    const std::vector<Bytes> described = Records(Game("potions.idx"), Game("potions.dat"), 1);
    ASSERT_EQ(potions.size(), 2u);
    PotionRecord strength;
    size_t used = 0;
    ASSERT_TRUE(ParsePotionRecord(potions[1].data(), potions[1].size(), &strength, &used));
    // As with characters, the parse must use up the whole potion record.
    EXPECT_EQ(used, potions[1].size());
    EXPECT_EQ(strength.name, "potion of strength");
    EXPECT_EQ(strength.fixed[kPotionAddiction], 5);
    // Drops the trailing NUL before comparing the description text.
    EXPECT_EQ(std::string(described[0].begin(), described[0].end() - 1), "A red draught that closes wounds.");
    const std::vector<Bytes> characters = Records(Game("chars.idx"), Game("chars.dat"), 0);
    CharacterRecord mage;
    ASSERT_TRUE(ParseCharacterRecord(characters[2].data(), characters[2].size(), &mage));
    // The mage has four spell entries; the first three each resolve to one spell whose id equals
    // the entry's position (0, 1, 2), so each spell key became its spell's index.
    ASSERT_EQ(mage.spells.size(), 4u);
    for (int32_t spell = 0; spell < 3; ++spell) EXPECT_EQ(mage.spells[spell].spell_ids, std::vector<int32_t>{spell});
}

TEST_F(RecordConvTest, MistakesNameTheFileAndTheField) {
    struct Case {
        const char* what;
        std::function<void(json& objects, json& characters)> change;
        const char* message;
    };
    // Each case breaks exactly one field of otherwise valid sources and gives the expected
    // message, which follows the file name and JSON path.
    const Case cases[] = {
        {"weight as text", [](json& o, json&) { o["objects"][0]["weight"] = "heavy"; },
         "objects.json: $.objects[0].weight: must be a whole number"},
        {"misspelt field", [](json& o, json&) { o["objects"][3]["wieght"] = 3; },
         "objects.json: $.objects[3]: unknown field \"wieght\""},
        {"unknown flag", [](json& o, json&) { o["objects"][9]["flags"][1] = "burning"; },
         "objects.json: $.objects[9].flags[1]: is no object flag: \"burning\""},
        {"weapon without damage", [](json& o, json&) { o["objects"][1].erase("damage"); },
         "objects.json: $.objects[1]: needs the member \"damage\""},
        {"light radius", [](json& o, json&) { o["objects"][9]["light"]["radius"] = 9; },
         "objects.json: $.objects[9].light.radius: must be from 0 to 4, not 9"},
        {"word too large", [](json& o, json&) { o["objects"][0]["value"] = 4294967296u; },
         "objects.json: $.objects[0].value: must be from -2147483648 to 2147483647"},
        {"no gold coin", [](json& o, json&) { o["objects"].erase(o["objects"].size() - 1); },
         "objects.json: $.objects: needs the coin of id 4002"},
        {"ids out of order", [](json& o, json&) { o["objects"][2]["id"] = 1; },
         "objects.json: $.objects[2].id: must be from 2 to 9999, not 1"},
        {"unknown object", [](json&, json& c) { c["characters"][5]["inventory"][0]["objects"][0]["object"] = "pelt"; },
         "characters.json: $.characters[5].inventory[0].objects[0].object: is no object's key: \"pelt\""},
        {"missing statistic", [](json&, json& c) { c["characters"][0]["stats"].erase("CHA"); },
         "characters.json: $.characters[0].stats: needs every statistic"},
        {"bad dice", [](json&, json& c) { c["characters"][1]["stats"]["DEX"] = "2d"; },
         "characters.json: $.characters[1].stats.DEX: must be dice"},
        {"unknown skill", [](json&, json& c) { c["characters"][1]["skills"]["archery"] = "1d6"; },
         "characters.json: $.characters[1].skills.archery: is not a name this table knows"},
        {"no choices", [](json&, json& c) { c["characters"][0]["inventory"][0]["objects"] = json::array(); },
         "characters.json: $.characters[0].inventory[0].objects: needs at least one object"},
        {"no spells", [](json&, json& c) { c["characters"][2]["spells"][0]["spells"] = json::array(); },
         "characters.json: $.characters[2].spells[0].spells: needs at least one spell"},
        {"a spell that is not there", [](json&, json& c) { c["characters"][2]["spells"][0]["spells"][0] = "fly"; },
         "characters.json: $.characters[2].spells[0].spells[0]: is no spell's key: \"fly\""},
        {"affect parameter", [](json&, json& c) { c["characters"][1]["affects"][0]["p1"] = 256; },
         "characters.json: $.characters[1].affects[0].p1: must be from 0 to 255, not 256"},
        {"misspelt field deep down", [](json&, json& c) { c["characters"][1]["affects"][0]["durration"] = 5; },
         "characters.json: $.characters[1].affects[0]: unknown field \"durration\""},
        {"duplicate key", [](json&, json& c) { c["characters"][4]["key"] = "farmer"; },
         "characters.json: $.characters[4].key: \"farmer\" is the key of an earlier record"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rewrites all sources from the demonstration copies, so each case sees only its own
        // change.
        WriteSources(c.change);
        const ToolRun run = Run();
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.out.find(root_ + "/src/" + c.message), std::string::npos) << run.out;
        // Each case must leave the shared game directory empty.
        EXPECT_TRUE(fs::is_empty(root_ + "/game"));
    }
}

TEST_F(RecordConvTest, SourceThatIsNoJson) {
    WriteSources([](json&, json&) {});
    // Overwrites the valid characters source with truncated JSON after WriteSources has written
    // everything else.
    std::ofstream(root_ + "/src/characters.json") << "{\"characters\": [";
    const ToolRun run = Run();
    EXPECT_EQ(run.status, 1);
    // Only the file name and "not JSON" are required; there is no JSON path to report for text
    // that does not parse.
    EXPECT_NE(run.out.find("characters.json: not JSON"), std::string::npos) << run.out;
}

}  // namespace
