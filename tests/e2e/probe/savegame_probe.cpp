// The program's whole start-up and a new game of the demonstration, played
// as far as the house: each stage is saved, loaded in place of itself and
// saved again, and the loaded game then plays on. The stages:
//   new    the game New game makes, a few frames on; the party then walks a
//          few squares along the road
//   house  the first hero alone has gone in by the house's door (a change
//          of map that leaves the others in the town) and taken the letter
//          from the hall's floor; it then walks a few squares in the hall
// Prints, one per line:
//   <stage> saved <bytes>           the first save's size
//   <stage> loaded <outcome>        what LoadGame answered (0: loaded)
//   <stage> same | <stage> differ <at> <first> <second>
//                                   whether the second save has the first's
//                                   bytes (else the first byte that differs,
//                                   with the two bytes there)
//   <stage> errand <step>           the loaded first hero's errand step, data
//                                   its script saved of its own
//   <stage> walked <x> <y> | <stage> stuck <x> <y>
//                                   where the first selected member stands
//                                   once the walk after the load ended
// and between the stages, for the way to the letter:
//   door walked|stuck <x> <y>       the walk onto the door's square
//   door map HOUS | door map other  whether it led into the house
//   letter walked|stuck <x> <y>      the walk onto the letter
//   got <count>                      how many letters the hero then carries
// and then ends the game and the program.
//
// With the argument "damaged", the new game's save is instead damaged in
// each way a disk or a careless copy damages a file and loaded in place of
// the running game; for each, one line:
//   damaged <how> loaded <outcome> same|differ
// whether the running game's save has the same bytes after the refused load
// as before it. The player answers Yes (go on with the old game) to the
// question a save damaged inside asks.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <lua5.4/lua.hpp>

#include "chars/char.h"
#include "chars/party.h"
#include "game/game.h"
#include "game/savegame.h"
#include "host/cmdqueue.h"
#include "items/object.h"
#include "map/mapfile.h"
#include "map/worldmap.h"
#include "support/gametimer.h"
#include "world/scenaric.h"
#include "support/wholefile.h"
#include "t2dlgs/gamestart.h"
#include "tamrel2/init.h"
#include "tamrel2/mainloop.h"

