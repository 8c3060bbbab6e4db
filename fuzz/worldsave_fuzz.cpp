// A saved item manager holding real characters and objects, from untrusted
// bytes, over fixed databases and sprite archives (world_files.h). Whatever
// loads must answer its questions without end, live a few ticks (affects,
// wounds, deaths and what leaving the world takes, burning), keep every
// carried object with its one carrier, and save and load back to the same
// bytes.
#include <lua5.4/lua.hpp>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "char.h"
#include "game.h"
#include "harness/savefile.h"
#include "itemmngr.h"
#include "object.h"
#include "world_files.h"

namespace {

std::string save_path;
constexpr int kTicks = 3;

Game* StartGame() {
    save_path = world_files::WriteWorldFiles() + "save.sav";
    static std::unique_ptr<Game> game = std::make_unique<Game>();
    SetCurrentGame(game.get());
    game->Init();
    return game.get();
}

// What the rest of the game asks of characters and objects.
void AskEverything(const ItemManager& items) {
    items.Characters().Walk(WalkOrder::kFirstToLast, [](Character* character) {
        (void)character->GetName();
        (void)character->FormatCountedName(2);
        for (int32_t i = 0; i < kCharStatCount; ++i) (void)character->GetStatBonus(i);
        (void)character->GetHP();
        (void)character->GetSprite();
        (void)character->GetCarriedWeight();
        (void)character->GetEncumbranceMod();
        (void)character->GetExhaustionMod();
        (void)character->GetMoney(-1);
        (void)character->AffectTotals();
        if (const Object* weapon = character->GetUsedWeapon()) (void)character->FindAmmoFor(weapon);
        for (const Object* object : character->carried())
            if (object->owner() != character || character->IsEquipped(object) > 1) std::abort();
    });
    items.Objects().Walk(WalkOrder::kLastToFirst, [](Object* object) {
        (void)object->GetName();
        (void)object->GetTotalWeight();
        (void)object->GetDescription();
        if (object->container() && !object->container()->Holds(object)) std::abort();
        if (object->owner() && !object->owner()->IsCarrying(object)) std::abort();
    });
}

std::vector<uint8_t> Save(ItemManager& items) {
    bool ok = false;
    std::vector<uint8_t> bytes = harness::SaveThroughFile(items, save_path, &ok);
    if (!ok) std::abort();
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Game* const game = StartGame();
    ItemManager& items = *game->Items();
    if (harness::LoadThroughFile(items, save_path, data, size)) {
        AskEverything(items);
        for (int i = 0; i < kTicks; ++i) items.Tick();
        AskEverything(items);
        const std::vector<uint8_t> saved = Save(items);
        if (!harness::LoadThroughFile(items, save_path, saved) || Save(items) != saved) std::abort();
    }
    items.DeleteAll();
    // The released tables would otherwise count as leaked memory.
    lua_gc(game->ScriptState(), LUA_GCCOLLECT);
    return 0;
}
