// Scripts that take all they may, played as a player plays. A villager
// whose every think hoards 200,000 tables holds the script state at its
// memory bound: the player skips the opening scene, which then ends as it
// should, the party walks the road, and the exit question comes within a
// second, as does the end after Yes. A start script that makes characters,
// or objects, without end is stopped by the bound on what scripts make: the
// game plays on with a script error, in under 200 MiB, and the party walks
// the road before the player leaves.
//
// The screenshots stay in the sandbox (TAMREL_KEEP_SANDBOX=1 keeps it).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "e2e/harness.h"
#include "e2e/openingscene.h"
#include "e2e/screenwait.h"
#include "e2e/townview.h"
#include "e2e/xserver_test.h"
#include "e2e/xwd.h"

namespace {

using Clock = std::chrono::steady_clock;
using e2e::AnchorOf;
using e2e::Box;
using e2e::Point;

constexpr char kHoarding[] = R"(
-- A villager who hoards: 200,000 tables more at each of his thinks.
Hoard = {}
function Welcome(self)
    Welcome = nil
    self.errand = function(self)
        for i = 1, 200000 do Hoard[#Hoard + 1] = {} end
    end
end
CreateCharacter(villager, town, gate_x + 3, gate_y + 2)
)";

constexpr char kHoarderFails[] = "lscripts hook think: not enough memory: scripts may hold 64 MiB";

// The exit question's line of words, in the middle of the view.
constexpr Box kQuestionLine{185, 232, 260, 14};
bool IsInk(const e2e::Rgb& c) { return c.r >= 240 && c.g >= 240 && c.b >= 100 && c.b <= 200; }
// Eight squares east along the road from the party.
constexpr Point kFarRoad{10, 19};
constexpr Point kRestingPlace{320, 470};
// The most the program may hold while the world is full of what scripts made.
constexpr long kMostResidentKiB = 200 * 1024;

const e2e::Sandbox* running_in = nullptr;
int origin_x = -1, origin_y = -1;

struct Outcome {
    std::string missing;
    bool failing = false;     // the script error came
    bool skipped = false;     // the scene ended once skipped
    bool walked = false;      // a figure came to stand on the far road
    double question_s = -1;   // from Alt+X to the exit question
    Clock::time_point yes_at;
    long resident_kib = -1;
};
Outcome outcome;

std::string ShotPath(const std::string& name) { return running_in->Path(name + ".xwd"); }

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Whether the program has written the line to its standard error within
// `seconds`.
bool WaitForError(const std::string& line, double seconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < deadline) {
        if (running_in->ReadFile(".stderr").find(line) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// The program's resident memory now, in KiB; -1 when it cannot be read.
long ResidentKiB() {
    std::ifstream status("/proc/" + std::to_string(e2e::RunningProgramPid()) + "/status");
    std::string word;
    while (status >> word)
        if (word == "VmRSS:") {
            long kib = -1;
            status >> kib;
            return kib;
        }
    return -1;
}

double Changed(const e2e::XwdImage& a, const e2e::XwdImage& b, const Box& box) {
    return e2e::ChangedShare(a, b, origin_x, origin_y, box);
}

// A click on the far road, and a figure standing there.
bool WalkAlongTheRoad(const std::string& display, const e2e::XwdImage& before) {
    const Point target = AnchorOf(kFarRoad);
    e2e::Click(display, origin_x + target.x, origin_y + target.y);
    e2e::MovePointer(display, origin_x + kRestingPlace.x, origin_y + kRestingPlace.y);
    const Box figure{target.x - 8, target.y - 30, 17, 31};
    return e2e::ScreenshotUntil(
        display, ShotPath("walked"), [&](const e2e::XwdImage& shot) { return Changed(before, shot, figure) > 0.3; },
        75);
}

// Alt+X and the question's time to show, then Yes.
void LeaveByTheExitQuestion(const std::string& display) {
    const auto asked = Clock::now();
    e2e::SendKeys(display, "alt+x");
    const auto shows_question = [](const e2e::XwdImage& shot) {
        return shot.Count(origin_x + kQuestionLine.x, origin_y + kQuestionLine.y, kQuestionLine.w, kQuestionLine.h,
                          IsInk) > 60;
    };
    if (e2e::ScreenshotUntil(display, ShotPath("exit-question"), shows_question, 50))
        outcome.question_s = SecondsSince(asked);
    outcome.yes_at = Clock::now();
    e2e::SendKeys(display, "y");
}

// The scene is skipped once the villager's hoard has filled the script
// state, and the game then plays on.
void PlayWhileTheVillagerHoards(const std::string& display) {
    if (!e2e::PlayToTheTown(display, *running_in, &origin_x, &origin_y, {kRestingPlace.x, kRestingPlace.y},
                            &outcome.missing))
        return;
    outcome.failing = WaitForError(kHoarderFails, 30);
    if (!outcome.failing) return;
    e2e::SendKeys(display, "Escape");
    e2e::XwdImage greeting;
    outcome.skipped = e2e::WaitForTheGreeting(display, origin_x, origin_y, ShotPath("greeting"), &greeting, 50);
    if (!outcome.skipped) return;
    outcome.walked = WalkAlongTheRoad(display, greeting);
    LeaveByTheExitQuestion(display);
}

using GreedyScriptsTest = e2e::XServerTest;

TEST_F(GreedyScriptsTest, AVillagerHoardingAtTheMemoryBoundLeavesTheGameAnswering) {
    ASSERT_TRUE(sandbox_.MakeDemonstrationData());
    // Hal comes from far down the road, so that the scene is still playing
    // when the player skips it.
    ASSERT_TRUE(sandbox_.EditStartScript([](const std::string& start) {
        std::string edited = start;
        const std::string near = "local greeter_start = gate_x + 5";
        const size_t at = edited.find(near);
        if (at != std::string::npos) edited.replace(at, near.size(), "local greeter_start = gate_x + 25");
        return edited + kHoarding;
    }));
    sandbox_.WriteWindowedConfig(32);
    running_in = &sandbox_;
    outcome = Outcome{};
    const e2e::RunResult r = sandbox_.Run({"-q"}, Display(), 180.0, PlayWhileTheVillagerHoards);
    const double ended_s = SecondsSince(outcome.yes_at);
    EXPECT_EQ(outcome.missing, "");
    EXPECT_TRUE(outcome.failing) << r.err.substr(0, 2000);
    EXPECT_TRUE(outcome.skipped) << "the skipped scene did not end";
    EXPECT_TRUE(outcome.walked) << "nobody came to the far road";
    EXPECT_GE(outcome.question_s, 0) << "no exit question";
    EXPECT_LT(outcome.question_s, 1.0);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_LT(ended_s, 1.0) << "from Yes to the end";
}

constexpr char kWorldFull[] = "too many things in the world: scripts may make 16384";

// The party walks once the start script has failed, and the exit question
// comes.
void PlayInTheFullWorld(const std::string& display) {
    e2e::XwdImage greeting;
    if (!e2e::PlayToTheGreeting(display, *running_in, &origin_x, &origin_y, &greeting,
                                {kRestingPlace.x, kRestingPlace.y}, &outcome.missing))
        return;
    outcome.failing = WaitForError(kWorldFull, 10);
    outcome.resident_kib = ResidentKiB();
    outcome.walked = WalkAlongTheRoad(display, greeting);
    LeaveByTheExitQuestion(display);
}

// The start script ends in a loop that makes without end.
class EndlessMakingTest : public e2e::XServerTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(EndlessMakingTest, IsStoppedAndTheGamePlaysOn) {
    ASSERT_TRUE(sandbox_.MakeDemonstrationData());
    sandbox_.WriteWindowedConfig(32);
    running_in = &sandbox_;
    outcome = Outcome{};
    const std::string loop = GetParam();
    ASSERT_TRUE(sandbox_.EditStartScript([&loop](const std::string& start) { return start + loop + "\n"; }));
    const e2e::RunResult r = sandbox_.Run({"-q"}, Display(), 180.0, PlayInTheFullWorld);
    EXPECT_EQ(outcome.missing, "");
    EXPECT_TRUE(outcome.failing) << r.err.substr(0, 2000);
    EXPECT_NE(r.err.find("lscripts chunk 0: "), std::string::npos);
    EXPECT_GT(outcome.resident_kib, 0);
    EXPECT_LT(outcome.resident_kib, kMostResidentKiB);
    std::printf("resident: %ld KiB\n", outcome.resident_kib);
    EXPECT_TRUE(outcome.walked) << "nobody came to the far road";
    EXPECT_GE(outcome.question_s, 0) << "no exit question";
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 0);
}

INSTANTIATE_TEST_SUITE_P(Scripts, EndlessMakingTest,
                         ::testing::Values("while true do CreateCharacter(wolf, town, 20, 20) end",
                                           "while true do CreateObject(dagger, town, gate_x, gate_y) end"));

}  // namespace
