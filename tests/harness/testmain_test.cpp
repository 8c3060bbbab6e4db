// A fatal error inside a test ends the runner; the report names the test.
#include <gtest/gtest.h>
#include <unistd.h>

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

}  // namespace
