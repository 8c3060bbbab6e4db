// Remembers which script chunks have run, so that each chunk (a class
// definition) runs once per game.
#pragma once

#include <cstdint>
#include <vector>

#include "support/persistent.h"

struct lua_State;

class LuaScriptManager : public Persistent {
public:
    explicit LuaScriptManager(lua_State* L) : state_(L) {}

    // Runs chunk n once; -1 does nothing. The flags grow by whole steps of 32
    // to cover n. A missing chunk is fatal "Error reading file", a failing
    // one "Unexpected error".
    void Require(int32_t n);

    // The count, then one byte per flag: a chunk that ran in this state or
    // in the one the loaded game was saved from.
    void Save(SaveStream& stream) override;
    // Reads the saved flags. A chunk counts as run only when it ran in this
    // script state, so its class functions are there when objects need them;
    // the flags read are saved again as they were, so that a game loaded and
    // saved at once gives the bytes it was loaded from.
    void Load(LoadStream& stream) override;
    // The same four characters as a character's tag; saved games hold it.
    uint32_t GetTag() const override { return MakeTag("CHAR"); }

    int32_t count() const { return static_cast<int32_t>(flags_.size()); }
    bool HasRun(int32_t n) const { return n >= 0 && n < count() && flags_[static_cast<size_t>(n)]; }

private:
    void GrowToCover(size_t n);

    lua_State* state_;
    std::vector<uint8_t> flags_;
    std::vector<uint8_t> ran_before_;
};
