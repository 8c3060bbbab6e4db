// The page of every kind of widget (tests/e2e/probe/widget_page.h) under
// the real X11 driver with the demonstration skin, driven by xdotool.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "e2e/harness.h"
#include "e2e/xserver_test.h"
#include "e2e/xwd.h"

namespace {

// What the driving thread needs: it runs as a plain function.
const e2e::Sandbox* running_in = nullptr;
bool screenshot_taken = false;
int origin_x = -1, origin_y = -1;
std::vector<std::string> missed;

struct Gesture {
    int x, y;  // on the page
    const char* line;
};

// Each click and what the page says to it.
const Gesture kClicks[] = {
    {212, 53, "tab 1"},       // the second tab, where the first does not cover it
    {105, 144, "button 1"},   // Rest
    {70, 175, "button 3"},    // Music: unchecked now
    {70, 211, "button 6"},    // Hard
    {164, 107, "gold 26"},    // the spin box's up arrow
    {400, 157, "checked 5"},  // the sixth spell
};

void DrivePage(const std::string& display) {
    int x = 0, y = 0;
    if (!e2e::WaitForOutput(*running_in, "ready", 15) || !e2e::WindowOrigin(display, 640, 480, &x, &y)) return;
    origin_x = x;
    origin_y = y;
    e2e::Click(display, x + 620, y + 470);  // the first click, on no widget
    for (const Gesture& g : kClicks)
        if (!e2e::ClickAndWaitForOutput(*running_in, display, x + g.x, y + g.y, g.line)) missed.push_back(g.line);
    // The edit line: its text is selected, so the first letter replaces it.
    e2e::Click(display, x + 200, y + 88);
    e2e::SendKeys(display, "shift+b o eacute Return");
    if (!e2e::WaitForOutput(*running_in, "name Bo\xC3\xA9", 5)) missed.push_back("name");
    for (int i = 0; i < 3; ++i) e2e::Click(display, x + 440, y + 250, 5);  // the story scrolls down
    e2e::MovePointer(display, x + 630, y + 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    screenshot_taken = e2e::Screenshot(display, running_in->Path("page.xwd"));
    e2e::ClickAndWaitForOutput(*running_in, display, x + 215, y + 144, "closed by quit");
}

// A pixel of the skin's gold check mark.
bool IsGold(const e2e::Rgb& c) { return c.r > 150 && c.g > 100 && c.b < 110 && c.r > c.b + 80; }

int GoldIn(const e2e::XwdImage& shot, int x1, int y1, int x2, int y2) {
    return shot.Count(origin_x + x1, origin_y + y1, x2 - x1 + 1, y2 - y1 + 1, IsGold);
}

using WidgetPageTest = e2e::XServerTest;

TEST_F(WidgetPageTest, EveryKindOfWidgetAnswersTheMouseAndKeyboard) {
    ASSERT_TRUE(sandbox_.MakeDemonstrationData());
    sandbox_.WriteWindowedConfig(32);
    // A keyboard with "é" on a key of its own: xdotool types a letter that
    // the keyboard lacks by binding a spare key only for the moment of the
    // press, and a busy program reads the key after the binding is gone.
    ASSERT_EQ(std::system(("setxkbmap -display " + Display() + " fr").c_str()), 0);
    running_in = &sandbox_;
    screenshot_taken = false;
    missed.clear();
    const e2e::RunResult r =
        sandbox_.RunProgram(DIALOG_PROBE_BINARY, {"widgets"}, Display(), 90.0, DrivePage);
    std::system(("setxkbmap -display " + Display() + " us").c_str());
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_TRUE(missed.empty()) << "no answer to " << missed.front();
    EXPECT_EQ(r.out,
              "ready\ntab 1\nbutton 1\nbutton 3\nbutton 6\ngold 26\nchecked 5\nname Bo\xC3\xA9\n"
              "button 2\nclosed by quit\n");
    ASSERT_TRUE(screenshot_taken);

    e2e::XwdImage shot;
    ASSERT_TRUE(shot.Load(sandbox_.Path("page.xwd")));
    // Check marks: the sixth spell has the list's one; the third, checked
    // at the start, lost it; Music was unchecked, Easy lost its mark to Hard.
    EXPECT_GT(GoldIn(shot, 323, 154, 330, 161), 6) << "the sixth spell";
    EXPECT_EQ(GoldIn(shot, 323, 112, 330, 119), 0) << "the third spell";
    EXPECT_EQ(GoldIn(shot, 60, 170, 67, 177), 0) << "Music";
    EXPECT_EQ(GoldIn(shot, 60, 190, 67, 197), 0) << "Easy";
    EXPECT_GT(GoldIn(shot, 60, 206, 67, 213), 6) << "Hard";
}

}  // namespace
