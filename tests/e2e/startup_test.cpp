// The real program under Xvfb: command line and start-up.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "e2e/harness.h"
#include "e2e/startquestion.h"
#include "e2e/xserver_test.h"

namespace {

using StartupTest = e2e::XServerTest;

TEST_F(StartupTest, HelpPrintsUsageAndExitsZero) {
    for (const char* arg : {"-h", "/h", "-help"}) {
        SCOPED_TRACE(arg);
        const e2e::RunResult r = sandbox_.Run({arg}, Display());
        EXPECT_EQ(r.exit_status, 0);
        EXPECT_EQ(r.out,
                  "tamrel2 [-<option>] [-<option>] ...\n"
                  "  -h              Help on usage\n"
                  "  -q              Quiet mode\n"
                  "  -c <n>          Color depth (15,16,24,32)\n"
                  "  -v              Version\n");
    }
}

TEST_F(StartupTest, VersionShowsBannerLibraryAndLua) {
    const e2e::RunResult r = sandbox_.Run({"-v"}, Display());
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_NE(r.out.find("Tamrel II"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Allegro 4.4"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Lua 5.4"), std::string::npos) << r.out;
}

struct BadSwitchCase {
    std::vector<std::string> args;
    const char* message;
};

TEST_F(StartupTest, BadCommandLinesExitOne) {
    const BadSwitchCase cases[] = {
        {{"-x"}, "Error: -x is not a valid switch\n"},
        {{"foo"}, "Error: foo is not a valid switch\n"},
        {{"-q", "-c"}, "Error: -c needs an argument\n"},
    };
    for (const BadSwitchCase& c : cases) {
        SCOPED_TRACE(c.message);
        const e2e::RunResult r = sandbox_.Run(c.args, Display());
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_EQ(r.out + r.err, c.message);
    }
}

TEST_F(StartupTest, InvalidColourDepthIsFatal) {
    const e2e::RunResult r = sandbox_.Run({"-c", "12"}, Display());
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, "Error: Valid color depthes are 8, 15, 16, 24, 32\n");
}

TEST_F(StartupTest, EightBitDepthIsOnlyAFallback) {
    const e2e::RunResult r = sandbox_.Run({"-q", "-c", "8"}, Display());
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.err.find("Error: 8 bit modes supported only as fallback modes\n"), std::string::npos) << r.err;
}

TEST_F(StartupTest, NoDisplayIsAClearError) {
    const e2e::RunResult r = sandbox_.Run({}, "");
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.signal, 0);
    EXPECT_NE(r.err.find("DISPLAY is not set"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("xvfb-run"), std::string::npos) << r.err;
}

TEST_F(StartupTest, WithoutDataStartUpStopsAtTheFonts) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"-q"}, {"-c", "32"}}) {
        const e2e::RunResult r = sandbox_.Run(args, Display());
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_EQ(r.signal, 0);
        EXPECT_NE(r.err.find("Error: src/support/filemngr ("), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("): File not found: font.tpk\n"), std::string::npos) << r.err;
    }
}

// With the demonstration data in place start-up loads the fonts and goes on
// to the main menu (tests/e2e/menu_test.cpp), which Escape and Yes to the
// question leave.
const e2e::Sandbox* running_in = nullptr;

void LeaveOnceTheWindowShows(const std::string& display) {
    int x = 0, y = 0;
    if (!e2e::AnswerReportQuestion(display, running_in->Path("report-question.xwd"), &x, &y)) return;
    std::this_thread::sleep_for(std::chrono::seconds(2));
    e2e::SendKeys(display, "Escape");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    e2e::SendKeys(display, "y");
}

// Leaving once the window shows goes by the main menu, so the tip of the day
// stays away.
const char kNoTips[] = "[tech_options]\nshow_tips_at_startup = 0\n";

TEST_F(StartupTest, WithTheDataStartUpGetsPastTheFontsToTheMainMenu) {
    ASSERT_TRUE(sandbox_.MakeDemonstrationData());
    ASSERT_TRUE(sandbox_.Exists("font.tpk"));
    sandbox_.WriteFile("tamrel2.cfg", kNoTips);
    running_in = &sandbox_;
    const e2e::RunResult r = sandbox_.Run({"-q"}, Display(), 60.0, LeaveOnceTheWindowShows);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.err, "");
}

