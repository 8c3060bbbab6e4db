/*
 * Tests push, toggle and radio buttons inside a dialog driven by a scripted GUI harness. A
 * RecordingWidget panel is the buttons' parent and records every handler call, so activations are
 * counted as kMsgButtonActivated messages together with the value each carries. A test scripts
 * mouse and key input through gui_, then RunAt fixes the retrace counter and updates the dialog
 * until the script is used up, so shortcut and auto-repeat timing depends only on that counter.
 * Some tests swap the gui_mouse_* readers for InputLatch or for local functions and put the
 * originals back before asserting. Widgets are placed before the dialog opens, and the dialog is
 * closed before they go out of scope.
 */
#include "widgets/button.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "harness/gui.h"
#include "support/inputlatch.h"
#include "widgets/dialog.h"
#include "widgets/pixel_probe.h"
#include "widgets/recording_widget.h"
#include "widgets/skin_fixture.h"
#include "widgets/toggle.h"

namespace {

using widgets_test::LoadedSkin;
using widgets_test::RecordingWidget;
using widgets_test::SolidBitmap;

// Keeps a dialog open for a scope: declared after the widgets, it closes
// the dialog before they go.
class Running {
public:
    // Opens the dialog at construction. The destructor closes it only while it is still open, so a
    // dialog already closed is not closed twice.
    explicit Running(Dialog& dialog) : dialog_(dialog) { dialog_.Open(nullptr); }
    ~Running() {
        if (dialog_.GetPlayer()) dialog_.Close();
    }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

private:
    Dialog& dialog_;
};

// A dialog whose panel (0, 0, 300 x 200) is the buttons' parent and hears
// their messages. The retrace counter stands still unless a test moves it.
class ButtonDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // retrace_count is the shared counter the buttons time against; zeroing it gives each test
        // the same starting time.
        retrace_count = 0;
        panel_.SetGeometry(0, 0, 300, 200);
        dialog_.AddWidget(&panel_);
    }
    // A child of the panel, joined to the dialog.
    void Place(Widget* widget, int x, int y, int w = 80, int h = 24) {
        // The panel sits at (0, 0), so these coordinates are the same on screen. Being the panel's
        // child routes the button's messages to it, and being a dialog entry gives it input and
        // drawing.
        widget->SetGeometry(x, y, w, h);
        panel_.AddChild(widget);
        dialog_.AddWidget(widget);
    }
    // Runs what is scripted, every update with the retrace counter at `now`.
    void RunAt(int now) {
        // Every scripted event is handled in updates that all see the same counter, so time moves
        // only between calls.
        retrace_count = now;
        while (!gui_.ScriptDone()) dialog_.Update();
    }
    // Keeps only activation messages; c is the value sent, for example 7 after SetNotify(7).
    std::vector<int> Messages() const {
        std::vector<int> values;
        for (const widgets_test::Call& call : panel_.calls)
            if (call.handler == "OnMessage" && call.msg == kMsgButtonActivated) values.push_back(call.c);
        return values;
    }
    int MessageCount() const { return static_cast<int>(Messages().size()); }

    harness::GuiHarness gui_{16};
    Dialog dialog_;
    RecordingWidget panel_;
};

// ---- Push buttons --------------------------------------------------------------

enum Mode { kNotify, kCallback, kAutoRepeat, kNoAction };
enum Gesture { kClick, kDragOff, kDragOffAndBack, kShortcut };

// Indexed by the enum values, so the order must match Mode and Gesture.
const char* const kModeNames[] = {"notify", "callback", "auto-repeat", "no action"};
const char* const kGestureNames[] = {"click", "drag off", "drag off and back", "shortcut key"};

struct ModeCase {
    Mode mode;
    Gesture gesture;
    int activations;
};

// Activations are messages, or callback calls in the callback mode. An
// auto-repeat button activates at the press; the others on the release, and
// only if the mouse is on them then. The shortcut key activates after its
// delay (stepped below).
const ModeCase kModeCases[] = {
    {kNotify, kClick, 1},       {kNotify, kDragOff, 0},       {kNotify, kDragOffAndBack, 1},
    {kNotify, kShortcut, 1},    {kCallback, kClick, 1},       {kCallback, kDragOff, 0},
    {kCallback, kShortcut, 1},  {kAutoRepeat, kClick, 1},     {kAutoRepeat, kDragOff, 1},
    {kAutoRepeat, kShortcut, 1}, {kNoAction, kClick, 0},      {kNoAction, kDragOff, 0},
    {kNoAction, kShortcut, 0},
};

