// F1 help under the real X11 driver: the program's start-up, the help page
// from the demonstration data opened by F1, a link followed with a click,
// and the page checked on a screenshot (tests/e2e/probe/help_page.h).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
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
bool first_shot = false, second_shot = false;
std::string missed;

// The screen point of the first link the probe reported after the line.
bool LinkAfter(const std::string& line, int* x, int* y) {
    const std::string out = running_in->ReadFile(".stdout");
    const size_t at = out.find(line + "\nlink ");
    return at != std::string::npos && std::sscanf(out.c_str() + at + line.size() + 1, "link %d %d", x, y) == 2;
}

void Settle() { std::this_thread::sleep_for(std::chrono::milliseconds(500)); }

void DriveHelp(const std::string& display) {
    int x = 0, y = 0;
    if (!e2e::AnswerReportQuestion(display, running_in->Path("report-question.xwd"), &x, &y) ||
        !e2e::WaitForOutput(*running_in, "ready", 20)) {
        missed = "ready";
        return;
    }
    origin_x = x;
    origin_y = y;
    e2e::Click(display, x + 620, y + 470);  // the window takes the keys
    e2e::SendKeys(display, "F1");
    int link_x = 0, link_y = 0;
    if (!e2e::WaitForOutput(*running_in, "page Help", 10) || !LinkAfter("page Help", &link_x, &link_y)) {
        missed = "page Help";
        return;
    }
    e2e::MovePointer(display, x + 630, y + 10);  // the pointer out of the picture
    Settle();
    first_shot = e2e::Screenshot(display, running_in->Path("help.xwd"));
    if (!e2e::ClickAndWaitForOutput(*running_in, display, x + link_x, y + link_y, "page Keys and mouse")) {
        missed = "page Keys and mouse";
        return;
    }
    e2e::MovePointer(display, x + 630, y + 10);
    Settle();
    second_shot = e2e::Screenshot(display, running_in->Path("keys.xwd"));
    e2e::SendKeys(display, "Escape");
    if (!e2e::WaitForOutput(*running_in, "help closed", 5)) missed = "help closed";
    e2e::SendKeys(display, "Escape");
}

bool IsGrass(const e2e::Rgb& c) { return c.g > c.r + 20 && c.g > c.b + 20; }
bool IsPageText(const e2e::Rgb& c) { return c.r > 200 && c.g > 200 && c.b > 80 && c.b < 160; }

int CountIn(const e2e::XwdImage& shot, int x1, int y1, int x2, int y2, bool (*wanted)(const e2e::Rgb&)) {
    return shot.Count(origin_x + x1, origin_y + y1, x2 - x1 + 1, y2 - y1 + 1, wanted);
}

using HelpPageTest = e2e::XServerTest;

TEST_F(HelpPageTest, F1OpensTheHelpPageAndALinkLeadsOn) {
    ASSERT_TRUE(sandbox_.MakeDemonstrationData());
    sandbox_.WriteWindowedConfig(32);
    running_in = &sandbox_;
    first_shot = second_shot = false;
    missed.clear();
    const e2e::RunResult r = sandbox_.RunProgram(DIALOG_PROBE_BINARY, {"help"}, Display(), 90.0, DriveHelp);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_TRUE(missed.empty()) << "no " << missed << " in:\n" << r.out;
    EXPECT_NE(r.out.find("ready\npage Help\nlink "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\npage Keys and mouse\nlink "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("help closed\nclosed by none\n"), std::string::npos) << r.out;
    ASSERT_TRUE(first_shot);
    ASSERT_TRUE(second_shot);

    // The HTML box stands at (120, 100), its page at (136, 132) 361 x 184.
    e2e::XwdImage help, keys;
    ASSERT_TRUE(help.Load(sandbox_.Path("help.xwd")));
    ASSERT_TRUE(keys.Load(sandbox_.Path("keys.xwd")));
    // The first page: its text at the top, the town's picture below the
    // rule; the second: text all the way down, and no picture.
    EXPECT_GT(CountIn(help, 136, 132, 496, 160, IsPageText), 200) << "the first page's text";
    EXPECT_GT(CountIn(help, 240, 200, 390, 300, IsGrass), 2000) << "the picture";
    EXPECT_GT(CountIn(keys, 136, 260, 496, 315, IsPageText), 200) << "the second page's text";
    EXPECT_LT(CountIn(keys, 240, 200, 390, 300, IsGrass), 20) << "no picture";
    // The frame's title is the page's: "Help" is four letters, "Keys and
    // mouse" fourteen, in the title colour across the frame's top edge.
    const auto title = [](const e2e::Rgb& c) { return c.r > 240 && c.g > 210 && c.g < 245 && c.b < 40; };
    const int short_title = CountIn(help, 120, 100, 260, 108, +title);
    const int long_title = CountIn(keys, 120, 100, 260, 108, +title);
    EXPECT_GT(short_title, 20);
    EXPECT_GT(long_title, 2 * short_title);
}

}  // namespace
