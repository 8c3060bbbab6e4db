/*
 * Checks the map file format end to end. Most tests build a MapFile, encode it with EncodeMapFile,
 * parse the bytes back with ParseMapFile and compare the result with operator==, while one test
 * pins every byte of a one-cell map. The malformed cases spoil either the MapFile before encoding
 * or the bytes after it. Each spoiled map must be refused both by ParseMapFile, with the line of
 * the failing check, and by ParseMapFileOrDie as a fatal exit. The archive tests point the
 * FileManager at a scratch directory holding maps.tpk, then check lookup by four-character id,
 * loading by entry number, and the fatal messages.
 */
#include "map/mapread.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "harness/headless.h"
#include "harness/mapfixtures.h"
#include "support/byteorder.h"
#include "support/filemngr.h"
#include "support/lzss.h"
#include "mapfile_equality.h"
#include "writers/mapwriter.h"
#include "writers/recordwriter.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Returns the parsed map even when parsing fails, after flagging the failure with the check's
// line, so a later comparison also fails.
MapFile Parse(const Bytes& bytes) {
    MapFile map;
    MapReadError error;
    EXPECT_TRUE(ParseMapFile(bytes.data(), bytes.size(), &map, &error)) << "failed at line " << error.line;
    return map;
}

// Each word goes out as four little-endian bytes.
void Append(Bytes& out, std::initializer_list<uint32_t> words) {
    for (uint32_t word : words) AppendLE(out, word);
}

TEST(MapFileTest, ASmallMapIsWrittenAsTheseBytes) {
    MapFile map = MakeBlankMap(1, 1);
    map.name = "Tiny";
    CellRecord cell;
    cell.floor = 1;
    SetMapCell(&map, 0, 0, cell);
    map.templates = {{0, kPlaceEntryPoint, 0, 0}};
    map.placements = {{0, 0, 0, 0}};

    // The header starts all zero, and only the fields this map sets are written: the name at
    // offset 0, then the counts and sizes as words from offset 64.
    Bytes expected(kMapHeaderSize, 0);
    const char name[] = "Tiny";
    std::copy(name, name + 4, expected.begin());
    const auto put = [&expected](size_t at, uint32_t value) { WriteLE32(expected.data() + at, value); };
    put(64, 1);   // width
    put(68, 1);   // height
    put(72, 1);   // placements
    put(76, 2);   // floor usage: decoded size
    put(80, 3);   //              packed size
    put(92, 1);   // templates
    Append(expected, {0});                     // no script: the NUL and three bytes of padding
    expected.insert(expected.end(), {0x03, 0x00, 0x01});  // floor usage {0, 1}: two literals
    Append(expected, {0, 0, 0, 0, 0, 0, 0, 0});  // no edge exits
    Append(expected, {0});                       // no linked maps
    Append(expected, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
                      0xFFFFFFFF});  // no ambient sounds
    Append(expected, {0});           // empty skipped block
    // The one column: 01 and 19 zeros, cost 1, region none, 26 zeros.
    const Bytes column = {0x1b, 0x01, 0x00, 0xef, 0xff, 0x01, 0xff, 0xf0, 0xff, 0x0c, 0x05};
    // A column is its packed length as a word, followed by the packed bytes.
    Append(expected, {static_cast<uint32_t>(column.size())});
    expected.insert(expected.end(), column.begin(), column.end());
    Append(expected, {0, kPlaceEntryPoint, 0, 0});  // the template
    Append(expected, {0, 0, 0, 0});                 // the placement

    EXPECT_EQ(EncodeMapFile(map), expected);
    // The buffer has one spare byte, and the decoder must still report exactly kCellRecordSize
    // bytes.
    uint8_t decoded[kCellRecordSize + 1];
    ASSERT_EQ(DecodeLzss(column.data(), column.size(), decoded, sizeof decoded, kLzssBlankFill),
              size_t{kCellRecordSize});
    EXPECT_EQ(DecodeCellRecord(decoded), cell);
    // Parsing the pinned bytes must give back the map, so the writer and the reader agree on this
    // layout.
    EXPECT_EQ(Parse(expected), map);
}