using PushButtonTest = ButtonDialogTest;

TEST_F(PushButtonTest, EachModeAnswersEachGestureAsItsTableSays) {
    for (const ModeCase& c : kModeCases) {
        SCOPED_TRACE(std::string(kModeNames[c.mode]) + ", " + kGestureNames[c.gesture]);
        // Each case starts with no recorded calls and a fresh button, which is removed from the
        // dialog at the end so the next case sees only the panel and its own button.
        panel_.calls.clear();
        PushButton button("&Go");
        Place(&button, 20, 20);
        button.SetKey('g');
        int callbacks = 0;
        switch (c.mode) {
            case kNotify: button.SetNotify(7); break;
            // The callback adds the value it was given (1), so callbacks counts the calls.
            case kCallback: button.SetCallback([&callbacks](int32_t value) { callbacks += value; }, 1); break;
            // Value 7, with the same delay of 35 and interval of 10 counts that the next test
            // steps through.
            case kAutoRepeat: button.SetAutoRepeat(7, 35, 10); break;
            case kNoAction: button.SetNoAction(); break;
        }
        dialog_.Open(nullptr);
        // The key holds the button down at 100, sends nothing at 109 and activates at 110, so the
        // shortcut's delay is 10 counts.
        if (c.gesture == kShortcut) {
            gui_.Key(KEY_G, 'g');
            gui_.Idle(2);
            RunAt(100);
            EXPECT_TRUE(button.IsDown()) << "the key shows the button down";
            gui_.Idle(2);
            RunAt(109);
            EXPECT_EQ(MessageCount() + callbacks, 0) << "not before the delay";
            gui_.Idle(2);
            RunAt(110);
        } else {
            // (40, 30) lies inside the button at (20, 20) sized 80 × 24, (200, 150) lies outside
            // it, and (45, 32) is back inside.
            gui_.MoveMouse(40, 30);
            gui_.Press();
            gui_.Idle(2);
            if (c.gesture != kClick) {
                gui_.MoveMouse(200, 150);
                gui_.Idle(3);
            }
            if (c.gesture == kDragOffAndBack) {
                gui_.MoveMouse(45, 32);
                gui_.Idle(3);
            }
            gui_.Release();
            gui_.Idle(14);
            // Counter 5 is well short of the delay of 35, so an auto-repeat button sends only its
            // press activation.
            RunAt(5);
        }
        EXPECT_EQ(MessageCount() + callbacks, c.activations);
        if (c.mode == kCallback) {
            EXPECT_EQ(MessageCount(), 0) << "a callback instead of the message";
        }
        for (int value : Messages()) EXPECT_EQ(value, 7);
        EXPECT_FALSE(button.IsDown());
        // After every gesture the button is back up and drawn raised.
        EXPECT_EQ(button.GetStyle(), kFrameRaised);
        dialog_.Close();
        dialog_.RemoveWidget(&button);
    }
}

// Held down: the value at the press, 35 counts later, then every 10, and
// nothing while the mouse is off the button.
TEST_F(PushButtonTest, AnAutoRepeatButtonRepeatsOnTheRetraceCounterWhileHeld) {
    PushButton button("+");
    Place(&button, 20, 20);
    button.SetAutoRepeat(1, PushButton::kRepeatDelay, PushButton::kRepeatInterval);
    Running running(dialog_);
    gui_.MoveMouse(40, 30);
    gui_.Press();
    RunAt(0);
    const struct {
        int now, messages;
    } steps[] = {{0, 1}, {34, 1}, {35, 2}, {44, 2}, {45, 3}, {54, 3}, {55, 4}, {64, 4}, {65, 5}};
    for (const auto& step : steps) {
        gui_.Idle(2);
        RunAt(step.now);
        EXPECT_EQ(MessageCount(), step.messages) << "at " << step.now;
    }
    // The counter jumps to 200 with the mouse off the button and nothing is sent. Back on it at
    // 210, exactly one more message comes.
    gui_.MoveMouse(200, 150);
    gui_.Idle(3);
    RunAt(200);
    EXPECT_EQ(MessageCount(), 5) << "not while the mouse is off it";
    gui_.MoveMouse(40, 30);
    gui_.Idle(3);
    RunAt(210);
    EXPECT_EQ(MessageCount(), 6) << "again once it is back";
    gui_.Release();
    gui_.Idle(14);
    RunAt(400);
    EXPECT_EQ(MessageCount(), 6) << "the release adds nothing";
}

