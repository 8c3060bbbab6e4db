// A saved game of the demonstration, in the real program: a new game saves,
// loads in place of itself and saves again to the same bytes, and the
// loaded game plays on.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"

namespace {

using SaveGameRoundTripTest = e2e::XServerTest;

TEST_F(SaveGameRoundTripTest, ANewGameSavesLoadsAndSavesTheSameBytesAndPlaysOn) {
    ASSERT_TRUE(sandbox_.MakeDemonstrationData());
    sandbox_.WriteWindowedConfig();
    const e2e::RunResult r = sandbox_.RunProgram(SAVEGAME_PROBE_BINARY, {}, Display(), 120.0);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_NE(r.out.find("saved "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("loaded 0\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("same\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("walked "), std::string::npos) << r.out;
}

}  // namespace