// Xvfb has no sound card: the library falls back to its silent driver and
// start-up goes on exactly as in quiet mode.
TEST_F(StartupTest, WithoutASoundCardStartUpRunsAsInQuietMode) {
    ASSERT_TRUE(sandbox_.MakeDemonstrationData());
    ASSERT_TRUE(sandbox_.Exists("sfx.tpk"));
    sandbox_.WriteFile("tamrel2.cfg", kNoTips);
    running_in = &sandbox_;
    const e2e::RunResult quiet = sandbox_.Run({"-q"}, Display(), 60.0, LeaveOnceTheWindowShows);
    const e2e::RunResult sound = sandbox_.Run({}, Display(), 60.0, LeaveOnceTheWindowShows);
    EXPECT_EQ(quiet.exit_status, 0) << quiet.err;
    EXPECT_EQ(sound.exit_status, quiet.exit_status);
    EXPECT_EQ(sound.signal, 0);
    EXPECT_FALSE(sound.timed_out);
    EXPECT_EQ(sound.out, quiet.out);
    // The drivers' own complaints are kept back: one line says sound is off.
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(sound.err, "Sound is off: no sound card was found\n");
}

// Start-up keeps some sprites loaded for the whole run; without the archive
// that holds them it stops with the sprite loader's message.
TEST_F(StartupTest, StartUpLoadsTheSpritesItKeeps) {
    ASSERT_TRUE(sandbox_.MakeDemonstrationData());
    // An archive with no entries stands in for the figures.
    sandbox_.WriteFile("chars.tpk", std::string("Tamrel 2 packfile v1.00\0\0\0\0\0\0\0\0\0", 32));
    const e2e::RunResult r = sandbox_.Run({"-q"}, Display());
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.signal, 0);
    EXPECT_NE(r.err.find("Error: src/isosprit ("), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("): Error reading file: chars.tpk, entry 33: no such entry\n"), std::string::npos) << r.err;
}

// The archive is there: the message says it cannot be read, and why.
TEST_F(StartupTest, DamagedFontArchiveIsAReadErrorNamingTheEntry) {
    // A volume header announcing four entries, then no entry table.
    const char damaged[] = "Tamrel 2 packfile v1.00\0\x04\0\0\0\0\0\0\0garbage";
    sandbox_.WriteFile("font.tpk", std::string(damaged, sizeof damaged - 1));
    const e2e::RunResult r = sandbox_.Run({"-q"}, Display());
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.signal, 0);
    EXPECT_NE(r.err.find("Error: src/init ("), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("): Error reading file: font.tpk: its table of 4 entries runs past its end\n"),
              std::string::npos)
        << r.err;
}

TEST_F(StartupTest, MalformedConfigurationIsReportedNotFatal) {
    sandbox_.WriteFile("tamrel2.cfg",
                       "[sound]\ndigi_card = 0\n[tech_options]\ncolor_depth = banana\nfow = 7\n"
                       "\x01\x02 garbage line without equals\n[unterminated\n");
    const e2e::RunResult r = sandbox_.Run({"-q"}, Display());
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.err.find("color_depth"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("File not found: font.tpk"), std::string::npos) << r.err;
}

}  // namespace

namespace {

// The harness's own input and screenshot tools reach the private server.
TEST(HarnessTest, InputAndScreenshotsReachThePrivateServer) {
    e2e::XServer server;
    e2e::Sandbox sandbox;
    e2e::Click(server.display(), 100, 120);
    FILE* pipe = popen(("DISPLAY=" + server.display() + " xdotool getmouselocation").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[128] = {};
    ASSERT_NE(fgets(line, sizeof line, pipe), nullptr);
    pclose(pipe);
    EXPECT_EQ(std::string(line).rfind("x:100 y:120", 0), 0u) << line;

    ASSERT_TRUE(e2e::Screenshot(server.display(), sandbox.Path("shot.xwd")));
    EXPECT_GT(sandbox.ReadFile("shot.xwd").size(), 1024u * 768u);
}

// A server that cannot start is reported, and leaves no process behind.
TEST(HarnessTest, AServerThatCannotStartIsReportedAndReaped) {
    const std::string path = std::getenv("PATH");
    setenv("PATH", "/nonexistent", 1);
    EXPECT_THROW(e2e::XServer(), std::runtime_error);
    setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "a child process was left behind";
}

}  // namespace
