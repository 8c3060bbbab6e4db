// Missiles in flight. Goals: 200 missiles updated in one game tick take under
// 2% of the tick (50 ms), each looking at every square it crosses; turning
// the demonstration's arrow to an angle (every frame of it) stays well below
// a tick, since a missile turns its picture whenever its angle changes. The
// counters give the share of a tick and the time of one turn.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "game/game.h"
#include "game/itemmngr.h"
#include "game/missile.h"
#include "game/misslrec.h"
#include "harness/headless.h"
#include "harness/mapworld.h"
#include "harness/worldfakes.h"
#include "maf/sprite.h"
#include "map/worldmap.h"
#include "support/filemngr.h"
#include "support/isometric.h"
#include "world/isosprit.h"
#include "world/sprmngr.h"
#include "writers/gamerecords.h"
#include "writers/mapwriter.h"
#include "writers/recordwriter.h"

namespace {

constexpr double kTickMs = 50.0;
constexpr int32_t kMissiles = 200;
constexpr int32_t kMapSize = 64;
constexpr int32_t kArrowSprite = 16;  // the demonstration's arrow in "misc.tpk"

// The demonstration's sprites, a missile database of the arrow and a blank
// map, in a scratch directory, made once.
class Data {
public:
    Data() {
        char pattern[] = "/tmp/missile_bench_XXXXXX";
        dir_ = std::string(mkdtemp(pattern)) + "/";
        const std::string art = std::string(TAMREL_ARTGEN_BINARY) + " draw " + TAMREL_SOURCE_DIR + "/data/art " + dir_;
        if (std::system((art + " >/dev/null").c_str()) != 0) std::abort();
        MissileRecord arrow;
        arrow.speed = 8;
        arrow.rotating = 1;
        arrow.sprite = kArrowSprite;
        arrow.collision = 1;
        RecordDatabaseWriter missiles;
        missiles.Add(MissileRecordBytes(arrow));
        CellRecord grass;
        grass.floor = 0;
        if (!missiles.Write((dir_ + "misls.idx").c_str(), (dir_ + "misls.dat").c_str()) ||
            !WriteBytesToFile(dir_ + "maps.tpk", harness::MapsArchive({{"BNCH", MakeBlankMap(kMapSize, kMapSize, grass)}})))
            std::abort();
    }
    ~Data() { std::filesystem::remove_all(dir_); }
    const std::string& dir() const { return dir_; }

private:
    std::string dir_;
};

const Data& TheData() {
    static Data data;
    return data;
}

class World {
public:
    World() {
        harness::InstallHeadless(16);
        InitSprites(16);
        FileManager::InitWithBase(nullptr, TheData().dir().c_str());
        game_ = world_fakes::StartGame(world_fakes::FakeMakers());
        SetCurrentGame(game_.get());
        game_->Map()->LoadMap(FourCharacterId("BNCH"), false);
    }
    ~World() {
        game_.reset();
        SetCurrentGame(nullptr);
        ClearAllSpriteManagers();
    }

    // Missiles across the map in every direction, as many as are missing.
    void FillUp() {
        ItemManager& items = *game_->Items();
        while (items.Missiles().Count() < kMissiles) {
            const int32_t n = next_++;
            const int32_t x = 8 + n % 48, y = 8 + (n / 48) % 48;
            int32_t sx, sy;
            MapToScreen(x, y, kMapSize, &sx, &sy);
            const int32_t dx = (n * 37) % 200 - 100, dy = (n * 53) % 200 - 100;
            auto* missile =
                new Missile(game_->ScriptState(), items, 0, sx + dx, sy + dy, sx, sy, nullptr);
            missile->SetRanges(40, 40);
        }
    }
    Game& game() { return *game_; }

private:
    HostScope chunks_{HostWith(&Host::script_chunks, world_fakes::FreshTextChunks())};
    std::unique_ptr<Game> game_;
    int32_t next_ = 0;
};

void BM_TwoHundredMissilesInOneTick(benchmark::State& state) {
    World world;
    world.FillUp();
    for (auto _ : state) {
        world.game().Items()->Tick();
        state.PauseTiming();
        world.FillUp();
        state.ResumeTiming();
    }
    // Seconds per iteration over the tick's seconds, in percent.
    state.counters["tick_share_percent"] = benchmark::Counter(
        kTickMs / 1000.0 / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TwoHundredMissilesInOneTick)->Unit(benchmark::kMicrosecond);

void BM_TurnEveryFrameOfTheArrow(benchmark::State& state) {
    World world;
    MiscSprites().AddRef(kArrowSprite);
    const IsoSprite* arrow = MiscSprites().Get(kArrowSprite);
    int32_t angle = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(RotateAnimation(*arrow, angle << 16));
        angle = (angle + 7) & 255;
    }
    state.counters["frames"] = arrow->GetFrameCount();
    MiscSprites().Release(kArrowSprite);
}
BENCHMARK(BM_TurnEveryFrameOfTheArrow)->Unit(benchmark::kMicrosecond);

}  // namespace
