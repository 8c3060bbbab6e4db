// The party's selection as the world and the command queue read it: which
// members the player's orders go to. The party's own unit keeps the mask and
// start-up installs it in the host (host.h); tests install fakes. Without one installed every
// member counts as selected, as at the start of a game.
#pragma once

#include <cstdint>

class Entity;
class ItemManager;

// The party: its members in order and the selection mask (bit i: member i).
class PartySelection {
public:
    virtual ~PartySelection() = default;
    virtual int32_t Size() = 0;
    // The member's position in the party; -1 for anyone else.
    virtual int32_t IndexOf(const Entity* character) = 0;
    virtual uint32_t GetSelection() = 0;
};

// The host's selection; null when none.
PartySelection* CurrentPartySelection();

// The installed selection's mask, or every member of the party.
uint32_t SelectedMembersMask(const ItemManager& items);
