#include "world/objectargs.h"

#include "script/luabind.h"

// Only scripted objects bind tables, so the pointer is always one of them.
ScriptedObject* BoundScripted(lua_State* L, int index) {
    return static_cast<ScriptedObject*>(BoundPointer(L, index));
}

ScriptedObject* ArgScripted(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TTABLE) luaL_typeerror(L, index, "engine object");
    ScriptedObject* object = BoundScripted(L, index);
    if (!object) luaL_argerror(L, index, "engine object no longer exists");
    return object;
}
