// A fire bolt in the demonstration: Odo casts Fire bolt at the wolf on the
// meadow, the bolt is seen on its way, and once it lands the console tells
// that it burnt the wolf, whose hit points went down. The bolt is in the air
// for well under a second; the probe program casts with the game's ticks in
// its own hands and holds two frames of the flight, a few ticks apart,
// until each is taken.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "e2e/screenwait.h"
#include "e2e/startquestion.h"
#include "e2e/xserver_test.h"
#include "e2e/townview.h"
#include "e2e/xwd.h"

namespace {

using e2e::Point;

const e2e::Sandbox* running_in = nullptr;
int origin_x = 0, origin_y = 0;

constexpr int kBand = 10;
constexpr int kSamples = 24;

// What the probe showed and told.
struct Flight {
    bool first = false, second = false, told = false;
    Point caster{-1, -1}, wolf{-1, -1};
    int lift = 0;
    e2e::XwdImage early, later;
    std::vector<std::string> console;
    int hp_before = -1, hp_after = -1;
};
Flight flight;

std::string ShotPath(const std::string& name) { return running_in->Path(name + ".xwd"); }

// The words after "<word> <next>" on the probe's lines, as numbers.
std::vector<int> NumbersAfter(const std::string& out, const std::string& word, const std::string& next) {
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string w, n;
        if (!(words >> w >> n) || w != word || n != next) continue;
        std::vector<int> numbers;
        for (int v; words >> v;) numbers.push_back(v);
        return numbers;
    }
    return {};
}

std::vector<std::string> ConsoleLinesIn(const std::string& out) {
    std::vector<std::string> console;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("console ", 0) == 0) console.push_back(line.substr(8));
    return console;
}

// A frame the probe holds is taken once the screen has caught up with it.
bool TakeHeldFrame(const std::string& display, const std::string& name, e2e::XwdImage* taken) {
    return e2e::ScreenshotOnceStill(display, ShotPath(name), origin_x, origin_y, taken);
}

void WatchTheFlight(const std::string& display) {
    if (!e2e::AnswerReportQuestion(display, ShotPath("report-question"), &origin_x, &origin_y)) return;
    if (!e2e::WaitForOutput(*running_in, "bolt first", 180)) return;
    const std::string out = running_in->ReadFile(".stdout");
    const std::vector<int> caster = NumbersAfter(out, "caster", "at"), wolf = NumbersAfter(out, "wolf", "at"),
                           lift = NumbersAfter(out, "bolt", "lift");
    if (caster.size() == 2) flight.caster = {caster[0], caster[1]};
    if (wolf.size() == 2) flight.wolf = {wolf[0], wolf[1]};
    if (lift.size() == 1) flight.lift = lift[0];
    flight.first = TakeHeldFrame(display, "bolt-early", &flight.early);
    e2e::SendKeys(display, "space");
    if (!e2e::WaitForOutput(*running_in, "bolt second", 20)) return;
    flight.second = TakeHeldFrame(display, "bolt-later", &flight.later);
    e2e::SendKeys(display, "space");
    flight.told = e2e::WaitForOutput(*running_in, "bolt told", 60);
    const std::string told = running_in->ReadFile(".stdout");
    flight.console = ConsoleLinesIn(told);
    const std::vector<int> hp = NumbersAfter(told, "wolf", "hp");
    if (hp.size() == 2) {
        flight.hp_before = hp[0];
        flight.hp_after = hp[1];
    }
}

// The bolt's flame: bright orange to yellow, which neither the meadow, the
// road nor the figures along the way are.
bool Flame(const e2e::Rgb& c) { return c.r >= 200 && c.g >= 100 && c.b <= 130 && c.r - c.b >= 110; }

// Where the flame is along the way from the caster to the wolf, lifted to
// the bolt's height: the mean share of the way (0 at the caster, 1 at the
// wolf) of the flame's pixels within a band around it; -1 without any.
double FlameAlongTheWay(const e2e::XwdImage& shot) {
    const double wx = flight.wolf.x - flight.caster.x, wy = flight.wolf.y - flight.caster.y;
    const double length = std::sqrt(wx * wx + wy * wy);
    double sum = 0;
    int count = 0;
    for (int k = 0; k <= kSamples; ++k) {
        const int x0 = flight.caster.x + static_cast<int>(wx * k / kSamples);
        const int y0 = flight.caster.y + static_cast<int>(wy * k / kSamples) - flight.lift;
        for (int y = y0 - kBand; y <= y0 + kBand; ++y)
            for (int x = x0 - 2; x <= x0 + 2; ++x) {
                if (!Flame(shot.At(origin_x + x, origin_y + y))) continue;
                sum += ((x - flight.caster.x) * wx + (y + flight.lift - flight.caster.y) * wy) / (length * length);
                ++count;
            }
    }
    return count ? sum / count : -1;
}

// The console cuts its lines to its width, each piece ending in the blank
// it was cut at: the pieces joined give the messages back.
bool Told(const std::vector<std::string>& lines, const std::string& message) {
    std::string text;
    for (const std::string& line : lines) text += line;
    return text.find(message) != std::string::npos;
}

using FireBoltTest = e2e::XServerTest;

TEST_F(FireBoltTest, OdosBoltIsSeenOnItsWayAndTheConsoleTellsThatItBurntTheWolf) {
    ASSERT_TRUE(sandbox_.MakeDemonstrationData());
    sandbox_.WriteWindowedConfig();
    running_in = &sandbox_;
    origin_x = origin_y = 0;
    flight = Flight{};
    const e2e::RunResult r = sandbox_.RunProgram(FIREBOLT_PROBE_BINARY, {}, Display(), 240.0, WatchTheFlight);
    ASSERT_FALSE(r.timed_out) << r.out;
    ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
    ASSERT_TRUE(flight.first) << "the first frame of the flight did not settle";
    ASSERT_TRUE(flight.second) << "the later frame of the flight did not settle";
    ASSERT_GE(flight.caster.x, 0);
    ASSERT_GE(flight.wolf.x, 0);
    ASSERT_GT(flight.lift, 0);
    // The flame is seen between the two figures in both pictures, further
    // on towards the wolf in the later one. (Its flickering light changes
    // the ground all around it from one picture to the next.)
    const double early = FlameAlongTheWay(flight.early), later = FlameAlongTheWay(flight.later);
    EXPECT_GT(early, 0.05) << "no flame on the way in the first picture";
    EXPECT_LT(later, 0.95) << "no flame on the way in the later picture";
    EXPECT_GT(later, early + 0.1) << "the flame did not move on towards the wolf";
    ASSERT_TRUE(flight.told);
    EXPECT_TRUE(Told(flight.console, "Odo hurls a bolt of fire.")) << ::testing::PrintToString(flight.console);
    EXPECT_TRUE(Told(flight.console, "The bolt of fire burns a wolf.")) << ::testing::PrintToString(flight.console);
    EXPECT_GT(flight.hp_before, 0);
    EXPECT_LT(flight.hp_after, flight.hp_before);
}

}  // namespace
