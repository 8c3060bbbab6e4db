// Paths for scripts: the state's keeping of the paths it was answered, and
// the movement functions that find, make, follow and stop them.
#include <cstdint>
#include <cstddef>
#include <memory>
#include <new>
#include <unordered_map>
#include <utility>

#include "api/lcharacter.h"
#include "api/lentity.h"
#include "api/luaexts.h"
#include "chars/char.h"
#include "game/game.h"
#include "map/moves.h"
#include "map/path.h"
#include "map/pathfind.h"
#include "map/worldmap.h"
#include "script/luaargs.h"
#include "script/luabind.h"

namespace {

// The paths a script state owns, kept in a full userdata of the registry so
// that closing the state frees them. A handle is a token, not the path's
// address: a token is never given twice, so a handle kept after its path was
// followed names nothing even when a later path takes the same memory.
class ScriptPathStore {
public:
    ScriptPathStore() = default;
    ~ScriptPathStore() {
        for (const auto& entry : paths_) UnregisterHandle(entry.first);
    }
    ScriptPathStore(const ScriptPathStore&) = delete;
    ScriptPathStore& operator=(const ScriptPathStore&) = delete;

    // The path's handle.
    void* Adopt(std::unique_ptr<Path> path) {
        void* token = NextToken();
        paths_.emplace(token, std::move(path));
        RegisterHandle(token, HandleKind::kPath);
        return token;
    }
    // Null unless the store owns a path of that handle.
    std::unique_ptr<Path> Release(const void* token) {
        const auto found = paths_.find(token);
        if (found == paths_.end()) return nullptr;
        std::unique_ptr<Path> path = std::move(found->second);
        paths_.erase(found);
        UnregisterHandle(token);
        return path;
    }
    int32_t count() const { return static_cast<int32_t>(paths_.size()); }

private:
    static void* NextToken() { return NewHandleToken(); }

    std::unordered_map<const void*, std::unique_ptr<Path>> paths_;
};

// Its address is the store's registry key.
const char kPathStoreKey = 0;

int CollectStore(lua_State* L) {
    static_cast<ScriptPathStore*>(lua_touserdata(L, 1))->~ScriptPathStore();
    return 0;
}

ScriptPathStore& Store(lua_State* L) {
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kPathStoreKey) == LUA_TUSERDATA) {
        auto* store = static_cast<ScriptPathStore*>(lua_touserdata(L, -1));
        lua_pop(L, 1);
        return *store;
    }
    lua_pop(L, 1);
    void* memory = lua_newuserdatauv(L, sizeof(ScriptPathStore), 0);
    auto* store = new (memory) ScriptPathStore();
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, CollectStore);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &kPathStoreKey);
    return *store;
}

// The map a character finds its way on: the current one, where it must
// stand. A character elsewhere has no cells to walk.
WorldMap& CurrentMapOf(lua_State* L, const Character& character) {
    WorldMap& world = *RunningGame(L).Map();
    if (!world.HasMap() || character.position().map != world.map_id())
        luaL_argerror(L, 1, "character is not on the current map");
    return world;
}

int CharFindPathTo(lua_State* L) {
    Character* character = ArgCharacter(L, 1);
    const int32_t x = ArgInt(L, 2), y = ArgInt(L, 3);
    const bool through = ArgGiven(L, 4);
    WorldMap& world = CurrentMapOf(L, *character);
    const Position& at = character->position();
    PushPathResult(L, world.Paths().FindPath(at.x, at.y, x, y, character, through));
    return 1;
}

// The goal is a square within exactly `distance` squares of (x, y).
int CharFindPathAround(lua_State* L) {
    Character* character = ArgCharacter(L, 1);
    const int32_t x = ArgInt(L, 2), y = ArgInt(L, 3), distance = ArgInt(L, 4);
    const bool through = ArgGiven(L, 5);
    WorldMap& world = CurrentMapOf(L, *character);
    const Position& at = character->position();
    PushPathResult(L, world.Paths().FindPathAround(at.x, at.y, x, y, distance, distance, character, through));
    return 1;
}

