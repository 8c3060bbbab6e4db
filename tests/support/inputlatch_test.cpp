#include "support/inputlatch.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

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

// Each test starts and ends with no button down and nothing latched.
template <typename Base>
class LatchFixture : public Base {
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

using InputLatchTest = LatchFixture<::testing::TestWithParam<LatchCase>>;

TEST_P(InputLatchTest, EveryChangeReachesOneUpdate) {
    const LatchCase& c = GetParam();
    std::vector<int> seen;
    for (const std::vector<int>& flags : c.flags_before_update) {
        for (int f : flags) DriverReports(f);
        InputLatch::Advance();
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
// the buttons, and not while it waits to tell a click from a double click.
// The hand taps a widget at (100, 50) and moves on to (300, 400) before
// the next update: the press waits, the pointer shown where it went down,
// until the engine has looked there; then the press and the release come
// with the pointer still there, and only then the pointer where it is.
struct EngineStep {
    bool looks;       // the engine looks for the widget in this update
    bool took_press;  // the press was handed out
    int x;            // where the pointer showed
};

class InputLatchPointerTest : public ::testing::Test {
protected:
    // The library's own copy of where the pointer is, which the latch reads
    // when no reader was installed, and the hand's, as a reader.
    void SetUp() override {
        mouse_b = 0;
        mouse_x = hand_x = 300;
        mouse_y = hand_y = 400;
        InputLatch::Reset();
    }
    void TearDown() override {
        mouse_b = mouse_x = mouse_y = 0;
        InputLatch::Reset();
    }
    // One update of an engine that last found the widget at `found_x` (or
    // none, -1); whether it took a press, and where it saw the pointer.
    EngineStep Update(int* found_x, bool looks) {
        const int before = InputLatch::Buttons();
        InputLatch::Advance([&](int x, int) { return x == *found_x; }, looks);
        const bool pressed = !before && InputLatch::Buttons();
        if (looks) *found_x = InputLatch::ShownX();
        return {looks, pressed, InputLatch::ShownX()};
    }
    static inline int hand_x = 0, hand_y = 0;
};

void TapAndMoveOn(int x, int y) {
    const auto now = InputLatch::Clock::now();
    InputLatch::OnMouseFlagsAt(MOUSE_FLAG_LEFT_DOWN, x, y, now);
    InputLatch::OnMouseFlagsAt(MOUSE_FLAG_LEFT_UP, x, y, now);
}

TEST_F(InputLatchPointerTest, APressWaitsWhereItWentDownUntilTheEngineHasLookedThere) {
    int found = 300;
    TapAndMoveOn(100, 50);
    std::vector<int> shown;
    std::vector<bool> took;
    // The engine waits to tell the last click from a double one for two
    // updates, then looks again.
    for (bool looks : {false, false, true, true, true, true}) {
        const EngineStep step = Update(&found, looks);
        shown.push_back(step.x);
        took.push_back(step.took_press);
    }
    EXPECT_EQ(took, (std::vector<bool>{false, false, false, true, false, false}));
    EXPECT_EQ(shown, (std::vector<int>{100, 100, 100, 100, 100, 300}))
        << "the press and the release are seen where the tap was, and then the pointer where it is";
}

TEST_F(InputLatchPointerTest, AnEngineThatLookedAndStillFindsAnotherWidgetGetsThePressAllTheSame) {
    int found = 300;
    TapAndMoveOn(100, 50);
    InputLatch::Advance([](int, int) { return false; }, true);
    EXPECT_EQ(InputLatch::Buttons(), 0);
    InputLatch::Advance([](int, int) { return false; }, true);
    EXPECT_EQ(InputLatch::Buttons(), 1);
    EXPECT_EQ(Update(&found, true).x, 100) << "the release";
    EXPECT_EQ(InputLatch::Buttons(), 0);
}

TEST_F(InputLatchPointerTest, WithNothingLatchedTheDialogsSeeThePointerWhereItIs) {
    int (*const reader_x)() = gui_mouse_x;
    int (*const reader_y)() = gui_mouse_y;
    gui_mouse_x = [] { return hand_x; };
    gui_mouse_y = [] { return hand_y; };
    InputLatch::Install();
    EXPECT_EQ(gui_mouse_x(), 300);
    // The driver reports the press with the pointer where it is then.
    hand_x = 120;
    hand_y = 60;
    mouse_b = 1;
    InputLatch::OnMouseFlags(MOUSE_FLAG_LEFT_DOWN);
    hand_x = 500;
    hand_y = 10;
    EXPECT_EQ(gui_mouse_x(), 500) << "nothing handed out yet";
    InputLatch::Advance();
    EXPECT_EQ(gui_mouse_b(), 1);
    EXPECT_EQ(gui_mouse_x(), 120);
    EXPECT_EQ(gui_mouse_y(), 60);
    InputLatch::Advance();
    EXPECT_EQ(gui_mouse_b(), 1) << "held";
    EXPECT_EQ(gui_mouse_x(), 500);
    EXPECT_EQ(gui_mouse_y(), 10);
    InputLatch::Uninstall();
    EXPECT_EQ(gui_mouse_x(), 500) << "the reader found is back";
    gui_mouse_x = reader_x;
    gui_mouse_y = reader_y;
}

// Clicks as the library's double-click timer tells them: when the dialogs
// get a press (and no click is being told) the timer starts; every 20 ms it
// looks for the release and then for the second press, each within 11
// looks. The shortest time a state stayed in the timer's view, the last one
// apart, is kept: a timer late by a few milliseconds must not miss one.
class DoubleClickTimer {
public:
    static inline const InputLatch::Clock::time_point kStart =
        InputLatch::Clock::time_point{} + std::chrono::hours(1);

    // One millisecond: the dialogs update when `update` says so; the timer
    // looks at `phase` and every 20 ms after.
    void Step(int ms, bool update, int phase) {
        const InputLatch::Clock::time_point now = kStart + std::chrono::milliseconds(ms);
        if (update) {
            const int before = InputLatch::Buttons();
            InputLatch::Advance(now);
            if (!before && InputLatch::Buttons() && state_ != State::kStart && state_ != State::kRelease)
                Next(State::kStart);
        }
        const int in_view = InputLatch::TimerButtons(now);
        if (in_view != in_view_) {
            if (in_view_since_ >= 0) shortest_ = std::min(shortest_, ms - in_view_since_);
            in_view_ = in_view;
            in_view_since_ = ms;
        }
        if (ms % 20 == phase) Look(in_view);
    }
    int DoubleClicks() const { return double_clicks_; }
    int ShortestInView() const { return shortest_; }

private:
    enum class State { kIdle, kStart, kRelease, kAgain, kNot };

    void Look(int buttons) {
        if (state_ == State::kStart && !buttons) return Next(State::kRelease);
        if (state_ == State::kRelease && buttons) {
            ++double_clicks_;
            return Next(State::kAgain);
        }
        if (state_ != State::kStart && state_ != State::kRelease) return;
        if (looks_++ > 10) state_ = State::kNot;
    }
    void Next(State state) {
        state_ = state;
        looks_ = 0;
    }

    State state_ = State::kIdle;
    int looks_ = 0, double_clicks_ = 0;
    int in_view_ = 0, in_view_since_ = -1, shortest_ = 1 << 30;
};

// A tap, a press and a release in the same instant, `ms` into the run.
void TapAt(int ms) {
    const InputLatch::Clock::time_point at = DoubleClickTimer::kStart + std::chrono::milliseconds(ms);
    mouse_b |= 1;
    InputLatch::OnMouseFlagsAt(MOUSE_FLAG_LEFT_DOWN, 0, 0, at);
    mouse_b &= ~1;
    InputLatch::OnMouseFlagsAt(MOUSE_FLAG_LEFT_UP, 0, 0, at);
}

using InputLatchDoubleClickTest = LatchFixture<::testing::Test>;

// Two taps 80 ms apart and then 150 ms apart: a double click whether the
// screen updates every 5 ms or every 250 ms, whatever the timer's phase.
TEST_F(InputLatchDoubleClickTest, TheTimerTellsADoubleClickAtAnyUpdateRate) {
    for (int gap_ms : {80, 150})
        for (int update_ms : {5, 12, 50, 250})
            for (int phase = 0; phase < 20; ++phase) {
                InputLatch::Reset();
                DoubleClickTimer timer;
                for (int ms = 0; ms < 1500; ++ms) {
                    if (ms == 0 || ms == gap_ms) TapAt(ms);
                    timer.Step(ms, ms % update_ms == 0, phase);
                }
                const std::string taps = "taps " + std::to_string(gap_ms) + " ms apart, updates every " +
                                         std::to_string(update_ms) + " ms";
                EXPECT_EQ(timer.DoubleClicks(), 1) << taps << ", the timer's looks at " << phase;
                EXPECT_GE(timer.ShortestInView(), InputLatch::kLeastShown.count()) << taps;
            }
}

// A click two seconds after another is a click of its own, though the
// screen, slow at the first, gives it to the dialogs sooner.
TEST_F(InputLatchDoubleClickTest, AClickLongAfterAnotherIsNoDoubleClick) {
    for (int phase = 0; phase < 20; ++phase) {
        InputLatch::Reset();
        DoubleClickTimer timer;
        for (int ms = 0; ms < 3000; ++ms) {
            if (ms == 10 || ms == 2003) TapAt(ms);
            timer.Step(ms, ms < 1900 ? ms % 100 == 0 : ms % 5 == 0, phase);
        }
        EXPECT_EQ(timer.DoubleClicks(), 0) << "the timer's looks at " << phase;
    }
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
