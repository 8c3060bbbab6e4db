// A character joining and leaving the party, and becoming a player
// character or not.
#include "chars/char.h"
#include "game/itemmngr.h"
#include "chars/party.h"
#include "world/playrmsg.h"

void Character::JoinParty() {
    if (items_->IsInParty(this)) return;
    // The screen has six places for the party and no more.
    if (items_->Party().Count() >= Party::kMaxMembers) return;
    items_->AddToParty(this);
    set_party_flag(true);
    ShowPlayerMessage(items_->game(), "%s joined the party", GetName().c_str());
}

void Character::LeaveParty() {
    if (!items_->IsInParty(this)) return;
    items_->RemoveFromParty(this);
    set_party_flag(false);
    ShowPlayerMessage(items_->game(), "%s leaved the party", GetName().c_str());
}

void Character::ToggleParty() {
    if (items_->IsInParty(this))
        LeaveParty();
    else
        JoinParty();
    Party::RefreshPortraits(items_->game());
}

void Character::SetPC(bool player) {
    if (player_flag() == player) return;
    items_->MoveBetweenPlayerLists(this, player);
    set_player_flag(player);
}
