// A fight of the demonstration played without a player: a new game with the
// random source seeded from the command line, the party sent against the
// wolves on the meadow, one wolf after the other, for a fixed number of game
// ticks driven one by one (so the real clock decides nothing). In the
// middle of the fight (the first tick at which a wolf is wounded while
// attacks are under way) the game is saved, loaded in place of itself and
// saved again; the fight then goes on from the loaded game. Prints, one per line:
//   armed <hero> <template> ...     what each hero holds once the game began
//   fight saved <bytes>             the first mid-fight save's size
//   fight attacks <count>           scheduled attacks in play at that save
//   fight groups <count>            fight groups in use at that save
//   fight loaded <outcome>          what LoadGame answered (0: loaded)
//   fight same | fight differ <at> <first> <second>
//   hp <name> <hit points>          every character once the ticks ran out,
//                                   in the order the game lists them
//   wolves <count>                  wolves still standing
//   pelt <x> <y>                    a wolf pelt lying on the ground
//   end saved <bytes> <checksum>    the final save, with a checksum of it
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "chars/char.h"
#include "chars/fightmngr.h"
#include "game/game.h"
#include "game/itemmngr.h"
#include "game/savegame.h"
#include "host/cmdqueue.h"
#include "items/object.h"
#include "support/gametimer.h"
#include "support/random.h"
#include "support/wholefile.h"
#include "t2dlgs/gamestart.h"
#include "tamrel2/init.h"
#include "tamrel2/mainloop.h"

namespace {

// The demonstration's records: the wolf, and what a wolf leaves.
constexpr int32_t kWolfRecord = 5;
constexpr int32_t kPeltTemplate = 10;
constexpr int32_t kFightTicks = 100 * 20;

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

// FNV-1a, enough to tell two runs' saves apart in one line.
uint32_t Checksum(const std::vector<uint8_t>& bytes) {
    uint32_t sum = 2166136261u;
    for (const uint8_t byte : bytes) sum = (sum ^ byte) * 16777619u;
    return sum;
}

// One game tick and its draw, as the main loop runs them, without the clock.
void RunTick() {
    FrameHost& frame = CurrentGameFrame();
    ++GameTimer::game_ticks;
    frame.HandleCommand();
    frame.Tick();
    frame.Draw();
}

std::vector<Character*> LivingWolves() {
    std::vector<Character*> wolves;
    const auto& characters = CurrentGame()->Items()->Characters();
    for (int32_t i = 0; i < characters.Count(); ++i)
        if (Character* c = characters.At(i); c && c->database_index() == kWolfRecord && c->hit_points() > 0)
            wolves.push_back(c);
    return wolves;
}

bool AWolfIsWounded() {
    for (const Character* wolf : LivingWolves())
        if (wolf->hit_points() < wolf->max_hit_points()) return true;
    return false;
}

bool PartyIsIdle() {
    const auto& party = CurrentGame()->Items()->Party();
    for (int32_t i = 0; i < party.Count(); ++i)
        if (!party.At(i)->scheduled_actions().empty()) return false;
    return true;
}

// The selected party goes for the first wolf still standing once it has
// nothing else to do.
void SendThePartyOn() {
    const std::vector<Character*> wolves = LivingWolves();
    if (wolves.empty() || !PartyIsIdle()) return;
    if (CommandQueue* commands = CurrentGame()->Commands())
        commands->Post(CommandCode::kAttack, 0, 0, ObjectWord(wolves.front()));
}

void PrintArms() {
    const auto& party = CurrentGame()->Items()->Party();
    for (int32_t i = 0; i < party.Count(); ++i) {
        const Character* hero = party.At(i);
        std::printf("armed %s", hero->name().c_str());
        for (const Object* item : hero->carried())
            if (hero->IsEquipped(item)) std::printf(" %d", item->template_id());
        std::printf("\n");
    }
}

int ScheduledAttacks() {
    int attacks = 0;
    const auto& characters = CurrentGame()->Items()->Characters();
    for (int32_t i = 0; i < characters.Count(); ++i)
        if (const Character* c = characters.At(i))
            for (const ScheduledAction& action : c->scheduled_actions())
                attacks += action.kind == ScheduledKind::kAttack;
    return attacks;
}

void RoundTripMidFight() {
    const std::vector<uint8_t> first = SaveTo("fight.sav");
    std::printf("fight saved %zu\n", first.size());
    std::printf("fight attacks %d\n", ScheduledAttacks());
    std::printf("fight groups %d\n", CurrentGame()->Fights()->in_use());
    std::printf("fight loaded %d\n", static_cast<int>(LoadGame("fight.sav")));
    PrintComparison("fight", first, SaveTo("fight-again.sav"));
}

void PrintOutcome() {
    const auto& characters = CurrentGame()->Items()->Characters();
    for (int32_t i = 0; i < characters.Count(); ++i)
        if (const Character* c = characters.At(i)) std::printf("hp %s %d\n", c->name().c_str(), c->hit_points());
    std::printf("wolves %zu\n", LivingWolves().size());
    const auto& objects = CurrentGame()->Items()->Objects();
    for (int32_t i = 0; i < objects.Count(); ++i)
        if (const Object* o = objects.At(i); o && o->template_id() == kPeltTemplate && !o->owner())
            std::printf("pelt %d %d\n", o->position().x, o->position().y);
    const std::vector<uint8_t> last = SaveTo("end.sav");
    std::printf("end saved %zu %08x\n", last.size(), Checksum(last));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    SetQuietMode(true);
    InitProgram();
    RandomSource::Seed(static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10)));
    CreateGame();
    // The real clock stops counting game ticks: this probe counts its own.
    GameTimer::Suspend();
    for (int i = 0; i < 20; ++i) RunTick();
    PrintArms();
    bool saved_mid_fight = false;
    for (int32_t tick = 0; tick < kFightTicks; ++tick) {
        if (!saved_mid_fight && AWolfIsWounded() && ScheduledAttacks() > 0) {
            RoundTripMidFight();
            saved_mid_fight = true;
        }
        SendThePartyOn();
        RunTick();
    }
    PrintOutcome();
    std::fflush(stdout);
    EndCurrentGame();
    ShutdownGame();
}
