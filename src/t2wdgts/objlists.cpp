/*
 * Fills text lists with names from an inventory, a container's contents, known spells or a fight
 * group, and a fixed phrase list; a shared template gives each line its index in the source vector
 * as its data.
 */
#include "t2wdgts/objlists.h"

#include <string>
#include <vector>

#include "chars/char.h"
#include "chars/fightmngr.h"
#include "game/itemmngr.h"
#include "items/object.h"
#include "world/entity.h"

namespace {

template <class Thing>
void FillWith(TextList& list, const std::vector<Thing*>& things) {
    list.Clear();
    // Counts every entry, nulls included, so a skipped null leaves a gap: for {a, null, b}, b gets
    // data 2.
    int32_t line = 0;
    for (const Thing* thing : things) {
        if (thing) list.AddItem(thing->GetName().c_str(), line);
        ++line;
    }
}

}  // namespace

void ItemListBox::FillFromCharacter(const Character* character) {
    FillWith(*this, character ? character->carried() : std::vector<Object*>());
}

void ItemListBox::FillFromContainer(const Object* container) {
    FillWith(*this, container ? container->contents() : std::vector<Object*>());
}

void SpellListBox::Fill(const Character* character) {
    Clear();
    if (!character) return;
    // The data here is the spell id; ids not found as entities are skipped.
    for (int32_t id : character->known_spells())
        if (const auto* spell = dynamic_cast<const Entity*>(items_.Spells().At(id)))
            AddItem(spell->GetName().c_str(), id);
}

void CharListBox::Fill(const FightManager& fights, int32_t group) { FillWith(*this, fights.Members(group)); }

DemoListBox::DemoListBox() {
    SetCheckMode(kCheckSingle);
    for (const char* phrase : {"Hello", "Name", "Village"}) AddItem(phrase, GetCount());
}
