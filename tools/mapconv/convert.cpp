/*
 * Turns a Tiled isometric map, saved as JSON together with its tilesets, into a MapFile and the
 * map's four-character id. Converter works through the document in a fixed order: the map's shape
 * and properties, then the tile properties of every tileset, then the floor and fringe layers,
 * then the object layers. Each cell is changed by decoding its record, editing it and storing it
 * back, so later writers override earlier ones. Once every member has been read or passed over,
 * entry points and placements become templates, sprite usage is marked, and the encoded map is
 * checked with the game's own parser.
 */
#include "mapconv/convert.h"

#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <vector>

#include "mapconv/source.h"
#include "map/mapread.h"
#include "writers/mapwriter.h"

namespace mapconv {

namespace {

// Tiles must be exactly this many pixels wide; ReadShape rejects any other size.
constexpr int32_t kTilePixelsWide = 48;
constexpr int32_t kGridPixels = 24;  // Tiled measures both isometric axes in tile heights
// Tiled keeps its flip and rotation flags in these top bits of a global tile id; ReadTileLayer
// rejects a tile that has any of them set.
constexpr uint32_t kFlipBits = 0xF0000000u;

// These are the tile and area properties that set or clear flag bits. The short names change a
// move bit and a sight bit together, so "wallX": false clears both wall bits along X.
const std::pair<const char*, uint32_t> kFlagNames[] = {
    {"trigger", kTileTrigger},
    {"sunken", kTileSunken},
    {"blocked", kTileBlocked},
    {"hampering", kTileHampering},
    {"opaque", kTileOpaque},
    {"missileBarrier", kTileMissileBarrier},
    {"moveWallX", kTileMoveWallX},
    {"moveWallY", kTileMoveWallY},
    {"movePost", kTileMovePost},
    {"sightWallX", kTileSightWallX},
    {"sightWallY", kTileSightWallY},
    {"sightPost", kTileSightPost},
    {"wallX", kTileMoveWallX | kTileSightWallX},
    {"wallY", kTileMoveWallY | kTileSightWallY},
    {"post", kTileMovePost | kTileSightPost},
};

// What a tile or an area gives the cells it covers. Later givers override
// earlier ones; a flag set to false clears it.
struct CellAttributes {
    std::optional<int32_t> cost, height, region;
    // These are the bits to turn on and off. If one property sets a bit that another clears, as
    // with "wallX": true and "moveWallX": false, ApplyTo leaves the bit set, because set is
    // applied after clear.
    uint32_t set = 0, clear = 0;
    std::array<std::optional<int32_t>, kAmbientSoundSlots> ambient{};

