// Map fixtures: scripted things fixed to a square of a map (a lever, a
// well, a shrine). Each is made from a record of the fixture database
// ("dmis.idx", "dmis.dat") and answers a character who uses it from a square
// of its 3 x 3 footprint. Its picture is a fringe of its own cell, in the
// slot its extra word names; the map's drawing picks it by that fringe.
#pragma once

#include <cstddef>
#include <cstdint>

#include "world/dbrecord.h"
#include "world/position.h"
#include "world/scripted.h"

class LuaScriptManager;

// The fixtures' hooks, by trigger bit.
enum DmiHook : uint32_t {
    kDmiOnUse = 1,         // "l" the character using it
    kDmiOnActivate = 2,    // its map became the current one
    kDmiOnDeactivate = 4,  // its map stopped being the current one
};

// The footprint: 9 bits over the squares around the fixture, bit
// (dx + 1) + 3 * (dy + 1) for the square at (x + dx, y + dy); bit 4 is its own.
constexpr int32_t kFootprintOwnSquare = 1 << 4;
constexpr int32_t kFootprintAll = 0x1FF;

// A record of "dmis.dat": the footprint mask, then the script head.
struct DmiRecord {
    int32_t footprint = 0;
    ScriptHead script;
};

// False for a record too short for its fields or whose footprint has bits
// beyond the nine squares.
bool ParseDmiRecord(const uint8_t* bytes, size_t size, DmiRecord* record);

// Whether the database holds a readable fixture record `index`.
bool IsDmiRecord(int32_t index);

class Dmi : public ScriptedObject {
public:
    // A fixture of record `record` at (x, y) of `map`, pictured by fringe
    // slot `layer`, active; its class's chunk runs through `scripts`, its
    // class is set and "oncreate" fires. A record that cannot be read is
    // fatal. Its maker gives it to the item manager's fixture list.
    Dmi(lua_State* L, LuaScriptManager& scripts, int32_t record, uint32_t map, int32_t x, int32_t y,
        int32_t layer);
    // A blank fixture (record -1, layer -1) for loading, whose class's chunk
    // will run through `scripts`; without them it cannot load.
    Dmi(lua_State* L, LuaScriptManager* scripts);

    uint32_t GetTag() const override { return MakeTag("DMAP"); }
    void CacheLuaTriggers() override;

    // The footprint bit of (x, y): 0 beyond one step in x or y.
    int32_t Covers(int32_t x, int32_t y) const;

    // Each hook only when the class defines it. "onuse" may delete the
    // fixture.
    void CallOnUse(ScriptedObject* user);
    void CallOnActivate();
    void CallOnDeactivate();

    // The scripted part, the record index, the position, the extra word, the
    // active flag, then the script's own data. The footprint is not saved:
    // loading reads the record again, and sets the class before the script
    // reads its data. Loading fails on a record the database lacks, a layer
    // outside 0-7 and an active flag other than 0 or 1.
    void Save(SaveStream& stream) override;
    void Load(LoadStream& stream) override;

    int32_t record_index() const { return record_index_; }
    int32_t footprint() const { return footprint_; }
    const Position& position() const { return position_; }
    // The fringe slot of its cell that pictures it (its extra word).
    int32_t layer() const { return layer_; }
    bool active() const { return active_; }
    void SetActive(bool active) { active_ = active; }

private:
    // Reads the record: on a reload only its script chunk and class.
    void LoadFromDatabase(int32_t record, bool reload);

    LuaScriptManager* scripts_;
    int32_t record_index_ = -1;
    int32_t footprint_ = 0;
    Position position_;
    int32_t layer_ = -1;
    bool active_ = true;
};
