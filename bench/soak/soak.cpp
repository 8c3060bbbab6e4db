// The soak: a long headless run of the demonstration game with one seeded
// random source. New game, then every tick one game tick and one frame
// drawn into the memory screen, while the party fights on its own (the
// script of soak.lua, run with the character classes), wolves keep coming
// onto the meadow and roam, villagers stroll, arrows, daggers and spells
// fly, and the weather and the hour change on a schedule.
//
//   soak [--ticks N] [--data DIR] [--seed S] [--round-trips K]
//        [--weather-every T] [--growth-limit-kib L] [--pictures DIR]
//        [--wolves W]
//
// Without --data the demonstration data is made into a scratch directory
// first. At K points along the run the game is saved, loaded in place of
// itself and saved again, and the two saves must hold the same bytes.
// Resident memory is sampled along the run; during its last quarter it may
// rise by at most L KiB above the highest it was before (default 256; a
// negative L turns the check off, as under the address sanitizer, whose
// quarantine of freed memory grows on purpose).
//
// --wolves keeps W wolves on the town (default 4, which come one at a time
// onto the meadow); a larger pack is spread over the whole town at once.
//
// With --pictures, the screen is written to DIR/tick-<n>.png before each
// round trip, to look at.
//
// Prints the tick and frame times (median and worst, the thread's CPU time), the memory at start
// and end and the sampled curve, and what happened (missiles, wolves,
// weather). Exit status 1 when two saves differ, the memory kept growing, a
// script failed, or the run did not fight, shoot or change the weather.
#include <allegro.h>
#include <loadpng.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/soak/director.h"
#include "bench/soak/figures.h"
#include "bench/soak/headless_program.h"
#include "bench/soak/setup.h"
#include "bench/thread_clock.h"
#include "game/game.h"
#include "game/itemmngr.h"
#include "game/savegame.h"
#include "support/random.h"
#include "support/wholefile.h"
#include "t2dlgs/gamestart.h"
#include "tamrel2/mainloop.h"

namespace {

constexpr int32_t kMemorySamples = 100;

struct Settings {
    int32_t ticks = 100000;
    std::string data_dir;
    uint32_t seed = 1;
    int32_t round_trips = 5;
    int32_t weather_every = 2000;
    int64_t growth_limit_kib = 256;
    std::string pictures_dir;
    int32_t wolves = kMeadowWolves;
};

bool ParseSettings(int argc, char** argv, Settings* settings) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i], value = argv[i + 1];
        if (name == "--ticks") settings->ticks = std::stoi(value);
        else if (name == "--data") settings->data_dir = value + "/";
        else if (name == "--seed") settings->seed = static_cast<uint32_t>(std::stoul(value));
        else if (name == "--round-trips") settings->round_trips = std::stoi(value);
        else if (name == "--weather-every") settings->weather_every = std::stoi(value);
        else if (name == "--growth-limit-kib") settings->growth_limit_kib = std::stoll(value);
        else if (name == "--pictures") settings->pictures_dir = value + "/";
        else if (name == "--wolves") settings->wolves = std::stoi(value);
        else return false;
    }
    return argc % 2 == 1 && settings->ticks > 0 && settings->weather_every >= kShortestWeatherPeriod &&
           settings->wolves >= 0;
}

// Each game tick and each drawing of the running game, timed by the
// thread's CPU clock: on a busy machine, time spent preempted is not the
// game's.
class TimedFrame : public FrameHost {
public:
    explicit TimedFrame(int32_t ticks) : tick_ms_(ticks), frame_ms_(ticks) {}
    void PollInput() override { CurrentGameFrame().PollInput(); }
    int HandleCommand() override { return CurrentGameFrame().HandleCommand(); }
    void Tick() override { tick_ms_.Add(Timed([] { CurrentGameFrame().Tick(); })); }
    void Draw() override { frame_ms_.Add(Timed([] { CurrentGameFrame().Draw(); })); }
    const Durations& tick_ms() const { return tick_ms_; }
    const Durations& frame_ms() const { return frame_ms_; }

private:
    template <class Step>
    static double Timed(Step step) {
        const double start = bench::ThreadMicros();
        step();
        return (bench::ThreadMicros() - start) / 1000;
    }
    Durations tick_ms_;
    Durations frame_ms_;
};