int CharFindPathToLocation(lua_State* L) {
    Character* character = ArgCharacter(L, 1);
    const Location& location = *ArgLocation(L, 2);
    const bool through = ArgGiven(L, 3);
    WorldMap& world = CurrentMapOf(L, *character);
    const Position& at = character->position();
    PushPathResult(L, world.Paths().FindPathToLocation(at.x, at.y, location, character, through));
    return 1;
}

int CharFindEvadingPath(lua_State* L) {
    Character* character = ArgCharacter(L, 1);
    PushPathResult(L, CurrentMapOf(L, *character).Paths().FindEvadingPath(character));
    return 1;
}

int CharMoveRandomly(lua_State* L) {
    Character* character = ArgCharacter(L, 1);
    const WorldMap& world = CurrentMapOf(L, *character);
    const Position& at = character->position();
    PushStepPath(L, MakeRandomStep(world, character, at.x, at.y));
    return 1;
}

template <auto make_step>
int MoveRelativeTo(lua_State* L) {
    Character* character = ArgCharacter(L, 1);
    const int32_t x = ArgInt(L, 2), y = ArgInt(L, 3);
    const WorldMap& world = CurrentMapOf(L, *character);
    const Position& at = character->position();
    PushStepPath(L, make_step(world, character, at.x, at.y, x, y));
    return 1;
}

// Without a path the character stops walking. The path is the character's
// from now on, even when its first step is refused.
int CharFollowPath(lua_State* L) {
    Character* character = ArgCharacter(L, 1);
    std::unique_ptr<Path> path = ArgGiven(L, 2) ? TakeScriptPath(L, 2) : nullptr;
    PushInt(L, character->FollowPath(std::move(path)));
    return 1;
}

// A copy of the walk under way: the script may keep it, follow it or give it
// to another character without touching the walker's own.
int GetCharScheduledMoves(lua_State* L) {
    const Path* walk = ArgCharacter(L, 1)->path();
    if (walk)
        PushScriptPath(L, std::make_unique<Path>(*walk));
    else
        lua_pushnil(L);
    return 1;
}

}  // namespace

void PushScriptPath(lua_State* L, std::unique_ptr<Path> path) { PushHandle(L, Store(L).Adopt(std::move(path))); }

void PushPathResult(lua_State* L, PathResult result) {
    if (result.code == kNoPath)
        lua_pushnil(L);
    else if (!result.path || result.path->current() < 0)
        PushInt(L, 0);
    else
        PushScriptPath(L, std::move(result.path));
}

void PushStepPath(lua_State* L, std::unique_ptr<Path> step) {
    if (step)
        PushScriptPath(L, std::move(step));
    else
        lua_pushnil(L);
}

std::unique_ptr<Path> TakeScriptPath(lua_State* L, int index) {
    void* pointer = ArgHandle(L, index, HandleKind::kPath);
    std::unique_ptr<Path> path = Store(L).Release(pointer);
    if (!path) luaL_argerror(L, index, "path belongs to another game");
    return path;
}

int32_t ScriptPathCount(lua_State* L) { return Store(L).count(); }

int32_t ArgIndex(lua_State* L, int index, int32_t count, const char* what) {
    const int32_t value = ArgInt(L, index);
    if (value < 0 || value >= count) {
        lua_pushfstring(L, "no such %s", what);
        luaL_argerror(L, index, lua_tostring(L, -1));
    }
    return value;
}

const luaL_Reg kCharacterMovementFunctions[] = {
    {"GetCharScheduledMoves", GetCharScheduledMoves},
    {"CharFindPathTo", CharFindPathTo},
    {"CharFindPathAround", CharFindPathAround},
    {"CharFindPathToLocation", CharFindPathToLocation},
    {"CharFindEvadingPath", CharFindEvadingPath},
    {"CharMoveRandomly", CharMoveRandomly},
    {"CharMoveTowards", MoveRelativeTo<MakeStepTowards>},
    {"CharMoveAwayFrom", MoveRelativeTo<MakeStepAwayFrom>},
    {"CharFollowPath", CharFollowPath},
    {"CharStopMoving", ScriptFunction<&Character::StopMoving>},
    {nullptr, nullptr},
};