TEST(MapFileTest, EverySectionAndPlacementKindSurvivesWritingAndReading) {
    const MapFile map = harness::MakeFullMap();
    // Re-encoding the parsed map must reproduce the same bytes, so parsing neither drops nor
    // reorders anything the writer emits.
    const Bytes bytes = EncodeMapFile(map);
    const MapFile parsed = Parse(bytes);
    EXPECT_EQ(parsed, map);
    EXPECT_EQ(EncodeMapFile(parsed), bytes);
    // Spot checks that the comparison sees the fields.
    EXPECT_EQ(parsed.name, "Full test map");
    EXPECT_EQ(parsed.kept_word_100, 0xDEADBEEFu);
    EXPECT_EQ(parsed.script, "12:TestMap");
    EXPECT_EQ(parsed.fringe_usage.size(), 301u);
    EXPECT_EQ(parsed.templates.size(), 10u);
    EXPECT_EQ(parsed.placements[8].reserved, 0x77u);
    EXPECT_EQ(parsed.skipped, (Bytes{1, 2, 3, 4, 5}));
}

// Areas may reach past the map's edge or lie wholly beside it. The full
// map holds a circle, a point and a rectangle, in that order.
TEST(MapFileTest, LocationsPastTheMapsEdgeAreRead) {
    // Each case names which location to move, by its index in the full test map, and how to move
    // it relative to the map's size.
    const struct {
        const char* name;
        size_t location;
        std::function<void(MapLocationRecord&, const MapFile&)> place;
    } cases[] = {
        {"point right of the map", 1, [](MapLocationRecord& l, const MapFile& m) { l.x = m.width; }},
        {"point above the map", 1, [](MapLocationRecord& l, const MapFile&) { l.y = -3; }},
        {"circle centred below the map", 0, [](MapLocationRecord& l, const MapFile& m) { l.y = m.height + 2; }},
        {"rectangle past the right edge", 2, [](MapLocationRecord& l, const MapFile& m) { l.size = m.width; }},
        {"rectangle from left of the map", 2, [](MapLocationRecord& l, const MapFile&) { l.x = -4; }},
    };
    const MapFile good = harness::MakeFullMap();
    ASSERT_EQ(good.locations.size(), 3u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh copy of the full test map, so one case's move never carries into
        // the next.
        MapFile map = good;
        c.place(map.locations[c.location], map);
        // The parser must accept the moved location and keep it as written.
        EXPECT_EQ(Parse(EncodeMapFile(map)).locations, map.locations);
    }
}

TEST(MapFileTest, NegativeWordsReadBackNegative) {
    const MapFile parsed = Parse(EncodeMapFile(harness::MakeFullMap()));
    // These fields of the full test map hold negative values and must read back with their sign.
    EXPECT_EQ(parsed.edge_exits[kEdgeWest].entry, -1);
    EXPECT_EQ(parsed.ambient_sounds[1], -1);
    EXPECT_EQ(parsed.encounters[1].entries[0].dice.bonus, -1);
    EXPECT_EQ(DecodeCellRecord(parsed.CellBytes(3, 2)).height, -12);
    // Two index records fill 16 bytes, eight per record; an entry of -1 is kept, and FindMapEntry
    // hands it back unchanged for id 1.
    const std::vector<MapIndexRecord> index = ParseMapIndex(EncodeMapIndex({{1, -1}, {2, 7}}).data(), 16);
    EXPECT_EQ(index[0].entry, -1);
    EXPECT_EQ(FindMapEntry(index, 1), -1);
}

