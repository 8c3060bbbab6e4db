#include "support/inputlatch.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A moment well after any the latch has seen, and dialog updates far enough
// apart that every change has been shown long enough by the next.
const Clock::time_point kStart = Clock::time_point{} + std::chrono::hours(1);
constexpr milliseconds kSlowUpdate{100};

// One gesture: the callbacks that arrive before a dialog update, for each
// update in turn; and what the dialogs see at each update.
struct LatchCase {
    std::string name;
    std::vector<std::vector<int>> flags_before_update;
    std::vector<int> seen;
};

const LatchCase kCases[] = {
    {"a tap inside one frame is a press and then a release",
     {{MOUSE_FLAG_LEFT_DOWN, MOUSE_FLAG_LEFT_UP}, {}, {}},
     {1, 0, 0}},
    {"two taps inside one frame are two presses",
     {{MOUSE_FLAG_LEFT_DOWN, MOUSE_FLAG_LEFT_UP, MOUSE_FLAG_LEFT_DOWN, MOUSE_FLAG_LEFT_UP}, {}, {}, {}, {}},
     {1, 0, 1, 0, 0}},
    {"a held press stays down until its release", {{MOUSE_FLAG_LEFT_DOWN}, {}, {}, {MOUSE_FLAG_LEFT_UP}, {}},
     {1, 1, 1, 0, 0}},
    {"a right tap with the left held", {{MOUSE_FLAG_LEFT_DOWN}, {MOUSE_FLAG_RIGHT_DOWN, MOUSE_FLAG_RIGHT_UP}, {}, {}},
     {1, 3, 1, 1}},
    {"moves without a button change nothing", {{MOUSE_FLAG_MOVE}, {MOUSE_FLAG_MOVE}}, {0, 0}},
    {"a release latched before its press is read still follows it",
     {{MOUSE_FLAG_LEFT_DOWN}, {MOUSE_FLAG_LEFT_UP, MOUSE_FLAG_LEFT_DOWN, MOUSE_FLAG_LEFT_UP}, {}, {}},
     {1, 0, 1, 0}},
    {"a middle tap", {{MOUSE_FLAG_MIDDLE_DOWN, MOUSE_FLAG_MIDDLE_UP}, {}}, {4, 0}},
};

// As the library's driver does: the state first, then the callback.
void DriverReports(int flags) {
    if (flags & MOUSE_FLAG_LEFT_DOWN) mouse_b |= 1;
    if (flags & MOUSE_FLAG_LEFT_UP) mouse_b &= ~1;
    if (flags & MOUSE_FLAG_RIGHT_DOWN) mouse_b |= 2;
    if (flags & MOUSE_FLAG_RIGHT_UP) mouse_b &= ~2;
    if (flags & MOUSE_FLAG_MIDDLE_DOWN) mouse_b |= 4;
    if (flags & MOUSE_FLAG_MIDDLE_UP) mouse_b &= ~4;
    InputLatch::OnMouseFlags(flags);
}

class InputLatchTest : public ::testing::TestWithParam<LatchCase> {
protected:
    void SetUp() override {
        mouse_b = 0;
        InputLatch::Reset();
    }
    void TearDown() override {
        mouse_b = 0;
        InputLatch::Reset();
    }
};

TEST_P(InputLatchTest, EveryChangeReachesOneUpdate) {
    const LatchCase& c = GetParam();
    std::vector<int> seen;
    Clock::time_point now = kStart;
    for (const std::vector<int>& flags : c.flags_before_update) {
        for (int f : flags) DriverReports(f);
        InputLatch::Advance(true, now += kSlowUpdate);
        seen.push_back(InputLatch::Buttons());
        EXPECT_EQ(InputLatch::Buttons(), seen.back()) << "a second read within the update";
    }
    EXPECT_EQ(seen, c.seen);
}

INSTANTIATE_TEST_SUITE_P(Cases, InputLatchTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LatchCase>& info) {
                             std::string name;
                             for (char ch : info.param.name) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

// The engine finds the widget under the pointer after it has handed out
// the press: a tap that came with a move into a widget waits for it.
TEST(InputLatchMoveTest, APressWaitsUntilTheEngineHasFoundTheWidget) {
    mouse_b = 0;
    InputLatch::Reset();
    DriverReports(MOUSE_FLAG_LEFT_DOWN);
    DriverReports(MOUSE_FLAG_LEFT_UP);
    std::vector<int> seen;
    Clock::time_point now = kStart;
    for (bool found : {false, false, true, true, true}) {
        InputLatch::Advance(found, now += kSlowUpdate);
        seen.push_back(InputLatch::Buttons());
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 0, 1, 0, 0}));
    InputLatch::Reset();
}

// A double click of two taps 80 ms apart, each press and release at once,
// while the dialogs update every 12 ms. The library's double-click timer
// looks at the buttons every 20 ms, at whatever phase: it must see the
// press, the release, the second press and its release, in that order.
TEST(InputLatchDoubleClickTest, TheDoubleClickTimerSeesEveryChangeOfADoubleClick) {
    constexpr int kUpdateMs = 12, kTimerMs = 20, kSecondTapMs = 80, kWatchedMs = 400;
    for (int phase = 0; phase < kTimerMs; ++phase) {
        mouse_b = 0;
        InputLatch::Reset();
        std::vector<int> looked;
        for (int ms = 0; ms < kWatchedMs; ++ms) {
            if (ms == 0 || ms == kSecondTapMs) {
                DriverReports(MOUSE_FLAG_LEFT_DOWN);
                DriverReports(MOUSE_FLAG_LEFT_UP);
            }
            if (ms % kUpdateMs == 0) InputLatch::Advance(true, kStart + milliseconds(ms));
            if (ms % kTimerMs == phase && (looked.empty() || looked.back() != InputLatch::Buttons()))
                looked.push_back(InputLatch::Buttons());
        }
        EXPECT_EQ(looked, (std::vector<int>{1, 0, 1, 0})) << "the timer's looks at " << phase << " ms and every 20";
    }
    InputLatch::Reset();
}

TEST(InputLatchKeysTest, AKeyKeepsTheModifiersHeldWhenItWasPressed) {
    InputLatch::Reset();
    InputLatch::OnKey(KEY_A, 0);
    InputLatch::OnKey(KEY_X, KB_ALT_FLAG);
    InputLatch::OnKey(KEY_3, KB_CTRL_FLAG);
    // By the time the keys are handled the modifiers are long up.
    EXPECT_EQ(InputLatch::ShiftsOfKey(KEY_X, 0), KB_ALT_FLAG) << "an older key not handled is passed over";
    EXPECT_EQ(InputLatch::ShiftsOfKey(KEY_3, 0), KB_CTRL_FLAG);
    EXPECT_EQ(InputLatch::ShiftsOfKey(KEY_3, KB_SHIFT_FLAG), KB_SHIFT_FLAG) << "nothing latched: the live state";
    EXPECT_EQ(InputLatch::ShiftsOfKey(KEY_A, 0), 0) << "taken out with the newer key";
}

TEST(InputLatchKeysTest, AnUnreadFloodKeepsOnlyTheNewestKeys) {
    InputLatch::Reset();
    InputLatch::OnKey(KEY_Q, KB_ALT_FLAG);
    for (int i = 0; i < 1000; ++i) InputLatch::OnKey(KEY_A, 0);
    InputLatch::OnKey(KEY_X, KB_ALT_FLAG);
    EXPECT_EQ(InputLatch::ShiftsOfKey(KEY_Q, 0), 0) << "the oldest key was dropped";
    InputLatch::Reset();
}

}  // namespace
