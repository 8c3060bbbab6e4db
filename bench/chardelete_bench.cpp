// Deleting a character that every other character knows as an enemy, in
// worlds of growing size. Goal: nothing visits the other characters to make
// them forget it; what still grows with their number is only the item
// manager's tidying of its lists after a deletion (a scan of dead flags).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "chars/char.h"
#include "game/game.h"
#include "game/itemmngr.h"
#include "harness/worldfakes.h"
#include "script/luachunks.h"

namespace {

using world_fakes::FakeList;

struct BenchWorld {
    explicit BenchWorld(int64_t characters) {
        game = world_fakes::StartGame(world_fakes::FakeMakers());
        current = std::make_unique<CurrentGameScope>(game.get());
        for (int64_t i = 0; i < characters; ++i) others.push_back(MakeCharacter());
    }
    ~BenchWorld() {
        current.reset();
        game.reset();
    }
    Character* MakeCharacter() {
        world_fakes::FakeState* fake = world_fakes::NewFake(game->ScriptState(), *game->Items(), FakeList::kCharacters);
        world_fakes::AddToItems(*game->Items(), fake);
        return dynamic_cast<Character*>(fake);
    }

    HostScope chunks{HostWith(&Host::script_chunks, world_fakes::FreshTextChunks())};
    std::unique_ptr<Game> game;
    std::unique_ptr<CurrentGameScope> current;
    std::vector<Character*> others;
};

void BM_DeleteACharacterEveryoneKnowsAsAnEnemy(benchmark::State& state) {
    BenchWorld world(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Character* victim = world.MakeCharacter();
        for (Character* other : world.others) other->AddKnownEnemy(victim);
        state.ResumeTiming();
        world.game->Items()->Delete(victim);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DeleteACharacterEveryoneKnowsAsAnEnemy)->RangeMultiplier(8)->Range(8, 4096)->Complexity();

}  // namespace