TEST(MapFileTest, ScriptReferencesArePaddedToWholeWords) {
    for (const std::string script : {"", "1:A", "12:A", "1:ABCDEF", "-1:Cls"}) {
        SCOPED_TRACE(script);
        MapFile map = MakeBlankMap(1, 1);
        map.script = script;
        const Bytes bytes = EncodeMapFile(map);
        // The text and its NUL are rounded up to whole words: "" takes 4 bytes, "1:A" takes 4 and
        // "12:A" takes 8.
        const size_t padded = (script.size() + 1 + 3) / 4 * 4;
        // A blank map's empty script already takes one word, so only the padded length beyond it
        // changes the size.
        EXPECT_EQ(bytes.size(), EncodeMapFile(MakeBlankMap(1, 1)).size() - 4 + padded);
        EXPECT_EQ(Parse(bytes).script, script);
    }
}

TEST(MapFileTest, CellRecordFieldsSitAtTheirOffsets) {
    CellRecord cell;
    cell.floor = 0x0102;
    cell.fringe = {0x0304, 0, 0, 0, 0, 0, 0, 0x0506};
    cell.height = -2;
    cell.cost = 7;
    cell.region = 9;
    cell.reserved = {0xA1, 0xA2};
    cell.flags = 0x11223344;
    cell.ambient_volume = {0xB0, 0, 0, 0, 0, 0, 0, 0xB7};
    uint8_t record[kCellRecordSize];
    EncodeCellRecord(cell, record);
    // Offsets that pin the layout: floor at 0, the eight two-byte fringe slots from 2 to 17,
    // height at 18 as -2 in two's complement, cost at 20, region at 21, reserved at 22 and 23,
    // flags little-endian from 24, ambient volume from 28 to 35, and zero bytes at 36 and 47.
    const std::vector<std::pair<int, uint8_t>> bytes = {
        {0, 0x02},  {1, 0x01},  {2, 0x04},  {3, 0x03},  {16, 0x06}, {17, 0x05}, {18, 0xFE},
        {19, 0xFF}, {20, 7},    {21, 9},    {22, 0xA1}, {23, 0xA2}, {24, 0x44}, {27, 0x11},
        {28, 0xB0}, {35, 0xB7}, {36, 0},    {47, 0}};
    for (const auto& [offset, value] : bytes) EXPECT_EQ(record[offset], value) << "offset " << offset;
    EXPECT_EQ(DecodeCellRecord(record), cell);
}

TEST(MapFileTest, LightTemplatesGiveTheirColourAndSignedBytes) {
    // The parameter carries the colour, with red read from bits 16 to 23 and green from bits 8 to
    // 15. The id built by EncodeLightId carries flicker, radius index and on, and these read back
    // as signed values.
    const LightTemplate light = DecodeLightTemplate({0, kPlaceLight, 0x00FF8000, EncodeLightId(-3, 4, 1)});
    EXPECT_EQ(light.red, 255);
    EXPECT_EQ(light.green, 128);
    EXPECT_EQ(light.blue, 0);
    EXPECT_EQ(light.flicker, -3);
    EXPECT_EQ(light.radius_index, 4);
    EXPECT_EQ(light.on, 1);
    // A raw id with 0xFF in its second byte gives radius index -1, so that byte is read as signed.
    EXPECT_EQ(DecodeLightTemplate({0, kPlaceLight, 0, 0x00FF00u}).radius_index, -1);
}

