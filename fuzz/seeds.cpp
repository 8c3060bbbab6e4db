// Writes the seeds of the targets that read saved games, by saving games
// built here, and checks that every committed seed still loads: a change to
// what a game saves then fails the check instead of leaving the fuzzers to
// start from bytes the reader refuses at once.
//
//   fuzz_seeds write game_load|savefile DIR   (re)writes every seed into DIR
//   fuzz_seeds check game_load|savefile DIR   fails on a seed that does not load
//
// Seeds meant to be damaged are named "damaged..." or "truncated..." and are
// not checked.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chars/char.h"
#include "chars/fightmngr.h"
#include "game/game.h"
#include "game/itemmngr.h"
#include "game/savegame.h"
#include "harness/savebytes.h"
#include "harness/worldfakes.h"
#include "saved_game_loads.h"
#include "support/persistent.h"
#include "support/wholefile.h"
#include "world/lsmngr.h"
#include "world/swatch.h"
#include "world/worldobj.h"
#include "harness/savefile.h"
#include "missile_files.h"
#include "writers/dfwriter.h"

namespace {

using world_fakes::FakeList;
using world_fakes::FakeState;

FakeState* Add(Game& game, FakeList list, int32_t value, uint32_t flags = 0) {
    FakeState* fake = world_fakes::NewFake(game.ScriptState(), *game.Items(), list, flags);
    fake->value = value;
    world_fakes::AddToItems(*game.Items(), fake);
    return fake;
}

Character* CharacterAt(Game& game, int32_t index) { return game.Items()->Characters().At(index); }

// A player in the party and a stranger, an object and a dmi that name one
// of them as partner, a missile, and a class chunk that has run.
void AddWorld(Game& game) {
    game.Scripts()->Require(2);
    FakeState* hero = Add(game, FakeList::kCharacters, 7, kWorldPlayerFlag | kWorldPartyFlag);
    FakeState* stranger = Add(game, FakeList::kCharacters, 8);
    Add(game, FakeList::kObjects, 9)->partner = hero->AsWorldObject();
    Add(game, FakeList::kMissiles, 3);
    Add(game, FakeList::kDmis, 5)->partner = stranger->AsWorldObject();
}

void AddWatch(Game& game, const char (&id)[5], uint32_t time, StopWatchOwner* owner) {
    auto watch = std::make_unique<StopWatch>();
    watch->Init(MakeTag(id), time, owner);
    game.Watches()->Add(std::move(watch));
}

// The world's characters own watches, two due in the same round, and one
// watch has no owner.
void AddWorldWithWatches(Game& game) {
    AddWorld(game);
    AddWatch(game, "BELL", 3, CharacterAt(game, 0));
    AddWatch(game, "MEAL", 5, CharacterAt(game, 1));
    AddWatch(game, "GONE", 5, nullptr);
    AddWatch(game, "ALRM", 9, CharacterAt(game, 1));
}

// Groups in use with freed ones between them, the last past the first
// block of groups.
void AddWorldWithFightGroups(Game& game) {
    AddWorld(game);
    FightManager& fights = *game.Fights();
    std::vector<int32_t> groups;
    for (int i = 0; i <= 16; ++i) groups.push_back(fights.AllocateFightGroup());
    for (int32_t group : groups)
        if (group != 0 && group != 2 && group != 16) fights.FreeFightGroup(group);
}

void AddParty(Game& game) {
    for (int32_t value : {1, 2}) Add(game, FakeList::kCharacters, value, kWorldPlayerFlag | kWorldPartyFlag);
}

// The party in a fight group, after a group that was freed.
void AddPartyInAFightGroup(Game& game) {
    AddParty(game);
    FightManager& fights = *game.Fights();
    const int32_t freed = fights.AllocateFightGroup();
    const int32_t group = fights.AllocateFightGroup();
    fights.FreeFightGroup(freed);
    for (int32_t index : {0, 1}) CharacterAt(game, index)->JoinFightGroup(fights, group);
}

struct Seed {
    const char* name;
    const char* description;  // of a save file
    std::function<void(Game&)> build;
};

void Nothing(Game&) {}

const std::vector<Seed>& GameRecordSeeds() {
    static const std::vector<Seed> seeds = {
        {"empty", "", Nothing},
        {"world", "", AddWorld},
        {"watches", "", AddWorldWithWatches},
        {"fight-groups", "", AddWorldWithFightGroups},
    };
    return seeds;
}

const std::vector<Seed>& SaveFileSeeds() {
    static const std::vector<Seed> seeds = {
        {"empty", "empty game", Nothing},
        {"party", "two in the party", AddParty},
        {"fight-group", "two in the party", AddPartyInAFightGroup},
    };
    return seeds;
}

bool WriteGameRecord(const Seed& seed, const std::string& path) {
    auto game = saved_game_loads::NewGame();
    CurrentGameScope current(game.get());
    seed.build(*game);
    bool ok = false;
    const std::vector<uint8_t> bytes = harness::SaveToBytes(*game, &ok);
    return ok && WriteBytesToFile(path, bytes);
}

bool WriteSaveFile(const Seed& seed, const std::string& path) {
    auto game = saved_game_loads::NewGame();
    CurrentGameScope current(game.get());
    seed.build(*game);
    return SaveGame(*game, path, seed.description);
}

bool GameRecordLoads(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (ReadWholeFile(path.c_str(), &bytes) != WholeFile::kRead) return false;
    auto game = saved_game_loads::NewGame();
    CurrentGameScope current(game.get());
    return saved_game_loads::LoadGameRecord(*game, bytes.data(), bytes.size());
}

bool SaveFileLoads(const std::string& path) { return saved_game_loads::LoadSaveFile(path) != nullptr; }

struct Corpus {
    const std::vector<Seed>& seeds;
    std::function<bool(const Seed&, const std::string&)> write;
    std::function<bool(const std::string&)> loads;
};

bool MeantToBeDamaged(const std::string& name) {
    return name.rfind("damaged", 0) == 0 || name.rfind("truncated", 0) == 0;
}

int Write(const Corpus& corpus, const std::filesystem::path& directory) {
    for (const Seed& seed : corpus.seeds) {
        const std::string path = (directory / seed.name).string();
        if (!corpus.write(seed, path)) {
            std::fprintf(stderr, "fuzz_seeds: could not write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}

// Every seed this program makes must be there, and every seed there not
// meant to be damaged must load.
int Check(const Corpus& corpus, const std::filesystem::path& directory, const char* corpus_name) {
    int failures = 0;
    for (const Seed& seed : corpus.seeds) {
        if (std::filesystem::exists(directory / seed.name)) continue;
        std::fprintf(stderr, "fuzz_seeds: seed %s is missing\n", seed.name);
        ++failures;
    }
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
        const std::string name = entry.path().filename().string();
        if (MeantToBeDamaged(name) || corpus.loads(entry.path().string())) continue;
        std::fprintf(stderr, "fuzz_seeds: seed %s no longer loads\n", name.c_str());
        ++failures;
    }
    if (error) {
        std::fprintf(stderr, "fuzz_seeds: cannot list %s\n", directory.string().c_str());
        return 1;
    }
    if (failures > 0)
        std::fprintf(stderr, "fuzz_seeds: write them again with: fuzz_seeds write %s %s\n", corpus_name,
                     directory.string().c_str());
    return failures > 0 ? 1 : 0;
}

// The missile target's seeds: records, and a saved item manager with
// missiles in flight, each behind the byte that says which it is.
std::string missile_save_path;

void NoWorld(Game&) {}

const std::vector<Seed>& MissileSeeds() {
    static const std::vector<Seed> seeds = {
        {"record-turning", "", NoWorld},
        {"record-lit", "", NoWorld},
        {"in-flight", "", missile_files::AddMissilesInFlight},
    };
    return seeds;
}

bool WriteMissileSeed(const Seed& seed, const std::string& path) {
    static Game* const game = missile_files::StartGame(&missile_save_path);
    std::vector<uint8_t> bytes;
    if (seed.build == nullptr || std::string(seed.name).rfind("record", 0) == 0) {
        const auto records = missile_files::Records();
        bytes.push_back(missile_files::kRecordInput);
        const std::vector<uint8_t> record = MissileRecordBytes(records[seed.name == std::string("record-lit") ? 1 : 0]);
        bytes.insert(bytes.end(), record.begin(), record.end());
        return WriteBytesToFile(path, bytes);
    }
    game->Items()->DeleteAll();
    seed.build(*game);
    bool ok = false;
    const std::vector<uint8_t> saved = harness::SaveThroughFile(*game->Items(), missile_save_path, &ok);
    bytes.push_back(missile_files::kSavedInput);
    bytes.insert(bytes.end(), saved.begin(), saved.end());
    return ok && WriteBytesToFile(path, bytes);
}

bool MissileSeedLoads(const std::string& path) {
    static Game* const game = missile_files::StartGame(&missile_save_path);
    std::vector<uint8_t> bytes;
    if (ReadWholeFile(path.c_str(), &bytes) != WholeFile::kRead || bytes.empty()) return false;
    if (bytes[0] == missile_files::kRecordInput) {
        MissileRecord record;
        return ParseMissileRecord(bytes.data() + 1, bytes.size() - 1, &record);
    }
    const bool loaded = harness::LoadThroughFile(*game->Items(), missile_save_path, bytes.data() + 1, bytes.size() - 1);
    game->Items()->DeleteAll();
    return loaded;
}

int Usage() {
    std::fprintf(stderr, "usage: fuzz_seeds write|check game_load|savefile|missile DIRECTORY\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return Usage();
    const std::string action = argv[1], corpus_name = argv[2];
    std::unique_ptr<Corpus> corpus;
    if (corpus_name == "game_load") {
        saved_game_loads::SetUpGameRecords();
        corpus.reset(new Corpus{GameRecordSeeds(), WriteGameRecord, GameRecordLoads});
    } else if (corpus_name == "savefile") {
        saved_game_loads::SetUpSaveFiles();
        corpus.reset(new Corpus{SaveFileSeeds(), WriteSaveFile, SaveFileLoads});
    } else if (corpus_name == "missile") {
        corpus.reset(new Corpus{MissileSeeds(), WriteMissileSeed, MissileSeedLoads});
    } else {
        return Usage();
    }
    if (action == "write") return Write(*corpus, argv[3]);
    if (action == "check") return Check(*corpus, argv[3], corpus_name.c_str());
    return Usage();
}
