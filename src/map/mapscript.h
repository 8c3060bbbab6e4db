// The script object of one map: what the map's scripts keep and the four
// hooks the world calls on it. Each visited map has one for the whole game.
#pragma once

#include <cstdint>
#include <string>

#include "world/scripted.h"

// Hook bits.
constexpr uint32_t kMapOnEnterTrigger = 1;
constexpr uint32_t kMapOnLeaveTrigger = 2;
constexpr uint32_t kMapOnWalkTrigger = 4;
constexpr uint32_t kMapOnFrameTrigger = 8;

class MapScriptHandler : public ScriptedObject {
public:
    // A map without a class has an empty class name.
    MapScriptHandler(lua_State* L, uint32_t map, std::string class_name);

    uint32_t GetTag() const override { return MakeTag("MAP "); }
    void CacheLuaTriggers() override;

    // The scripted object's part, the map id, 1 and the class name or 0
    // without a class, then the scripts' own data ("onsave").
    void Save(SaveStream& stream) override;
    // Mirrors Save; a saved class is set again before the scripts read
    // their data ("onload").
    void Load(LoadStream& stream) override;

    uint32_t map() const { return map_; }
    const std::string& class_name() const { return class_name_; }

private:
    uint32_t map_;
    std::string class_name_;
};
