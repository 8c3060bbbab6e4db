/*
 * Tests the list widgets TextList and Text inside a dialog driven by the GUI harness. A randomised
 * test applies hundreds of mixed operations and checks after each one that the selection, top
 * line, scroll bar, mark and checked items agree. Targeted tests then cover keys, the wheel, mouse
 * presses, the check modes and how the mark follows its item. Pixel probes check where text, check
 * marks and the focus colour are drawn. The Text tests cover wrapping, scrolling by the top line
 * only, appending and justification.
 */
#include "widgets/listbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "harness/gui.h"
#include "widgets/dialog.h"
#include "widgets/pixel_probe.h"
#include "widgets/scrollbar.h"
#include "widgets/skin_fixture.h"
#include "widgets/text.h"
#include "widgets/textlist.h"

namespace {

using widgets_test::LeftmostInk;
using widgets_test::LoadedSkin;
using widgets_test::SolidBitmap;

class ListTest : public ::testing::Test {
protected:
    // A list at (10, 10), 200 wide, showing `lines` lines, in a dialog.
    void Place(ListBox* list, int lines) {
        // The height is a whole number of lines, so GetVisibleLines reports exactly `lines`; the
        // first edge-case test checks this for 10.
        list->SetGeometry(10, 10, 200, lines * ListBox::kLineHeight);
        dialog_.AddWidget(list);
    }
    void Fill(TextList* list, int count) {
        // Item i gets data 100 + i, which the check and move tests rely on when they compare
        // GetCheckedData and GetData.
        for (int i = 0; i < count; ++i) list->AddItem(("item " + std::to_string(i)).c_str(), 100 + i);
    }

