// How script tables find their engine objects, and which light userdata
// handles are still live.
//
// A weak-keyed table in the registry maps each object's script table to a
// light userdata of the object. The object's destructor removes the entry, so
// a script that kept the table gets a script error, never a freed pointer.
#pragma once

#include <cstdint>

struct lua_State;

// Creates the binding table; part of opening a state.
void InstallBindingTable(lua_State* L);

// Binds the table at `index` to the engine object at `object`; null unbinds
// it. The runtime never looks through the pointer: the layer that binds a
// kind of object is the one that turns it back into that kind.
void BindTable(lua_State* L, int index, void* object);

// The object bound to the value at `index`; null when it is not a table or
// its object no longer exists.
void* BoundPointer(lua_State* L, int index);

// The engine things that travel as light userdata. A handle is accepted only
// while the engine has it registered, and only as its own kind.
enum class HandleKind : int32_t {
    kPath,
    kSingleStep,
    kSound,
    kLightSource,
    kSaveStream,
    kEngineObject,
};

void RegisterHandle(const void* pointer, HandleKind kind);
void UnregisterHandle(const void* pointer);
bool IsLiveHandle(const void* pointer, HandleKind kind);

// Registers a handle for the lifetime of the scope (a stream a hook sees).
class ScopedHandle {
public:
    ScopedHandle(const void* pointer, HandleKind kind) : pointer_(pointer) { RegisterHandle(pointer, kind); }
    ~ScopedHandle() { UnregisterHandle(pointer_); }
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;

private:
    const void* pointer_;
};
