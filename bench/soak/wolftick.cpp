// What a game tick costs per wolf on the map: the soak's game (its play
// script, its party fighting on its own) with packs of different sizes
// spread over the town, most of each pack far from the party.
//
//   wolftick [--data DIR] [--wolves 16,64,256,1024] [--repetitions R]
//            [--settle T] [--ticks T] [--seed S]
//
// Each run starts a new game with one pack size and the same seed, plays
// --settle ticks untimed (the wolves near the party find it, the fight
// starts) and then times --ticks ticks, each game tick alone by the
// thread's CPU clock (a tick that another process preempted does not look
// slow; the frames are drawn as in the soak but not timed). A run's figure
// is the median of its ticks. The pack sizes take turns: each repetition
// runs every size once, the first size moving on by one each time, so
// that a machine growing busier or a warmer cache favours none of them.
//
// Prints, per pack size, the minimum, median and maximum over the
// repetitions of the tick's CPU time and of that time per wolf, the worst
// single tick, and the load average before and after. Exit status 1 on a
// script error.
#include <allegro.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/soak/director.h"
#include "bench/soak/headless_program.h"
#include "bench/soak/setup.h"
#include "bench/thread_clock.h"
#include "game/game.h"
#include "support/random.h"
#include "t2dlgs/gamestart.h"
#include "tamrel2/mainloop.h"

namespace {

// Rarely enough that no run of this length sees the weather change.
constexpr int32_t kWeatherEvery = 1000000;

struct Settings {
    std::string data_dir;
    std::vector<int32_t> wolves{16, 64, 256, 1024};
    int32_t repetitions = 5;
    int32_t settle = 1000;
    int32_t ticks = 500;
    uint32_t seed = 1;
};

bool ParseCounts(const std::string& text, std::vector<int32_t>* counts) {
    counts->clear();
    std::stringstream list(text);
    for (std::string item; std::getline(list, item, ',');) {
        const int32_t n = std::stoi(item);
        if (n <= 0) return false;
        counts->push_back(n);
    }
    return !counts->empty();
}

bool ParseSettings(int argc, char** argv, Settings* settings) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i], value = argv[i + 1];
        if (name == "--data") settings->data_dir = value + "/";
        else if (name == "--wolves") {
            if (!ParseCounts(value, &settings->wolves)) return false;
        } else if (name == "--repetitions") settings->repetitions = std::stoi(value);
        else if (name == "--settle") settings->settle = std::stoi(value);
        else if (name == "--ticks") settings->ticks = std::stoi(value);
        else if (name == "--seed") settings->seed = static_cast<uint32_t>(std::stoul(value));
        else return false;
    }
    return argc % 2 == 1 && settings->repetitions > 0 && settings->settle >= 0 && settings->ticks > 0;
}

// The game's tick alone is timed; polling, commands and drawing run as
// the program runs them.
class TickTimer : public FrameHost {
public:
    void PollInput() override { CurrentGameFrame().PollInput(); }
    int HandleCommand() override { return CurrentGameFrame().HandleCommand(); }
    void Tick() override {
        const double start = bench::ThreadMicros();
        CurrentGameFrame().Tick();
        if (timing_) micros_.push_back(bench::ThreadMicros() - start);
    }
    void Draw() override { CurrentGameFrame().Draw(); }
    void StartTiming() { timing_ = true; }
    const std::vector<double>& micros() const { return micros_; }

private:
    bool timing_ = false;
    std::vector<double> micros_;
};

struct Run {
    double median_micros = 0;
    double worst_micros = 0;
};

