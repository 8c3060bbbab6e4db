// The real program's diagnostics: the system report the player may ask for
// at start-up, the statistics appended to it at exit, and the screenshot.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "e2e/harness.h"
#include "e2e/openingscene.h"
#include "e2e/screenwait.h"
#include "e2e/startquestion.h"
#include "e2e/xserver_test.h"
#include "e2e/xwd.h"

namespace {

const e2e::Sandbox* running_in = nullptr;
std::string display_name;
int origin_x = 0, origin_y = 0;
std::string missed;
// What the sandbox held once the main menu showed.
bool report_at_menu = false;
std::string screenshot_file;

bool IsInk(const e2e::Rgb& c) { return c.r >= 240 && c.g >= 240 && c.b >= 100 && c.b <= 200; }
bool IsGrass(const e2e::Rgb& c) { return c.g > c.r && c.g > c.b && c.g > 70; }
int Count(const e2e::XwdImage& shot, int x0, int y0, int x1, int y1, bool (*is)(const e2e::Rgb&)) {
    return shot.Count(origin_x + x0, origin_y + y0, x1 - x0, y1 - y0, is);
}
// The label of the main menu's button whose top is at y.
int ButtonInk(const e2e::XwdImage& shot, int top) { return Count(shot, 256, top + 6, 384, top + 18, IsInk); }
bool TitleMenu(const e2e::XwdImage& shot) {
    return ButtonInk(shot, 142) > 20 && ButtonInk(shot, 310) > 20 && ButtonInk(shot, 166) == 0;
}
bool GameMenu(const e2e::XwdImage& shot) { return ButtonInk(shot, 126) > 20 && ButtonInk(shot, 326) > 20; }
bool Question(const e2e::XwdImage& shot) { return Count(shot, 104, 230, 176, 250, IsInk) > 10; }
bool Town(const e2e::XwdImage& shot) {
    return Count(shot, 90, 30, 600, 320, IsGrass) > 20000 && ButtonInk(shot, 142) == 0 &&
           ButtonInk(shot, 126) == 0 && !Question(shot);
}

void Keys(const char* keys) { e2e::SendKeys(display_name, keys); }

// The keys, and again every three seconds while what they lead to does not
// show: a key can be lost while the program changes windows.
bool KeysUntil(const char* keys, const std::string& name, const e2e::PictureTest& shows) {
    const auto press = [keys](int look) {
        if (look % 15 == 0) Keys(keys);
    };
    if (e2e::ScreenshotUntil(display_name, running_in->Path(name + ".xwd"), shows, 45, nullptr, press)) return true;
    missed += " " + name;
    return false;
}

bool WaitFor(const std::string& name, const e2e::PictureTest& shows) {
    if (e2e::ScreenshotUntil(display_name, running_in->Path(name + ".xwd"), shows, 75)) return true;
    missed += " " + name;
    return false;
}

off_t FileSize(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

// A 640 x 480 picture of 32 bits a pixel, uncompressed, after the header.
constexpr off_t kScreenshotSize = 18 + 640 * 480 * 4;

// Until the program has written the whole file, for up to ten seconds.
bool WaitForFile(const std::string& name, off_t size) {
    for (int look = 0; look < 50; ++look) {
        if (FileSize(running_in->Path(name)) == size) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    missed += " " + name;
    return false;
}

// From the main menu: Escape, and Yes to leaving.
void Leave() {
    if (!KeysUntil("Escape", "exit-question", [](const e2e::XwdImage& shot) { return !TitleMenu(shot); })) return;
    Keys("y");
}

bool Begin(const std::string& display, e2e::ReportAnswer answer) {
    display_name = display;
    missed.clear();
    if (!e2e::AnswerReportQuestion(display, running_in->Path("report-question.xwd"), &origin_x, &origin_y, answer,
                                   &missed))
        return false;
    if (!WaitFor("title-menu", TitleMenu)) return false;
    report_at_menu = running_in->Exists("sysinfo.txt");
    return true;
}

// A game on the town map, long enough for several samples; Print Screen
// on the way, then back to the main menu and out.
void PlayAfterYes(const std::string& display) {
    if (!Begin(display, e2e::ReportAnswer::kYes)) return;
    Keys("Return");  // New game has the focus
    if (!WaitFor("town", Town)) return;
    if (!e2e::WaitForTheGreeting(display_name, origin_x, origin_y, running_in->Path("greeting.xwd"))) {
        missed += " greeting";
        return;
    }
    Keys("Print");
    if (WaitForFile("tamrel2.tga", kScreenshotSize)) screenshot_file = running_in->ReadFile("tamrel2.tga");
    // Not a wait for the program: the game plays on for a few timer
    // seconds, for the statistics monitor to sample.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    if (!KeysUntil("Escape", "game-menu", GameMenu)) return;
    if (!KeysUntil("e", "end-game-question", Question)) return;
    if (!KeysUntil("y", "title-menu-after-game", TitleMenu)) return;
    Leave();
}

void LeaveAfterNo(const std::string& display) {
    if (Begin(display, e2e::ReportAnswer::kNo)) Leave();
}

uint32_t Word(const std::string& bytes, size_t at, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
    return value;
}

using DiagnosticsTest = e2e::XServerTest;

TEST_F(DiagnosticsTest, YesWritesTheReportAndLeavingAppendsTheStatistics) {
    ASSERT_TRUE(sandbox_.MakeDemonstrationData());
    sandbox_.WriteWindowedConfig(32);
    running_in = &sandbox_;
    report_at_menu = false;
    screenshot_file.clear();
    const e2e::RunResult r = sandbox_.Run({"-q"}, Display(), 150.0, PlayAfterYes);
    EXPECT_EQ(missed, "");
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_TRUE(report_at_menu) << "no report once the question was answered";

    const std::string report = sandbox_.ReadFile("sysinfo.txt");
    EXPECT_EQ(report.rfind("SYSINFO generated by:\nTamrel II", 0), 0u) << report;
    for (const char* line : {"\nGraphics:\nDriver: X11 window (", "Mode 640x480 32 bits (virtual 640x480, screen 32 bits)\n",
                             "\nMouse:\nDriver: X-Windows mouse", "\nScren blit: 0\n",
                             "\nStatistics (", "\nStatistics monitor info for 1 maps:\nTOWN: ", "\nAverage FPS: ",
                             "\nTop FPS: "})
        EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
    // The game ran for seconds: ticks were counted and an average printed.
    EXPECT_EQ(report.find("Game did not run long enough"), std::string::npos) << report;

    // The screenshot: an uncompressed true-colour picture of the whole
    // 640 x 480 back buffer at 32 bits a pixel.
    ASSERT_EQ(static_cast<off_t>(screenshot_file.size()), kScreenshotSize);
    EXPECT_EQ(Word(screenshot_file, 2, 1), 2u);  // uncompressed true colour
    EXPECT_EQ(Word(screenshot_file, 12, 2), 640u);
    EXPECT_EQ(Word(screenshot_file, 14, 2), 480u);
    EXPECT_EQ(Word(screenshot_file, 16, 1), 32u);
    // Lit grass in the middle of the picture (blue, green, red, alpha;
    // rows from the bottom up).
    int grass = 0;
    for (int y = 160; y < 320; ++y)
        for (int x = 100; x < 540; ++x) {
            const size_t at = 18 + 4 * (static_cast<size_t>(y) * 640 + static_cast<size_t>(x));
            const int b = static_cast<uint8_t>(screenshot_file[at]), g = static_cast<uint8_t>(screenshot_file[at + 1]),
                      red = static_cast<uint8_t>(screenshot_file[at + 2]);
            if (IsGrass({red, g, b})) ++grass;
        }
    EXPECT_GT(grass, 10000);
}

TEST_F(DiagnosticsTest, NoLeavesNoReport) {
    ASSERT_TRUE(sandbox_.MakeDemonstrationData());
    sandbox_.WriteWindowedConfig(32);
    running_in = &sandbox_;
    report_at_menu = true;
    const e2e::RunResult r = sandbox_.Run({"-q"}, Display(), 60.0, LeaveAfterNo);
    EXPECT_EQ(missed, "");
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_FALSE(report_at_menu);
    EXPECT_FALSE(sandbox_.Exists("sysinfo.txt"));
}

}  // namespace
