// The running game's world as the map cells draw it.
//
// Characters, objects, map fixtures, missiles and effects are not part of
// the program yet: until they are, characters standing on a cell show only
// their ellipse (in their standing to the party and lit as their view traits
// say), and the rest shows nothing and carries no light. Each of those
// classes fills in its answers here when it arrives.
#pragma once

#include "celldraw.h"

class GameCellWorld : public CellWorld {
public:
    FigureLook LookOf(const Entity* character) override;
    CellPicture ObjectPicture(const Entity* object) override;
    void FixturesOn(int32_t x, int32_t y, const ScriptedObject* by_layer[kFringeSlots]) override;
    bool FixtureExplored(const ScriptedObject* fixture) override;
    void GroundEffectsOn(int32_t x, int32_t y, std::vector<CellPicture>* out) override;
    void MissilesOn(int32_t x, int32_t y, std::vector<CellPicture>* out) override;
    void EffectsOn(int32_t x, int32_t y, std::vector<CellPicture>* out) override;
};

// The one the program installs at start-up.
GameCellWorld& TheGameCellWorld();