TEST_F(PushButtonTest, AButtonWithoutParentTellsTheWholeDialogAndAnExitButtonClosesIt) {
    PushButton button("OK");
    // Placed without a parent, so its message goes to every entry, the panel included.
    button.SetGeometry(20, 20, 80, 24);
    button.SetNotify(3);
    dialog_.AddWidget(&button);
    // D_EXIT on the button's entry makes Run end at the click and return that button.
    dialog_.GetEntries()[dialog_.FindWidget(&button)].flags |= D_EXIT;
    gui_.Click(40, 30);
    EXPECT_EQ(dialog_.Run(nullptr), &button);
    EXPECT_EQ(Messages(), std::vector<int>{3}) << "broadcast to the panel too";
}

// A tap shorter than a frame: its press and release both come before the
// next update, and the latch gives them to two updates.
TEST_F(PushButtonTest, ATapBetweenTwoUpdatesActivatesTheButton) {
    PushButton button("OK");
    Place(&button, 20, 20);
    button.SetNotify(7);
    Running running(dialog_);
    gui_.MoveMouse(40, 30);
    RunAt(0);
    // The mouse-button reader is swapped for the latch's and restored before the check. Both flags
    // arrive before any update, and three updates give the latch time to report the press and then
    // the release.
    int (*const fake_reader)() = gui_mouse_b;
    gui_mouse_b = InputLatch::Buttons;
    InputLatch::Reset();
    InputLatch::OnMouseFlags(MOUSE_FLAG_LEFT_DOWN);
    InputLatch::OnMouseFlags(MOUSE_FLAG_LEFT_UP);
    for (int update = 0; update < 3; ++update) dialog_.Update();
    gui_mouse_b = fake_reader;
    EXPECT_EQ(Messages(), std::vector<int>{7});
}

// Where the hand is, for the library's input thread to report.
int hand_x = 0, hand_y = 0;
int HandX() { return hand_x; }
int HandY() { return hand_y; }

// A hand that moves on as soon as it has clicked: onto OK, a tap, and on to
// Other, all before a slow screen's next update. The click is OK's, though
// the pointer lies over Other whenever the dialog looks.
TEST_F(PushButtonTest, AClickReachesTheButtonItWasMadeOnThoughThePointerMovedOnBeforeTheUpdate) {
    PushButton ok("OK"), other("Other");
    Place(&ok, 20, 20);
    Place(&other, 150, 20);
    ok.SetNotify(7);
    other.SetNotify(9);
    Running running(dialog_);
    // All three readers are saved and put back once the latch is uninstalled.
    int (*const fake_x)() = gui_mouse_x;
    int (*const fake_y)() = gui_mouse_y;
    int (*const fake_b)() = gui_mouse_b;
    gui_mouse_x = HandX;
    gui_mouse_y = HandY;
    hand_x = 170;
    hand_y = 30;
    InputLatch::Install();
    // These updates let the dialog see the pointer resting over Other (x 170) before the click.
    for (int update = 0; update < 3; ++update) dialog_.Update();
    // The move, press, release and move back all arrive before the next update: x 40 lies over OK
    // (20 to 100) for the click, and x 170 lies over Other everywhere else.
    hand_x = 40;
    InputLatch::OnMouseFlags(MOUSE_FLAG_MOVE);
    InputLatch::OnMouseFlags(MOUSE_FLAG_LEFT_DOWN);
    InputLatch::OnMouseFlags(MOUSE_FLAG_LEFT_UP);
    hand_x = 170;
    InputLatch::OnMouseFlags(MOUSE_FLAG_MOVE);
    for (int update = 0; update < 6; ++update) dialog_.Update();
    InputLatch::Uninstall();
    gui_mouse_x = fake_x;
    gui_mouse_y = fake_y;
    gui_mouse_b = fake_b;
    EXPECT_EQ(Messages(), std::vector<int>{7});
}

TEST_F(PushButtonTest, ADisabledButtonIgnoresThePress) {
    PushButton button("&Go");
    button.SetGeometry(20, 20, 80, 24);
    dialog_.AddWidget(&button);
    button.Disable();
    // A disabled button answers a press with D_O_K and stays up.
    EXPECT_EQ(button.OnLPress(0), D_O_K);
    EXPECT_FALSE(button.IsDown());
    Running running(dialog_);
    gui_.Click(40, 30);
    RunAt(5);
    EXPECT_EQ(MessageCount(), 0);
}

