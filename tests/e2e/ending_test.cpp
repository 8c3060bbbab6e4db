// How the real program ends when it is told to from outside, and when its
// start script never ends: a signal from the system at the start question,
// at the title menu and in the town ends it as Exit does; a start script
// that loops for ever is stopped, the game that made no party says so and
// ends, and the player leaves from the title menu.
//
// The screenshots stay in the sandbox (TAMREL_KEEP_SANDBOX=1 keeps it).
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "e2e/harness.h"
#include "e2e/screenwait.h"
#include "e2e/startquestion.h"
#include "e2e/xserver_test.h"
#include "e2e/xwd.h"

namespace {

const e2e::Sandbox* running_in = nullptr;
std::string display_name;
int origin_x = 0, origin_y = 0;
std::string missed;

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
// A message box of one line beside the menus.
bool Question(const e2e::XwdImage& shot) { return Count(shot, 104, 230, 176, 250, IsInk) > 10; }
bool Town(const e2e::XwdImage& shot) {
    return Count(shot, 90, 30, 600, 320, IsGrass) > 20000 && ButtonInk(shot, 142) == 0 &&
           ButtonInk(shot, 126) == 0 && !Question(shot);
}
// The message that the party is dead: a line wider than anything on the
// title menu at that height, left of the menu's buttons.
bool PartyDeadMessage(const e2e::XwdImage& shot) { return Count(shot, 184, 200, 250, 290, IsInk) > 20; }

bool WaitFor(const std::string& name, const e2e::PictureTest& shows) {
    if (e2e::ScreenshotUntil(display_name, running_in->Path(name + ".xwd"), shows, 75)) return true;
    missed += " " + name;
    return false;
}

// Sends the keys once and waits for what they lead to.
bool KeysUntil(const char* keys, const std::string& name, const e2e::PictureTest& shows) {
    e2e::SendKeys(display_name, keys);
    return WaitFor(name, shows);
}

// Up to the start question, whose window shows; false when it does not.
bool ReachQuestion(const std::string& display) {
    display_name = display;
    missed.clear();
    return e2e::WindowOrigin(display, 640, 480, &origin_x, &origin_y) &&
           WaitFor("start-question", [](const e2e::XwdImage& shot) { return e2e::ShowsReportQuestion(shot, origin_x, origin_y); });
}

bool ReachTitleMenu(const std::string& display) {
    display_name = display;
    missed.clear();
    return e2e::AnswerReportQuestion(display, running_in->Path("report-question.xwd"), &origin_x, &origin_y,
                                     e2e::ReportAnswer::kNo, &missed) &&
           WaitFor("title-menu", TitleMenu);
}

bool ReachTown(const std::string& display) {
    return ReachTitleMenu(display) && KeysUntil("Return", "town", Town);  // New game has the focus
}

// Where the signal comes, and which.
struct EndingCase {
    const char* name;
    bool (*reach)(const std::string& display);
    int signal;
    const char* message;
};
const EndingCase* ending_case = nullptr;

void SignalOnceThere(const std::string& display) {
    if (!ending_case->reach(display)) {
        missed += std::string(" ") + ending_case->name;
        return;
    }
    kill(e2e::RunningProgramPid(), ending_case->signal);
}

using EndingTest = e2e::XServerTest;

TEST_F(EndingTest, AnEndingSignalEndsTheProgramAsExitDoes) {
    ASSERT_TRUE(sandbox_.MakeDemonstrationData());
    sandbox_.WriteWindowedConfig(32);
    running_in = &sandbox_;
    const EndingCase cases[] = {
        {"at the start question", ReachQuestion, SIGTERM, "Ending on signal 15 (Terminated)\n"},
        {"at the title menu", ReachTitleMenu, SIGINT, "Ending on signal 2 (Interrupt)\n"},
        {"in the town", ReachTown, SIGTERM, "Ending on signal 15 (Terminated)\n"},
        {"in the town", ReachTown, SIGHUP, "Ending on signal 1 (Hangup)\n"},
    };
    for (const EndingCase& c : cases) {
        ending_case = &c;
        const e2e::RunResult r = sandbox_.Run({"-q"}, Display(), 90.0, SignalOnceThere);
        EXPECT_EQ(missed, "") << c.name;
        EXPECT_FALSE(r.timed_out) << c.name;
        EXPECT_EQ(r.signal, 0) << c.name;
        EXPECT_EQ(r.exit_status, 0) << c.name << ": " << r.err;
        EXPECT_EQ(r.err, c.message) << c.name;
    }
}

// The demonstration data with a start script that loops for ever.
void MakeDataWithEndlessStartScript(const e2e::Sandbox& sandbox) {
    ASSERT_TRUE(sandbox.MakeDemonstrationData());
    const std::string scripts = std::string(TAMREL_SOURCE_DIR) + "/data/scripts";
    ASSERT_EQ(std::system(("mkdir -p '" + sandbox.Path("scripts") + "' && cp '" + scripts + "/chars.lua' '" +
                           scripts + "/objs.lua' '" + scripts + "/magic.lua' '" + sandbox.Path("scripts") + "'")
                              .c_str()),
              0);
    sandbox.WriteFile("scripts/start.lua", "while true do end\n");
    std::string manifest = "entry\nobject LUA scripts/start.lua\n";
    for (int chunk = 1; chunk < 20; ++chunk) manifest += "entry\n";
    manifest += "entry\nobject LUA scripts/chars.lua\nentry\nobject LUA scripts/objs.lua\n";
    manifest += "entry\nobject LUA scripts/magic.lua\n";
    sandbox.WriteFile("lscripts.manifest", manifest);
    const std::string tpk = std::string(TAMREL_BUILD_DIR) + "/tools/tpk build '" +
                            sandbox.Path("lscripts.manifest") + "' '" + sandbox.Path("lscripts.tpk") + "'";
    ASSERT_EQ(std::system(tpk.c_str()), 0) << tpk;
    sandbox.WriteWindowedConfig(32);
}

// The loop is stopped, so the party the rest of the script would have made
// is not there: the game says so and ends, and the title menu shows again.
void PlayPastTheEndlessStart(const std::string& display) {
    if (!ReachTitleMenu(display) || !KeysUntil("Return", "party-dead", PartyDeadMessage)) return;
    if (!KeysUntil("Return", "title-menu-again", TitleMenu)) return;
    if (!KeysUntil("Escape", "exit-question", [](const e2e::XwdImage& shot) { return !TitleMenu(shot); })) return;
    e2e::SendKeys(display, "y");
}

TEST_F(EndingTest, AStartScriptThatNeverEndsIsStoppedAndThePlayerCanLeave) {
    MakeDataWithEndlessStartScript(sandbox_);
    running_in = &sandbox_;
    const e2e::RunResult r = sandbox_.Run({"-q"}, Display(), 120.0, PlayPastTheEndlessStart);
    EXPECT_EQ(missed, "");
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_NE(r.err.find("lscripts chunk 0: lscripts.tpk#0:1: script ran too long: over 10000000 instructions"),
              std::string::npos)
        << r.err;
}

}  // namespace
