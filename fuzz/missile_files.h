// What the missile fuzz target and its seeds share: a game over the world
// files (world_files.h) with a missile database beside them, and the two
// kinds of input: a missile record, or a saved item manager holding missiles.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chars/char.h"
#include "game/game.h"
#include "game/itemmngr.h"
#include "game/misslrec.h"
#include "game/missile.h"
#include "support/isometric.h"
#include "world_files.h"
#include "writers/gamerecords.h"
#include "writers/recordwriter.h"

namespace missile_files {

// The first byte of an input: what the rest is.
enum InputKind : uint8_t { kRecordInput = 0, kSavedInput = 1 };

// Missile 0 turns with its flight; missile 1 carries a light and hits nothing.
inline std::vector<MissileRecord> Records() {
    MissileRecord arrow;
    arrow.speed = 6;
    arrow.rotating = 1;
    arrow.sprite = 1;
    arrow.collision = 1;
    MissileRecord wisp;
    wisp.speed = 3;
    wisp.sprite = 2;
    wisp.light = MissileLightRecord{150, 200, 255, 1, 40};
    return {arrow, wisp};
}

// Starts the game the inputs load into, once per process.
inline Game* StartGame(std::string* save_path) {
    const std::string directory = world_files::WriteWorldFiles();
    RecordDatabaseWriter writer;
    for (const MissileRecord& record : Records()) writer.Add(MissileRecordBytes(record));
    if (!writer.Write((directory + "misls.idx").c_str(), (directory + "misls.dat").c_str())) std::abort();
    *save_path = directory + "save.sav";
    static std::unique_ptr<Game> game = std::make_unique<Game>();
    SetCurrentGame(game.get());
    game->Init();
    return game.get();
}

// Two missiles just launched, one by a character.
inline void AddMissilesInFlight(Game& game) {
    auto* archer = new Character(game.ScriptState(), *game.Items(), world_files::kCreature);
    auto* arrow = new Missile(game.ScriptState(), *game.Items(), 0, 200, 140, 40, 40, archer);
    arrow->SetRanges(4, 8);
    auto* wisp = new Missile(game.ScriptState(), *game.Items(), 1, 0, 0, 90, 60, nullptr);
    wisp->SetRanges(2, 3);
}

}  // namespace missile_files