TEST(MapFileTest, ScriptReferencesSplitIntoAChunkNumberAndAClass) {
    struct Case {
        const char* text;
        bool ok;
        int32_t chunk;
        const char* class_name;
    };
    // The chunk number runs up to the first colon, and everything after it, further colons
    // included, is the class; text with no colon is a chunk alone. A missing, non-numeric or
    // trailing-junk number is refused, as is one beyond int32_t.
    const Case cases[] = {
        {"12:Town", true, 12, "Town"},   {"-1:Cls", true, -1, "Cls"},    {"7", true, 7, ""},
        {"3:a:b", true, 3, "a:b"},      {"x:Town", false, 0, ""},       {":Town", false, 0, ""},
        {"12x:Town", false, 0, ""},     {"99999999999:T", false, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int32_t chunk = 0;
        std::string class_name;
        ASSERT_EQ(SplitScriptReference(c.text, &chunk, &class_name), c.ok);
        // On refusal the outputs are not checked.
        if (!c.ok) continue;
        EXPECT_EQ(chunk, c.chunk);
        EXPECT_EQ(class_name, c.class_name);
    }
}

TEST(MapFileTest, FourCharacterIdsPackTheFirstCharacterHighest) {
    EXPECT_EQ(FourCharacterId("TOWN"), 0x544F574Eu);
    EXPECT_EQ(FourCharacterText(0x544F574Eu), "TOWN");
    // Missing characters leave the low bytes zero.
    EXPECT_EQ(FourCharacterId("AB"), 0x41420000u);
}

// Malformed maps: each case spoils a good map one way.
struct MalformedCase {
    // Exactly one of the two spoilers is set: map_case fills spoil_map and bytes_case fills
    // spoil_bytes.
    const char* name;
    std::function<void(MapFile&)> spoil_map;
    std::function<void(Bytes&)> spoil_bytes;
};

// Overwrites one little-endian word of the encoded header in place.
void PutHeaderWord(Bytes& bytes, size_t at, uint32_t value) { WriteLE32(bytes.data() + at, value); }

// Cells are held as encoded record bytes, so changing one field means decoding the record, editing
// it and encoding it back.
CellRecord CellAt(const MapFile& map, int32_t x, int32_t y) { return DecodeCellRecord(map.CellBytes(x, y)); }
void StoreCell(MapFile& map, int32_t x, int32_t y, const CellRecord& cell) {
    EncodeCellRecord(cell, map.CellBytes(x, y));
}

// Map cases break a rule while leaving the encoder to write the map as given. Byte cases change
// counts and sizes in the encoded header, or cut the bytes, which the encoder would otherwise keep
// consistent with the data that follows.
std::vector<MalformedCase> MalformedCases() {
    const auto map_case = [](const char* name, std::function<void(MapFile&)> spoil) {
        return MalformedCase{name, std::move(spoil), nullptr};
    };
    const auto bytes_case = [](const char* name, std::function<void(Bytes&)> spoil) {
        return MalformedCase{name, nullptr, std::move(spoil)};
    };
    return {
        map_case("width 0", [](MapFile& m) { m.width = 0; }),
        map_case("height 0", [](MapFile& m) { m.height = 0; }),
        map_case("width above the limit", [](MapFile& m) { m.width = kMaxMapSide + 1; }),
        map_case("negative height", [](MapFile& m) { m.height = -5; }),
        map_case("placement right of the map", [](MapFile& m) { m.placements[3].x = m.width; }),
        map_case("placement above the map", [](MapFile& m) { m.placements[3].y = -1; }),
        map_case("placement below the map", [](MapFile& m) { m.placements[0].y = m.height; }),
        map_case("placement of a missing template",
                 [](MapFile& m) { m.placements[0].template_index = static_cast<uint32_t>(m.templates.size()); }),
        map_case("region link to region a past the count", [](MapFile& m) { m.templates[7].parameter = 0x0203; }),
        map_case("region link to region b past the count", [](MapFile& m) { m.templates[7].parameter = 0x0300; }),
        map_case("cell region past the count",
                 [](MapFile& m) {
                     CellRecord cell = CellAt(m, 1, 1);
                     cell.region = 3;
                     StoreCell(m, 1, 1, cell);
                 }),
        map_case("region count above the limit", [](MapFile& m) { m.region_count = kMaxMapRegions + 1; }),
        map_case("light radius 5", [](MapFile& m) { m.templates[6].id = EncodeLightId(0, 5, 1); }),
        map_case("light radius -1", [](MapFile& m) { m.templates[6].id = EncodeLightId(0, -1, 1); }),
        map_case("fixture in fringe slot 8", [](MapFile& m) { m.templates[8].id = kFringeSlots; }),
        map_case("fixture in fringe slot -1", [](MapFile& m) { m.templates[8].id = 0xFFFFFFFFu; }),
        map_case("unknown location kind", [](MapFile& m) { m.locations[1].kind = 4; }),
        map_case("location kind 0", [](MapFile& m) { m.locations[1].kind = 0; }),
        map_case("circle of negative radius", [](MapFile& m) { m.locations[0].size = -1; }),
        map_case("circle wider than any map", [](MapFile& m) { m.locations[0].size = kMaxMapSide + 1; }),
        map_case("rectangle of negative width", [](MapFile& m) { m.locations[2].size = -1; }),
        map_case("rectangle taller than any map", [](MapFile& m) { m.locations[2].height = kMaxMapSide + 1; }),
        map_case("column that unpacks short", [](MapFile& m) { m.height += 1; }),
        map_case("column that unpacks long", [](MapFile& m) { m.height -= 1; }),
        map_case("floor the usage block does not mark",
                 [](MapFile& m) { m.floor_usage[CellAt(m, 0, 0).floor] = 0; }),
        map_case("floor past the usage block", [](MapFile& m) { m.floor_usage.resize(1); }),
        map_case("fringe the usage block does not mark", [](MapFile& m) { m.fringe_usage[300] = 0; }),
        map_case("fringe past the usage block", [](MapFile& m) { m.fringe_usage.resize(300); }),
        map_case("usage block larger than the sprite indices", [](MapFile& m) { m.floor_usage.resize(65537); }),
        map_case("environment past the weather states", [](MapFile& m) { m.environment = kEnvironmentCount; }),
        map_case("ambient colour above 255", [](MapFile& m) { m.ambient_blue = 256; }),
        map_case("script reference without a chunk number", [](MapFile& m) { m.script = "town:Town"; }),
        map_case("script reference too long", [](MapFile& m) { m.script = "1:" + std::string(300, 'c'); }),
        map_case("ambient sound below -1", [](MapFile& m) { m.ambient_sounds[2] = -2; }),
        bytes_case("name filling all 64 bytes", [](Bytes& b) { std::fill(b.begin(), b.begin() + 64, 'n'); }),
        bytes_case("usage block that unpacks short", [](Bytes& b) { PutHeaderWord(b, 76, ReadLE32(&b[76]) + 1); }),
        bytes_case("placement count beyond the bytes", [](Bytes& b) { PutHeaderWord(b, 72, 0xFFFFFFFF); }),
        bytes_case("template count beyond the bytes", [](Bytes& b) { PutHeaderWord(b, 92, 0x10000000); }),
        bytes_case("location count beyond the bytes", [](Bytes& b) { PutHeaderWord(b, 176, 0x7FFFFFFF); }),
        bytes_case("encounter table count beyond the bytes", [](Bytes& b) { PutHeaderWord(b, 120, 0xFFFFFFF0); }),
        bytes_case("packed usage size beyond the bytes", [](Bytes& b) { PutHeaderWord(b, 80, 0xFFFFFFFF); }),
        bytes_case("the last placement cut short", [](Bytes& b) { b.resize(b.size() - 1); }),
    };
}

// Every case starts from a fresh full map, applies its map spoiler before encoding and applies its
// byte spoiler after.
Bytes SpoiledBytes(const MalformedCase& c) {
    MapFile map = harness::MakeFullMap();
    if (c.spoil_map) c.spoil_map(map);
    Bytes bytes = EncodeMapFile(map);
    if (c.spoil_bytes) c.spoil_bytes(bytes);
    return bytes;
}

TEST(MapFileTest, EveryMalformedMapIsRefusedWithTheLineOfItsCheck) {
    for (const MalformedCase& c : MalformedCases()) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = SpoiledBytes(c);
        MapFile map;
        MapReadError error;
        EXPECT_FALSE(ParseMapFile(bytes.data(), bytes.size(), &map, &error));
        // A positive line identifies the check that refused the map.
        EXPECT_GT(error.line, 0);
    }
}

