// One frame of the map view (MapView::Draw) on a 640 x 480 view, against the
// game tick of 50 ms, at 16 and 32 bits, with the demonstration art.
//
// Maps: the demonstration town, seen from its middle, and a dense 64 x 64
// map made of the demonstration's floors and fringes (every cell a floor,
// most a wall, a tree, a bush or rocks, some two), 40 lights on, at the
// calendar's start (midnight). Lighting is on; the transparency pass (the
// second pass over the cells, on by default) on, or off where the argument
// says; a lookout in the middle sees the whole view. Then the dense map with
// 1,000 figures standing in view (a lit character sprite and its ellipse
// each) or 1,000 see-through effects in view (the game's own, found by
// their cells through its effect list).
//
// Counters: cells (of the view's diamond, drawn each frame), sprites (floors,
// fringes, figures and their ellipses, effects, on those cells, and the
// outside pictures), ms_per_frame (the drawing thread's CPU time, the
// median frame), wall_ms_per_frame (the wall clock's mean, which also
// counts the time other processes had the processor) and tick_percent (one
// frame's part of the 50 ms tick, by CPU time). With figures:
// figure_bytes, the bytes of the 1,000 figures' pictures at the view's
// depth, memcpy_ms, copying that many bytes with memcpy, and
// over_memcpy, a frame's CPU time over that copy's.
//
// Why over_memcpy is fair: a frame must at least move its figures' pixels;
// copying as many bytes is the cheapest way to move them, and it is timed
// in the same process, one copy after each frame and one before the next
// in turn, by the thread's CPU clock, so that other processes' load falls
// on both alike; the ratio is that of the medians.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <cstring>
#include <string>
#include <vector>

#include "host/host.h"
#include "map/celldraw.h"
#include "game/cellworld.h"
#include "chars/char.h"
#include "world/entity.h"
#include "game/game.h"
#include "game/itemmngr.h"
#include "map/fx.h"
#include "harness/gui.h"
#include "harness/mapworld.h"
#include "harness/worldfakes.h"
#include "map/isotile.h"
#include "map/lightsrc.h"
#include "maf/pixels.h"
#include "maf/sprite.h"
#include "map/mapread.h"
#include "world/isosprit.h"
#include "world/sprmngr.h"
#include "support/dfload.h"
#include "support/filemngr.h"
#include "support/isometric.h"
#include "support/options.h"
#include "t2wdgts/mapview.h"
#include "widgets/dialog.h"
#include "map/worldmap.h"
#include "thread_clock.h"

