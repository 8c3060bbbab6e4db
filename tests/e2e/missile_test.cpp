// A shot in the demonstration. As a player makes it: Wren alone selected
// (key 2) steps out of her companions' way onto the meadow, then attack mode
// and a click on the wolf south of the gate, and the console tells of the
// shot. The arrow is in the air for well under a second, too short for
// pictures taken by polling to catch it surely; the probe program shoots the
// same way with the game's ticks in its own hands and holds two frames of
// the flight, a few ticks apart, until each is taken.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "e2e/openingscene.h"
#include "e2e/screenwait.h"
#include "e2e/startquestion.h"
#include "e2e/townview.h"
#include "e2e/xserver_test.h"
#include "e2e/xwd.h"

namespace {

using e2e::Point;
using e2e::Box;
using e2e::AnchorOf;
using e2e::AltKey;

const e2e::Sandbox* running_in = nullptr;
int origin_x = -1, origin_y = -1;

constexpr Point kWolfCell{3, 23};
// Clear of the others at the gate, three squares from the wolf.
constexpr Point kShootingCell{5, 20};
constexpr Box kAttackIcon{12, 397, 32, 32};
constexpr Box kConsoleFoot{200, 432, 240, 28};
constexpr Point kNeutral{320, 420};
// An arrow flies at two thirds of its archer's figure, 38 pixels above the
// ground; the band looked at runs along the way a little above and below.
constexpr int kFlightLift = 38;
constexpr int kBand = 10;
constexpr int kSamples = 24;

struct Outcome {
    bool town = false, selected = false, moved = false, attack_mode = false, reported = false;
};
Outcome outcome;

using e2e::Near;

double Changed(const e2e::XwdImage& a, const e2e::XwdImage& b, const Box& box) {
    return e2e::ChangedShare(a, b, origin_x, origin_y, box, 2);
}

std::string ShotPath(const std::string& name) { return running_in->Path(name + ".xwd"); }

void Click(const std::string& display, Point p) { e2e::Click(display, origin_x + p.x, origin_y + p.y); }

void Shoot(const std::string& display) {
    e2e::XwdImage town;
    outcome.town = e2e::PlayToTheGreeting(display, *running_in, &origin_x, &origin_y, &town);
    if (!outcome.town) return;
    e2e::XwdImage settled = town;
    e2e::ScreenshotOnceStill(display, ShotPath("settled"), origin_x, origin_y, &settled, kConsoleFoot);

    // Wren alone: the others' rings at the gate go out.
    e2e::SendKeys(display, "2");
    const Point gate = AnchorOf(e2e::kTownEntryCell);
    outcome.selected = e2e::ScreenshotUntil(
        display, ShotPath("wren"),
        [&](const e2e::XwdImage& shot) { return Changed(settled, shot, {gate.x - 16, gate.y - 8, 33, 17}) > 0.02; },
        25, &settled);
    if (!outcome.selected) return;
    Click(display, AnchorOf(kShootingCell));
    e2e::MovePointer(display, origin_x + kNeutral.x, origin_y + kNeutral.y);
    const Point spot = AnchorOf(kShootingCell);
    outcome.moved = e2e::ScreenshotUntil(
        display, ShotPath("moved"),
        [&](const e2e::XwdImage& shot) { return Changed(settled, shot, {spot.x - 8, spot.y - 30, 17, 31}) > 0.2; },
        100, &settled);
    if (!outcome.moved) return;
    // Until she stands still there.
    e2e::ScreenshotUntil(
        display, ShotPath("standing"),
        [&](const e2e::XwdImage& shot) {
            const bool still = Changed(settled, shot, {spot.x - 40, spot.y - 50, 81, 61}) == 0;
            settled = shot;
            return still;
        },
        50, &settled);
    Click(display, {kAttackIcon.x + kAttackIcon.w / 2, kAttackIcon.y + kAttackIcon.h / 2});
    e2e::MovePointer(display, origin_x + kNeutral.x, origin_y + kNeutral.y);
    outcome.attack_mode = e2e::ScreenshotUntil(
        display, ShotPath("attack-mode"),
        [&](const e2e::XwdImage& shot) { return Changed(settled, shot, kAttackIcon) > 0.1; }, 25, &settled);
    if (!outcome.attack_mode) return;

    Click(display, AnchorOf(kWolfCell));
    e2e::MovePointer(display, origin_x + kNeutral.x, origin_y + kNeutral.y);
    outcome.reported = e2e::ScreenshotUntil(
        display, ShotPath("told"), [&](const e2e::XwdImage& shot) { return Changed(settled, shot, kConsoleFoot) > 0.02; },
        150);
    e2e::XwdImage last;
    e2e::ScreenshotUntil(display, ShotPath("before-exit"), [](const e2e::XwdImage&) { return true; }, 1, &last);
    AltKey(display, "x");
    constexpr Box kQuestion{160, 184, 320, 112};
    e2e::ScreenshotUntil(
        display, ShotPath("exit"), [&](const e2e::XwdImage& shot) { return Changed(last, shot, kQuestion) > 0.3; },
        50);
    e2e::SendKeys(display, "y");
}

// What the probe showed and told.
struct Flight {
    bool first = false, second = false, told = false;
    Point archer{-1, -1}, wolf{-1, -1};
    e2e::XwdImage early, later;
    std::string console;
};
Flight flight;

Point PointAfter(const std::string& out, const std::string& word) {
    std::istringstream words(out);
    Point p{-1, -1};
    for (std::string w, next; words >> w;)
        if (w == word && words >> next && next == "at") words >> p.x >> p.y;
    return p;
}

std::string ConsoleLineIn(const std::string& out) {
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("console ", 0) == 0) return line.substr(8);
    return {};
}