TEST(MapFileDeathTest, EveryMalformedMapIsTheLoadersFatalErrorReadingFile) {
    for (const MalformedCase& c : MalformedCases()) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = SpoiledBytes(c);
        MapFile map;
        MapReadError error;
        ParseMapFile(bytes.data(), bytes.size(), &map, &error);
        // The expected message embeds the line from the plain parse, so the fatal path must fail
        // at the same check. The parentheses are escaped because EXPECT_EXIT takes a regular
        // expression.
        const std::string message = "Error: src/t2wdgts/loader \\(" + std::to_string(error.line) +
                                    "\\): Error reading file: maps.tpk, entry 3: a damaged map\n";
        EXPECT_EXIT(ParseMapFileOrDie(bytes.data(), bytes.size(), &map, 3), ::testing::ExitedWithCode(1), message);
    }
}

TEST(MapFileTest, EveryTruncationOfAGoodMapIsRefused) {
    const Bytes bytes = EncodeMapFile(harness::MakeFullMap());
    // Every proper prefix, from no bytes up to one byte short, must be refused; the full length is
    // left out because it parses.
    for (size_t size = 0; size < bytes.size(); ++size) {
        MapFile map;
        MapReadError error;
        EXPECT_FALSE(ParseMapFile(bytes.data(), size, &map, &error)) << "size " << size;
    }
}

