// Scripts keep numbers and strings of their own in the saved game through
// the stream their "onsave" and "onload" hooks are handed. Every value is
// checked before anything is written, so a value that cannot be saved is a
// script error with the stream untouched; a damaged record is a script
// error after its chunk is closed, but a string that does not check reads
// as nil among the others.
#include <cstring>
#include <limits>
#include <vector>

#include "api/luaexts.h"
#include "script/luaargs.h"
#include "script/scriptdata.h"
#include "support/persistent.h"

namespace {

PersistentStream& ArgStream(lua_State* L, int index, bool writing) {
    auto* stream = static_cast<PersistentStream*>(ArgHandle(L, index, HandleKind::kSaveStream));
    if (stream->writing() != writing) luaL_argerror(L, index, writing ? "not a save stream" : "not a load stream");
    return *stream;
}

// A number as its 32 bits, a string as itself; a string is never taken for
// a number, nor a number for a string.
ScriptValue ArgSavedValue(lua_State* L, int index) {
    if (lua_type(L, index) == LUA_TNUMBER) return ArgInt(L, index);
    if (lua_type(L, index) != LUA_TSTRING) {
        luaL_typeerror(L, index, "number or string");
        return 0;
    }
    size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    // A string record ends at its first zero byte.
    if (std::memchr(text, '\0', length)) luaL_argerror(L, index, "a string with a zero byte cannot be saved");
    return std::string(text, length);
}

// (any, stream, value, ...): the values up to the last one given.
int SaveData(lua_State* L) {
    SaveStream& stream = static_cast<SaveStream&>(ArgStream(L, 2, true));
    int last = lua_gettop(L);
    while (last > 2 && lua_isnil(L, last)) --last;
    std::vector<ScriptValue> values;
    for (int index = 3; index <= last; ++index) values.push_back(ArgSavedValue(L, index));
    SaveScriptData(stream, values);
    return 0;
}

// A string whose record did not check comes back as nil.
void PushLoadedValue(lua_State* L, const LoadedValue& value) {
    if (!value)
        lua_pushnil(L);
    else if (const int32_t* number = std::get_if<int32_t>(&*value))
        PushInt(L, *number);
    else
        lua_pushlstring(L, std::get<std::string>(*value).data(), std::get<std::string>(*value).size());
}

// (any, stream): the saved values as the function's results.
int LoadData(lua_State* L) {
    LoadStream& stream = static_cast<LoadStream&>(ArgStream(L, 2, false));
    const std::optional<std::vector<LoadedValue>> values = LoadScriptData(stream);
    if (!values) return luaL_error(L, "Error reading file");
    if (values->size() > static_cast<size_t>(std::numeric_limits<int>::max() / 2))
        return luaL_error(L, "too many saved values");
    const int count = static_cast<int>(values->size());
    luaL_checkstack(L, count, "too many saved values");
    for (const LoadedValue& value : *values) PushLoadedValue(L, value);
    return count;
}

}  // namespace

const luaL_Reg kSavedDataFunctions[] = {
    {"SaveData", SaveData},
    {"LoadData", LoadData},
    {nullptr, nullptr},
};
