/*
 * Reads the selection mask from the host's selection, or selects the whole party.
 */
#include "host/partyseam.h"

#include "game/itemmngr.h"
#include "host/host.h"

namespace {

constexpr int32_t kMaskBits = 32;

}  // namespace

PartySelection* CurrentPartySelection() { return TheHost().party; }

uint32_t SelectedMembersMask(const ItemManager& items) {
    if (PartySelection* current_selection = CurrentPartySelection()) return current_selection->GetSelection();
    const int32_t size = items.Party().Count();
    // Shifting 1u by 32 is undefined, so 32 or more members set every bit; 3 members give 0b111.
    if (size >= kMaskBits) return 0xFFFFFFFFu;
    return (1u << size) - 1u;
}
