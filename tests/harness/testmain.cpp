// The unit tests' main. A fatal error ends the process wherever it happens,
// and with it the whole runner; so that the report says which test it was,
// a listener keeps the test that is running and a handler at the fatal
// error's end (or at exit) names it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/slicer.h"

namespace {

std::string running_test;  // "Suite.Name (file:line)" while a test runs

class RunningTestListener : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo& test) override {
        running_test = std::string(test.test_suite_name()) + "." + test.name() + " (" + test.file() + ":" +
                       std::to_string(test.line()) + ")";
    }
    void OnTestEnd(const ::testing::TestInfo&) override { running_test.clear(); }
};

// A death test's child is meant to end inside its test.
void NameTheTestThatEndedTheRunner() {
    if (running_test.empty() || ::testing::internal::InDeathTestChild()) return;
    std::fprintf(stderr, "The test %s ended the test runner.\n", running_test.c_str());
    std::fflush(stderr);
}

// Run only when asked: the test of the report above runs this runner again
// with it.
void RegisterPlantedFatal() {
    if (!std::getenv("TAMREL_PLANT_FATAL_TEST")) return;
    ::testing::RegisterTest("PlantedFatal", "EndsTheRunner", nullptr, nullptr, __FILE__, __LINE__,
                            []() -> ::testing::Test* {
                                struct Planted : ::testing::Test {
                                    void TestBody() override { Fatal("planted (%d): A fatal error", 1); }
                                };
                                return new Planted;
                            });
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new RunningTestListener);
    // A fatal error ends the process without exit handlers; anything else
    // that ends it mid-test goes through them.
    SetFatalEpilogue(NameTheTestThatEndedTheRunner);
    std::atexit(NameTheTestThatEndedTheRunner);
    RegisterPlantedFatal();
    return RUN_ALL_TESTS();
}