// A new game with `wolves` wolves on the town, played and timed.
Run PlayWith(const Settings& settings, HeadlessProgram& program, int32_t wolves) {
    RandomSource::Seed(settings.seed);
    CreateGame();
    SoakDirector director(kWeatherEvery, wolves);
    TickTimer timer;
    if (CurrentGame()) director.Prepare(*CurrentGame());
    for (int32_t tick = 1; tick <= settings.settle + settings.ticks && CurrentGame(); ++tick) {
        if (tick == settings.settle + 1) timer.StartTiming();
        director.BeforeTick(*CurrentGame(), tick);
        program.StepClock();
        RunFrame(timer);
        director.AfterTick(*CurrentGame());
    }
    EndCurrentGame();
    const std::vector<double>& micros = timer.micros();
    return Run{bench::Quantile(micros, 0.5), micros.empty() ? 0 : *std::max_element(micros.begin(), micros.end())};
}

std::string LoadAverage() {
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) != 3) return "unknown";
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f", load[0], load[1], load[2]);
    return text;
}

struct Spread {
    double min, median, max;
};

Spread SpreadOf(const std::vector<double>& values) {
    return Spread{bench::Quantile(values, 0), bench::Quantile(values, 0.5), bench::Quantile(values, 1)};
}

void PrintTable(const Settings& settings, const std::map<int32_t, std::vector<Run>>& runs) {
    std::printf("%d repetitions of %d timed ticks after %d ticks of settling; thread CPU time\n",
                settings.repetitions, settings.ticks, settings.settle);
    std::printf("%7s  %26s  %26s  %10s\n", "wolves", "tick ms min/median/max", "us per wolf min/median/max",
                "worst ms");
    for (const auto& [wolves, list] : runs) {
        std::vector<double> ticks, per_wolf;
        double worst = 0;
        for (const Run& run : list) {
            ticks.push_back(run.median_micros / 1000);
            per_wolf.push_back(run.median_micros / wolves);
            worst = std::max(worst, run.worst_micros / 1000);
        }
        const Spread t = SpreadOf(ticks), w = SpreadOf(per_wolf);
        std::printf("%7d  %8.3f %8.3f %8.3f  %8.2f %8.2f %8.2f  %10.3f\n", wolves, t.min, t.median, t.max, w.min,
                    w.median, w.max, worst);
    }
}

}  // namespace

int main(int argc, char** argv) {
    Settings settings;
    if (!ParseSettings(argc, argv, &settings)) {
        std::fprintf(stderr,
                     "usage: wolftick [--data DIR] [--wolves N,N,...] [--repetitions R] [--settle T] [--ticks T] "
                     "[--seed S]\n");
        return 2;
    }
    const bool own_data = settings.data_dir.empty();
    if (own_data) settings.data_dir = MakeScratchDir("data");
    if (settings.data_dir.empty() || (own_data && !MakeDemonstrationData(settings.data_dir))) {
        std::fprintf(stderr, "wolftick: could not make the demonstration data\n");
        return 2;
    }
    const std::string script = SoakScript();
    if (script.empty()) {
        std::fprintf(stderr, "wolftick: could not read the soak's play script, soak.lua\n");
        return 2;
    }
    int32_t script_errors = 0;
    {
        HeadlessProgram program(settings.data_dir, [&script](int32_t n, std::string* text) {
            if (n == kCharacterClassesChunk) *text += "\n" + script;
        });
        std::printf("load average before: %s\n", LoadAverage().c_str());
        std::map<int32_t, std::vector<Run>> runs;
        const size_t sizes = settings.wolves.size();
        for (int32_t r = 0; r < settings.repetitions; ++r)
            for (size_t k = 0; k < sizes; ++k) {
                const int32_t wolves = settings.wolves[(k + static_cast<size_t>(r)) % sizes];
                runs[wolves].push_back(PlayWith(settings, program, wolves));
            }
        std::printf("load average after: %s\n", LoadAverage().c_str());
        PrintTable(settings, runs);
        script_errors = program.script_errors();
    }
    if (own_data) std::filesystem::remove_all(settings.data_dir);
    if (script_errors > 0) std::printf("FAULT: %d script errors\n", script_errors);
    return script_errors > 0 ? 1 : 0;
}
