// The running game's world as the map cells draw it.
//
// Characters standing on a cell show their ellipse (party members as such,
// the selected ones doubled) and their figure, each playing at its own pace,
// lit as their view traits say. Objects lying on a cell show their ground
// sprite. Map fixtures on the current map are found by their square and
// fringe layer, and are explored once a cell of the 3 x 3 square around
// them is. Objects with a light carry it where they are, lying or carried
// (a lit torch in a hero's hand lights the hero's square). Missiles show on
// the cell they fly over, at their place in it and their height, and carry
// their lights; effects show on theirs.
#pragma once

#include "map/celldraw.h"

class GameCellWorld : public CellWorld {
public:
    void CarriedLights(std::vector<CarriedLight>* out) override;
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