namespace {

constexpr double kTickMs = 50.0;
constexpr int32_t kManyThings = 1000;

enum class Crowd { kNone, kFigures, kEffects };

// The demonstration's sprite archives and maps (the town and the dense map)
// in a scratch directory, made once.
class Data {
public:
    Data() {
        char pattern[] = "/tmp/mapview_bench_XXXXXX";
        dir_ = std::string(mkdtemp(pattern)) + "/";
        const std::string art = std::string(TAMREL_ARTGEN_BINARY) + " draw " + TAMREL_SOURCE_DIR + "/data/art " + dir_;
        const std::string town = std::string(TAMREL_MAPCONV_BINARY) + " " + dir_ + "town.tpk " + TAMREL_SOURCE_DIR +
                                 "/data/maps/town.tmj";
        if (std::system((art + " >/dev/null").c_str()) != 0 || std::system(town.c_str()) != 0) std::abort();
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

MapFile DenseMap() {
    std::mt19937 random(64);
    CellRecord grass;
    grass.floor = 0;
    MapFile map = MakeBlankMap(64, 64, grass);
    map.name = "Dense";
    const uint16_t fringes[] = {1, 2, 3, 8, 9, 27, 28, 29, 19, 23, 25};
    for (int32_t x = 0; x < map.width; ++x)
        for (int32_t y = 0; y < map.height; ++y) {
            CellRecord cell;
            cell.floor = static_cast<uint16_t>(random() % 5);
            if (random() % 4 != 0) cell.fringe[0] = fringes[random() % 11];
            if (random() % 5 == 0) cell.fringe[1] = fringes[random() % 11];
            if (random() % 9 == 0) cell.flags |= FrontFringeFlag(1);
            SetMapCell(&map, x, y, cell);
        }
    for (int i = 0; i < 40; ++i)
        harness::AddPlacement(&map, 12 + (i * 7) % 40, 12 + (i * 11) % 40, kPlaceLight, 0x00FFD890 - i * 0x000101,
                              EncodeLightId(i % 3 ? 0 : 8, i % 5, 1));
    harness::AddPlacement(&map, 32, 32, kPlaceEntryPoint);
    return map;
}

// The town map taken from the converter's archive.
MapFile TownMap() {
    MapFile map;
    PACKFILE* chunk = OpenDatafileChunk((TheData().dir() + "town.tpk").c_str(), 1);
    std::vector<uint8_t> bytes;
    uint8_t piece[1 << 14];
    long got = 0;
    while ((got = pack_fread(piece, sizeof piece, chunk)) > 0) bytes.insert(bytes.end(), piece, piece + got);
    CloseDatafileChunk(chunk);
    ParseMapFileOrDie(bytes.data(), bytes.size(), &map, 1);
    // Alone in its archive, without its sounds and fixtures: the maps it
    // links, "sfx.tpk" and the fixture database are not there.
    map.linked_maps.clear();
    map.ambient_sounds.fill(-1);
    map.placements.erase(std::remove_if(map.placements.begin(), map.placements.end(),
                                        [&map](const MapPlacement& p) {
                                            return map.templates[p.template_index].kind == kPlaceFixture;
                                        }),
                         map.placements.end());
    return map;
}

class Figure : public Entity {
public:
    explicit Figure(lua_State* L) : Entity(L) {}
    void CacheLuaTriggers() override {}
    uint32_t GetTag() const override { return MakeTag("FIGR"); }
    std::string GetName() const override { return "figure"; }
};

// Figures with a character sprite each; effects are the game's own.
class CrowdWorld : public GameCellWorld {
public:
    FigureLook LookOf(const Entity*) override {
        FigureLook look;
        look.body = CharSprites().Get(1);
        return look;
    }
};

// A game on the map, its view in a dialog at the depth, a lookout.
class Frame {
public:
    Frame(int depth, const MapFile& map, int32_t centre_x, int32_t centre_y, Crowd crowd)
        : gui_(depth, 640, 480) {
        InitSprites(depth);
        SetPaletteCacheSize(Options::palette_cache_size);
        ResetSharedPalettes();
        InitAlphaBlenders();
        InitTileColours();
        InitLightTables();
        FileManager::InitWithBase(nullptr, TheData().dir().c_str());
        if (!WriteBytesToFile(TheData().dir() + "maps.tpk", harness::MapsArchive({{"BNCH", map}}))) std::abort();
        game_ = world_fakes::StartGame(world_fakes::FakeMakers());
        SetCurrentGame(game_.get());
        MapView::InitGraphics();
        game_->Map()->LoadMap(FourCharacterId("BNCH"), false);
        // A blank player character, which the game owns.
        auto* lookout = new Character(game_->ScriptState(), *game_->Items());
        lookout->SetWord(kCharSightRadius, 30);
        lookout->SetMap(game_->Map()->map_id());
        lookout->SetSquare(centre_x, centre_y);
        lookout->set_party_flag(true);
        game_->Items()->AddPC(lookout);
        game_->Items()->AddToParty(lookout);
        view_ = std::make_unique<MapView>(*game_);
        view_->SetGeometry(0, 0, 640, 480);
        dialog_.AddWidget(view_.get());
        view_->CenterOn(centre_x, centre_y, true, true);
        view_->Draw(0);
        if (crowd != Crowd::kNone) Populate(crowd);
        view_->Draw(0);
        sprites_ = CountSprites();
    }
    ~Frame() {
        dialog_.RemoveWidget(view_.get());
        view_.reset();
        for (const auto& figure : figures_) {
            IsoTile& cell = game_->Map()->Cell(figure.second.first, figure.second.second);
            cell.RemoveOccupant(figure.first.get());
        }
        figures_.clear();
        MapView::ShutdownGraphics();
        SetCurrentGame(nullptr);
        game_.reset();
        ClearAllSpriteManagers();
        UnloadAllDatafileObjects();
        FileManager::Shutdown();
    }

    void Draw() { view_->Draw(0); }
    int32_t cells() const { return view_->cells_drawn(); }
    int32_t sprites() const { return sprites_; }
    // The bytes of the figures' pictures at the view's depth.
    size_t FigureBytes() const {
        if (figures_.empty()) return 0;
        const Sprite& body = *CharSprites().Get(1)->GetFrame(0).sprite;
        return figures_.size() * static_cast<size_t>(body.GetWidth() * body.GetHeight()) *
               static_cast<size_t>((GetSpriteColourDepth() + 7) / 8);
    }

private:
    // kManyThings on the seen cells of the view, spread over them.
    void Populate(Crowd crowd) {
        std::vector<std::pair<int32_t, int32_t>> seen;
        WorldMap& map = *game_->Map();
        for (const MapView::ViewCell& c : view_->view_cells())
            if (map.Contains(c.x, c.y) && (map.Sight().Word(c.x, c.y) & kLosSeen) && c.px >= 0 && c.px < 640 &&
                c.py >= 0 && c.py < 480)
                seen.push_back({c.x, c.y});
        if (seen.empty()) std::abort();
        if (crowd == Crowd::kFigures) CharSprites().AddRef(1);
        for (int32_t i = 0; i < kManyThings; ++i) {
            const auto cell = seen[static_cast<size_t>(i) * seen.size() / kManyThings];
            if (crowd == Crowd::kFigures) {
                figures_.emplace_back(std::make_unique<Figure>(game_->ScriptState()), cell);
                map.Cell(cell.first, cell.second).AddOccupant(figures_.back().first.get());
            } else {
                int32_t px = 0, py = 0;
                MapToScreen(cell.first, cell.second, map.height(), &px, &py);
                game_->Items()->AddEffect(new Effect(map.map_id(), px, py - 8, map.height(), 0, 10, 0, 128, -1));
                ++effects_on_[cell];
            }
        }
    }
    int32_t CountSprites() const {
        const WorldMap& map = *game_->Map();
        int32_t count = 0;
        for (const MapView::ViewCell& c : view_->view_cells()) {
            if (!map.Contains(c.x, c.y)) {
                ++count;
                continue;
            }
            const IsoTile& cell = map.Cell(c.x, c.y);
            count += cell.floor != kNoFloor;
            for (uint16_t fringe : cell.fringe) count += fringe != kNoFringe;
            count += cell.OccupantCount() * 2;  // the ellipse and the body
            const auto effects = effects_on_.find({c.x, c.y});
            count += effects != effects_on_.end() ? effects->second : 0;
        }
        return count;
    }

    // The crowd around the cells, and shared chunks that are empty.
    Host FrameHost() {
        Host host = TheHost();
        host.cell_world = &world_;
        host.script_chunks = world_fakes::FreshTextChunks();
        return host;
    }

    harness::GuiHarness gui_;
    std::unique_ptr<Game> game_;
    Dialog dialog_;
    std::unique_ptr<MapView> view_;
    CrowdWorld world_;
    std::map<std::pair<int32_t, int32_t>, int32_t> effects_on_;
    HostScope host_{FrameHost()};
    std::vector<std::pair<std::unique_ptr<Figure>, std::pair<int32_t, int32_t>>> figures_;
    int32_t sprites_ = 0;
};

// Timed by the thread's CPU clock.
template <typename Work>
double CpuSeconds(Work work) {
    const double start = bench::ThreadMicros();
    work();
    return (bench::ThreadMicros() - start) * 1e-6;
}

void DrawFrames(benchmark::State& state, const MapFile& map, int32_t x, int32_t y, Crowd crowd) {
    TheData();
    Frame frame(static_cast<int>(state.range(0)), map, x, y, crowd);
    Options::transparency = static_cast<int32_t>(state.range(1));
    const size_t figure_bytes = frame.FigureBytes();
    std::vector<uint8_t> from(figure_bytes, 7), to(figure_bytes);
    auto copy = [&] {
        std::memcpy(to.data(), from.data(), figure_bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    };
    std::vector<double> frames, copies;
    std::chrono::duration<double, std::milli> wall{0};
    bool frame_first = true;
    for (auto _ : state) {
        if (figure_bytes && !frame_first) copies.push_back(CpuSeconds(copy));
        const auto start = std::chrono::steady_clock::now();
        frames.push_back(CpuSeconds([&] { frame.Draw(); }));
        wall += std::chrono::steady_clock::now() - start;
        if (figure_bytes && frame_first) copies.push_back(CpuSeconds(copy));
        frame_first = !frame_first;
    }
    Options::ResetToDefaults();
    const double ms = 1e3 * bench::Quantile(frames, 0.5);
    state.counters["cells"] = frame.cells();
    state.counters["sprites"] = frame.sprites();
    state.counters["ms_per_frame"] = ms;
    state.counters["wall_ms_per_frame"] =
        wall.count() / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["tick_percent"] = 100.0 * ms / kTickMs;
    if (figure_bytes) {
        const double copy_ms = 1e3 * bench::Quantile(copies, 0.5);
        state.counters["figure_bytes"] = static_cast<double>(figure_bytes);
        state.counters["memcpy_ms"] = copy_ms;
        state.counters["over_memcpy"] = ms / copy_ms;
    }
}

void Town(benchmark::State& state) {
    static const MapFile map = (TheData(), TownMap());
    DrawFrames(state, map, 24, 20, Crowd::kNone);
}
void Dense(benchmark::State& state) {
    static const MapFile map = DenseMap();
    DrawFrames(state, map, 32, 32, Crowd::kNone);
}
void DenseWithFigures(benchmark::State& state) {
    static const MapFile map = DenseMap();
    DrawFrames(state, map, 32, 32, Crowd::kFigures);
}
void DenseWithEffects(benchmark::State& state) {
    static const MapFile map = DenseMap();
    DrawFrames(state, map, 32, 32, Crowd::kEffects);
}

}  // namespace

// Arguments: the colour depth, and the transparency pass (the option) off or on.
BENCHMARK(Town)->ArgsProduct({{16, 32}, {1}})->Unit(benchmark::kMillisecond);
BENCHMARK(Dense)->ArgsProduct({{16, 32}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(DenseWithFigures)->ArgsProduct({{16, 32}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(DenseWithEffects)->ArgsProduct({{16, 32}, {1}})->Unit(benchmark::kMillisecond);
