// Lists of names for the list-choice dialogs and the talk dialog: the
// objects a character carries or a container holds, the spells a character
// knows, the members of a fight group, and the stock phrases of a talk.
// Each line's data is its position in what it lists.
#pragma once

#include <cstdint>

#include "widgets/textlist.h"

class Character;
class FightManager;
class ItemManager;
class Object;

class ItemListBox : public TextList {
public:
    // Every carried object, in inventory order; nothing without a character.
    void FillFromCharacter(const Character* character);
    // Every object directly inside the container; nothing for anything else.
    void FillFromContainer(const Object* container);
};

class SpellListBox : public TextList {
public:
    // Spells are looked up in `items`' spell list, which must outlive this.
    explicit SpellListBox(const ItemManager& items) : items_(items) {}
    // Every spell the character knows that the list holds, in the order
    // learnt.
    void Fill(const Character* character);

private:
    const ItemManager& items_;
};

class CharListBox : public TextList {
public:
    // Every member of the group, in the order they joined; nothing for a
    // group not in use.
    void Fill(const FightManager& fights, int32_t group);
};

// The stock phrases of a talk, one checked at a time.
class DemoListBox : public TextList {
public:
    DemoListBox();
};