// "maps.tpk" in a scratch directory that the file manager searches.
class MapsArchiveTest : public ::testing::Test {
protected:
    // The headless harness is installed before FileManager starts. mkdtemp replaces the Xs with a
    // unique name, and the file manager then searches that directory.
    void SetUp() override {
        harness::InstallHeadless();
        std::string pattern = ::testing::TempDir() + "maps_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern + "/";
        FileManager::InitWithBase(nullptr, root_.c_str());
    }
    // The file manager is shut down before the directory it searches is removed.
    void TearDown() override {
        FileManager::Shutdown();
        std::filesystem::remove_all(root_);
    }
    // Writes maps.tpk into the scratch directory from the given index records and map entries.
    void WriteArchive(const std::vector<MapIndexRecord>& index, const std::vector<Bytes>& maps) {
        ASSERT_TRUE(WriteWholeFile((root_ + kMapsArchive).c_str(), BuildMapsArchive(index, maps)));
    }

    // Ends with a slash so that file names can be appended directly.
    std::string root_;
};

TEST_F(MapsArchiveTest, AMapIsFoundByItsIdAndLoadedFromItsEntry) {
    MapFile town = MakeBlankMap(3, 2);
    town.name = "Town";
    const MapFile full = harness::MakeFullMap();
    // Map entries are numbered from 1 in list order, so entry 1 holds the full map and entry 2
    // holds the town; TOWN is indexed twice, first to 2 and then to 1.
    WriteArchive({{FourCharacterId("TOWN"), 2}, {FourCharacterId("FULL"), 1}, {FourCharacterId("TOWN"), 1}},
                 {EncodeMapFile(full), EncodeMapFile(town)});
    EXPECT_EQ(LookUpMapEntry(FourCharacterId("TOWN")), 2);  // the first record wins
    MapFile loaded;
    LoadMapFile(LookUpMapEntry(FourCharacterId("FULL")), &loaded);
    EXPECT_EQ(loaded, full);
    LoadMapFile(2, &loaded);
    EXPECT_EQ(loaded.name, "Town");
}

