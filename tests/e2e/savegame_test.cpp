// A saved game of the demonstration, in the real program: a new game, and
// the same game once a hero has gone into the house and taken the letter,
// each save, load in place of themselves, save again to the same bytes, and
// play on.
#include <gtest/gtest.h>

#include <string>

#include "e2e/harness.h"
#include "e2e/startquestion.h"
#include "e2e/xserver_test.h"

namespace {

const e2e::Sandbox* running_in = nullptr;

// Start-up asks about the system report; the probe then plays on its own.
void AnswerTheQuestion(const std::string& display) {
    int x = 0, y = 0;
    e2e::AnswerReportQuestion(display, running_in->Path("report-question.xwd"), &x, &y);
}

// Whether the probe printed the line whole.
bool Printed(const std::string& out, const std::string& line) {
    return out.rfind(line + "\n", 0) == 0 || out.find("\n" + line + "\n") != std::string::npos;
}

using SaveGameRoundTripTest = e2e::XServerTest;

TEST_F(SaveGameRoundTripTest, TheDemonstrationSavesLoadsToTheSameBytesAndPlaysOn) {
    ASSERT_TRUE(sandbox_.MakeDemonstrationData());
    sandbox_.WriteWindowedConfig();
    running_in = &sandbox_;
    const e2e::RunResult r = sandbox_.RunProgram(SAVEGAME_PROBE_BINARY, {}, Display(), 240.0, AnswerTheQuestion);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_TRUE(Printed(r.out, "door map HOUS")) << r.out;
    EXPECT_TRUE(Printed(r.out, "got 1")) << r.out;
    // The letter in hand moves the hero's errand on; its script keeps the step.
    EXPECT_TRUE(Printed(r.out, "new errand 0")) << r.out;
    EXPECT_TRUE(Printed(r.out, "house errand 1")) << r.out;
    for (const std::string stage : {"new", "house"}) {
        SCOPED_TRACE(stage);
        EXPECT_NE(r.out.find(stage + " saved "), std::string::npos) << r.out;
        EXPECT_TRUE(Printed(r.out, stage + " loaded 0")) << r.out;
        EXPECT_TRUE(Printed(r.out, stage + " same")) << r.out;
        EXPECT_NE(r.out.find(stage + " walked "), std::string::npos) << r.out;
    }
}

}  // namespace

// A save damaged in each way a disk or a careless copy damages a file,
// loaded in place of a new game: the load is refused, or the player is
// asked and goes on with the old game; either way the running game is as
// it was, and the program goes on and ends as made. Each row's outcome is
// recorded as a test property.
TEST_F(SaveGameRoundTripTest, ADamagedSaveLeavesTheRunningGameAsItWas) {
    ASSERT_TRUE(sandbox_.MakeDemonstrationData());
    sandbox_.WriteWindowedConfig();
    running_in = &sandbox_;
    const e2e::RunResult r =
        sandbox_.RunProgram(SAVEGAME_PROBE_BINARY, {"damaged"}, Display(), 120.0, AnswerTheQuestion);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.err.find("Error: "), std::string::npos) << r.err;
    const std::string refused = " loaded 1 same", kept = " loaded 2 same";
    for (const std::string how : {"emptied", "cut", "flipped", "missing", "directory", "FIFO"}) {
        SCOPED_TRACE(how);
        const std::string row = "damaged " + how;
        const size_t at = r.out.find(row + " loaded ");
        ASSERT_NE(at, std::string::npos) << r.out;
        const std::string line = r.out.substr(at, r.out.find('\n', at) - at);
        ::testing::Test::RecordProperty("save, " + how, line + ", status " + std::to_string(r.exit_status));
        EXPECT_TRUE(Printed(r.out, row + refused) || Printed(r.out, row + kept)) << line;
    }
}
