// A saved item manager holding real characters, objects, spells and
// potions, from untrusted bytes, over fixed databases and sprite archives
// (world_files.h). Whatever
// loads must answer its questions without end, live a few ticks (affects,
// wounds, deaths and what leaving the world takes, burning, and the queues of
// scheduled actions with their walks), keep every carried object with its
// one carrier, and save and load back to the same bytes.
#include <lua5.4/lua.hpp>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "chars/char.h"
#include "game/game.h"
#include "harness/savefile.h"
#include "game/itemmngr.h"
#include "items/object.h"
#include "map/path.h"
#include "world_files.h"

namespace {

std::string save_path;
constexpr int kTicks = 3;

Game* StartGame() {
    save_path = world_files::WriteWorldFiles() + "save.sav";
    static std::unique_ptr<Game> game = std::make_unique<Game>();
    SetCurrentGame(game.get());
    game->Init();
    game->MakeSpellsAndPotions();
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
        for (const ScheduledAction& action : character->scheduled_actions()) {
            if (const Character* target = action.target.Get()) (void)target->GetName();
            if (const Object* object = action.object.Get()) (void)object->GetName();
        }
        if (const Path* path = character->path()) (void)path->NextStep();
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

// Each character's scheduled actions get one think, whatever the ticks left
// of them; the thinks may take characters away.
void RunQueues(const ItemManager& items) {
    std::vector<WorldRef<Character>> characters;
    items.Characters().Walk(WalkOrder::kFirstToLast,
                            [&](Character* character) { characters.emplace_back(character); });
    for (const WorldRef<Character>& ref : characters)
        if (Character* character = ref.Get()) character->PerformScheduledActions();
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
        for (int i = 0; i < kTicks; ++i) {
            items.Tick();
            RunQueues(items);
        }
        AskEverything(items);
        const std::vector<uint8_t> saved = Save(items);
        if (!harness::LoadThroughFile(items, save_path, saved) || Save(items) != saved) std::abort();
    }
    items.DeleteAll();
    // The released tables would otherwise count as leaked memory.
    lua_gc(game->ScriptState(), LUA_GCCOLLECT);
    return 0;
}
