// The party: the characters the player leads, up to six, in the item
// manager's party list (the first is the leader); the selection, which of
// them the player's orders go to; and regrouping at the leader.
#pragma once

#include <cstdint>

#include "host/partyseam.h"

class Character;
class Game;

namespace Party {

constexpr int32_t kMaxMembers = 6;

// The running game's selection mask: bit i for party member i; 0 without a
// game.
uint32_t GetSelection();
// Stores the mask in the running game as it is (a test's); SetSelection is
// what the player's choice goes through. Without a game nothing is kept.
void StoreSelection(uint32_t mask);

// The member of the lowest selected bit, and its position; null and -1 when
// the mask names no member.
Character* GetFirstSelected();
int32_t GetFirstSelectedIndex();

// The mask without the members it names that are not on the map of the
// first member it names; 0 when it names nobody.
uint32_t RestrictSelectionToMap(uint32_t mask);
// The selection becomes the mask, less every member after the first one it
// names that is on another map than that one or stands off the current
// map; the screen's slots show it.
void SetSelection(uint32_t mask);

// Whether some member and the character count each other as enemies.
bool IsAnyMemberHostileTo(const Character* character);
// Whether some member protects a group the character belongs to, or the
// character protects a group of some member.
bool IsAnyMemberAlliedTo(const Character* character);

// The screen's portraits follow the game's party. Once nobody is left, the
// player is told so and the game ends. Without a game nothing happens.
void RefreshPortraits(Game* game);
// The same for the running game.
void RefreshPortraits();

// The game's party meets at the leader's square: each member that cannot
// (on another map, too far, or without a path) is named in a question;
// answered OK, those leave the party, Cancel changes nothing (0). The
// others walk to the leader (1).
int32_t Regroup(Game& game);

// The party as the command queue and the map read it; start-up installs it
// in the host and connects the queue to it.
PartySelection& ThePartySelection();

}  // namespace Party
