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

#include <cstdint>
#include <utility>
#include <vector>

#include "map/celldraw.h"

class Fx;
class Game;

// The current map's effects of one list by their cells, in list order
// within a cell: found once a frame rather than by a walk over the whole
// list for every cell drawn.
class EffectsByCell {
public:
    template <class List>
    void Index(const List& effects, uint32_t map);
    void Clear() { by_cell_.clear(); }
    void On(int32_t x, int32_t y, std::vector<CellPicture>* out) const;

private:
    std::vector<std::pair<uint64_t, const Fx*>> by_cell_;
};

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
    void BeginFrame() override { indexed_for_ = nullptr; }

private:
    // Indexes the shown game's effects unless this frame's index stands.
    void IndexEffects();

    const Game* indexed_for_ = nullptr;  // null: to be indexed
    uint32_t indexed_map_ = 0;
    int32_t indexed_counts_[2] = {};     // the two lists' lengths when indexed
    EffectsByCell effects_, ground_effects_;
};

// The one the program installs at start-up.
GameCellWorld& TheGameCellWorld();
