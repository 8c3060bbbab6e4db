// The scripted object with an icon: the base of characters, objects, potions
// and spells.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "world/scripted.h"

class PlayableMultiAnim;

class Entity : public ScriptedObject {
public:
    explicit Entity(lua_State* L) : ScriptedObject(L) {}
    // Releases its icon's reference.
    ~Entity() override;

    // The scripted object's part, then the icon index.
    void Save(SaveStream& stream) override;
    // The icon's reference moves to the loaded index. An index that the
    // objects' archive does not hold fails the stream.
    void Load(LoadStream& stream) override;

    virtual PlayableMultiAnim* GetIcon() { return nullptr; }
    // What the map cells draw for objects and occupants.
    virtual PlayableMultiAnim* GetSprite() { return nullptr; }
    virtual std::string GetName() const = 0;
    // The record's script part (the second data file of its database);
    // nothing for an entity without one.
    virtual std::vector<uint8_t> LoadScriptRecord() const { return {}; }

    int32_t icon_index() const { return icon_index_; }

protected:
    // Takes a reference on `index` in the objects' sprite cache (none for -1)
    // and lets go of the one held before.
    void SetIconIndex(int32_t index);

private:
    // A sprite index of the "objs.tpk" sprite manager; -1 for none.
    int32_t icon_index_ = -1;
};