    // Only values that were given change the cell. The narrowing casts follow the ranges
    // ReadCellAttributes allows, so a region of -1 is stored as 255.
    void ApplyTo(CellRecord& cell) const {
        if (cost) cell.cost = static_cast<uint8_t>(*cost);
        if (height) cell.height = static_cast<int16_t>(*height);
        if (region) cell.region = static_cast<uint8_t>(*region);
        cell.flags = (cell.flags & ~clear) | set;
        for (size_t i = 0; i < ambient.size(); ++i)
            if (ambient[i]) cell.ambient_volume[i] = static_cast<uint8_t>(*ambient[i]);
    }
};

CellAttributes ReadCellAttributes(Properties& properties, int32_t region_count) {
    CellAttributes attributes;
    // With no regions, the region range is -1 to -1, so only -1 passes.
    attributes.cost = properties.Int("cost", 0, 255);
    attributes.height = properties.Int("height", -32768, 32767);
    attributes.region = properties.Int("region", -1, region_count - 1);
    for (const auto& [name, bits] : kFlagNames) {
        // A flag property that is present picks the set or clear mask by its value; an absent one
        // touches neither mask.
        if (const std::optional<bool> on = properties.Bool(name)) (*on ? attributes.set : attributes.clear) |= bits;
    }
    if (const std::optional<int64_t> flags = properties.Int("flags", 0, 0xFFFFFFFF))
        attributes.set |= static_cast<uint32_t>(*flags);
    for (int i = 0; i < kAmbientSoundSlots; ++i)
        attributes.ambient[static_cast<size_t>(i)] = properties.Int(("ambient" + std::to_string(i)).c_str(), 0, 255);
    return attributes;
}

// Members Tiled writes that carry nothing a map file holds: its own
// bookkeeping, and how its editor shows the map.
void PassOverTiledMapMembers(const Node& map) {
    // Convert calls this just before document_.CheckAllRead, so these members are accounted for
    // without being used.
    map.PassOver({"compressionlevel", "nextlayerid", "nextobjectid", "renderorder", "tiledversion", "version",
                  "editorsettings", "class", "backgroundcolor", "parallaxoriginx", "parallaxoriginy"});
}

void PassOverTiledTilesetMembers(const Node& tileset) {
    tileset.PassOver({"name", "tilewidth", "tileheight", "tilecount", "columns", "image", "imagewidth", "imageheight",
                      "margin", "spacing", "tileoffset", "tiledversion", "version", "type", "class", "grid",
                      "objectalignment", "tilerendersize", "fillmode", "transparentcolor", "transformations",
                      "wangsets", "editorsettings"});
}

void PassOverTiledLayerMembers(const Node& layer) {
    layer.PassOver({"id", "opacity", "visible", "x", "y", "draworder", "offsetx", "offsety", "parallaxx", "parallaxy",
                    "tintcolor", "locked", "class"});
}

// This is what a tileset's tile gives a cell: a floor or a fringe picture (ReadTileset refuses
// both), whether that fringe is drawn in front, and cell attributes.
struct Tile {
    std::optional<uint16_t> floor, fringe;
    bool front = false;
    CellAttributes attributes;
};

// A tileset's tiles that carry properties, by global tile id.
void ReadTileset(const Node& tileset, uint32_t first_gid, int32_t region_count, std::map<uint32_t, Tile>* tiles) {
    PassOverTiledTilesetMembers(tileset);
    // A tileset with no "tiles" list adds no tiles, so a layer that uses one of its ids fails in
    // ReadTileLayer.
    if (!tileset.Has("tiles")) return;
    const Node list = tileset["tiles"];
    for (size_t i = 0; i < list.Size(); ++i) {
        const Node entry = list[i];
        entry.PassOver({"type", "class", "probability", "animation"});
        Properties properties(entry);
        Tile tile;
        // kNoFloor itself is kept out, since MarkUsage treats it as a cell without a floor. Fringe
        // 0 is refused too, as MarkUsage treats zero as an empty fringe slot.
        if (const auto floor = properties.Int("floor", 0, kNoFloor - 1)) tile.floor = static_cast<uint16_t>(*floor);
        if (const auto fringe = properties.Int("fringe", 1, 0xFFFF)) tile.fringe = static_cast<uint16_t>(*fringe);
        if (tile.floor && tile.fringe) entry.Fail("a tile is a floor or a fringe, not both");
        tile.front = properties.Bool("front").value_or(false);
        properties.Text("name");  // for people only
        tile.attributes = ReadCellAttributes(properties, region_count);
        properties.CheckAllTaken();
        // The global id is the tileset's first id plus the tile's own id: first id 1 and tile 5
        // give 6. If a global id repeats, the last tile read is kept.
        const uint32_t gid = first_gid + static_cast<uint32_t>(entry["id"].IntegerIn(0, 0xFFFFFF));
        (*tiles)[gid] = tile;
    }
}

// Holds the map while the Read steps fill it in. Convert runs those steps in the order they depend
// on and then moves the map out, so one Converter converts only once.
class Converter {
public:
    // Members are built in declaration order, so root_ and properties_ are taken from the document
    // that was just read.
    explicit Converter(const std::string& path)
        : path_(path), document_(Document::Read(path)), root_(document_.Root()), properties_(root_) {}

    ConvertedMap Convert();

private:
    void ReadShape();
    void ReadMapProperties();
    void ReadTilesets();
    void ReadLayers();
    void ReadTileLayer(const Node& layer, int32_t slot);
    void ReadObjectLayer(const Node& layer);
    void ReadObject(const Node& object);
    void AddEntries();
    void MarkUsage();
    void CheckWithLoader();