// A map's size is read from its header without loading it; a map that is
// missing, absent or whose header gives a side out of range has none.
TEST_F(MapsArchiveTest, AMapsSizeIsReadFromItsHeaderAlone) {
    int32_t width = -1, height = -1;
    // Without an archive, reading a size answers false rather than exiting.
    EXPECT_FALSE(ReadMapSizeInArchive(FourCharacterId("CAVE"), &width, &height)) << "no archive";
    Bytes wide = EncodeMapFile(MakeBlankMap(2, 2));
    // A header width one past kMaxMapSide makes WIDE's size unreadable.
    WriteLE32(wide.data() + 64, kMaxMapSide + 1);
    // The header alone: the rest of the entry is never read.
    Bytes header_only = EncodeMapFile(MakeBlankMap(6, 9));
    header_only.resize(kMapHeaderSize);
    // STUB's entry is one byte short of a header, and GONE is indexed to entry -1; NONE is not
    // indexed at all.
    WriteArchive({{FourCharacterId("CAVE"), 1}, {FourCharacterId("HALL"), 2}, {FourCharacterId("WIDE"), 3},
                  {FourCharacterId("STUB"), 4}, {FourCharacterId("GONE"), -1}},
                 {EncodeMapFile(MakeBlankMap(6, 4)), header_only, wide, Bytes(kMapHeaderSize - 1, 0)});
    const struct {
        const char* map;
        bool read;
        int32_t width, height;
    } cases[] = {
        {"CAVE", true, 6, 4}, {"HALL", true, 6, 9},   {"WIDE", false, 0, 0},
        {"STUB", false, 0, 0}, {"GONE", false, 0, 0}, {"NONE", false, 0, 0},
    };
    for (const auto& c : cases) {
        // Both sides are reset before each read so that a stale value cannot pass for a result.
        width = height = -1;
        EXPECT_EQ(ReadMapSizeInArchive(FourCharacterId(c.map), &width, &height), c.read) << c.map;
        if (!c.read) continue;
        EXPECT_EQ(width, c.width) << c.map;
        EXPECT_EQ(height, c.height) << c.map;
    }
}

TEST_F(MapsArchiveTest, AMissingArchiveMapOrEntryIsFatal) {
    MapFile loaded;
    // Before the archive exists, both lookups exit through the file manager's not-found error.
    EXPECT_EXIT(LookUpMapEntry(FourCharacterId("TOWN")), ::testing::ExitedWithCode(1),
                "^Error: src/support/filemngr \\([0-9]+\\): File not found: maps.tpk\n");
    EXPECT_EXIT(FindMapInArchive(FourCharacterId("TOWN")), ::testing::ExitedWithCode(1),
                "File not found: maps.tpk\n");
    // An index record whose entry is -1 is reported exactly like an id with no record: the id as
    // eight hex digits, against entry 0.
    WriteArchive({{FourCharacterId("GONE"), -1}, {FourCharacterId("TOWN"), 1}}, {EncodeMapFile(MakeBlankMap(1, 1))});
    const std::string loader = "^Error: src/t2wdgts/loader \\([0-9]+\\): Error reading file: maps.tpk, ";
    EXPECT_EXIT(LookUpMapEntry(FourCharacterId("GONE")), ::testing::ExitedWithCode(1),
                loader + "entry 0: no map [0-9A-F]{8} in the index of maps\n");
    EXPECT_EXIT(LookUpMapEntry(FourCharacterId("NONE")), ::testing::ExitedWithCode(1),
                loader + "entry 0: no map [0-9A-F]{8} in the index of maps\n");
    // Only entry 1 exists, so 5 is no such entry.
    EXPECT_EXIT(LoadMapFile(5, &loaded), ::testing::ExitedWithCode(1), loader + "entry 5: no such entry\n");
}

TEST_F(MapsArchiveTest, AMalformedEntryIsFatalNamingTheArchiveAndTheEntry) {
    Bytes bytes = EncodeMapFile(MakeBlankMap(2, 2));
    // A zero width in the header makes the entry a damaged map, which is reported with the
    // archive's name and its entry number.
    WriteLE32(bytes.data() + 64, 0);
    WriteArchive({{FourCharacterId("TOWN"), 1}}, {bytes});
    MapFile loaded;
    EXPECT_EXIT(LoadMapFile(1, &loaded), ::testing::ExitedWithCode(1),
                "src/t2wdgts/loader \\([0-9]+\\): Error reading file: maps.tpk, entry 1: a damaged map\n");
}

}  // namespace
