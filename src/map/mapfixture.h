// What the map's drawing asks of a map fixture: the cell it stands on and
// which fringe layer of that cell pictures it. The item manager's fixture
// list holds them; the cells find theirs through these answers.
#pragma once

#include <cstdint>

#include "world/position.h"
#include "world/scripted.h"

class MapFixture : public ScriptedObject {
public:
    explicit MapFixture(lua_State* L) : ScriptedObject(L) {}

    virtual const Position& position() const = 0;
    // The fringe slot of its cell that is its picture: the extra word it
    // was placed with. Outside 0-7 it has no picture to pick or outline.
    virtual int32_t layer() const = 0;
};
