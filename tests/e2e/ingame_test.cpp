// The in-game screen of a new game under a real X server, after the
// program's whole start-up: where each widget lies, which mode icon each
// pointer mode checks, the "Party" button posting the whole party's
// selection, the stop icon posting its command and leaving no icon checked,
// an icon clicked staying in; and what the screen looks like.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/harness.h"
#include "e2e/startquestion.h"
#include "e2e/xserver_test.h"
#include "e2e/xwd.h"

namespace {

const e2e::Sandbox* running_in = nullptr;
int origin_x = -1, origin_y = -1;
bool screen_taken = false, party_posted = false, stop_posted = false, attack_checked = false, attack_taken = false;

struct Point {
    int x, y;
};
constexpr Point kPartyButton{37, 340};
constexpr Point kStopIcon{47 + 16, 362 + 16};
constexpr Point kAttackIcon{12 + 16, 397 + 16};

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void PlayOnTheScreen(const std::string& display) {
    int x = 0, y = 0;
    if (!e2e::AnswerReportQuestion(display, running_in->Path("report-question.xwd"), &x, &y)) return;
    origin_x = x;
    origin_y = y;
    if (!e2e::WaitForOutput(*running_in, "ready", 60)) return;
    // The first move into the window only enters it.
    e2e::MovePointer(display, origin_x + 330, origin_y + 470);
    e2e::MovePointer(display, origin_x + 320, origin_y + 470);
    Pause(1500);
    screen_taken = e2e::Screenshot(display, running_in->Path("screen.xwd"));
    party_posted = e2e::ClickAndWaitForOutput(*running_in, display, origin_x + kPartyButton.x, origin_y + kPartyButton.y,
                                         "posted 2300");
    stop_posted = e2e::ClickAndWaitForOutput(*running_in, display, origin_x + kStopIcon.x, origin_y + kStopIcon.y,
                                        "posted 3005");
    attack_checked = e2e::ClickAndWaitForOutput(*running_in, display, origin_x + kAttackIcon.x,
                                           origin_y + kAttackIcon.y, "checked 3");
    e2e::MovePointer(display, origin_x + 320, origin_y + 470);
    Pause(500);
    attack_taken = e2e::Screenshot(display, running_in->Path("attack.xwd"));
    e2e::SendKeys(display, "Escape");
    e2e::WaitForOutput(*running_in, "posted 16", 5);
}

std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& prefix) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    return lines;
}

int Sum(const e2e::Rgb& c) { return c.r + c.g + c.b; }
std::string Show(const e2e::Rgb& c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

using InGameTest = e2e::XServerTest;

TEST_F(InGameTest, TheScreenIsLaidOutItsIconsFollowTheModeAndItsButtonsPost) {
    ASSERT_TRUE(sandbox_.MakeDemonstrationData());
    sandbox_.WriteWindowedConfig();
    running_in = &sandbox_;
    const e2e::RunResult r = sandbox_.RunProgram(INGAME_PROBE_BINARY, {}, Display(), 90.0, PlayOnTheScreen);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 0) << r.err;

    // The widgets in the order they were added, where the screen has them
    // (the invisible Escape key of the game menu first).
    // Every quick-slot grid hidden until the selection shows one.
    const std::vector<std::string> expected_widgets = {
        "other 0 0 1 1",        "commands 0 0 1 1",     "mapview 81 19 540 324", "mapframe 74 12 556 343",
        "charslot 12 12 50 50", "charslot 12 65 50 50", "charslot 12 118 50 50", "charslot 12 171 50 50",
        "charslot 12 224 50 50", "charslot 12 277 50 50",
        "party 12 330 50 20",   "modeicon 12 362 32 32", "modeicon 47 362 32 32", "modeicon 82 362 32 32",
        "modeicon 12 397 32 32", "modeicon 47 397 32 32", "modeicon 82 397 32 32", "modeicon 12 432 32 32",
        "modeicon 47 432 32 32", "modeicon 82 432 32 32", "console 196 362 248 102", "picture 456 362 137 102",
        "button 596 362 32 32", "button 596 397 32 32", "button 596 432 32 32",
        "quickslots 117 362 68 102", "quickslots 117 362 68 102", "quickslots 117 362 68 102",
        "quickslots 117 362 68 102", "quickslots 117 362 68 102", "quickslots 117 362 68 102"};
    std::vector<std::string> widgets;
    for (const std::string& line : LinesStartingWith(r.out, "widget ")) {
        std::istringstream words(line.substr(7));
        int index = 0;
        std::string rest;
        words >> index;
        std::getline(words, rest);
        widgets.push_back(rest.substr(1));
    }
    EXPECT_EQ(widgets, expected_widgets) << r.out;

    const std::vector<std::string> expected_modes = {"mode 0 icon 2",  "mode 1 icon 3",  "mode 2 icon 0",
                                                     "mode 3 icon -1", "mode 4 icon -1", "mode 5 icon -1",
                                                     "mode 6 icon -1", "mode 7 icon -1", "mode 8 icon 5",
                                                     "mode 9 icon -1", "mode 10 icon 1"};
    EXPECT_EQ(LinesStartingWith(r.out, "mode "), expected_modes);

    // The Party button posted 2300; the stop icon 3005, after which no icon
    // was checked; the attack icon then stayed checked.
    EXPECT_TRUE(party_posted) << r.out;
    EXPECT_TRUE(stop_posted) << r.out;
    EXPECT_TRUE(attack_checked) << r.out;
    EXPECT_EQ(LinesStartingWith(r.out, "checked "), (std::vector<std::string>{"checked -1", "checked 3"})) << r.out;

    ASSERT_TRUE(screen_taken);
    e2e::XwdImage shot;
    ASSERT_TRUE(shot.Load(sandbox_.Path("screen.xwd")));
    const auto at = [&](const e2e::XwdImage& image, int x, int y) { return image.At(origin_x + x, origin_y + y); };
    // The stop sign is red, the talk bubble white, the crest's shield crimson.
    const e2e::Rgb stop = at(shot, kStopIcon.x, kStopIcon.y - 8);
    EXPECT_GT(stop.r, stop.g + 80) << Show(stop);
    const e2e::Rgb talk = at(shot, 12 + 16, 362 + 8);
    EXPECT_GT(Sum(talk), 600) << Show(talk);
    const e2e::Rgb shield = at(shot, 456 + 48, 362 + 50);
    EXPECT_GT(shield.r, shield.g + 50) << Show(shield);
    // The select icon starts pressed: its edge carries the gold ring, the
    // attack icon's not; clicked, the attack icon is pressed and the select
    // icon comes up.
    ASSERT_TRUE(attack_taken);
    e2e::XwdImage attack;
    ASSERT_TRUE(attack.Load(sandbox_.Path("attack.xwd")));
    const auto ring = [](const e2e::Rgb& c) { return c.r >= 240 && c.g >= 200 && c.g <= 240 && c.b <= 90; };
    EXPECT_TRUE(ring(at(shot, 82 + 10, 362))) << Show(at(shot, 82 + 10, 362));
    EXPECT_FALSE(ring(at(shot, 12 + 10, 397))) << Show(at(shot, 12 + 10, 397));
    EXPECT_TRUE(ring(at(attack, 12 + 10, 397))) << Show(at(attack, 12 + 10, 397));
    EXPECT_FALSE(ring(at(attack, 82 + 10, 362))) << Show(at(attack, 82 + 10, 362));
}

}  // namespace