    harness::GuiHarness gui_{16};
    Dialog dialog_;
};

// ---- The list invariant under random operations -------------------------------------

// What must hold after anything a program or the player does to a list.
void ExpectConsistent(const TextList& list) {
    // ASSERTs are used so the caller can stop at the first broken step through HasFatalFailure.
    const int32_t count = list.GetCount(), visible = list.GetVisibleLines();
    const ScrollBar* bar = list.GetScrollBar();
    if (count == 0) {
        ASSERT_EQ(list.GetSelection(), -1);
    } else {
        ASSERT_GE(list.GetSelection(), 0);
        ASSERT_LT(list.GetSelection(), count);
    }
    ASSERT_GE(list.GetTop(), 0);
    // The top line can go no lower than the last full page, and is 0 while everything fits: 20
    // items with 5 shown allow tops 0 to 15.
    ASSERT_LE(list.GetTop(), std::max(0, count - visible));
    ASSERT_EQ(bar->GetPosition(), list.GetTop());
    ASSERT_EQ(bar->GetMinimum(), 0);
    // The bar's range is one position per item and its page is the number of visible lines, so its
    // position always equals the list's top line.
    ASSERT_EQ(bar->GetMaximum(), std::max(0, count - 1));
    ASSERT_EQ(bar->GetPage(), visible);
    ASSERT_LE(bar->GetPosition(), bar->LastPosition());
    // The bar is shown exactly when there are more items than visible lines.
    ASSERT_EQ(list.IsScrollBarShown(), count > visible);
    ASSERT_GE(list.GetMarked(), -1);
    ASSERT_LT(list.GetMarked(), count);
    const std::vector<int32_t> checked = list.GetCheckedIndices();
    // In single mode checking an item unchecks the marked one, so at most one can be checked, and
    // it must be the mark.
    if (list.GetCheckMode() == kCheckSingle) {
        ASSERT_LE(checked.size(), 1u);
        if (!checked.empty()) {
            ASSERT_EQ(checked[0], list.GetMarked()) << "the one checked is the marked one";
        }
    }
    // The checked data is parallel to the checked indices, one value per checked item.
    ASSERT_EQ(list.GetCheckedData().size(), checked.size());
}

// kOperationCount stays last so it counts the operations and bounds the random pick in the test.
enum Operation { kAdd, kInsert, kRemove, kMove, kClear, kCheck, kKey, kWheel, kBar, kResize, kOperationCount };

// Indices are picked one past the valid range on each side, so the list must survive out-of-range
// arguments with its invariant intact.
void Apply(TextList* list, Operation operation, std::mt19937* random) {
    const int32_t count = list->GetCount();
    const auto pick = [random](int32_t low, int32_t high) {
        return std::uniform_int_distribution<int32_t>(low, high)(*random);
    };
    switch (operation) {
        case kAdd: list->AddItem("added", pick(0, 9)); break;
        // For insertion, count itself is a valid position that appends, so the range runs from -1
        // to count + 1 to cover one bad index on each side.
        case kInsert: list->InsertItem(pick(-1, count + 1), "inserted", pick(0, 9)); break;
        case kRemove: list->RemoveItem(pick(-1, count)); break;
        case kMove: list->MoveItem(pick(-1, count), pick(-1, count)); break;
        case kClear:
            // Only one kClear in ten actually clears, so lists usually grow long enough to scroll.
            if (pick(0, 9) == 0) list->Clear();
            break;
        case kCheck: list->CheckItem(pick(-1, count)); break;
        case kKey: {
            const int keys[] = {KEY_UP, KEY_DOWN, KEY_PGUP, KEY_PGDN, KEY_HOME, KEY_END};
            // OnChar takes the scancode in the high byte with the ASCII byte zero, as Allegro's
            // readkey packs a key.
            list->OnChar(keys[pick(0, 5)] << 8);
            break;
        }
        case kWheel: list->OnWheel(pick(0, 1) ? 1 : -1); break;
        case kBar: {
            // As a drag would: any valid position, then the bar's message.
            ScrollBar* bar = list->GetScrollBar();
            // Any position from the minimum to LastPosition is one a drag could reach; the list
            // must move its top line to match.
            bar->SetPosition(pick(bar->GetMinimum(), bar->LastPosition()));
            break;
        }
        // Heights run from 1 to 20 lines plus up to 13 spare pixels, so the visible line count
        // must round down a height that is not a whole number of lines.
        case kResize: list->SetHeight(pick(1, 20) * ListBox::kLineHeight + pick(0, 13)); break;
        default: break;
    }
}

// Every check mode is run with 20 fixed seeds of 400 steps each; the seeds make any failure
// repeatable.
TEST_F(ListTest, SelectionTopAndScrollBarStayConsistentUnderRandomOperations) {
    for (int32_t mode : {kCheckNone, kCheckSingle, kCheckMultiple}) {
        for (uint32_t seed = 1; seed <= 20; ++seed) {
            TextList list;
            Place(&list, 5);
            list.SetCheckMode(mode);
            std::mt19937 random(seed);
            for (int step = 0; step < 400; ++step) {
                const auto operation =
                    static_cast<Operation>(std::uniform_int_distribution<int>(0, kOperationCount - 1)(random));
                Apply(&list, operation, &random);
                // The trace names the mode, seed, step and operation, so a failed invariant can be
                // replayed.
                SCOPED_TRACE("mode " + std::to_string(mode) + " seed " + std::to_string(seed) + " step " +
                             std::to_string(step) + " operation " + std::to_string(operation));
                ExpectConsistent(list);
                // ExpectConsistent's ASSERTs return only from that helper, so the test has to stop
                // here itself.
                if (HasFatalFailure()) return;
            }
            // The list is taken out of the dialog before it goes out of scope at the end of each
            // seed.
            dialog_.RemoveWidget(&list);
        }
    }
}

// ---- Edge cases -------------------------------------------------------------------------

TEST_F(ListTest, TheScrollBarShowsOnlyWhenTheLinesDoNotFit) {
    TextList list;
    Place(&list, 10);
    EXPECT_EQ(list.GetVisibleLines(), 10);
    Fill(&list, 10);
    EXPECT_FALSE(list.IsScrollBarShown());
    EXPECT_TRUE(list.GetScrollBar()->GetEntry()->flags & D_HIDDEN);
    list.AddItem("one more", 0);
    EXPECT_TRUE(list.IsScrollBarShown());
    EXPECT_FALSE(list.GetScrollBar()->GetEntry()->flags & D_HIDDEN);
    // The bar is 13 wide and stands against the right edge of the 200-wide list, one pixel in.
    EXPECT_EQ(list.GetScrollBar()->GetX(), 10 + 200 - 1 - 13);
    // Ten lines of 14 pixels give a list 140 high; the bar is 6 pixels shorter.
    EXPECT_EQ(list.GetScrollBar()->GetHeight(), 140 - 2 - 4);
    // Back to 10 items, which all fit again.
    list.RemoveItem(0);
    EXPECT_FALSE(list.IsScrollBarShown());
}

// Showing a page shows all it holds: a list's unneeded bar goes again.
TEST_F(ListTest, ShowingTheListDoesNotBringBackAnUnneededScrollBar) {
    TextList list;
    Place(&list, 10);
    Fill(&list, 3);
    list.Hide();
    list.Show();
    list.Draw(0);
    // After Show and a redraw, the hidden flag must be back on the bar.
    EXPECT_TRUE(list.GetScrollBar()->GetEntry()->flags & D_HIDDEN);
}

TEST_F(ListTest, AnEmptyListRefusesTheFocusAndIgnoresNavigation) {
    TextList list;
    Place(&list, 5);
    // D_O_K means the empty list declines the focus.
    EXPECT_EQ(list.OnWantFocus(0), D_O_K);
    for (int key : {KEY_UP, KEY_DOWN, KEY_PGUP, KEY_PGDN, KEY_HOME, KEY_END}) {
        // The keys are still reported as used even though there is nothing to move to.
        EXPECT_EQ(list.OnChar(key << 8), D_USED_CHAR);
        EXPECT_EQ(list.GetSelection(), -1);
    }
    list.AddItem("first", 0);
    EXPECT_EQ(list.GetSelection(), 0) << "the first item is selected";
    // Once the list has an item, it asks for the focus.
    EXPECT_EQ(list.OnWantFocus(0), D_WANTFOCUS);
    EXPECT_EQ(list.OnLostFocus(0), D_WANTFOCUS) << "it keeps the focus unless another takes it";
}

struct NavigationCase {
    int key;
    int32_t selection, top;
};

// 20 items, 5 shown, from the selection 7 with the top line 5.
const NavigationCase kNavigation[] = {
    {KEY_UP, 6, 5},     {KEY_DOWN, 8, 5},   {KEY_PGUP, 2, 2},
    {KEY_PGDN, 12, 8},  {KEY_HOME, 0, 0},   {KEY_END, 19, 15},
};

TEST_F(ListTest, NavigationMovesTheSelectionAndKeepsItInView) {
    for (const NavigationCase& c : kNavigation) {
        TextList list;
        Place(&list, 5);
        Fill(&list, 20);
        list.OnChar(KEY_PGDN << 8);  // 5, top 1
        list.OnChar(KEY_DOWN << 8);
        list.OnChar(KEY_DOWN << 8);  // 7, top 3
        // Moving the bar moves the top line but not the selection, so every case starts with 7 on
        // the third shown line.
        list.GetScrollBar()->SetPosition(5);
        ASSERT_EQ(list.GetTop(), 5) << "the bar's message moves the top line";
        list.OnChar(c.key << 8);
        EXPECT_EQ(list.GetSelection(), c.selection) << c.key;
        EXPECT_EQ(list.GetTop(), c.top) << c.key;
        EXPECT_EQ(list.GetScrollBar()->GetPosition(), c.top) << c.key;
        // The list is removed from the dialog before the next case's list takes its place.
        dialog_.RemoveWidget(&list);
    }
}

TEST_F(ListTest, TheWheelMovesOneLinePerMessage) {
    TextList list;
    Place(&list, 5);
    Fill(&list, 20);
    // A negative wheel value moves the selection down, and by one line however large the value: -3
    // moves from 0 to 1.
    list.OnWheel(-3);
    EXPECT_EQ(list.GetSelection(), 1);
    // 7 moves up by just one line, back to 0.
    list.OnWheel(7);
    EXPECT_EQ(list.GetSelection(), 0);
}

TEST_F(ListTest, RemovingTheSelectedLastItemSelectsTheNewLast) {
    TextList list;
    Place(&list, 5);
    Fill(&list, 8);
    list.OnChar(KEY_END << 8);
    // 8 items with 5 shown: End selects 7 with the top at 8 - 5 = 3.
    ASSERT_EQ(list.GetTop(), 3);
    list.RemoveItem(7);
    EXPECT_EQ(list.GetSelection(), 6);
    // With 7 items left, the top must drop to 7 - 5 = 2 to keep the last page full.
    EXPECT_EQ(list.GetTop(), 2);
    EXPECT_STREQ(list.GetItem(6), "item 6");
}

struct CheckCase {
    int32_t mode;
    std::vector<int32_t> checks;
    std::vector<int32_t> checked;
};

// Single mode: checking 2 after 1 unchecks 1, and checking 2 again leaves it checked. Multiple
// mode toggles each item, so 2 checked twice ends up unchecked, leaving {1, 3}. In none mode
// nothing is checked.
const CheckCase kChecks[] = {
    {kCheckNone, {1, 2}, {}},
    {kCheckSingle, {1, 2, 2}, {2}},
    {kCheckMultiple, {1, 2, 2, 3}, {1, 3}},
};

TEST_F(ListTest, CheckModesKeepOneOrToggleEach) {
    for (const CheckCase& c : kChecks) {
        TextList list;
        // No geometry or dialog is needed for checking.
        Fill(&list, 5);
        list.SetCheckMode(c.mode);
        for (int32_t index : c.checks) list.CheckItem(index);
        EXPECT_EQ(list.GetCheckedIndices(), c.checked) << "mode " << c.mode;
        std::vector<int32_t> data;
        for (int32_t index : c.checked) data.push_back(100 + index);
        EXPECT_EQ(list.GetCheckedData(), data) << "mode " << c.mode;
        // The mark is the last item checked, and -1 in none mode.
        EXPECT_EQ(list.GetMarked(), c.mode == kCheckNone ? -1 : c.checks.back());
    }
}

// The marked item is the one a single check unchecks: when it moves, the
// mark goes with it, or a second item would end up checked.
TEST_F(ListTest, TheMarkFollowsItsItemWhenItemsComeGoOrMove) {
    TextList list;
    Fill(&list, 5);
    list.SetCheckMode(kCheckSingle);
    list.CheckItem(2);
    // Inserting before the marked item 2 shifts it, and its mark, to 3.
    list.InsertItem(0, "new", 0);
    EXPECT_EQ(list.GetMarked(), 3);
    // Moving item 3 to the front takes the mark to 0.
    list.MoveItem(3, 0);
    EXPECT_EQ(list.GetMarked(), 0);
    // Checking 4 unchecks the marked item 0, so only 4 stays checked.
    list.CheckItem(4);
    EXPECT_EQ(list.GetCheckedIndices(), std::vector<int32_t>{4});
    // Removing the marked item leaves no mark.
    list.RemoveItem(4);
    EXPECT_EQ(list.GetMarked(), -1);
    // With no mark there is nothing to uncheck, so 3 alone is checked.
    list.CheckItem(3);
    EXPECT_EQ(list.GetCheckedIndices(), std::vector<int32_t>{3});
}

TEST_F(ListTest, MovingAnItemTakesItsDataFlagAndValue) {
    TextList list;
    Fill(&list, 4);
    list.SetCheckMode(kCheckMultiple);
    list.CheckItem(0);
    list.SetItemValue(0, 77);
    // An item whose value was never set reports kDefaultItemValue.
    EXPECT_EQ(list.GetItemValue(1), TextList::kDefaultItemValue);
    // Moving 0 to 3 shifts items 1 to 3 up one place, so "item 1" becomes index 0.
    list.MoveItem(0, 3);
    EXPECT_STREQ(list.GetItem(3), "item 0");
    EXPECT_EQ(list.GetData(3), 100);
    EXPECT_TRUE(list.IsChecked(3));
    EXPECT_EQ(list.GetItemValue(3), 77);
    EXPECT_STREQ(list.GetItem(0), "item 1");
}

TEST_F(ListTest, APressSelectsAndChecksTheLineUnderTheMouse) {
    TextList list;
    Place(&list, 5);
    Fill(&list, 20);
    list.SetCheckMode(kCheckMultiple);
    // The top line is 4, so the shown rows are items 4 to 8.
    list.GetScrollBar()->SetPosition(4);
    dialog_.Open(nullptr);
    // Rows are 14 pixels high from y 10, so this press lands inside the third row, item 4 + 2 = 6;
    // in multiple mode it checks it as well as selecting it.
    gui_.Click(50, 10 + 2 * 14 + 5);  // the third line shown
    // The last pixel row of the fifth shown row, item 8: it must not count as the next line.
    gui_.Click(50, 10 + 4 * 14 + 13);
    while (!gui_.ScriptDone()) dialog_.Update();
    dialog_.Close();
    EXPECT_EQ(list.GetSelection(), 8);
    EXPECT_EQ(list.GetCheckedIndices(), (std::vector<int32_t>{6, 8}));
}

TEST_F(ListTest, AShortListIgnoresPressesBelowItsItems) {
    TextList list;
    Place(&list, 5);
    Fill(&list, 2);
    list.OnChar(KEY_DOWN << 8);
    dialog_.Open(nullptr);
    // The fourth row is empty with only 2 items, so the selection stays at 1.
    gui_.Click(50, 10 + 3 * 14 + 5);
    while (!gui_.ScriptDone()) dialog_.Update();
    dialog_.Close();
    EXPECT_EQ(list.GetSelection(), 1);
}

TEST_F(ListTest, TheShortcutChecksTheSelection) {
    TextList list;
    Place(&list, 5);
    Fill(&list, 3);
    list.SetCheckMode(kCheckSingle);
    list.OnChar(KEY_DOWN << 8);
    // OnKey checks the selected item, here 1 after Down.
    EXPECT_EQ(list.OnKey(0), D_O_K);
    EXPECT_EQ(list.GetCheckedIndices(), std::vector<int32_t>{1});
}

// ---- Drawing --------------------------------------------------------------------------

// A skin without the check mark leaves no room for one; with it the text
// moves right by its width.
TEST_F(ListTest, ItemTextsStandAfterTheCheckMarksWidth) {
    // The same drawing is run without the check-mark image in the skin and then with it.
    for (const bool with_mark : {false, true}) {
        const int mark_colour = makecol(0, 255, 0);
        BITMAP* mark = SolidBitmap(7, 7, mark_colour);
        std::map<int32_t, BITMAP*> images;
        // The mark bitmap reaches the skin only in the second pass.
        if (with_mark) images[19] = mark;
        LoadedSkin skin(images);
        clear_to_color(gui_.BackBuffer(), 0);
        TextList list;
        Place(&list, 5);
        list.AddItem("AB", 0);
        list.SetCheckMode(kCheckSingle);
        list.CheckItem(0);
        list.Draw(0);
        const int ink = list.GetColour(kColourText);
        // The text starts 2 pixels after the mark's 7-pixel width, or 2 pixels in from the list's
        // left edge when there is no mark.
        EXPECT_EQ(LeftmostInk(gui_.BackBuffer(), 10, 10, 100, 24, ink), 10 + (with_mark ? 7 : 0) + 2) << with_mark;
        // LeftmostInk returns -1 when no pixel of that colour is found, so no mark may be drawn
        // without its image.
        EXPECT_EQ(LeftmostInk(gui_.BackBuffer(), 10, 10, 100, 24, mark_colour), with_mark ? 10 + 1 + 2 : -1);
        dialog_.RemoveWidget(&list);
        // The bitmap is freed only after the list that drew it has left the dialog.
        destroy_bitmap(mark);
    }
}

TEST_F(ListTest, TheSelectedItemShowsInTheFocusColourWhileFocused) {
    TextList list;
    Place(&list, 5);
    Fill(&list, 3);
    list.Draw(0);
    const int focused = list.GetColour(kColourFocusedText);
    // Without the focus, the focus colour appears nowhere.
    EXPECT_EQ(LeftmostInk(gui_.BackBuffer(), 10, 10, 200, 80, focused), -1);
    // The focus flag is set directly, not through the dialog.
    list.GetEntry()->flags |= D_GOTFOCUS;
    list.Draw(0);
    // Drawn with the focus, the selected first item's text starts at y 14.
    EXPECT_EQ(widgets_test::TopmostInk(gui_.BackBuffer(), 10, 10, 200, 80, focused), 10 + 1 + 3) << "the first row";
}

// ---- Text ---------------------------------------------------------------------------------

class TextTest : public ListTest {
protected:
    // 200 wide: the lines may be 200 - 2 - 8 = 190 wide. Words of five
    // letters are 40 pixels and a blank 8, so four words fill a line of
    // 184; 13 pixels less (177) takes only three.
    void SetUp() override {
        // Three lines tall, so 12 words in lines of four just fit.
        text_.SetGeometry(10, 10, 200, 3 * ListBox::kLineHeight);
        dialog_.AddWidget(&text_);
    }
    // Every word is followed by a blank, so the text ends in a blank.
    static std::string Words(int n) {
        std::string words;
        for (int i = 0; i < n; ++i) words += "abcde ";
        return words;
    }
    Text text_;
};

TEST_F(TextTest, TextThatDoesNotFitIsWrapped13PixelsNarrowerWithTheScrollBar) {
    // 12 words make 3 lines of four at 190 pixels, which fits the three lines without a bar.
    text_.SetText(Words(12).c_str());
    EXPECT_EQ(text_.GetCount(), 3);
    EXPECT_EQ(text_.WrapWidth(), 190);
    EXPECT_FALSE(text_.IsScrollBarShown());
    // 13 words would need a fourth line, so the bar is shown and the text rewrapped at 177: three
    // words to a line gives ceil(13 / 3) = 5 lines.
    text_.SetText(Words(13).c_str());
    EXPECT_EQ(text_.WrapWidth(), 190 - 13);
    EXPECT_EQ(text_.GetCount(), 5) << "three words to a line";
    EXPECT_TRUE(text_.IsScrollBarShown());
    for (int32_t i = 0; i < text_.GetCount(); ++i) {
        std::string line = text_.GetItem(i);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        EXPECT_LE(text_length(font, line.c_str()), 177) << i;
    }
}

TEST_F(TextTest, AnEmptyTextIsOneEmptyLine) {
    // Both an empty string and nullptr produce a single empty line.
    text_.SetText("");
    EXPECT_EQ(text_.GetCount(), 1);
    EXPECT_STREQ(text_.GetItem(0), "");
    text_.SetText(nullptr);
    EXPECT_EQ(text_.GetCount(), 1);
}

TEST_F(TextTest, NavigationMovesOnlyTheTopLine) {
    // With 10 lines and 3 shown, the top can reach 7; PgDn and PgUp move it by 3 and stop at 0 and
    // 7.
    text_.SetText(Words(30).c_str());  // ten lines of three, three shown
    ASSERT_EQ(text_.GetCount(), 10);
    const struct {
        int key;
        int32_t top;
    } steps[] = {{KEY_DOWN, 1}, {KEY_PGDN, 4}, {KEY_PGDN, 7}, {KEY_PGDN, 7}, {KEY_DOWN, 7},
                 {KEY_UP, 6},   {KEY_PGUP, 3}, {KEY_HOME, 0}, {KEY_UP, 0},   {KEY_END, 7}};
    for (const auto& step : steps) {
        EXPECT_EQ(text_.OnChar(step.key << 8), D_USED_CHAR);
        EXPECT_EQ(text_.GetTop(), step.top) << step.key;
        EXPECT_EQ(text_.GetScrollBar()->GetPosition(), step.top);
    }
    EXPECT_EQ(text_.GetSelection(), 0) << "no selection moves";
}

TEST_F(TextTest, AppendingKeepsTheTopLineAndSettingGoesBackToTheStart) {
    text_.SetText(Words(30).c_str());
    // PgDn puts the top line at 3.
    text_.OnChar(KEY_PGDN << 8);
    // Three more words add one line, and the top line stays at 3.
    text_.AppendText(Words(3).c_str());
    EXPECT_EQ(text_.GetCount(), 11);
    EXPECT_EQ(text_.GetTop(), 3);
    text_.SetText(Words(30).c_str());
    EXPECT_EQ(text_.GetTop(), 0);
}

TEST_F(TextTest, WrappedLinesAreJustifiedAndTheLastLineIsNot) {
    // Four words of 40 pixels and a last word "abcd" of 32 that wraps onto a line of its own.
    text_.SetText("abcde abcde abcde abcde abcd");
    text_.SetAlignment(kAlignJustify);
    clear_to_color(gui_.BackBuffer(), 0);
    text_.Draw(0);
    const int ink = text_.GetColour(kColourText);
    // First line: four words spread over 190 pixels from x 5, the last
    // ending at 195.
    EXPECT_EQ(LeftmostInk(gui_.BackBuffer(), 10 + 150, 11, 10 + 199, 24, ink), 10 + 195 - 40);
    // Second line, the last: from the left margin, nothing spread.
    EXPECT_EQ(LeftmostInk(gui_.BackBuffer(), 10, 25, 10 + 199, 38, ink), 10 + 5);
    // "abcd" is 32 pixels from x 5, so no text ink lies past x 40.
    EXPECT_EQ(LeftmostInk(gui_.BackBuffer(), 10 + 40, 25, 10 + 199, 38, ink), -1);
}

}  // namespace