TEST_F(PushButtonTest, ImagesFollowThePressedState) {
    BITMAP* up = SolidBitmap(8, 8, makecol(255, 0, 0));
    BITMAP* down = SolidBitmap(8, 8, makecol(0, 0, 255));
    // A button made from two images shows the second while pressed and is drawn sunken then.
    PushButton button(up, down);
    Place(&button, 20, 20);
    EXPECT_EQ(button.GetBitmap(), up);
    EXPECT_EQ(button.OnLPress(0), D_O_K);
    EXPECT_EQ(button.GetBitmap(), down);
    EXPECT_EQ(button.GetStyle(), kFrameSunken);
    button.OnLRelease(0);
    EXPECT_EQ(button.GetBitmap(), up);
    destroy_bitmap(up);
    destroy_bitmap(down);
}

// ---- Toggle buttons ---------------------------------------------------------------

using ToggleButtonTest = ButtonDialogTest;

TEST_F(ToggleButtonTest, EachClickTogglesAndTellsTheParent) {
    // The check box has no frame. The button-look toggle starts checked and so starts sunken.
    ToggleButton box("&Sound", false, kLookCheckBox);
    ToggleButton sticky("&Pause", true, kLookButton);
    Place(&box, 20, 20);
    Place(&sticky, 120, 20);
    EXPECT_EQ(box.GetBorderWidth(), 0) << "a check box has no frame";
    EXPECT_EQ(sticky.GetBorderWidth(), 2);
    EXPECT_EQ(sticky.GetStyle(), kFrameSunken) << "checked stays sunken";
    Running running(dialog_);
    const struct {
        int x, y;
        bool box_checked, sticky_checked;
        int sticky_style;
    } clicks[] = {
        {40, 30, true, true, kFrameSunken},
        {140, 30, true, false, kFrameRaised},
        {40, 30, false, false, kFrameRaised},
        {140, 30, false, true, kFrameSunken},
    };
    // The clicks alternate between the two toggles, so each changes state every second click, and
    // each click adds exactly one message.
    int n = 0;
    for (const auto& click : clicks) {
        gui_.Click(click.x, click.y);
        RunAt(0);
        ++n;
        EXPECT_EQ(box.IsChecked(), click.box_checked) << "click " << n;
        EXPECT_EQ(sticky.IsChecked(), click.sticky_checked) << "click " << n;
        EXPECT_EQ(sticky.GetStyle(), click.sticky_style) << "click " << n;
        EXPECT_EQ(MessageCount(), n);
    }
    EXPECT_EQ(Messages(), std::vector<int>(4, 0)) << "toggles tell the value 0";
}

TEST_F(ToggleButtonTest, ACheckedButtonPressedAndLeftComesBackSunken) {
    ToggleButton sticky("&Pause", true, kLookButton);
    Place(&sticky, 20, 20);
    Running running(dialog_);
    gui_.MoveMouse(40, 30);
    // Pressing, dragging off and releasing leaves the toggle checked and sunken and sends nothing.
    gui_.Press();
    gui_.Idle(2);
    gui_.MoveMouse(200, 150);
    gui_.Idle(3);
    gui_.Release();
    gui_.Idle(14);
    RunAt(0);
    EXPECT_TRUE(sticky.IsChecked());
    EXPECT_EQ(sticky.GetStyle(), kFrameSunken);
    EXPECT_EQ(MessageCount(), 0);
}

TEST_F(ToggleButtonTest, TheCheckMarkShowsWhileCheckedAndEnabled) {
    const int mark_colour = makecol(0, 255, 0);
    BITMAP* mark = SolidBitmap(7, 7, mark_colour);
    // Skin item 19 is replaced by a 7 × 7 green bitmap for the check mark.
    LoadedSkin skin({{19, mark}});
    ToggleButton box("&Sound", false, kLookCheckBox);
    box.SetGeometry(20, 20, 100, 10);
    dialog_.AddWidget(&box);
    const auto mark_pixels = [&] {
        box.Draw(0);
        // Draws the box and counts green in the 7 × 7 square from (20, 20) to (26, 26), so 49
        // means the whole mark is drawn.
        return widgets_test::CountInk(gui_.BackBuffer(), 20, 20, 26, 26, mark_colour);
    };
    EXPECT_EQ(mark_pixels(), 0);
    box.Check();
    EXPECT_EQ(mark_pixels(), 49);
    box.Disable();
    EXPECT_EQ(mark_pixels(), 0) << "not while disabled";
    destroy_bitmap(mark);
}