// A frame the probe holds is taken once the screen has caught up with it.
bool TakeHeldFrame(const std::string& display, const std::string& name, e2e::XwdImage* taken) {
    return e2e::ScreenshotOnceStill(display, ShotPath(name), origin_x, origin_y, taken);
}

void WatchTheFlight(const std::string& display) {
    if (!e2e::AnswerReportQuestion(display, ShotPath("report-question"), &origin_x, &origin_y)) return;
    if (!e2e::WaitForOutput(*running_in, "arrow first", 180)) return;
    const std::string out = running_in->ReadFile(".stdout");
    flight.archer = PointAfter(out, "archer");
    flight.wolf = PointAfter(out, "wolf");
    flight.first = TakeHeldFrame(display, "flight-early", &flight.early);
    e2e::SendKeys(display, "space");
    if (!e2e::WaitForOutput(*running_in, "arrow second", 20)) return;
    flight.second = TakeHeldFrame(display, "flight-later", &flight.later);
    e2e::SendKeys(display, "space");
    flight.told = e2e::WaitForOutput(*running_in, "shot told", 60);
    flight.console = ConsoleLineIn(running_in->ReadFile(".stdout"));
}

// The samples of the way from the archer to the wolf, leaving out the ends
// where the two figures stand: how many of them differ between the pictures.
int DifferingAlongTheWay(const e2e::XwdImage& a, const e2e::XwdImage& b) {
    const Point from = flight.archer, to = flight.wolf;
    int count = 0;
    for (int k = 6; k <= kSamples - 6; ++k) {
        const int x = from.x + (to.x - from.x) * k / kSamples;
        const int y = from.y + (to.y - from.y) * k / kSamples - kFlightLift;
        count += Changed(a, b, {x - 3, y - kBand, 7, 2 * kBand}) > 0.05;
    }
    return count;
}

using MissileFlightTest = e2e::XServerTest;

TEST_F(MissileFlightTest, WrenShootsTheWolfAPlayerClicksAndTheConsoleTellsOfTheShot) {
    ASSERT_TRUE(sandbox_.MakeDemonstrationData());
    sandbox_.WriteWindowedConfig();
    running_in = &sandbox_;
    outcome = Outcome{};
    const e2e::RunResult r = sandbox_.Run({"-q"}, Display(), 120.0, Shoot);
    EXPECT_FALSE(r.timed_out);
    ASSERT_TRUE(outcome.town);
    ASSERT_TRUE(outcome.selected) << "key 2 selected no one";
    ASSERT_TRUE(outcome.moved) << "Wren did not step onto the meadow";
    ASSERT_TRUE(outcome.attack_mode) << "the attack icon did not go down";
    EXPECT_TRUE(outcome.reported) << "the console told of no shot";
}

TEST_F(MissileFlightTest, WrensArrowIsSeenOnItsWayToTheWolfAndTheConsoleTellsOfTheShot) {
    ASSERT_TRUE(sandbox_.MakeDemonstrationData());
    sandbox_.WriteWindowedConfig();
    running_in = &sandbox_;
    origin_x = origin_y = 0;
    flight = Flight{};
    const e2e::RunResult r = sandbox_.RunProgram(ARROW_PROBE_BINARY, {}, Display(), 240.0, WatchTheFlight);
    ASSERT_FALSE(r.timed_out) << r.out;
    ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
    ASSERT_TRUE(flight.first) << "the first frame of the flight did not settle";
    ASSERT_TRUE(flight.second) << "the later frame of the flight did not settle";
    ASSERT_GE(flight.archer.x, 0);
    ASSERT_GE(flight.wolf.x, 0);
    // The arrow moved on along the way between the pictures: somewhere
    // between the two figures they differ, but not along the whole way (the
    // view stood still).
    const int differing = DifferingAlongTheWay(flight.early, flight.later);
    EXPECT_GE(differing, 1) << "the pictures agree all along the way";
    EXPECT_LE(differing, 6) << "the whole way changed";
    EXPECT_TRUE(flight.told);
    EXPECT_TRUE(flight.console.rfind("Wren hits", 0) == 0 || flight.console == "Wren misses") << flight.console;
}

}  // namespace
