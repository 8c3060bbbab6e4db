// Loads the saved records of the in-game screen's slot widgets from
// untrusted bytes: a character slot ("CSLT"), an item cell ("ICEL"), a
// 2 x 2 item grid and the quick slots ("IGRD"), the first byte choosing
// which. The world they refer to is fixed: a party of two, three objects,
// two spells and a potion. Whatever loads must save, and load back to the
// same bytes.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "game/game.h"
#include "harness/headless.h"
#include "harness/savebytes.h"
#include "harness/worldfakes.h"
#include "game/itemmngr.h"
#include "t2wdgts/charslot.h"
#include "t2wdgts/itemgrid.h"

namespace {

Game* SetUp() {
    harness::InstallHeadless(16, 64, 64);
    world_fakes::InstallTextChunksForTheRun();
    static std::unique_ptr<Game> game = world_fakes::StartGame(world_fakes::FakeMakers());
    SetCurrentGame(game.get());
    ItemManager& items = *game->Items();
    lua_State* L = game->ScriptState();
    for (int i = 0; i < 2; ++i) {
        auto* member = new world_fakes::FakeCharacter(L, items, kWorldPlayerFlag | kWorldPartyFlag);
        items.AddPC(member);
        items.AddToParty(member);
    }
    for (int i = 0; i < 3; ++i) items.AddObject(new world_fakes::FakeObject(L, items));
    for (int i = 0; i < 2; ++i) items.AddSpell(new world_fakes::FakeSpell(L, items));
    items.AddPotion(new world_fakes::FakePotion(L, items));
    return game.get();
}

void RoundTrip(Persistent& widget, const uint8_t* data, size_t size) {
    if (!harness::LoadFromBytes(widget, data, size)) return;
    bool ok = false;
    const std::vector<uint8_t> saved = harness::SaveToBytes(widget, &ok);
    if (!ok || !harness::LoadFromBytes(widget, saved) || harness::SaveToBytes(widget) != saved) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Game* const game = SetUp();
    if (size < 1) return 0;
    switch (data[0] % 4) {
        case 0: {
            CharSlot slot(*game, nullptr);
            RoundTrip(slot, data + 1, size - 1);
            break;
        }
        case 1: {
            ItemSlot cell(*game->Items());
            RoundTrip(cell, data + 1, size - 1);
            break;
        }
        case 2: {
            ItemGrid grid(*game->Items(), 2, 2, 3);
            RoundTrip(grid, data + 1, size - 1);
            break;
        }
        default: {
            QuickSlots quick(*game->Items());
            RoundTrip(quick, data + 1, size - 1);
            quick.Update();
            break;
        }
    }
    return 0;
}
