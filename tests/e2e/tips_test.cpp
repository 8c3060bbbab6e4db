// The tip of the day as a player meets it, under a real X server: the
// program starts with the tips on and shows the first tip over the title
// screen; Next shows another page; the check box unchecked and Close write
// the option off into the configuration file; New game then starts the
// game as ever.
//
// Every step's screenshot stays in the sandbox (NN-step.xwd).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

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

// The tip dialog, 480 x 360 about the middle of the 640 x 480 picture: the
// page, its title above it, the check box and the row of buttons.
constexpr Box kPage{96, 96, 448, 248};
constexpr Box kPageTitle{96, 78, 200, 12};
constexpr Point kCheckBox{100, 362};
constexpr Point kNext{320, 384};
constexpr Point kClose{460, 384};
constexpr int kSeenGrassX = 423, kSeenGrassY = 145;

const e2e::Sandbox* running_in = nullptr;
int origin_x = 0, origin_y = 0;
int step = 0;

struct Outcome {
    bool tip_shown = false, next_page = false, option_written = false, town = false;
};
Outcome outcome;

// The tips' text colour.
bool IsTipInk(const e2e::Rgb& c) { return c.r > 220 && c.g > 220 && c.b < 160; }

int Count(const e2e::XwdImage& shot, const Box& box, bool (*is)(const e2e::Rgb&)) {
    return shot.Count(origin_x + box.x, origin_y + box.y, box.w, box.h, is);
}

// The share of the box's pixels that differ between the two pictures.
double Changed(const e2e::XwdImage& a, const e2e::XwdImage& b, const Box& box) {
    return e2e::ChangedShare(a, b, origin_x, origin_y, box, 2, e2e::Likeness::kExact);
}

std::string ShotPath(const std::string& name) {
    ++step;
    return running_in->Path((step < 10 ? "0" : "") + std::to_string(step) + "-" + name + ".xwd");
}

void ClickAt(const std::string& display, Point p) { e2e::Click(display, origin_x + p.x, origin_y + p.y); }

// What the program wrote, as it writes it: at once when the dialog closes.
bool ConfigSays(const std::string& line) {
    for (int look = 0; look < 50; ++look) {
        if (running_in->ReadFile("tamrel2.cfg").find(line + "\n") != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
}

void PageThroughTheTips(const std::string& display) {
    if (!e2e::AnswerReportQuestion(display, ShotPath("report-question"), &origin_x, &origin_y)) return;
    e2e::XwdImage first;
    outcome.tip_shown = e2e::ScreenshotUntil(
        display, ShotPath("first-tip"),
        [](const e2e::XwdImage& shot) { return Count(shot, kPage, IsTipInk) > 300 && Count(shot, kPageTitle, IsTipInk) > 20; },
        100, &first);
    if (!outcome.tip_shown) return;
    ClickAt(display, kNext);
    e2e::XwdImage next;
    outcome.next_page = e2e::ScreenshotUntil(
        display, ShotPath("next-tip"),
        [&first](const e2e::XwdImage& shot) {
            return Changed(first, shot, kPage) > 0.01 && Changed(first, shot, kPageTitle) > 0.02 &&
                   Count(shot, kPage, IsTipInk) > 300;
        },
        50, &next);
    ClickAt(display, kCheckBox);
    ClickAt(display, kClose);
    outcome.option_written = ConfigSays("show_tips_at_startup = 0");
    // The title menu, then New game until the town is drawn.
    e2e::MovePointer(display, origin_x + 320, origin_y + 470);
    const bool title = e2e::ScreenshotUntil(
        display, ShotPath("title"),
        [&next](const e2e::XwdImage& shot) {
            const e2e::Rgb board = shot.At(origin_x + 200, origin_y + 340);
            return board.r + board.g + board.b > 60 && Changed(next, shot, kPage) > 0.3;
        },
        100);
    if (!title) return;
    e2e::SendKeys(display, "n");
    e2e::XwdImage town;
    outcome.town = e2e::ScreenshotUntil(
        display, ShotPath("town"),
        [](const e2e::XwdImage& shot) {
            const e2e::Rgb grass = shot.At(origin_x + kSeenGrassX, origin_y + kSeenGrassY);
            return grass.g > grass.r + 20 && grass.g > grass.b + 20;
        },
        150, &town);
    // The opening scene plays out before the party is the player's again.
    outcome.town = outcome.town && e2e::WaitForTheGreeting(display, origin_x, origin_y, ShotPath("greeting"), &town);
    e2e::SendKeys(display, "alt+x");
    e2e::ScreenshotUntil(
        display, ShotPath("exit-question"),
        [&town](const e2e::XwdImage& shot) { return Changed(town, shot, Box{160, 184, 320, 112}) > 0.3; }, 50);
    e2e::SendKeys(display, "y");
}

using TipsTest = e2e::XServerTest;

TEST_F(TipsTest, TheTipShowsAtStartNextPagesOnAndTheCheckBoxTurnsItOff) {
    ASSERT_TRUE(sandbox_.MakeDemonstrationData());
    sandbox_.WriteWindowedConfig(32, true);
    running_in = &sandbox_;
    outcome = Outcome{};
    step = 0;
    const e2e::RunResult r = sandbox_.Run({"-q"}, Display(), 120.0, PageThroughTheTips);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_TRUE(outcome.tip_shown) << "no tip at start";
    EXPECT_TRUE(outcome.next_page) << "Next showed the same page";
    EXPECT_TRUE(outcome.option_written) << sandbox_.ReadFile("tamrel2.cfg");
    EXPECT_TRUE(outcome.town);
}

}  // namespace
