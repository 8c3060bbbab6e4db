/*
 * Checks ModalDialog: its frame, where LayoutButtons places buttons in rows and columns, the
 * shortcut taken from a label, the standard buttons, and the result each way of closing gives.
 * Most tests call Open and then Close directly, with the player's obj set to the index of the
 * widget that closed it. The last two run the dialog with input queued in the harness beforehand,
 * as the box tests do. Layouts are checked against a given area or the frame's, and each button is
 * set to 64 x 32 first, so a button that is not placed keeps that size.
 */
#include "dialogs/modaldlg.h"

#include <gtest/gtest.h>

#include <vector>

#include "harness/gui.h"
#include "support/gametimer.h"
#include "widgets/button.h"
#include "widgets/frame.h"
#include "widgets/line.h"

namespace {

class ModalDialogTest : public ::testing::Test {
protected:
    // A button shows a key press for a moment before it acts.
    void PressEnter() {
        gui_.Key(KEY_ENTER, 13);
        gui_.Idle(2);
        gui_.Retrace(PushButton::kKeyReleaseDelay);
        gui_.Idle(2);
    }

    harness::GuiHarness gui_{16};
};

struct Rect {
    int x, y, w, h;
};

bool operator==(const Rect& a, const Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << "(" << r.x << ", " << r.y << ", " << r.w << " x " << r.h << ")";
}

Rect RectOf(const Widget* w) { return {w->GetX(), w->GetY(), w->GetWidth(), w->GetHeight()}; }

TEST_F(ModalDialogTest, TheFrameComesFirstAboutTheScreensCentre) {
    ModalDialog dialog;
    // Index 0: the frame comes before any button.
    EXPECT_EQ(dialog.FindWidget(dialog.GetFrame()), 0);
    EXPECT_EQ(RectOf(dialog.GetFrame()), (Rect{220, 140, 100, 100}));
    EXPECT_EQ(dialog.ButtonCount(), 0);
}

// The area is (50, 20, 300 x 200) for every row but the last two, which
// take the frame's values.
struct LayoutCase {
    // mode is one of the kButtons constants or an unknown value; width is each button's width.
    int mode, buttons, width;
    bool frame_area;
    std::vector<Rect> expected;
};

// Bottom row, two of 96: gap (300 - 192) / 3 = 36, so x = 50 + 36 = 86 and 86 +96 + 36 = 218, at y
// = 20 + 200 - 48 = 172. Two of 200 give a gap of (300 - 400) / 3 = -33, so 17 and 184.
const LayoutCase kLayouts[] = {
    // Rows: gap (300 - n * width) / (n + 1), at the foot (y + h - 48) or the head (y + 24).
    {kButtonsBottomRow, 1, 96, false, {{152, 172, 96, 24}}},
    {kButtonsBottomRow, 2, 96, false, {{86, 172, 96, 24}, {218, 172, 96, 24}}},
    {kButtonsTopRow, 3, 80, false, {{65, 44, 80, 24}, {160, 44, 80, 24}, {255, 44, 80, 24}}},
    // Wider than the area: the gaps go negative and the buttons overlap.
    {kButtonsBottomRow, 2, 200, false, {{17, 172, 200, 24}, {184, 172, 200, 24}}},
    // Columns: pitch (200 - 24 n) / (n + 1) + 24, button i at y + i * pitch - 24.
    {kButtonsLeftColumn, 2, 96, false, {{66, 70, 96, 24}, {66, 144, 96, 24}}},
    {kButtonsRightColumn, 1, 96, false, {{238, 108, 96, 24}}},
    {kButtonsCentreColumn, 3, 128, false, {{136, 52, 128, 24}, {136, 108, 128, 24}, {136, 164, 128, 24}}},
    // Unknown modes place nothing.
    {5, 1, 96, false, {{0, 0, 64, 32}}},
    {-1, 1, 96, false, {{0, 0, 64, 32}}},
    // The frame's area: x + 8, y, width - 16, height (frame 220, 140, 100 x 100).
    {kButtonsBottomRow, 1, 40, true, {{250, 192, 40, 24}}},
    {kButtonsCentreColumn, 2, 40, true, {{250, 157, 40, 24}, {250, 198, 40, 24}}},
};

// Left column, two: pitch (200 - 48) / 3 + 24 = 74, with i counted from 1, so y = 20 + 74 - 24 =
// 70 and 20 + 148 - 24 = 144. The left column stands 16 in, at 66; the right one ends 16 from the
// area's right edge, so 350 - 16 - 96 = 238.
TEST_F(ModalDialogTest, LayoutButtonsPlacesRowsAndColumns) {
    for (const LayoutCase& c : kLayouts) {
        ModalDialog dialog;
        // Each button starts at 64 x 32 at the origin, so after a mode that places nothing it
        // still has that rectangle.
        for (int i = 0; i < c.buttons; ++i) dialog.AddButton("B", nullptr, 0)->SetGeometry(0, 0, 64, 32);
        // Without the area, the frame's is taken: x 220 + 8 = 228 and width 100 - 16 = 84, so one
        // button of 40 stands at 228 + (84 - 40) / 2 = 250.
        if (c.frame_area)
            dialog.LayoutButtons(c.mode, c.width);
        else
            dialog.LayoutButtons(c.mode, c.width, 50, 20, 300, 200);
        for (int i = 0; i < c.buttons; ++i)
            EXPECT_EQ(RectOf(dialog.Button(i)), c.expected[i]) << "mode " << c.mode << ", " << c.buttons
                                                                  << " buttons, button " << i;
        // Laying out the buttons never moves or resizes the frame.
        EXPECT_EQ(RectOf(dialog.GetFrame()), (Rect{220, 140, 100, 100})) << "the frame keeps its size";
    }
}

TEST_F(ModalDialogTest, LayoutButtonsTakesTheFramesValueForEachMissingArgument) {
    ModalDialog dialog;
    dialog.GetFrame()->SetGeometry(100, 50, 216, 120);
    dialog.AddButton("A", nullptr, 0);
    // -1 takes the frame's x, 100 + 8 = 108, and its width is 216 - 16 = 200; y is given as 300,
    // so the top row is at 324 and the button at 108 + (200 - 100) / 2 = 158.
    dialog.LayoutButtons(kButtonsTopRow, 100, -1, 300);  // x and width from the frame, y given
    EXPECT_EQ(RectOf(dialog.Button(0)), (Rect{158, 324, 100, 24}));
}

struct HotkeyCase {
    const char* label;
    int key;
};

// "&&" is a plain ampersand and is skipped; an ampersand with nothing after it gives 0; the letter
// keeps its case, and the two-byte é gives 0xE9.
const HotkeyCase kHotkeys[] = {
    {"&OK", 'O'},   {"&Cancel", 'C'}, {"E&xit", 'x'}, {"&&x&Ab", 'A'}, {"Salt && pepper", 0},
    {"No key", 0},  {"Trailing&", 0}, {"&", 0},       {"&\xC3\xA9t\xC3\xA9", 0xE9},
};

TEST_F(ModalDialogTest, AButtonsShortcutIsTheLetterAfterItsFirstSingleAmpersand) {
    for (const HotkeyCase& c : kHotkeys) {
        ModalDialog dialog;
        PushButton* button = dialog.AddButton(c.label, nullptr, 0);
        // With a key of 0, AddButton takes the key from the label, so it must match HotkeyOf.
        EXPECT_EQ(HotkeyOf(c.label), c.key) << c.label;
        EXPECT_EQ(button->GetEntry()->key, c.key) << c.label;
    }
    ModalDialog dialog;
    EXPECT_EQ(dialog.AddButton("&Go", nullptr, 'q')->GetEntry()->key, 'q') << "a key given wins";
}

TEST_F(ModalDialogTest, TheStandardButtonsCloseAndCarryTheirHelp) {
    ModalDialog dialog;
    const struct {
        PushButton* button;
        const char* label;
        const char* help;
    } buttons[] = {
        {dialog.AddOK(), "&OK", "Accepts the settings in this dialog"},
        {dialog.AddCancel(), "&Cancel", "Rejects the settings in this dialog"},
        {dialog.AddYes(), "&Yes", "Accepts the settings in this dialog"},
        {dialog.AddNo("Leave it"), "&No", "Leave it"},
    };
    for (const auto& b : buttons) {
        EXPECT_STREQ(b.button->GetText(), b.label);
        EXPECT_STREQ(b.button->GetHelpText(), b.help) << b.label;
        // D_EXIT lets a standard button close the dialog; a button made by AddButton does not get
        // it.
        EXPECT_TRUE(b.button->GetEntry()->flags & D_EXIT) << b.label;
    }
    EXPECT_FALSE(dialog.AddButton("&Other", nullptr, 0)->GetEntry()->flags & D_EXIT);
}

// The dialog closed by the widget with the index (-1: Escape).
int32_t ResultWhenClosedBy(ModalDialog& dialog, int32_t index) {
    // No loop is run: Close reads obj as the index of the widget that closed the dialog and turns
    // it into the result.
    dialog.Open(nullptr);
    dialog.GetPlayer()->obj = index;
    return dialog.Close();
}

// Only the exact standard labels map to their results, so "OK" without the ampersand gives
// kModalOther.
TEST_F(ModalDialogTest, TheResultComesFromTheButtonThatClosed) {
    ModalDialog dialog;
    const struct {
        PushButton* button;
        int32_t result;
    } cases[] = {
        {dialog.AddOK(), kModalOk},
        {dialog.AddCancel(), kModalCancel},
        {dialog.AddYes(), kModalYes},
        {dialog.AddNo(), kModalNo},
        {dialog.AddButton("&Retry", nullptr, 0), kModalOther},
        {dialog.AddButton("OK", nullptr, 0), kModalOther},  // the label must match exactly
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResultWhenClosedBy(dialog, dialog.FindWidget(c.button)), c.result) << c.button->GetText();
    EXPECT_EQ(ResultWhenClosedBy(dialog, -1), kModalCancel) << "Escape";
    // The frame is no button, so closing by it gives kModalOther.
    EXPECT_EQ(ResultWhenClosedBy(dialog, dialog.FindWidget(dialog.GetFrame())), kModalOther);
}

TEST_F(ModalDialogTest, CustomButtonsGiveOtherAndEscapeCancel) {
    ModalDialog dialog;
    PushButton* left = dialog.AddButton("&Left", nullptr, 0);
    PushButton* right = dialog.AddButton("&Right", nullptr, 0);
    EXPECT_EQ(ResultWhenClosedBy(dialog, dialog.FindWidget(left)), kModalOther);
    EXPECT_EQ(ResultWhenClosedBy(dialog, dialog.FindWidget(right)), kModalOther);
    EXPECT_EQ(ResultWhenClosedBy(dialog, -1), kModalCancel);
}

// An edit line that closes the dialog is not one of its buttons, whatever
// its text says.
TEST_F(ModalDialogTest, AClosingWidgetThatIsNoButtonIsNeverTakenForOne) {
    ModalDialog dialog;
    dialog.AddOK();
    dialog.AddCancel();
    Line line("&Cancel");
    dialog.AddWidget(&line);
    // The line's text equals Cancel's label, yet the result is kModalOther: labels are read only
    // from buttons.
    EXPECT_EQ(ResultWhenClosedBy(dialog, dialog.FindWidget(&line)), kModalOther);
}

TEST_F(ModalDialogTest, RunModalFocusesOkThenYesAndStopsGameTime) {
    {
        ModalDialog dialog;
        dialog.AddNo();
        // Yes is added after No but takes the focus, so the queued Enter reaches it.
        PushButton* yes = dialog.AddYes();
        dialog.LayoutButtons(kButtonsBottomRow, 40);
        int32_t suspended = 0;
        // The callback runs during RunModal and records the suspend count then; it must be one
        // above the count before the run, and back to it once the run returns.
        yes->SetCallback([&](int32_t) { suspended = GameTimer::suspend_count.load(); }, 0);
        const int32_t before = GameTimer::suspend_count.load();
        PressEnter();  // Enter goes to the focused button
        EXPECT_EQ(dialog.RunModal(), kModalYes);
        EXPECT_EQ(suspended, before + 1);
        EXPECT_EQ(GameTimer::suspend_count.load(), before);
    }
    {
        ModalDialog dialog;
        dialog.AddYes();
        // With both present, OK takes the focus rather than Yes.
        dialog.AddOK();
        dialog.LayoutButtons(kButtonsBottomRow, 40);
        PressEnter();
        EXPECT_EQ(dialog.RunModal(), kModalOk);
    }
}

TEST_F(ModalDialogTest, AClickOnAButtonClosesTheDialogWithItsResult) {
    ModalDialog dialog;
    dialog.AddOK();
    PushButton* no = dialog.AddNo();
    dialog.LayoutButtons(kButtonsBottomRow, 40);
    // Five pixels into No, where LayoutButtons put it.
    gui_.Click(no->GetX() + 5, no->GetY() + 5);
    EXPECT_EQ(dialog.RunModal(), kModalNo);
    EXPECT_EQ(dialog.GetClosedBy(), no);
}

}  // namespace
