// Engine objects as script values: a scripted object travels as its own
// table, bound to it. The script API families read and push them through
// these; the plain value conventions are in script/luaargs.h.
#pragma once

#include <lua5.4/lua.hpp>

#include "world/scripted.h"

// The scripted object bound to the value at `index`; null when it is not a
// bound table or its object no longer exists.
ScriptedObject* BoundScripted(lua_State* L, int index);

// The engine object bound to the table at `index`. A value that is not a
// bound table, or whose object has been deleted, raises a script error.
ScriptedObject* ArgScripted(lua_State* L, int index);

// The same, of the kind the function expects; another kind is a script error.
template <class T>
T* ArgObject(lua_State* L, int index) {
    T* object = dynamic_cast<T*>(ArgScripted(L, index));
    if (!object) luaL_argerror(L, index, "wrong kind of engine object");
    return object;
}

// PushObject (scripted.h) pushes an object's own table, nil for null.
