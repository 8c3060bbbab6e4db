// The screen updater in the real graphics mode, and the page-flipping
// question at start-up.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "e2e/harness.h"
#include "e2e/xserver_test.h"

namespace {

bool WindowIsUp(const std::string& display) {
    return std::system(("DISPLAY=" + display + " xdotool search --name 'Tamrel II' >/dev/null 2>&1").c_str()) == 0;
}

// Waits for the program's window, then presses the key until the question
// it shows has gone (a key pressed before the dialog reads input is lost).
void PressWhenAsked(const std::string& display, const char* key) {
    std::system(("DISPLAY=" + display + " timeout 15 xdotool search --sync --name 'Tamrel II' >/dev/null 2>&1").c_str());
    for (int attempt = 0; attempt < 5 && WindowIsUp(display); ++attempt) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        e2e::SendKeys(display, key);
    }
}

void AnswerYes(const std::string& display) { PressWhenAsked(display, "Return"); }
void AnswerExit(const std::string& display) { PressWhenAsked(display, "Escape"); }

const char kConfig[] = "[sound]\ndigi_card = 0\nmidi_card = 0\n[tech_options]\ncolor_depth = 32\n";
const char kPageFlippingConfig[] =
    "[sound]\ndigi_card = 0\nmidi_card = 0\n[tech_options]\ncolor_depth = 32\nscreen_updating_method = 1\n";

// Frame 1 shows only the red box that was reported dirty; the refresh
// command brings the rest of the back buffer (grey, and a green box).
const char kFrames[] =
    "depth 32, updater built\n"
    "frame 1: 120,120=255,0,0 310,310=0,0,0 5,5=0,0,0\n"
    "frame 2: 120,120=255,0,0 310,310=0,255,0 5,5=80,80,80\n";

using ScreenUpdateTest = e2e::XServerTest;

TEST_F(ScreenUpdateTest, DoubleBufferingCopiesTheDirtyAreasToTheDisplay) {
    sandbox_.WriteFile("tamrel2.cfg", kConfig);
    const e2e::RunResult r = sandbox_.RunProgram(SCREEN_PROBE_BINARY, {}, Display());
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.out, kFrames);
}

TEST_F(ScreenUpdateTest, PageFlippingFallsBackToDoubleBufferingOnYes) {
    sandbox_.WriteFile("tamrel2.cfg", kPageFlippingConfig);
    const e2e::RunResult r = sandbox_.RunProgram(SCREEN_PROBE_BINARY, {}, Display(), 30.0, AnswerYes);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.out, kFrames);
    EXPECT_NE(sandbox_.ReadFile("tamrel2.cfg").find("screen_updating_method = 0"), std::string::npos);
}

TEST_F(ScreenUpdateTest, TheProgramAsksAboutPageFlippingAndGoesOnOnYes) {
    sandbox_.WriteFile("tamrel2.cfg", kPageFlippingConfig);
    const e2e::RunResult r = sandbox_.Run({"-q"}, Display(), 30.0, AnswerYes);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 1);
    // Start-up went on past the screen to the fonts.
    EXPECT_NE(r.err.find("File not found: font.tpk"), std::string::npos) << r.err;
    EXPECT_NE(sandbox_.ReadFile("tamrel2.cfg").find("screen_updating_method = 0"), std::string::npos);
}

TEST_F(ScreenUpdateTest, RefusingTheFallBackEndsTheProgram) {
    sandbox_.WriteFile("tamrel2.cfg", kPageFlippingConfig);
    const e2e::RunResult r = sandbox_.Run({"-q"}, Display(), 30.0, AnswerExit);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err.find("font.tpk"), std::string::npos) << r.err;
    EXPECT_NE(sandbox_.ReadFile("tamrel2.cfg").find("screen_updating_method = 1"), std::string::npos);
}

}  // namespace