namespace {

// Where the demonstration puts things: the town's house door leads into
// the house's hall, where the start script drops the letter.
constexpr int32_t kHouseDoorX = 24, kHouseDoorY = 11;
constexpr int32_t kLetterX = 6, kLetterY = 13;
constexpr int32_t kLetterTemplate = 12;
// Game ticks a walk may take before it counts as stuck: 20 a second.
constexpr int32_t kWalkTicks = 60 * 20;

std::vector<uint8_t> SaveTo(const std::string& name) {
    std::vector<uint8_t> bytes;
    if (!SaveGame(*CurrentGame(), name.c_str(), "probe") || ReadWholeFile(name.c_str(), &bytes) != WholeFile::kRead)
        return {};
    return bytes;
}

void PrintComparison(const char* stage, const std::vector<uint8_t>& first, const std::vector<uint8_t>& second) {
    if (first == second) {
        std::printf("%s same\n", stage);
        return;
    }
    size_t at = 0;
    while (at < first.size() && at < second.size() && first[at] == second[at]) ++at;
    const int a = at < first.size() ? first[at] : -1, b = at < second.size() ? second[at] : -1;
    std::printf("%s differ %zu %d %d\n", stage, at, a, b);
}

void Post(CommandCode code, intptr_t a, intptr_t b) {
    if (CommandQueue* commands = CurrentGame()->Commands()) commands->Post(code, a, b, 0);
}

// Runs frames until the first selected member has left its square and has
// nothing more to do (a square taken by someone else ends a walk beside
// it), or the ticks run out; prints the outcome after `label`.
bool WalkFirstSelectedTo(const char* label, int32_t x, int32_t y) {
    Character* walker = Party::GetFirstSelected();
    if (!walker) {
        std::printf("%s stuck -1 -1\n", label);
        return false;
    }
    const Position from = walker->position();
    Post(CommandCode::kWalkTo, x, y);
    const int32_t until = GameTimer::game_ticks.load() + kWalkTicks;
    bool walked = false;
    while (!walked && GameTimer::game_ticks.load() < until) {
        if (!RunFrame(CurrentGameFrame())) break;
        walker = Party::GetFirstSelected();
        walked = walker && (walker->position().x != from.x || walker->position().y != from.y ||
                            walker->position().map != from.map) &&
                 walker->scheduled_actions().empty() && walker->recovery() >= 0;
    }
    std::printf("%s %s %d %d\n", label, walked ? "walked" : "stuck", walker ? walker->position().x : -1,
                walker ? walker->position().y : -1);
    return walked;
}

// Runs frames until the queue has carried out what was posted.
void RunFrames(int count) {
    for (int i = 0; i < count; ++i) RunFrame(CurrentGameFrame());
}

// The step of the letter's errand that the hero's script keeps, or -1.
int ErrandStep(const Character* hero) {
    if (!hero) return -1;
    lua_State* L = CurrentGame()->ScriptState();
    hero->PushTable(L);
    lua_getfield(L, -1, "errand_step");
    const int step = lua_isinteger(L, -1) ? static_cast<int>(lua_tointeger(L, -1)) : -1;
    lua_pop(L, 2);
    return step;
}

// Save, load in place, save again; then the loaded game plays on.
void RoundTrip(const char* stage) {
    const std::string name = std::string(stage) + ".sav";
    const std::vector<uint8_t> first = SaveTo(name);
    std::printf("%s saved %zu\n", stage, first.size());
    std::printf("%s loaded %d\n", stage, static_cast<int>(LoadGame(name.c_str())));
    PrintComparison(stage, first, SaveTo(std::string(stage) + "-again.sav"));
    const Character* leader = Party::GetFirstSelected();
    std::printf("%s errand %d\n", stage, ErrandStep(leader));
    std::fflush(stdout);
    if (leader) WalkFirstSelectedTo(stage, leader->position().x + 3, leader->position().y);
    else std::printf("%s stuck -1 -1\n", stage);
    std::fflush(stdout);
}

int LettersCarried() {
    const Character* hero = Party::GetFirstSelected();
    int letters = 0;
    if (hero)
        for (const Object* object : hero->carried()) letters += object->template_id() == kLetterTemplate;
    return letters;
}

// The first hero alone goes in by the house's door and takes the letter.
void FetchTheLetter() {
    Post(CommandCode::kSelect, 0, 1);
    RunFrames(5);
    const bool in = WalkFirstSelectedTo("door", kHouseDoorX, kHouseDoorY);
    const bool in_house = CurrentGame()->Map()->map_id() == FourCharacterId("HOUS");
    std::printf("door map %s\n", in_house ? "HOUS" : "other");
    if (!in || !in_house) return;
    if (!WalkFirstSelectedTo("letter", kLetterX, kLetterY)) return;
    Post(CommandCode::kGet, 0, 0);
    RunFrames(5);
    std::printf("got %d\n", LettersCarried());
    std::fflush(stdout);
}

// Every fortieth byte past the first sixteen, so that the header, the
// check words and the game's record all change.
std::vector<uint8_t> Flipped(std::vector<uint8_t> bytes) {
    const size_t step = std::max<size_t>(1, bytes.size() / 40);
    for (size_t i = 16; i < bytes.size(); i += step) bytes[i] ^= 0xA5;
    return bytes;
}

void Write(const char* name, const std::vector<uint8_t>& bytes) {
    if (FILE* out = std::fopen(name, "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }
}

void LoadDamaged(const char* how, const std::vector<uint8_t>& running) {
    // Yes to the question, should the load ask it.
    clear_keybuf();
    simulate_keypress(KEY_Y << 8 | 'y');
    const int outcome = static_cast<int>(LoadGame("damaged.sav"));
    clear_keybuf();
    std::printf("damaged %s loaded %d %s\n", how, outcome, SaveTo("after.sav") == running ? "same" : "differ");
    std::fflush(stdout);
}

void LoadDamagedSaves() {
    const std::vector<uint8_t> good = SaveTo("good.sav");
    const std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(good.size() * 2 / 3));
    const struct {
        const char* how;
        const std::vector<uint8_t>* bytes;
    } files[] = {{"emptied", nullptr}, {"cut", &cut}};
    for (const auto& file : files) {
        Write("damaged.sav", file.bytes ? *file.bytes : std::vector<uint8_t>{});
        LoadDamaged(file.how, good);
    }
    Write("damaged.sav", Flipped(good));
    LoadDamaged("flipped", good);
    std::remove("damaged.sav");
    LoadDamaged("missing", good);
    mkdir("damaged.sav", 0700);
    LoadDamaged("directory", good);
    rmdir("damaged.sav");
    mkfifo("damaged.sav", 0600);
    LoadDamaged("FIFO", good);
    std::remove("damaged.sav");
}

}  // namespace

int main(int argc, char** argv) {
    SetQuietMode(true);
    InitProgram();
    CreateGame();
    // The opening scene plays out (as long as it lasts, up to a minute of
    // game time), then a few frames, so that the new game's first commands
    // have run.
    for (int32_t until = GameTimer::game_ticks.load() + 1200;
         IsScenaricControlPending() && GameTimer::game_ticks.load() < until;)
        RunFrame(CurrentGameFrame());
    RunFrames(20);
    if (argc > 1 && std::string(argv[1]) == "damaged") {
        LoadDamagedSaves();
        EndCurrentGame();
        ShutdownGame();
        return 0;
    }
    RoundTrip("new");
    FetchTheLetter();
    RoundTrip("house");
    EndCurrentGame();
    ShutdownGame();
}
