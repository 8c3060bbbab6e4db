#include "host/partyseam.h"

#include "game/itemmngr.h"

namespace {

PartySelection* current_selection = nullptr;

constexpr int32_t kMaskBits = 32;

}  // namespace

PartySelection* CurrentPartySelection() { return current_selection; }
void SetPartySelection(PartySelection* selection) { current_selection = selection; }

uint32_t SelectedMembersMask(const ItemManager& items) {
    if (current_selection) return current_selection->GetSelection();
    const int32_t size = items.Party().Count();
    if (size >= kMaskBits) return 0xFFFFFFFFu;
    return (1u << size) - 1u;
}
