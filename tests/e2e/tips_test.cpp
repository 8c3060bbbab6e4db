// The tip of the day as a player meets it, under a real X server: the
// program starts with the tips on and shows the first tip over the title
// screen; Next shows another page; the check box unchecked and Close write
// the option off into the configuration file; New game then starts the
// game as ever. Closing the tip hands the next one to the next start.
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

// The title menu, once the tip (shown in `tip`) has gone from over it.
bool WaitForTheTitleMenu(const std::string& display, const e2e::XwdImage& tip) {
    e2e::MovePointer(display, origin_x + 320, origin_y + 470);
    return e2e::ScreenshotUntil(
        display, ShotPath("title"),
        [&tip](const e2e::XwdImage& shot) {
            const e2e::Rgb board = shot.At(origin_x + 200, origin_y + 340);
            return board.r + board.g + board.b > 60 && Changed(tip, shot, kPage) > 0.3;
        },
        100);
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
    if (!WaitForTheTitleMenu(display, next)) return;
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

// The title menu shows once the tip is closed; Escape asks whether to
// leave, and Yes leaves.
bool LeaveFromTheTitleMenu(const std::string& display, const e2e::XwdImage& tip) {
    if (!WaitForTheTitleMenu(display, tip)) return false;
    e2e::XwdImage menu;
    e2e::ScreenshotInto(display, ShotPath("menu"), &menu);
    e2e::SendKeys(display, "Escape");
    const bool asked = e2e::ScreenshotUntil(
        display, ShotPath("exit-question"),
        [&menu](const e2e::XwdImage& shot) { return Changed(menu, shot, Box{160, 184, 320, 112}) > 0.1; }, 50);
    if (asked) e2e::SendKeys(display, "y");
    return asked;
}

bool ShowsATip(const e2e::XwdImage& shot) { return Count(shot, kPage, IsTipInk) > 300 && Count(shot, kPageTitle, IsTipInk) > 20; }

// What each of two starts showed.
struct TwoStarts {
    e2e::XwdImage first, second;
    bool first_shown = false, first_left = false, second_shown = false, second_left = false;
};
TwoStarts starts;

// Shows the start's tip, pages on, closes it and leaves.
void PageOnAndLeave(const std::string& display, e2e::XwdImage* shown, bool* tip_shown, bool* left) {
    if (!e2e::AnswerReportQuestion(display, ShotPath("report-question"), &origin_x, &origin_y)) return;
    *tip_shown = e2e::ScreenshotUntil(display, ShotPath("start-tip"), ShowsATip, 100, shown);
    if (!*tip_shown) return;
    ClickAt(display, kNext);
    e2e::XwdImage next;
    if (!e2e::ScreenshotUntil(
            display, ShotPath("next-tip"),
            [shown](const e2e::XwdImage& shot) { return ShowsATip(shot) && Changed(*shown, shot, kPageTitle) > 0.02; },
            50, &next))
        return;
    ClickAt(display, kClose);
    *left = LeaveFromTheTitleMenu(display, next);
}

void FirstStart(const std::string& display) { PageOnAndLeave(display, &starts.first, &starts.first_shown, &starts.first_left); }
void SecondStart(const std::string& display) {
    PageOnAndLeave(display, &starts.second, &starts.second_shown, &starts.second_left);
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

// The settings name the tip each start shows: a start that paged on and
// closed its tip leaves them as they were, and the next start shows the
// same tip again.
TEST_F(TipsTest, EveryStartShowsTheTipTheSettingsName) {
    ASSERT_TRUE(sandbox_.MakeDemonstrationData());
    // The settings as the program writes them, a blank line after each
    // section: the library adds a key new to a section at that line.
    sandbox_.WriteFile("tamrel2.cfg",
                       "[sound]\ndigi_card = 0\nmidi_card = 0\n\n"
                       "[tech_options]\nshow_tips_at_startup = 1\ncolor_depth = 32\n\n"
                       "[graphics]\ngfx_card = XWIN\n");
    running_in = &sandbox_;
    starts = TwoStarts{};
    step = 0;
    const e2e::RunResult first = sandbox_.Run({"-q"}, Display(), 120.0, FirstStart);
    EXPECT_FALSE(first.timed_out);
    EXPECT_EQ(first.exit_status, 0) << first.err;
    ASSERT_TRUE(starts.first_shown) << "no tip at the first start";
    EXPECT_TRUE(starts.first_left) << "the first start did not end from its title menu";
    EXPECT_EQ(sandbox_.ReadFile("tamrel2.cfg").find("current_tip"), std::string::npos)
        << sandbox_.ReadFile("tamrel2.cfg");

    const e2e::RunResult second = sandbox_.Run({"-q"}, Display(), 120.0, SecondStart);
    EXPECT_FALSE(second.timed_out);
    EXPECT_EQ(second.exit_status, 0) << second.err;
    ASSERT_TRUE(starts.second_shown) << "no tip at the second start";
    EXPECT_LT(Changed(starts.first, starts.second, kPage), 0.005) << "the second start showed another tip";
    EXPECT_TRUE(starts.second_left);
}

}  // namespace
