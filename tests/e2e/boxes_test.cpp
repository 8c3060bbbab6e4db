// The standard boxes, a popup menu and a tooltip under the real X11 driver,
// answered with keys and the mouse through xdotool
// (tests/e2e/probe/boxes_page.h).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "e2e/harness.h"
#include "e2e/startquestion.h"
#include "e2e/xserver_test.h"
#include "e2e/xwd.h"

namespace {

const e2e::Sandbox* running_in = nullptr;
int origin_x = -1, origin_y = -1;
bool tooltip_shot = false;
std::string missed;

int Count(const std::string& line) {
    const std::string out = running_in->ReadFile(".stdout");
    int n = 0;
    for (size_t at = out.find(line + "\n"); at != std::string::npos; at = out.find(line + "\n", at + 1))
        n += at == 0 || out[at - 1] == '\n';
    return n;
}

// Waits until the line has been printed `times` times in all.
bool WaitForCount(const std::string& line, int times, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (Count(line) >= times) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Opens a box with the key, answers it with the keys and waits for the
// probe's line.
void Answer(const std::string& display, const char* key, const char* keys, const std::string& line) {
    const int opened = Count("box open");
    e2e::SendKeys(display, key);
    if (!WaitForCount("box open", opened + 1, 5)) {
        missed += std::string(" box for ") + key;
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    e2e::SendKeys(display, keys);
    if (!e2e::WaitForOutput(*running_in, line, 5)) missed += " " + line;
}

void DriveBoxes(const std::string& display) {
    int x = 0, y = 0;
    if (!e2e::AnswerReportQuestion(display, running_in->Path("report-question.xwd"), &x, &y) ||
        !e2e::WaitForOutput(*running_in, "ready", 20)) {
        missed = "ready";
        return;
    }
    origin_x = x;
    origin_y = y;
    e2e::Click(display, x + 620, y + 470);  // the window takes the keys
    Answer(display, "1", "y", "yes/no 2");             // the Yes button's shortcut
    Answer(display, "1", "Escape", "yes/no 1");        // Escape is Cancel, not No
    Answer(display, "2", "shift+a n n Return", "input Ann");
    Answer(display, "3", "o", "quantity 0 5");         // the OK button's shortcut
    e2e::SendKeys(display, "4");
    if (!e2e::WaitForOutput(*running_in, "waited", 5)) missed += " waited";

    // The menu from the keys, then from the mouse: a right press opens it,
    // a right release over an item chooses.
    e2e::Click(display, x + 300, y + 200, 3);
    e2e::SendKeys(display, "Down Down Down Right Down Return");
    if (!e2e::WaitForOutput(*running_in, "menu 10", 5)) missed += " menu 10";
    e2e::Click(display, x + 300, y + 200, 3);
    e2e::Click(display, x + 310, y + 213, 3);  // "Look about"
    if (!e2e::WaitForOutput(*running_in, "menu 2", 5)) missed += " menu 2";

    // The tooltip comes once the mouse rests; a press on it reaches the
    // screen below.
    const int tooltips = Count("tooltip"), presses = Count("pressed");
    e2e::MovePointer(display, x + 150, y + 400);
    if (!WaitForCount("tooltip", tooltips + 1, 5)) missed += " tooltip";
    tooltip_shot = e2e::Screenshot(display, running_in->Path("tooltip.xwd"));
    e2e::Click(display, x + 150, y + 400);
    if (!WaitForCount("pressed", presses + 1, 5)) missed += " pressed";
    e2e::SendKeys(display, "Escape");
}

bool IsText(const e2e::Rgb& c) { return c.r > 240 && c.g > 240 && c.b > 100 && c.b < 150; }

using BoxesTest = e2e::XServerTest;

TEST_F(BoxesTest, TheBoxesMenusAndTooltipsAnswerKeysAndTheMouse) {
    ASSERT_TRUE(sandbox_.MakeDemonstrationData());
    sandbox_.WriteWindowedConfig(32);
    running_in = &sandbox_;
    tooltip_shot = false;
    missed.clear();
    const e2e::RunResult r = sandbox_.RunProgram(DIALOG_PROBE_BINARY, {"boxes"}, Display(), 90.0, DriveBoxes);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_TRUE(missed.empty()) << "missed:" << missed << "\nin:\n" << r.out;
    EXPECT_NE(r.out.find("closed by none\n"), std::string::npos) << r.out;
    ASSERT_TRUE(tooltip_shot);

    // The tooltip: two lines of text about the resting mouse, kept inside
    // the screen.
    e2e::XwdImage shot;
    ASSERT_TRUE(shot.Load(sandbox_.Path("tooltip.xwd")));
    int ink = 0, rows = 0;
    for (int y = 380; y < 420; ++y) {
        int in_row = 0;
        for (int x = 0; x < 320; ++x) in_row += IsText(shot.At(origin_x + x, origin_y + y));
        ink += in_row;
        rows += in_row > 0;
    }
    EXPECT_GT(ink, 300);
    EXPECT_GE(rows, 12) << "two lines of eight rows, less the blank ones";
}

}  // namespace
