#include "widgets/line.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "harness/gui.h"
#include "widgets/dialog.h"
#include "widgets/pixel_probe.h"

namespace {

using widgets_test::CountInk;

// A key as the fixture scripts it: an edit key by its scan code, or a
// character (of any code point) typed.
struct Stroke {
    int scancode;
    int character;
};
constexpr Stroke Edit(int scancode) { return {scancode, 0}; }
constexpr Stroke Type(int character) { return {0, character}; }

class LineTest : public ::testing::Test {
protected:
    // Types the strokes into the line, which has the focus, through the
    // dialog engine.
    void TypeInto(Line* line, const std::vector<Stroke>& strokes) {
        Dialog dialog;
        dialog.AddWidget(line);
        dialog.Open(line);
        for (const Stroke& s : strokes) {
            if (s.character > 0xFF) gui_.UnicodeKey(s.character, s.scancode);
            else gui_.Key(s.scancode, s.character);
        }
        gui_.Idle(2);
        while (!gui_.ScriptDone()) dialog.Update();
        dialog.Close();
        dialog.RemoveWidget(line);
    }

    harness::GuiHarness gui_{16};
};

constexpr int kEAcute = 0xE9;    // é: one byte on the keyboard, two in UTF-8
constexpr int kMiddle = 0x4E2D;  // 中: beyond what a byte carries

struct KeyCase {
    const char* name;
    const char* text;
    int cursor;  // set before the keys; -1 keeps the new line's own state
    std::vector<Stroke> keys;
    const char* result;
    int result_cursor;
    bool all_selected;
};

const KeyCase kKeyCases[] = {
    {"a new text is selected and the first character replaces it", "old", -1, {Type('x')}, "x", 1, false},
    {"a cursor key keeps a selected text", "old", -1, {Edit(KEY_RIGHT)}, "old", 1, false},
    {"backspace on the selection only ends it", "old", -1, {Edit(KEY_BACKSPACE)}, "old", 0, false},
    {"typing inserts at the cursor", "abc", 1, {Type('x'), Type('y')}, "axybc", 3, false},
    {"backspace removes the character before", "abc", 2, {Edit(KEY_BACKSPACE)}, "ac", 1, false},
    {"backspace at the start does nothing", "abc", 0, {Edit(KEY_BACKSPACE)}, "abc", 0, false},
    {"delete removes the character at the cursor", "abc", 1, {Edit(KEY_DEL)}, "ac", 1, false},
    {"delete at the end does nothing", "abc", 3, {Edit(KEY_DEL)}, "abc", 3, false},
    {"home and end", "abc", 1, {Edit(KEY_END), Type('!'), Edit(KEY_HOME), Type('^')}, "^abc!", 1, false},
    {"left stops at the start", "ab", 1, {Edit(KEY_LEFT), Edit(KEY_LEFT), Type('<')}, "<ab", 1, false},
    {"right stops at the end", "ab", 1, {Edit(KEY_RIGHT), Edit(KEY_RIGHT), Type('>')}, "ab>", 3, false},
    {"insert toggles overwriting", "abc", 0, {Edit(KEY_INSERT), Type('X'), Type('Y')}, "XYc", 2, false},
    {"overwriting past the end appends", "ab", 1, {Edit(KEY_INSERT), Type('1'), Type('2')}, "a12", 3, false},
    {"control characters are not text", "ab", 2, {Type('\t'), Type('\r')}, "ab", 2, false},
    {"a character beyond ASCII counts as one", "ab", 1, {Type(kEAcute), Edit(KEY_RIGHT), Type('!')}, "a\xC3\xA9" "b!",
     4, false},
    {"and is removed whole", "a\xC3\xA9" "b", 2, {Edit(KEY_BACKSPACE)}, "ab", 1, false},
    {"a character beyond a byte", "ab", 2, {Type(kMiddle), Edit(KEY_LEFT), Edit(KEY_LEFT), Edit(KEY_DEL)},
     "a\xE4\xB8\xAD", 1, false},
};

TEST_F(LineTest, KeysEditTheTextAsTheirTableSays) {
    for (const KeyCase& c : kKeyCases) {
        SCOPED_TRACE(c.name);
        Line line(c.text);
        line.SetGeometry(10, 10, 200, 16);
        if (c.cursor >= 0) line.SetCursor(c.cursor);
        EXPECT_EQ(line.IsAllSelected(), c.cursor < 0);
        TypeInto(&line, c.keys);
        EXPECT_STREQ(line.GetText(), c.result);
        EXPECT_EQ(line.GetCursor(), c.result_cursor);
        EXPECT_EQ(line.IsAllSelected(), c.all_selected);
    }
}

TEST_F(LineTest, ANewLineWithoutTextHasNothingSelected) {
    Line line("");
    EXPECT_FALSE(line.IsAllSelected());
    Line none(nullptr);
    EXPECT_FALSE(none.IsAllSelected());
    EXPECT_EQ(none.Length(), 0);
}

// 8-pixel characters, a border of 1: the text scrolls once the cursor
// passes the room the line keeps.
TEST_F(LineTest, TheViewFollowsTheCursor) {
    Line line("abcdefghijklmnopqrst");
    line.SetGeometry(10, 10, 60, 16);
    EXPECT_EQ(line.InnerWidth(), 54);
    TypeInto(&line, {Edit(KEY_END)});
    EXPECT_EQ(line.GetCursor(), 20);
    EXPECT_EQ(line.GetFirstVisible(), 15);
    TypeInto(&line, {Edit(KEY_LEFT), Edit(KEY_LEFT)});
    EXPECT_EQ(line.GetFirstVisible(), 15) << "left within the view keeps it";
    line.SetCursor(3);
    EXPECT_EQ(line.GetFirstVisible(), 3) << "left of the view moves it";
    TypeInto(&line, {Edit(KEY_HOME)});
    EXPECT_EQ(line.GetFirstVisible(), 0);
}

TEST_F(LineTest, SetTextPutsCursorAndViewBackAtTheStart) {
    Line line("abcdefghijklmnopqrst");
    line.SetGeometry(10, 10, 60, 16);
    line.SetCursor(-1);
    ASSERT_GT(line.GetFirstVisible(), 0);
    line.SetText("xyz");
    EXPECT_EQ(line.GetCursor(), 0);
    EXPECT_EQ(line.GetFirstVisible(), 0);
}

TEST_F(LineTest, TheEnterKeyCallsBack) {
    Line line("abc");
    line.SetGeometry(10, 10, 100, 16);
    int entered = 0;
    line.SetEnterCallback([&entered] { ++entered; });
    TypeInto(&line, {{KEY_ENTER, '\r'}});
    EXPECT_EQ(entered, 1);
    EXPECT_STREQ(line.GetText(), "abc");
}

TEST_F(LineTest, TheLineKeepsTheFocusUnlessAnotherWidgetTakesIt) {
    Line line("abc");
    EXPECT_EQ(line.OnLostFocus(0), D_WANTFOCUS);
}

TEST_F(LineTest, TheFilterDecidesWhatMayBeTyped) {
    Line line("");
    line.SetGeometry(10, 10, 100, 16);
    line.SetFilter([](int c) { return c != 'x'; });
    TypeInto(&line, {Type('a'), Type('x'), Type('b')});
    EXPECT_STREQ(line.GetText(), "ab");
    EXPECT_EQ(line.GetCursor(), 2);
}

TEST_F(LineTest, ASelectedTextShowsInverseAndTheCaretOnlyWhenFocused) {
    clear_to_color(gui_.BackBuffer(), 0);
    Dialog dialog;
    Line line("ab");
    line.SetGeometry(10, 10, 100, 16);
    dialog.AddWidget(&line);
    line.Draw(0);
    const int text = line.GetColour(kColourText), back = line.GetColour(kColourBackground);
    // The selection box is filled with the text colour and the text drawn
    // in the background colour.
    EXPECT_EQ(getpixel(gui_.BackBuffer(), 10 + 4, 10 + 2), text);
    EXPECT_GT(CountInk(gui_.BackBuffer(), 13, 14, 28, 21, back), 0);
    line.SetCursor(2);  // ends the selection
    line.Draw(0);
    EXPECT_EQ(CountInk(gui_.BackBuffer(), 29, 14, 29, 22, text), 0) << "no caret without the focus";
    line.GetEntry()->flags |= D_GOTFOCUS;
    line.Draw(0);
    // The caret: a line of the text colour after the last character.
    EXPECT_EQ(CountInk(gui_.BackBuffer(), 29, 14, 29, 22, text), 9);
    line.SetInsertMode(false);
    line.SetCursor(1);
    line.Draw(0);
    EXPECT_EQ(CountInk(gui_.BackBuffer(), 20, 14, 22, 22, line.GetColour(kColourDarkEdge)), 9 + 2)
        << "a block in overwrite mode";
}

// ---- Number lines --------------------------------------------------------------

struct NumberCase {
    int32_t minimum, maximum, start;
    std::vector<Stroke> keys;
    const char* text;
    int32_t value;
};

// SetValue leaves the cursor at the start, so a digit goes in front.
const NumberCase kNumberCases[] = {
    {0, 100, 5, {Type('7')}, "75", 75},
    {0, 100, 5, {Type('9'), Type('9')}, "100", 100},  // 995 is above the maximum
    {0, 100, 5, {Edit(KEY_END), Type('0')}, "50", 50},
    {10, 20, 15, {Edit(KEY_DEL), Edit(KEY_DEL)}, "10", 10},  // nothing left: the minimum
    {0, 100, 5, {Type('-'), Type('a'), Type(' ')}, "5", 5},
    {0, 100, 5, {Type(0x0663), Type(0xFF15), Type(0xB2)}, "5", 5},  // digits of other scripts are not
    {-50, 50, -5, {Edit(KEY_END), Type('0')}, "-50", -50},
    {-50, 50, -5, {Type('1')}, "1-5", 1},  // the value is read up to the first non-digit
};

TEST_F(LineTest, ANumberLineTakesAsciiDigitsOnlyAndKeepsItsRange) {
    for (const NumberCase& c : kNumberCases) {
        NumberLine number(c.start, c.minimum, c.maximum);
        number.SetGeometry(10, 10, 100, 16);
        TypeInto(&number, c.keys);
        const int32_t value = number.GetValue();
        EXPECT_STREQ(number.GetText(), c.text) << c.minimum << ".." << c.maximum << " from " << c.start;
        EXPECT_EQ(value, c.value);
    }
}

TEST_F(LineTest, AddStaysInTheRangeAndSetValueTellsTheChange) {
    NumberLine number(99, 0, 100);
    int changes = 0;
    number.SetChangeCallback([&changes] { ++changes; });
    EXPECT_EQ(number.Add(1), 100);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(number.Add(1), 100) << "at the maximum nothing changes";
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(number.Add(-100), 0);
    EXPECT_EQ(number.Add(-1), 0);
    EXPECT_STREQ(number.GetText(), "0");
    EXPECT_EQ(changes, 2);
}

// A digit string longer than any int: its value is compared whole, never
// cut to 32 bits first (2^32 + 50 would read as 50).
TEST_F(LineTest, ALongDigitStringIsClampedBeforeItIsNarrowed) {
    NumberLine number(0, 0, 100);
    number.SetText("4294967346");
    EXPECT_EQ(number.GetValue(), 100);
    EXPECT_STREQ(number.GetText(), "100");
    number.SetText("99999999999999999999999999");
    EXPECT_EQ(number.Add(-1), std::numeric_limits<int32_t>::max()) << "the old value, within an int";
    EXPECT_STREQ(number.GetText(), "99999999999999999999999999") << "unchanged";
    NumberLine wide(0, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    wide.SetText("99999999999999999999999999");
    EXPECT_EQ(wide.GetValue(), std::numeric_limits<int32_t>::max());
}

}  // namespace
