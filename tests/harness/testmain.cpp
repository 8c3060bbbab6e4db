// The unit tests' main. A fatal error ends the process wherever it happens,
// and with it the whole runner; so that the report says which test it was,
// a listener keeps the test that is running and a handler at the fatal
// error's end (or at exit) names it.
//
// The tests run in one process, in any order: each begins with the random
// source as a fresh process has it, and one that leaves program-wide state
// of a game behind (a game, a scene, the game timer, a tooltip) fails.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/game.h"
#include "harness/headless.h"
#include "support/gametimer.h"
#include "support/random.h"
#include "support/slicer.h"
#include "widgets/tooltip.h"
#include "world/scenaric.h"

namespace {

std::string running_test;  // "Suite.Name (file:line)" while a test runs

class RunningTestListener : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo& test) override {
        running_test = std::string(test.test_suite_name()) + "." + test.name() + " (" + test.file() + ":" +
                       std::to_string(test.line()) + ")";
    }
    void OnTestEnd(const ::testing::TestInfo&) override { running_test.clear(); }
};

// A fresh process's first draws are those of seed 1.
constexpr uint32_t kFreshProcessSeed = 1;

// What a test leaves behind that the next one would find.
std::string LeftBehind() {
    std::string left;
    const auto add = [&left](bool leaked, const char* what) {
        if (leaked) left += left.empty() ? what : std::string(", ") + what;
    };
    add(CurrentGame() != nullptr, "a current game");
    add(IsScenaricControlPending() || IsFastForwarding(), "a scene");
    add(harness::InstalledTimerCount() > 0, "a timer callback");
    add(GameTimer::pause_flag.load() != 0 || GameTimer::suspend_count.load() != 1, "the game timer paused or resumed");
    add(OpenTooltipCount() > 0, "an open tooltip");
    return left;
}

// Puts back what it can, so that only the test that left it fails.
void ClearWhatWasLeft() {
    SetCurrentGame(nullptr);
    harness::RemoveAllTimers();
    SetPlayerControl();
    harness::RemoveAllTimers();
    GameTimer::pause_flag = 0;
    GameTimer::suspend_count = 1;
}

// Its end events come before the printer's, so what it adds counts in the
// test's own result.
class IsolationListener : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { RandomSource::Seed(kFreshProcessSeed); }
    void OnTestEnd(const ::testing::TestInfo&) override {
        if (::testing::internal::InDeathTestChild()) return;
        const std::string left = LeftBehind();
        if (left.empty()) return;
        ADD_FAILURE() << "The test left behind " << left << ".";
        ClearWhatWasLeft();
    }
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

// Run only when asked, by the tests of the isolation above: one test
// leaves a timer callback and a scene behind, the next finds them gone, and
// one tells its first draw.
void PlantedTimer() {}
void RegisterPlantedIsolationTests() {
    if (!std::getenv("TAMREL_PLANT_ISOLATION_TESTS")) return;
    const auto plant = [](const char* name, void (*body)()) {
        struct Planted : ::testing::Test {
            explicit Planted(void (*b)()) : body(b) {}
            void TestBody() override { body(); }
            void (*body)();
        };
        ::testing::RegisterTest("PlantedIsolation", name, nullptr, nullptr, __FILE__, __LINE__,
                                [body]() -> ::testing::Test* { return new Planted(body); });
    };
    plant("LeavesATimerAndAScene", [] {
        harness::InstallHeadless();
        install_int(PlantedTimer, 50);
        SetScenaricControl();
    });
    plant("FindsNothingLeft", [] {});
    plant("TellsItsFirstDraw", [] { std::printf("first draw %d\n", static_cast<int>(RandomSource::Draw())); });
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new RunningTestListener);
    ::testing::UnitTest::GetInstance()->listeners().Append(new IsolationListener);
    // A fatal error ends the process without exit handlers; anything else
    // that ends it mid-test goes through them.
    SetFatalEpilogue(NameTheTestThatEndedTheRunner);
    std::atexit(NameTheTestThatEndedTheRunner);
    RegisterPlantedFatal();
    RegisterPlantedIsolationTests();
    return RUN_ALL_TESTS();
}