std::vector<uint8_t> SavedBytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!SaveGame(*CurrentGame(), path, "soak") || ReadWholeFile(path.c_str(), &bytes) != WholeFile::kRead) return {};
    return bytes;
}

// Save, load in place of the running game, save again: the same bytes.
bool RoundTrip(const std::string& dir, int32_t tick) {
    const std::string first_path = dir + "first.sav", second_path = dir + "second.sav";
    const std::vector<uint8_t> first = SavedBytes(first_path);
    const bool loaded = !first.empty() && LoadGame(first_path) == LoadOutcome::kLoaded;
    const std::vector<uint8_t> second = loaded ? SavedBytes(second_path) : std::vector<uint8_t>{};
    const bool same = loaded && first == second;
    // Kept for a look at what changed.
    if (loaded && !same) {
        const std::string kept = "soak-differ-" + std::to_string(tick);
        std::filesystem::copy_file(first_path, kept + "-first.sav", std::filesystem::copy_options::overwrite_existing);
        std::filesystem::copy_file(second_path, kept + "-second.sav",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    std::printf("round trip at tick %d: %zu bytes, %s\n", tick, first.size(),
                !loaded ? "not loaded" : same ? "same bytes" : "bytes differ");
    std::remove(first_path.c_str());
    std::remove(second_path.c_str());
    return same;
}

// The memory screen: what the last frame presented.
void SavePicture(const std::string& dir, int32_t tick) {
    const std::string path = dir + "tick-" + std::to_string(tick) + ".png";
    if (save_png(path.c_str(), screen, nullptr) != 0) std::fprintf(stderr, "soak: could not write %s\n", path.c_str());
}

bool IsRoundTripTick(const Settings& settings, int32_t tick) {
    if (settings.round_trips <= 0) return false;
    const int32_t every = settings.ticks / settings.round_trips;
    return every > 0 && tick % every == every / 2;
}

void PrintFigures(const TimedFrame& frame, const MemoryCurve& memory) {
    std::printf("ticks %d: tick CPU time median %.3f ms, worst %.3f ms\n", frame.tick_ms().Count(),
                frame.tick_ms().Median(), frame.tick_ms().Worst());
    std::printf("frames %d: frame CPU time median %.3f ms, worst %.3f ms\n", frame.frame_ms().Count(),
                frame.frame_ms().Median(), frame.frame_ms().Worst());
    const auto& samples = memory.samples();
    std::printf("resident memory: start %lld KiB, end %lld KiB, last quarter's rise above the earlier highest %lld KiB\n",
                static_cast<long long>(samples.front().kib), static_cast<long long>(samples.back().kib),
                static_cast<long long>(memory.LastQuarterGrowthKiB()));
    std::printf("memory curve (tick KiB):");
    for (const MemorySample& s : samples) std::printf(" %d:%lld", s.tick, static_cast<long long>(s.kib));
    std::printf("\n");
}

void PrintActivity(const Activity& a, int32_t heroes, int32_t ticks) {
    std::printf("missiles: %.2f in flight on average, %d at most; ticks in flight by missile record:",
                static_cast<double>(a.missile_ticks) / ticks, a.most_missiles);
    for (const auto& [record, count] : a.missile_ticks_by_kind) std::printf(" %d:%lld", record, static_cast<long long>(count));
    std::printf("\n");
    std::printf("wolves: %d sent, %d killed; heroes standing at the end: %d\n", a.wolves_sent, a.wolves_killed,
                heroes);
    std::printf("weather: %d changes; ticks of rain %d, of snow %d, of storm %d\n", a.weather_changes, a.rain_ticks,
                a.snow_ticks, a.storm_ticks);
}

// One frame: the clock's period, the tick it makes due and the drawing.
void RunTick(HeadlessProgram& program, TimedFrame& frame, int32_t tick, SoakDirector& director) {
    director.BeforeTick(*CurrentGame(), tick);
    program.StepClock();
    RunFrame(frame);
    director.AfterTick(*CurrentGame());
}

struct Outcome {
    bool saves_same = true;
    bool memory_steady = true;
    bool scripts_clean = true;
    bool lively = true;
};

Outcome Soak(const Settings& settings, HeadlessProgram& program, const std::string& scratch) {
    TimedFrame frame(settings.ticks);
    MemoryCurve memory(kMemorySamples + 2);
    SoakDirector director(settings.weather_every, settings.wolves);
    Outcome outcome;
    RandomSource::Seed(settings.seed);
    CreateGame();
    if (CurrentGame()) director.Prepare(*CurrentGame());
    const int32_t sample_every = std::max(1, settings.ticks / kMemorySamples);
    memory.Sample(0);
    for (int32_t tick = 1; tick <= settings.ticks && CurrentGame(); ++tick) {
        RunTick(program, frame, tick, director);
        if (IsRoundTripTick(settings, tick)) {
            if (!settings.pictures_dir.empty()) SavePicture(settings.pictures_dir, tick);
            if (!RoundTrip(scratch, tick)) outcome.saves_same = false;
        }
        if (tick % sample_every == 0) memory.Sample(tick);
    }
    const int32_t heroes = CurrentGame() ? CurrentGame()->Items()->Party().Count() : 0;
    const Activity& activity = director.activity();
    PrintFigures(frame, memory);
    PrintActivity(activity, heroes, settings.ticks);
    outcome.memory_steady = settings.growth_limit_kib < 0 || memory.LastQuarterGrowthKiB() <= settings.growth_limit_kib;
    outcome.scripts_clean = program.script_errors() == 0;
    outcome.lively = CurrentGame() && activity.most_missiles > 0 && activity.wolves_killed > 0 &&
                     activity.weather_changes > 0;
    return outcome;
}

bool Report(const Outcome& outcome, int32_t script_errors) {
    if (!outcome.saves_same) std::printf("FAULT: a save loaded and saved again gave other bytes\n");
    if (!outcome.memory_steady) std::printf("FAULT: resident memory kept growing\n");
    if (!outcome.scripts_clean) std::printf("FAULT: %d script errors\n", script_errors);
    if (!outcome.lively) std::printf("FAULT: the run did not fight, shoot or change the weather\n");
    const bool good = outcome.saves_same && outcome.memory_steady && outcome.scripts_clean && outcome.lively;
    std::printf("%s\n", good ? "soak passed" : "soak failed");
    return good;
}

}  // namespace

int main(int argc, char** argv) {
    Settings settings;
    if (!ParseSettings(argc, argv, &settings)) {
        std::fprintf(stderr,
                     "usage: soak [--ticks N] [--data DIR] [--seed S] [--round-trips K] [--weather-every T] "
                     "[--growth-limit-kib L] [--pictures DIR] [--wolves W]\n");
        return 2;
    }
    const std::string scratch = MakeScratchDir("saves");
    const bool own_data = settings.data_dir.empty();
    if (own_data) settings.data_dir = MakeScratchDir("data");
    if (scratch.empty() || settings.data_dir.empty() || (own_data && !MakeDemonstrationData(settings.data_dir))) {
        std::fprintf(stderr, "soak: could not make the scratch directories or the demonstration data\n");
        return 2;
    }
    const std::string script = SoakScript();
    if (script.empty()) {
        std::fprintf(stderr, "soak: could not read its play script, soak.lua\n");
        return 2;
    }
    bool good = false;
    {
        HeadlessProgram program(settings.data_dir, [&script](int32_t n, std::string* text) {
            if (n == kCharacterClassesChunk) *text += "\n" + script;
        });
        const Outcome outcome = Soak(settings, program, scratch);
        good = Report(outcome, program.script_errors());
    }
    std::filesystem::remove_all(scratch);
    if (own_data) std::filesystem::remove_all(settings.data_dir);
    return good ? 0 : 1;
}
