// The scripted object with an icon: the base of characters, objects, potions
// and spells.
#pragma once

#include <cstdint>
#include <string>

#include "scripted.h"

class Sprite;

class Entity : public ScriptedObject {
public:
    explicit Entity(lua_State* L) : ScriptedObject(L) {}

    // The scripted object's part, then the icon index.
    void Save(SaveStream& stream) override;
    void Load(LoadStream& stream) override;

    virtual Sprite* GetIcon() { return nullptr; }
    // What the map cells draw for objects and occupants.
    virtual Sprite* GetSprite() { return nullptr; }
    virtual std::string GetName() const = 0;

    int32_t icon_index() const { return icon_index_; }

protected:
    // A sprite index of the "objs.tpk" sprite manager; -1 for none.
    int32_t icon_index_ = -1;
};
