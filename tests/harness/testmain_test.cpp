// A fatal error inside a test ends the runner; the report names the test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "harness/shellrun.h"

namespace {

harness::ShellRun RunThisRunner(const std::string& environment, const std::string& filter) {
    return harness::Shell(environment + " /proc/" + std::to_string(getpid()) + "/exe --gtest_filter=" + filter);
}

TEST(TestMainTest, AFatalErrorInATestNamesTheTest) {
    const harness::ShellRun run = RunThisRunner("TAMREL_PLANT_FATAL_TEST=1", "PlantedFatal.EndsTheRunner");
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find("Error: planted (1): A fatal error"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("The test PlantedFatal.EndsTheRunner ("), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("testmain.cpp:"), std::string::npos) << run.out;
}

TEST(TestMainTest, ARunThatEndsNormallyNamesNoTest) {
    const harness::ShellRun run = RunThisRunner("", "LayerTest.RanksFollowTheDirectories");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out.find("ended the test runner"), std::string::npos) << run.out;
}

// The test that leaves a game's program-wide state behind fails, naming
// what it left, and the one after it starts clean.
TEST(TestMainTest, ATestThatLeavesStateBehindFailsAndTheNextStartsClean) {
    const harness::ShellRun run =
        RunThisRunner("TAMREL_PLANT_ISOLATION_TESTS=1", "PlantedIsolation.LeavesATimerAndAScene:PlantedIsolation.FindsNothingLeft");
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find("The test left behind a scene, a timer callback."), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("[  FAILED  ] PlantedIsolation.LeavesATimerAndAScene ("), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("[       OK ] PlantedIsolation.FindsNothingLeft ("), std::string::npos) << run.out;
}

// Whatever ran before, a test draws what a fresh process draws first.
TEST(TestMainTest, EachTestDrawsAsAFreshProcessDoes) {
    const harness::ShellRun run =
        RunThisRunner("TAMREL_PLANT_ISOLATION_TESTS=1", "PlantedIsolation.TellsItsFirstDraw --gtest_repeat=2");
    EXPECT_EQ(run.status, 0) << run.out;
    std::srand(1);
    const std::string line = "first draw " + std::to_string(std::rand()) + "\n";
    const size_t first = run.out.find(line);
    ASSERT_NE(first, std::string::npos) << run.out;
    EXPECT_NE(run.out.find(line, first + 1), std::string::npos) << run.out;
}

}  // namespace
