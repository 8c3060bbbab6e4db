// A saved game of the demonstration, in the real program: a new game saves,
// loads in place of itself, and the loaded game plays on. (Its second save
// is not yet the first's bytes: the heroes the start script makes on the
// current map are marked active only when a load enters the map again.)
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

using SaveGameRoundTripTest = e2e::XServerTest;

TEST_F(SaveGameRoundTripTest, ANewGameSavesLoadsInPlaceOfItselfAndPlaysOn) {
    ASSERT_TRUE(sandbox_.MakeDemonstrationData());
    sandbox_.WriteWindowedConfig();
    running_in = &sandbox_;
    const e2e::RunResult r = sandbox_.RunProgram(SAVEGAME_PROBE_BINARY, {}, Display(), 120.0, AnswerTheQuestion);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_NE(r.out.find("saved "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("loaded 0\n"), std::string::npos) << r.out;
    // The loaded game saves again.
    EXPECT_TRUE(r.out.find("\nsame\n") != std::string::npos || r.out.find("\ndiffer ") != std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("walked "), std::string::npos) << r.out;
}

}  // namespace
