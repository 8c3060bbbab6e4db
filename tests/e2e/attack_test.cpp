// Attack mode in the demonstration as a player uses it: with the whole
// party selected, a click on the attack icon and then on the wolf that
// waits south of the gate has the party walk up to it and strike, and the
// console tells of the blows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/harness.h"
#include "e2e/openingscene.h"
#include "e2e/screenwait.h"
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
constexpr Box kAttackIcon{12, 397, 32, 32};
constexpr Box kConsoleFoot{200, 432, 240, 28};
constexpr Point kNeutral{320, 420};

struct Outcome {
    bool town = false, attack_mode = false, struck = false, left_entry = false;
};
Outcome outcome;

using e2e::Near;

double Changed(const e2e::XwdImage& a, const e2e::XwdImage& b, const Box& box) {
    return e2e::ChangedShare(a, b, origin_x, origin_y, box, 2);
}

// The box where a figure standing on the cell is drawn.
Box FigureBox(Point cell) {
    const Point anchor = AnchorOf(cell);
    return {anchor.x - 8, anchor.y - 30, 17, 31};
}

std::string ShotPath(const std::string& name) { return running_in->Path(name + ".xwd"); }

void Click(const std::string& display, Point p) { e2e::Click(display, origin_x + p.x, origin_y + p.y); }

void AttackTheWolf(const std::string& display) {
    e2e::XwdImage town;
    outcome.town = e2e::PlayToTheGreeting(display, *running_in, &origin_x, &origin_y, &town);
    if (!outcome.town) return;
    // The picture the blows are told against: the town once its welcome has
    // been shown.
    e2e::XwdImage settled = town;
    e2e::ScreenshotOnceStill(display, ShotPath("settled"), origin_x, origin_y, &settled, kConsoleFoot);

    Click(display, {kAttackIcon.x + kAttackIcon.w / 2, kAttackIcon.y + kAttackIcon.h / 2});
    e2e::MovePointer(display, origin_x + kNeutral.x, origin_y + kNeutral.y);
    outcome.attack_mode = e2e::ScreenshotUntil(
        display, ShotPath("attack-mode"),
        [&](const e2e::XwdImage& shot) { return Changed(settled, shot, kAttackIcon) > 0.1; }, 25);
    if (!outcome.attack_mode) return;

    // The ring at a character's feet, around its square's anchor, is what
    // the pointer finds it by.
    Click(display, AnchorOf(kWolfCell));
    e2e::MovePointer(display, origin_x + kNeutral.x, origin_y + kNeutral.y);
    e2e::XwdImage fight;
    outcome.struck = e2e::ScreenshotUntil(
        display, ShotPath("fight"),
        [&](const e2e::XwdImage& shot) { return Changed(settled, shot, kConsoleFoot) > 0.02; }, 150, &fight);
    outcome.left_entry = Changed(settled, fight, FigureBox(e2e::kTownEntryCell)) > 0.2;
    AltKey(display, "x");
    constexpr Box kQuestion{160, 184, 320, 112};
    e2e::ScreenshotUntil(
        display, ShotPath("exit"), [&](const e2e::XwdImage& shot) { return Changed(fight, shot, kQuestion) > 0.3; },
        50);
    e2e::SendKeys(display, "y");
}

using AttackTest = e2e::XServerTest;

TEST_F(AttackTest, InAttackModeAClickOnTheWolfHasThePartyWalkUpAndStrike) {
    ASSERT_TRUE(sandbox_.MakeDemonstrationData());
    sandbox_.WriteWindowedConfig();
    running_in = &sandbox_;
    outcome = Outcome{};
    const e2e::RunResult r = sandbox_.Run({"-q"}, Display(), 120.0, AttackTheWolf);
    EXPECT_FALSE(r.timed_out);
    ASSERT_TRUE(outcome.town);
    EXPECT_TRUE(outcome.attack_mode) << "the attack icon did not go down";
    EXPECT_TRUE(outcome.struck) << "the console told of no blow";
    EXPECT_TRUE(outcome.left_entry) << "the party did not leave the gate";
}

}  // namespace