// ---- Radio buttons --------------------------------------------------------------

struct RadioCase {
    bool may_uncheck;
    std::vector<int> clicks;       // buttons clicked, in turn
    std::vector<bool> checked;     // afterwards
    int messages;
};

// With may_uncheck false, clicking the checked button does nothing; with it true, a second click
// unchecks it and still sends a message.
const RadioCase kRadioCases[] = {
    {false, {0}, {true, false, false}, 1},
    {false, {0, 1}, {false, true, false}, 2},
    {false, {0, 1, 1}, {false, true, false}, 2},  // pressing the checked one sends nothing
    {false, {2, 0, 2}, {false, false, true}, 3},
    {true, {0, 0}, {false, false, false}, 2},     // a second press unchecks it
    {true, {0, 1, 1, 2}, {false, false, true}, 4},
};

using RadioButtonTest = ButtonDialogTest;

TEST_F(RadioButtonTest, AtMostOneOfAGroupIsChecked) {
    for (const RadioCase& c : kRadioCases) {
        panel_.calls.clear();
        // A fresh group for each case keeps earlier cases' buttons out of it.
        const int32_t group = RadioButton::NewRadioGroup();
        std::vector<std::unique_ptr<RadioButton>> radios;
        for (int i = 0; i < 3; ++i) {
            radios.push_back(std::make_unique<RadioButton>("&R", group, false, c.may_uncheck, kLookCheckBox));
            Place(radios.back().get(), 20 + 90 * i, 20);
        }
        dialog_.Open(nullptr);
        // Button i spans x 20 + 90i to 100 + 90i, so 40 + 90i falls inside it. All the clicks are
        // queued and then run in one go.
        for (int clicked : c.clicks) gui_.Click(40 + 90 * clicked, 30);
        RunAt(0);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(radios[i]->IsChecked(), c.checked[i]) << "button " << i;
        EXPECT_EQ(MessageCount(), c.messages);
        dialog_.Close();
        for (auto& radio : radios) dialog_.RemoveWidget(radio.get());
    }
}

TEST_F(RadioButtonTest, GroupsAreIndependentAndNumbersNew) {
    const int32_t first = RadioButton::NewRadioGroup(), second = RadioButton::NewRadioGroup();
    // Group numbers are positive and each call gives a new one.
    EXPECT_GT(first, 0);
    EXPECT_NE(first, second);
    RadioButton a("A", first, true, false, kLookCheckBox), b("B", second, true, false, kLookCheckBox);
    Place(&a, 20, 20);
    Place(&b, 120, 20);
    RadioButton c("C", first, false, false, kLookCheckBox);
    Place(&c, 20, 60);
    // Checking c by call, with the dialog never opened, unchecks a in the same group but leaves b
    // in the other.
    c.Check();
    EXPECT_FALSE(a.IsChecked());
    EXPECT_TRUE(b.IsChecked()) << "another group";
    EXPECT_TRUE(c.IsChecked());
}

// Options pages share groups across tab pages: a button on a hidden page
// must hear that another of its group was checked, or showing its page
// would show two checked.
TEST_F(RadioButtonTest, CheckingReachesButtonsOfTheGroupOnHiddenPages) {
    const int32_t group = RadioButton::NewRadioGroup();
    Widget page_one, page_two;
    // Both pages are children of the panel; each radio button is a child of its page but an entry
    // of the dialog itself.
    Place(&page_one, 0, 0, 300, 100);
    Place(&page_two, 0, 100, 300, 100);
    RadioButton shown("Shown", group, false, false, kLookCheckBox);
    RadioButton hidden("Hidden", group, true, false, kLookCheckBox);
    shown.SetGeometry(20, 20, 80, 24);
    hidden.SetGeometry(20, 120, 80, 24);
    page_one.AddChild(&shown);
    page_two.AddChild(&hidden);
    dialog_.AddWidget(&shown);
    dialog_.AddWidget(&hidden);
    // Only the second page is hidden, so the click at (40, 30) reaches the shown button alone.
    page_two.Hide();
    Running running(dialog_);
    gui_.Click(40, 30);
    RunAt(0);
    EXPECT_TRUE(shown.IsChecked());
    EXPECT_FALSE(hidden.IsChecked());
    EXPECT_TRUE(hidden.GetEntry()->flags & D_DIRTY) << "marked for drawing when shown";
}

}  // namespace