    // The cells an object covers: a point's cell, or a rectangle's cells.
    std::vector<std::pair<int32_t, int32_t>> CoveredCells(const Node& object) const;
    int32_t GridUnits(const Node& value) const;
    uint32_t MapId(const Node& at, const std::string& text) const;
    void Place(const Node& object, const MapTemplate& made);
    // Cells are kept as encoded bytes in map_; every change decodes a record, edits it and stores
    // it back through StoreCell.
    CellRecord Cell(int32_t x, int32_t y) const { return DecodeCellRecord(map_.CellBytes(x, y)); }
    void StoreCell(int32_t x, int32_t y, const CellRecord& cell) { EncodeCellRecord(cell, map_.CellBytes(x, y)); }

    std::string path_;
    Document document_;
    Node root_;
    Properties properties_;
    MapFile map_;
    uint32_t id_ = 0;
    std::map<uint32_t, Tile> tiles_;
    std::vector<uint16_t> extra_floors_, extra_fringes_;
    // Entry points by entry id, and the templates and placements of every
    // other object in source order.
    std::map<int64_t, std::pair<Node, std::pair<int32_t, int32_t>>> entries_;
    std::vector<std::pair<MapTemplate, std::vector<std::pair<int32_t, int32_t>>>> placed_;
};

// Parses a comma-separated list of integers in [low, high]. std::stol skips leading spaces, and
// only spaces may follow the number. " 3, 7" gives 3 and 7, while "3,,7" or "3x" fails. An empty
// text gives an empty list.
std::vector<uint16_t> ReadIndexList(const Node& at, const std::string& text, int64_t low, int64_t high) {
    std::vector<uint16_t> list;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        size_t used = 0;
        long value = -1;
        try {
            value = std::stol(item, &used);
        } catch (const std::exception&) {
            used = 0;
        }
        if (used == 0 || item.find_first_not_of(" ", used) != std::string::npos || value < low || value > high)
            at.Fail("must list sprite numbers separated by commas, not \"" + text + "\"");
        list.push_back(static_cast<uint16_t>(value));
    }
    return list;
}

// The order matters. Map properties set region_count before tilesets and objects check regions
// against it. tiles_ must be full before the layers use it. Entries and placements need every
// object read, and usage is marked only once every cell is final.
ConvertedMap Converter::Convert() {
    ReadShape();
    ReadMapProperties();
    ReadTilesets();
    ReadLayers();
    PassOverTiledMapMembers(root_);
    document_.CheckAllRead();
    AddEntries();
    MarkUsage();
    CheckWithLoader();
    return ConvertedMap{id_, std::move(map_)};
}

void Converter::ReadShape() {
    if (root_["type"].Text() != "map") root_["type"].Fail("must be \"map\"");
    if (root_["orientation"].Text() != "isometric") root_["orientation"].Fail("must be \"isometric\"");
    if (root_["tilewidth"].Integer() != kTilePixelsWide || root_["tileheight"].Integer() != kGridPixels)
        root_.Fail("tiles must be 48 x 24");
    if (root_.Has("infinite") && root_["infinite"].Flag()) root_["infinite"].Fail("the map must not be infinite");
    const int32_t width = static_cast<int32_t>(root_["width"].IntegerIn(1, kMaxMapSide));
    const int32_t height = static_cast<int32_t>(root_["height"].IntegerIn(1, kMaxMapSide));
    // The map starts blank at this size. Its usage tables are emptied so that MarkUsage builds
    // them only from what this map uses.
    map_ = MakeBlankMap(width, height);
    map_.floor_usage.clear();
    map_.fringe_usage.clear();
}

void Converter::ReadMapProperties() {
    Properties& p = properties_;
    const std::optional<std::string> id = p.Text("id");
    // The id property is required and must be exactly four characters; the map's name defaults to
    // it.
    if (!id) root_.Fail("needs the map property \"id\", the map's four-character id");
    id_ = MapId(root_, *id);
    map_.name = p.Text("name").value_or(*id);
    if (map_.name.size() >= kMapNameSize) root_.Fail("the map's name is longer than 63 characters");
    map_.environment = static_cast<int32_t>(p.Int("environment", 0, kEnvironmentCount - 1).value_or(0));
    map_.script = p.Text("script").value_or("");
    int32_t chunk = 0;
    std::string class_name;
    // An empty script is allowed; any other script must split into a chunk and a class name.
    if (!map_.script.empty() && !SplitScriptReference(map_.script, &chunk, &class_name))
        root_.Fail("the script \"" + map_.script + "\" must be \"CHUNK:Class\"");
    if (map_.script.size() >= kMaxScriptReference) root_.Fail("the script reference is too long");
    // The colour is read as 0xRRGGBB: 0x102030 gives red 16, green 32 and blue 48. own_ambient is
    // set only when the property is present.
    if (const std::optional<uint32_t> ambient = p.Colour("ambient")) {
        map_.own_ambient = 1;
        map_.ambient_red = static_cast<int32_t>((*ambient >> 16) & 0xFF);
        map_.ambient_green = static_cast<int32_t>((*ambient >> 8) & 0xFF);
        map_.ambient_blue = static_cast<int32_t>(*ambient & 0xFF);
    }
    // This is read before the tilesets and objects, which bound region numbers by it.
    map_.region_count = static_cast<int32_t>(p.Int("regions", 0, kMaxMapRegions).value_or(0));
    // The range also takes negative numbers, which wrap on the cast, so -1 is stored as
    // 0xFFFFFFFF.
    map_.kept_word_100 = static_cast<uint32_t>(p.Int("keptWord100", INT32_MIN, UINT32_MAX).value_or(0));
    map_.kept_word_136 = static_cast<uint32_t>(p.Int("keptWord136", INT32_MIN, UINT32_MAX).value_or(0));
    map_.encounter_divisor = static_cast<int32_t>(p.Int("encounterDivisor", 0, INT32_MAX).value_or(0));
    const char* edges[kMapEdgeCount] = {"exitEast", "exitNorth", "exitWest", "exitSouth"};
    for (int edge = 0; edge < kMapEdgeCount; ++edge) {
        const std::optional<std::string> exit = p.Text(edges[edge]);
        if (!exit) continue;
        // "ABCD" sets only the map, while "ABCD:2" also sets entry 2. With no colon, substr takes
        // the whole text as the id. A list after the colon, such as "ABCD:2,3", fails.
        const size_t colon = exit->find(':');
        MapEdgeExit& target = map_.edge_exits[static_cast<size_t>(edge)];
        target.map = MapId(root_, exit->substr(0, colon));
        if (colon != std::string::npos) {
            const std::vector<uint16_t> entry = ReadIndexList(root_, exit->substr(colon + 1), 0, 0x7FFF);
            if (entry.size() != 1) root_.Fail(std::string("the ") + edges[edge] + " must be \"MAP\" or \"MAP:ENTRY\"");
            target.entry = entry[0];
        }
    }
    // Ids are split at commas and nothing is trimmed, so a space beside a comma makes an id of the
    // wrong length.
    if (const std::optional<std::string> linked = p.Text("linked")) {
        std::stringstream in(*linked);
        std::string id_text;
        while (std::getline(in, id_text, ',')) map_.linked_maps.push_back(MapId(root_, id_text));
    }
    for (int i = 0; i < kAmbientSoundSlots; ++i) {
        const std::string name = "ambientSound" + std::to_string(i);
        map_.ambient_sounds[static_cast<size_t>(i)] = static_cast<int32_t>(p.Int(name.c_str(), -1, INT32_MAX).value_or(-1));
    }
    if (const auto extra = p.Text("extraFloors")) extra_floors_ = ReadIndexList(root_, *extra, 0, kNoFloor - 1);
    if (const auto extra = p.Text("extraFringes")) extra_fringes_ = ReadIndexList(root_, *extra, 1, 0xFFFF);
    p.CheckAllTaken();
}

void Converter::ReadTilesets() {
    const Node list = root_["tilesets"];
    // External tileset paths are relative to the folder of the map file.
    const std::filesystem::path directory = std::filesystem::path(path_).parent_path();
    for (size_t i = 0; i < list.Size(); ++i) {
        const Node entry = list[i];
        const uint32_t first_gid = static_cast<uint32_t>(entry["firstgid"].IntegerIn(1, 0x0FFFFFFF));
        if (!entry.Has("source")) {
            ReadTileset(entry, first_gid, map_.region_count, &tiles_);
            continue;
        }
        const std::string file = (directory / entry["source"].Text()).lexically_normal().string();
        // An external tileset is a document of its own and must itself be read completely.
        const Document tileset = Document::Read(file);
        ReadTileset(tileset.Root(), first_gid, map_.region_count, &tiles_);
        tileset.CheckAllRead();
    }
}

void Converter::ReadLayers() {
    const Node layers = root_["layers"];
    std::set<int32_t> slots;
    for (size_t i = 0; i < layers.Size(); ++i) {
        const Node layer = layers[i];
        const std::string type = layer["type"].Text();
        const std::string name = layer["name"].Text();
        PassOverTiledLayerMembers(layer);
        if (type == "objectgroup") continue;
        if (type != "tilelayer") layer.Fail("layers must be tile layers or object layers, not " + type);
        int32_t slot = -1;
        // Names are checked before any tiles are read. "floor" is slot -1 and "fringeN" is slot N,
        // so "fringe3" is slot 3 when that is below kFringeSlots, while "fringe12" is too long and
        // fails.
        if (name.rfind("fringe", 0) == 0 && name.size() == 7 && name[6] >= '0' && name[6] < '0' + kFringeSlots)
            slot = name[6] - '0';
        else if (name != "floor")
            layer["name"].Fail("tile layers are named \"floor\" or \"fringe0\" to \"fringe7\", not \"" + name + "\"");
        if (!slots.insert(slot).second) layer["name"].Fail("a second layer named \"" + name + "\"");
    }
    // Floors first, then the fringes slot by slot, whatever the layer order;
    // then the objects, in source order, over every tile.
    for (int32_t slot = -1; slot < kFringeSlots; ++slot) {
        // Every tile layer writes its tiles' attributes, so a fringe's attributes override the
        // floor's, and higher slots override lower ones.
        const std::string wanted = slot < 0 ? "floor" : "fringe" + std::to_string(slot);
        for (size_t i = 0; i < layers.Size(); ++i)
            if (layers[i]["type"].Text() == "tilelayer" && layers[i]["name"].Text() == wanted)
                ReadTileLayer(layers[i], slot);
    }
    for (size_t i = 0; i < layers.Size(); ++i)
        if (layers[i]["type"].Text() == "objectgroup") ReadObjectLayer(layers[i]);
}

void Converter::ReadTileLayer(const Node& layer, int32_t slot) {
    if (layer["width"].Integer() != map_.width || layer["height"].Integer() != map_.height)
        layer.Fail("the layer's size must be the map's");
    if (layer.Has("encoding") && layer["encoding"].Text() != "csv")
        layer["encoding"].Fail("tile layers must be stored as CSV");
    Properties properties(layer);
    const bool front = properties.Bool("front").value_or(false);
    if (front && slot < 0) layer.Fail("only fringe layers can be in front");
    properties.CheckAllTaken();
    const Node data = layer["data"];
    if (data.Size() != static_cast<size_t>(map_.width) * static_cast<size_t>(map_.height))
        data.Fail("must hold one tile per cell");
    for (int32_t y = 0; y < map_.height; ++y) {
        for (int32_t x = 0; x < map_.width; ++x) {
            // Data is stored row by row: with width 10, cell (3, 2) is item 23.
            const Node at = data[static_cast<size_t>(y) * static_cast<size_t>(map_.width) + static_cast<size_t>(x)];
            const uint32_t gid = static_cast<uint32_t>(at.IntegerIn(0, UINT32_MAX));
            if (gid == 0) continue;
            const std::string cell = " (cell " + std::to_string(x) + ", " + std::to_string(y) + ")";
            if (gid & kFlipBits) at.Fail("flipped or rotated tiles cannot be drawn" + cell);
            const auto found = tiles_.find(gid);
            if (found == tiles_.end()) at.Fail("tile " + std::to_string(gid) + " has no floor or fringe number" + cell);
            const Tile& tile = found->second;
            CellRecord record = Cell(x, y);
            if (slot < 0) {
                if (!tile.floor) at.Fail("a fringe tile in the floor layer" + cell);
                record.floor = *tile.floor;
            } else {
                if (!tile.fringe) at.Fail("a floor tile in a fringe layer" + cell);
                record.fringe[static_cast<size_t>(slot)] = *tile.fringe;
                // Either the layer or the tile can put this slot's fringe in front.
                if (front || tile.front) record.flags |= FrontFringeFlag(slot);
            }
            tile.attributes.ApplyTo(record);
            StoreCell(x, y, record);
        }
    }
}

void Converter::ReadObjectLayer(const Node& layer) {
    Properties(layer).CheckAllTaken();
    const Node objects = layer["objects"];
    for (size_t i = 0; i < objects.Size(); ++i) ReadObject(objects[i]);
}

int32_t Converter::GridUnits(const Node& value) const {
    // Converts pixels to cells, allowing a thousandth of a cell: 72 gives 3, 71.99 rounds to 3,
    // and 60 gives 2.5 and fails.
    const double units = value.Number() / kGridPixels;
    const double whole = std::round(units);
    if (std::fabs(units - whole) > 1e-3) value.Fail("must lie on the cell grid (a multiple of 24)");
    return static_cast<int32_t>(whole);
}

std::vector<std::pair<int32_t, int32_t>> Converter::CoveredCells(const Node& object) const {
    std::vector<std::pair<int32_t, int32_t>> cells;
    const bool point = object.Has("point") && object["point"].Flag();
    if (point) {
        object.PassOver({"width", "height"});  // Tiled writes 0 for a point
        // A point counts for the cell it falls in, so x 50 lies in cell 2.
        const int32_t x = static_cast<int32_t>(std::floor(object["x"].Number() / kGridPixels));
        const int32_t y = static_cast<int32_t>(std::floor(object["y"].Number() / kGridPixels));
        if (x < 0 || y < 0 || x >= map_.width || y >= map_.height) object.Fail("lies outside the map");
        cells.emplace_back(x, y);
        return cells;
    }
    // Ellipses are accepted only for locations, which handle them before coming here.
    if (object.Has("ellipse") || object.Has("polygon") || object.Has("polyline") || object.Has("text") ||
        object.Has("gid"))
        object.Fail("must be a point or a rectangle");
    const int32_t x0 = GridUnits(object["x"]), y0 = GridUnits(object["y"]);
    const int32_t w = GridUnits(object["width"]), h = GridUnits(object["height"]);
    if (w <= 0 || h <= 0) object.Fail("the rectangle covers no cell");
    if (x0 < 0 || y0 < 0 || x0 + w > map_.width || y0 + h > map_.height) object.Fail("reaches outside the map");
    // x is the outer loop, so the first cell is the top-left corner and the last is the
    // bottom-right one, which ReadObject's rectangle location relies on.
    for (int32_t x = x0; x < x0 + w; ++x)
        for (int32_t y = y0; y < y0 + h; ++y) cells.emplace_back(x, y);
    return cells;
}

uint32_t Converter::MapId(const Node& at, const std::string& text) const {
    if (text.size() != 4) at.Fail("\"" + text + "\" is not a four-character id");
    return FourCharacterId(text.c_str());
}

void Converter::Place(const Node& object, const MapTemplate& made) {
    // The template gets its index only in AddEntries, after the entry points.
    placed_.emplace_back(made, CoveredCells(object));
}

void Converter::ReadObject(const Node& object) {
    // The kind is "class" when present and "type" otherwise; with neither it is empty and fails
    // below.
    const std::string kind = object.Has("class") ? object["class"].Text() : TextOr(object, "type", "");
    object.PassOver({"id", "name", "rotation", "visible"});
    Properties p(object);
    const auto number = [&](const char* name, int64_t low, int64_t high) {
        const std::optional<int64_t> value = p.Int(name, low, high);
        if (!value) object.Fail("a " + kind + " needs the property \"" + name + "\"");
        return static_cast<uint32_t>(*value);
    };
    if (kind == "location") {
        MapLocationRecord location;
        location.id = MapId(object["name"], object["name"].Text());
        if (object.Has("point") && object["point"].Flag()) {
            const auto cell = CoveredCells(object)[0];
            location = {location.id, kLocationPoint, cell.first, cell.second, 0, 0};
        } else if (object.Has("ellipse") && object["ellipse"].Flag()) {
            // A circle of radius r fills a square of 2r + 1 cells.
            const int32_t x0 = GridUnits(object["x"]), y0 = GridUnits(object["y"]);
            const int32_t w = GridUnits(object["width"]), h = GridUnits(object["height"]);
            if (w != h || w % 2 != 1) object.Fail("a circle's width and height must be the same odd number of cells");
            // w / 2 is the radius: a 5-cell circle at x 10 has its centre at 12 and radius 2.
            location = {location.id, kLocationCircle, x0 + w / 2, y0 + w / 2, w / 2, 0};
        } else {
            const auto cells = CoveredCells(object);
            // A rectangle at x 2, y 3, 4 wide and 2 high, covers (2, 3) to (5, 4) and is stored as
            // 2, 3, 4, 2.
            location = {location.id, kLocationRect, cells.front().first, cells.front().second,
                        cells.back().first - cells.front().first + 1, cells.back().second - cells.front().second + 1};
        }
        map_.locations.push_back(location);
    } else if (kind == "entry") {
        const int64_t entry = number("entry", 0, 0xFFFF);
        const auto cells = CoveredCells(object);
        // A one-cell rectangle also passes, because it covers a single cell.
        if (cells.size() != 1) object.Fail("an entry point is a point");
        if (!entries_.emplace(entry, std::make_pair(object, cells[0])).second)
            object.Fail("a second entry point " + std::to_string(entry));
    } else if (kind == "exit") {
        const std::optional<std::string> target = p.Text("map");
        if (!target) object.Fail("an exit needs the property \"map\"");
        // Without an entry, the exit leads to entry 0.
        const uint32_t entry = p.Int("entry", 0, 0xFFFF).value_or(0);
        Place(object, {0, kPlaceExitCell, MapId(object, *target), entry});
    } else if (kind == "trigger") {
        Place(object, {0, kPlaceWalkTrigger, 0, 0});
    } else if (kind == "light") {
        const std::optional<uint32_t> colour = p.Colour("color");
        if (!colour) object.Fail("a light needs the property \"color\"");
        const int32_t radius = static_cast<int32_t>(number("radius", 0, kLightRadiusCount - 1));
        const int32_t flicker = static_cast<int32_t>(p.Int("flicker", 0, 127).value_or(0));
        const bool on = p.Bool("on").value_or(true);
        // The colour goes into the template as read, and EncodeLightId packs flicker, radius and
        // on together.
        Place(object, {0, kPlaceLight, *colour, EncodeLightId(flicker, radius, on ? 1 : 0)});
    } else if (kind == "door") {
        const uint32_t a = number("regionA", 0, map_.region_count - 1);
        const uint32_t b = number("regionB", 0, map_.region_count - 1);
        // Region A goes in the low byte and B in the next one: A 3 and B 5 give 0x0503.
        Place(object, {0, kPlaceRegionLink, a | (b << 8), 0});
    } else if (kind == "creature" || kind == "item") {
        const uint32_t record = number("record", 0, INT32_MAX);
        const uint32_t chance = static_cast<uint32_t>(p.Int("chance", 0, 99).value_or(99));
        Place(object, {0, kind == "creature" ? kPlaceCreature : kPlaceObject, chance, record});
    } else if (kind == "fixture") {
        const uint32_t record = number("record", 0, INT32_MAX);
        // The fixture's picture is the fringe of this slot on its cell.
        const uint32_t layer = number("layer", 0, kFringeSlots - 1);
        Place(object, {0, kPlaceFixture, record, layer});
    } else if (kind == "area") {
        // Areas change cells at once, so on shared cells a later area overrides an earlier one,
        // and every area overrides the tile layers.
        const CellAttributes attributes = ReadCellAttributes(p, map_.region_count);
        for (const auto& [x, y] : CoveredCells(object)) {
            CellRecord cell = Cell(x, y);
            attributes.ApplyTo(cell);
            StoreCell(x, y, cell);
        }
    } else {
        object.Fail("objects are of type location, entry, exit, trigger, light, door, creature, item, fixture "
                    "or area, not \"" + kind + "\"");
    }
    // This runs once every kind has taken its own properties, so it checks the object's properties
    // whatever its kind.
    p.CheckAllTaken();
}

// Entry points take the first templates, so that each one's template index
// is its entry id; then every other placement in source order.
void Converter::AddEntries() {
    // Entry ids must run 0, 1, 2 ... in order. Because entries_ is sorted, the first id that
    // differs from the count so far shows a gap or a missing 0.
    int64_t expected = 0;
    for (const auto& [entry, where] : entries_) {
        if (entry != expected) where.first.Fail("entry points must be numbered 0, 1, 2 ... without gaps");
        map_.templates.push_back({0, kPlaceEntryPoint, 0, 0});
        map_.placements.push_back({where.second.first, where.second.second, static_cast<uint32_t>(entry), 0});
        ++expected;
    }
    if (entries_.empty()) root_.Fail("the map needs at least one entry point");
    for (const auto& [made, cells] : placed_) {
        // Each template's index is the count of templates before it is pushed, and every cell it
        // covers gets a placement with that index.
        const uint32_t index = static_cast<uint32_t>(map_.templates.size());
        map_.templates.push_back(made);
        for (const auto& [x, y] : cells) {
            map_.placements.push_back({x, y, index, 0});
            CellRecord cell = Cell(x, y);
            // Exits, walk triggers and fixtures also mark the flags of their cells, after all tile
            // and area attributes are in place.
            if (made.kind == kPlaceExitCell) cell.flags |= kTileTrigger | kTileExit;
            if (made.kind == kPlaceWalkTrigger) cell.flags |= kTileTrigger;
            if (made.kind == kPlaceFixture) cell.flags |= kTileFixtures;
            StoreCell(x, y, cell);
        }
    }
}

void Converter::MarkUsage() {
    // Grows the table to hold the index, filling with zeros: floors 0 and 5 alone give 1, 0, 0, 0,
    // 0, 1.
    const auto mark = [](std::vector<uint8_t>& usage, uint16_t index) {
        if (usage.size() <= index) usage.resize(size_t{index} + 1, 0);
        usage[index] = 1;
    };
    for (int32_t x = 0; x < map_.width; ++x) {
        for (int32_t y = 0; y < map_.height; ++y) {
            const CellRecord cell = Cell(x, y);
            // Cells without a floor and empty fringe slots (0) mark nothing.
            if (cell.floor != kNoFloor) mark(map_.floor_usage, cell.floor);
            for (uint16_t fringe : cell.fringe)
                if (fringe) mark(map_.fringe_usage, fringe);
        }
    }
    for (uint16_t floor : extra_floors_) mark(map_.floor_usage, floor);
    for (uint16_t fringe : extra_fringes_) mark(map_.fringe_usage, fringe);
}

// What the converter writes, the game must read.
void Converter::CheckWithLoader() {
    // The map is encoded and parsed back with the game's reader. The parsed copy is thrown away;
    // only whether parsing succeeds matters.
    const std::vector<uint8_t> bytes = EncodeMapFile(map_);
    MapFile parsed;
    MapReadError error;
    if (!ParseMapFile(bytes.data(), bytes.size(), &parsed, &error))
        root_.Fail("the map breaks a rule of the map file (the loader's check at line " + std::to_string(error.line) +
                   ")");
}

}  // namespace

ConvertedMap ConvertTiledMap(const std::string& path) { return Converter(path).Convert(); }

}  // namespace mapconv
