// What the command queue reads and changes outside itself when a click
// becomes a command: the party and its selection, what the map view found
// under the mouse, the quick slots of the first selected member, the mode
// icons of the in-game screen (all named by the host), and the target kinds
// of spells (given to the queue). Without them the queue sees no party,
// nothing under the mouse, no cells and no spells, and a click does only
// what needs none of them.
#pragma once

#include <cstdint>

#include "host/partyseam.h"  // PartySelection, which the world reads too

class Entity;
class ScriptedObject;

// What the map view's last drawing found under the mouse.
class MapHover {
public:
    virtual ~MapHover() = default;
    virtual const Entity* HoveredCharacter() = 0;  // null: none
    virtual int32_t HoveredTileX() = 0;
    virtual int32_t HoveredTileY() = 0;
    virtual const ScriptedObject* HoveredFixture() = 0;  // null: none
};

// The cells of the quick slots of the first selected party member.
class QuickSlotCells {
public:
    virtual ~QuickSlotCells() = default;
    // The cell nearest the GUI mouse (ItemGrid::CellAt); -1 while no member
    // is selected.
    virtual int32_t CellUnderMouse() = 0;
    // What the cell shows; null when it is empty.
    virtual Entity* ObjectIn(int32_t cell) = 0;
    // Shows the object in the cell as an item (null empties it) and answers
    // what the cell showed before.
    virtual Entity* SetItem(int32_t cell, Entity* object) = 0;
};

// The in-game screen's mode icons.
class ModeIcons {
public:
    virtual ~ModeIcons() = default;
    // Checks the icon of the pointer mode; modes without an icon change
    // nothing.
    virtual void SelectModeIcon(int32_t mode) = 0;
};

// Spell target kinds: 0 none, 1 a character, 2 a map square, 3 an object.
class SpellTargets {
public:
    virtual ~SpellTargets() = default;
    // The spell's target kind; -1 for anything that is not a spell.
    virtual int32_t TargetKind(const Entity* spell) = 0;
};
