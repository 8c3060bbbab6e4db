/*
 * Tests a Console log widget: wrapping text at its usable width, a colour per line, a line cap
 * that drops the oldest lines, scrolling that follows new lines unless the reader scrolled back,
 * keys, wheel and focus, drawing, and saving and loading its "CON " record. The helpers build a
 * console with the program's font, read back its lines and colours in order, and add numbered
 * one-word lines whose text and colour both carry their number. ConsoleRecord and StringRecord
 * build the exact bytes a save is expected to produce, so load tests can feed hand-made and
 * damaged records. Each ConsoleTest first installs a fresh headless setup.
 */
#include "t2wdgts/console.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "harness/gui.h"
#include "harness/headless.h"
#include "harness/programfont.h"
#include "harness/savebytes.h"
#include "support/byteorder.h"
#include "widgets/dialog.h"
#include "widgets/scrollbar.h"
#include "widgets/skin_fixture.h"

namespace {

// Seven lines of 14 pixels show, as in the in-game screen.
constexpr int32_t kPageHeight = 102;
// The number of whole lines GetVisibleLines reports for a console of kPageHeight; 102 is 7 rows of
// 14 plus 4 pixels, and every scroll expectation below is written in terms of it.
constexpr int32_t kPage = 7;

// The height defaults to one page, so consoles made without a height show kPage lines; the font's
// 8 pixels a character is what all the width cases count in.
std::unique_ptr<Console> NewConsole(int32_t width, int32_t height = kPageHeight) {
    auto console = std::make_unique<Console>();
    console->SetFont(harness::ProgramFont());  // 8 pixels a character
    console->SetSize(width, height);
    return console;
}

std::vector<std::string> Lines(const Console& console) {
    std::vector<std::string> lines;
    for (int32_t i = 0; i < console.GetCount(); ++i) lines.push_back(console.GetItem(i));
    return lines;
}

// Parallel to Lines: entry i is the colour of line i.
std::vector<int32_t> Colours(const Console& console) {
    std::vector<int32_t> colours;
    for (int32_t i = 0; i < console.GetCount(); ++i) colours.push_back(console.GetLineColour(i));
    return colours;
}

// n one-word lines "m0".."m<n-1>", line i in colour 1000 + i.
void AddNumbered(Console& console, int32_t n, int32_t first = 0) {
    // For example AddNumbered(c, 3, 20) adds "m20", "m21" and "m22" in colours 1020 to 1022; on a
    // wide console each stays one line "m20 ", so a line's index, text and colour can be checked
    // against each other.
    for (int32_t i = first; i < first + n; ++i) console.AddText(("m" + std::to_string(i)).c_str(), 1000 + i);
}

class ConsoleTest : public ::testing::Test {
protected:
    // Every test in this fixture starts from a newly installed headless setup, so no console state
    // leaks between tests.
    void SetUp() override { harness::InstallHeadless(32); }
};

// Without a marker image the text gives up 2 + 1 + 11 + 4 = 18 pixels.
TEST_F(ConsoleTest, WrapsAtTheUsableWidth) {
    // Each width is the usable width plus the 18 pixels of frame, so the name gives the text room
    // in pixels.
    struct Case {
        const char* name;
        int32_t width;
        const char* text;
        std::vector<std::string> lines;
    };
    // At 56 usable pixels "one two" is 7 characters of 8 = 56 and fits, so the trailing blank is
    // not counted against the width; "three" would need 8 + 40 more and goes to the next line.
    const Case cases[] = {
        {"40 pixels: a word a line", 58, "one two three", {"one ", "two ", "three "}},
        {"56 pixels: two words fit exactly", 74, "one two three", {"one two ", "three "}},
        {"200 pixels: one line", 218, "one two three", {"one two three "}},
        {"a word wider than the width stands alone", 58, "ab abcdefghijk cd", {"ab ", "abcdefghijk ", "cd "}},
        // The slicer closes the empty line before a first word that is too wide.
        {"a first word wider than the width", 58, "abcdefghijk x", {"", "abcdefghijk ", "x "}},
        {"a forced break", 218, "one\x01 two", {"one ", "two "}},
        {"an empty text adds nothing", 58, "", {}},
        {"blanks alone add nothing", 58, "    ", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto console = NewConsole(c.width);
        // With no marker image in the skin the frame always takes 18 pixels, whatever the width.
        EXPECT_EQ(console->UsableWidth(), c.width - 18);
        console->AddText(c.text, 7);
        EXPECT_EQ(Lines(*console), c.lines);
        // Every line cut from one message gets that message's colour.
        EXPECT_EQ(Colours(*console), std::vector<int32_t>(c.lines.size(), 7));
    }
}

// A 9 x 9 image under skin id 19 replaces the 2-pixel margin with 9 + 2, leaving 74 - 11 - 1 - 11
// - 4 = 47 pixels, too few for the 56 of "one two".
TEST_F(ConsoleTest, TheMarkerImageNarrowsTheText) {
    BITMAP* mark = widgets_test::SolidBitmap(9, 9, makecol(255, 0, 0));
    widgets_test::LoadedSkin skin({{19, mark}});
    auto console = NewConsole(74);
    EXPECT_EQ(console->UsableWidth(), 74 - (9 + 2) - 1 - 11 - 4);
    console->AddText("one two", 7);
    EXPECT_EQ(Lines(*console), (std::vector<std::string>{"one ", "two "}));
    // The console is destroyed before the bitmap it was measured with.
    console.reset();
    destroy_bitmap(mark);
}

// Colour -1 resolves to the console's kColourText at the time of adding, while an empty line is
// white whatever colour is set.
TEST_F(ConsoleTest, ColourMinusOneIsTheTextColourAndEmptyLinesAreWhite) {
    auto console = NewConsole(218);
    console->SetColour(kColourText, 4242);
    console->AddText("plain", -1);
    console->AddEmptyLine();
    ASSERT_EQ(Lines(*console), (std::vector<std::string>{"plain ", ""}));
    EXPECT_EQ(console->GetLineColour(0), 4242);
    EXPECT_EQ(console->GetLineColour(1), makecol(255, 255, 255));
}

// With a cap of 256, adding "m256" drops "m0", and the colours move down with their lines, so line
// i is "m<i+1>" in colour 1001 + i.
TEST_F(ConsoleTest, The257thLineDropsTheFirstWithItsColour) {
    auto console = NewConsole(218);
    console->SetMaxLines(256);
    AddNumbered(*console, 256);
    ASSERT_EQ(console->GetCount(), 256);
    EXPECT_STREQ(console->GetItem(0), "m0 ");
    AddNumbered(*console, 1, 256);
    ASSERT_EQ(console->GetCount(), 256);
    for (int32_t i = 0; i < 256; ++i) {
        EXPECT_EQ(console->GetItem(i), "m" + std::to_string(i + 1) + " ");
        EXPECT_EQ(console->GetLineColour(i), 1000 + i + 1);
    }
}

// Five lines fill the cap; the message wraps into three lines, so the three oldest, m0 to m2, go
// and m3 and m4 stay.
TEST_F(ConsoleTest, AWrappedMessageDropsAsManyLinesAsItAdds) {
    auto console = NewConsole(58);  // a word a line
    console->SetMaxLines(5);
    AddNumbered(*console, 5);
    console->AddText("one two three", 77);
    EXPECT_EQ(Lines(*console), (std::vector<std::string>{"m3 ", "m4 ", "one ", "two ", "three "}));
    EXPECT_EQ(Colours(*console), (std::vector<int32_t>{1003, 1004, 77, 77, 77}));
}

// Lowering the cap below the count drops the oldest lines at once; a negative cap is stored as 0,
// and with 0 every added line is dropped straight away.
TEST_F(ConsoleTest, SettingTheMaximumTrimsAtOnce) {
    auto console = NewConsole(218);
    AddNumbered(*console, 10);
    console->SetMaxLines(4);
    EXPECT_EQ(Lines(*console), (std::vector<std::string>{"m6 ", "m7 ", "m8 ", "m9 "}));
    EXPECT_EQ(Colours(*console), (std::vector<int32_t>{1006, 1007, 1008, 1009}));
    console->SetMaxLines(-3);
    EXPECT_EQ(console->GetMaxLines(), 0);
    EXPECT_EQ(console->GetCount(), 0);
    console->AddText("gone at once", 1);
    EXPECT_EQ(console->GetCount(), 0);
}

TEST_F(ConsoleTest, FollowsNewLinesWhileTheLastIsInSight) {
    auto console = NewConsole(218);
    ASSERT_EQ(console->GetVisibleLines(), kPage);
    AddNumbered(*console, 5);
    EXPECT_EQ(console->GetTop(), 0) << "a log shorter than the view does not scroll";
    AddNumbered(*console, 15, 5);
    EXPECT_EQ(console->GetTop(), 20 - kPage);
    console->Up();  // the last line is out of sight
    AddNumbered(*console, 3, 20);
    EXPECT_EQ(console->GetTop(), 12) << "a reader who scrolled back stays";
    console->End();
    EXPECT_EQ(console->GetTop(), 23 - kPage);
    AddNumbered(*console, 1, 23);
    EXPECT_EQ(console->GetTop(), 24 - kPage);
}

// The scroll bar shows once the log outgrows the view, stays at the top line
// and moves it when dragged.
TEST_F(ConsoleTest, TheScrollBarFollowsAndMovesTheTopLine) {
    // A GUI harness is needed here because the scroll bar is checked through an open dialog.
    harness::GuiHarness gui(32);
    auto console = NewConsole(218);
    Dialog dialog;
    dialog.AddWidget(console.get());
    dialog.Open(nullptr);
    // Exactly one page of lines fits the view, so no scroll bar is needed yet.
    AddNumbered(*console, kPage);
    EXPECT_FALSE(console->IsScrollBarShown());
    // 20 lines outgrow the 7 shown, the bar appears, and its position follows the top at 13.
    AddNumbered(*console, 13, kPage);
    ASSERT_TRUE(console->IsScrollBarShown());
    EXPECT_EQ(console->GetScrollBar()->GetPosition(), 20 - kPage);
    // PageUp moves the top by a page, to 6, and the bar's position moves with it.
    console->PageUp();
    EXPECT_EQ(console->GetScrollBar()->GetPosition(), console->GetTop());
    console->GetScrollBar()->SetPosition(2);
    EXPECT_EQ(console->GetTop(), 2);
    AddNumbered(*console, 1, 20);
    EXPECT_EQ(console->GetTop(), 2) << "a reader who dragged back stays";
    dialog.Close();
}

// Dropped lines take the top with them, so the reader keeps the same text.
TEST_F(ConsoleTest, AScrolledBackReaderKeepsTheSameLinesWhileOldOnesDrop) {
    // At the cap of 30 the view follows to top 23; five Ups bring it to 18, so line "m18" is at
    // the top.
    auto console = NewConsole(218);
    console->SetMaxLines(30);
    AddNumbered(*console, 30);
    for (int i = 0; i < 5; ++i) console->Up();
    ASSERT_EQ(console->GetTop(), 18);
    // Two new lines drop m0 and m1, every index shifts down by 2, and the top moves from 18 to 16
    // so it still names "m18".
    AddNumbered(*console, 2, 30);
    EXPECT_EQ(console->GetTop(), 16);
    EXPECT_STREQ(console->GetItem(console->GetTop()), "m18 ");
}

// Unlike text, an empty line still pulls the view to the end while the top is less than a page
// above it: 6 lines up (top 7, last line hidden) still ends at top 14, but 7 lines up leaves the
// top at 6.
TEST_F(ConsoleTest, AnEmptyLineFollowsWithinAPageOfTheEnd) {
    struct Case {
        int32_t lines_up;  // from the end of 20 lines
        int32_t top;       // after the empty line
    };
    const Case cases[] = {{0, 21 - kPage}, {6, 21 - kPage}, {7, 20 - kPage - 7}};
    for (const Case& c : cases) {
        auto console = NewConsole(218);
        AddNumbered(*console, 20);
        for (int32_t i = 0; i < c.lines_up; ++i) console->Up();
        console->AddEmptyLine();
        EXPECT_EQ(console->GetTop(), c.top) << c.lines_up << " lines up";
    }
}

// The top stays within 0 to count - kPage, or 0 when the log fits the view; a page moves by kPage,
// so from top 10 PageUp gives 3 and from 7 PageDown stops at 13.
TEST_F(ConsoleTest, ScrollingMovesOnlyWithinTheLog) {
    enum Op { kLineUp, kLineDown, kPageUp, kPageDown, kHome, kEnd };
    struct Case {
        int32_t count;
        int32_t top;  // before
        Op op;
        int32_t expected;
    };
    const Case cases[] = {
        {0, 0, kLineUp, 0},    {0, 0, kLineDown, 0},  {0, 0, kPageUp, 0},    {0, 0, kPageDown, 0},
        {0, 0, kHome, 0},      {0, 0, kEnd, 0},       {20, 0, kLineUp, 0},   {20, 5, kLineUp, 4},
        {20, 12, kLineDown, 13}, {20, 13, kLineDown, 13}, {5, 0, kLineDown, 0}, {20, 0, kPageUp, 0},
        {20, 5, kPageUp, 0},   {20, 10, kPageUp, 3},  {20, 0, kPageDown, 7}, {20, 7, kPageDown, 13},
        {20, 13, kPageDown, 13}, {5, 0, kPageDown, 0}, {20, 9, kHome, 0},     {20, 0, kEnd, 13},
        {5, 0, kEnd, 0},
    };
    for (const Case& c : cases) {
        auto console = NewConsole(218);
        AddNumbered(*console, c.count);
        // The start position is reached by Home and then Downs from 0, which is why the ASSERT
        // checks it before each operation.
        console->Home();
        for (int32_t i = 0; i < c.top; ++i) console->Down();
        ASSERT_EQ(console->GetTop(), c.top);
        switch (c.op) {
            case kLineUp: console->Up(); break;
            case kLineDown: console->Down(); break;
            case kPageUp: console->PageUp(); break;
            case kPageDown: console->PageDown(); break;
            case kHome: console->Home(); break;
            case kEnd: console->End(); break;
        }
        EXPECT_EQ(console->GetTop(), c.expected) << "count " << c.count << ", top " << c.top << ", op " << c.op;
    }
}

// Keys are passed with the key code in the high byte, the way readkey reports them; each handled
// key reports D_USED_CHAR.
TEST_F(ConsoleTest, KeysAndTheWheelScroll) {
    auto console = NewConsole(218);
    AddNumbered(*console, 20);
    EXPECT_EQ(console->OnChar(KEY_HOME << 8), D_USED_CHAR);
    EXPECT_EQ(console->GetTop(), 0);
    const struct {
        int key;  // 0: the wheel
        int wheel;
        int32_t top;
    } steps[] = {{KEY_DOWN, 0, 1}, {KEY_PGDN, 0, 8}, {KEY_UP, 0, 7}, {KEY_END, 0, 13}, {KEY_PGUP, 0, 6},
                 {0, -1, 7},       {0, 3, 6}};
    // In this sequence each wheel call moves one line: -1 takes the top from 6 to 7 and 3 takes it
    // back to 6.
    for (const auto& step : steps) {
        if (step.key)
            EXPECT_EQ(console->OnChar(step.key << 8), D_USED_CHAR);
        else
            console->OnWheel(step.wheel);
        EXPECT_EQ(console->GetTop(), step.top) << "key " << step.key << ", wheel " << step.wheel;
    }
    // A key the console does not scroll with is not consumed.
    EXPECT_EQ(console->OnChar(KEY_A << 8), D_O_K);
}

// An empty log declines the focus; one line is enough for it to ask for focus.
TEST_F(ConsoleTest, OnlyANonEmptyLogTakesTheFocus) {
    auto console = NewConsole(218);
    EXPECT_EQ(console->OnWantFocus(0), D_O_K);
    console->AddText("x", 1);
    EXPECT_EQ(console->OnWantFocus(0), D_WANTFOCUS);
}

// Each shown line in its own colour, from the top line down.
TEST(ConsoleDrawTest, EachLineInItsOwnColour) {
    harness::GuiHarness gui(32);
    // 3 * 14 + 2 pixels high shows three rows, so the fourth line starts out of view after Home.
    auto console = NewConsole(200, 3 * 14 + 2);
    console->SetPos(20, 30);
    const int32_t colours[] = {makecol(255, 0, 0), makecol(0, 255, 0), makecol(0, 0, 255), makecol(255, 255, 0)};
    for (int32_t colour : colours) console->AddText("HHHH", colour);
    console->Home();
    Dialog dialog;
    dialog.AddWidget(console.get());
    dialog.Open(nullptr);
    dialog.Update();
    // Each row is 14 pixels starting one below the top border, and "HHHH" is 4 characters of 8, so
    // only 32 pixels from x 2 need scanning.
    auto row_has = [&](int32_t row, int32_t colour) {
        // Text at x 2, 14 pixels a row below the border, centred in its row.
        for (int y = 30 + 1 + 14 * row; y < 30 + 1 + 14 * (row + 1); ++y)
            for (int x = 20 + 2; x < 20 + 2 + 32; ++x)
                if (getpixel(gui.BackBuffer(), x, y) == colour) return true;
        return false;
    };
    // Before scrolling, row r holds only line r's colour, and the fourth line's colour is on no
    // row.
    for (int32_t row = 0; row < 3; ++row)
        for (int32_t line = 0; line < 4; ++line)
            EXPECT_EQ(row_has(row, colours[line]), row == line) << "row " << row << ", line " << line;
    console->Down();
    dialog.Update();
    for (int32_t row = 0; row < 3; ++row) EXPECT_TRUE(row_has(row, colours[row + 1])) << "row " << row;
    dialog.Close();
}

// A string record is a big-endian length that counts the terminating zero, the bytes, the zero,
// and a checksum over those length bytes; "Hello " gives length 7.
std::vector<uint8_t> StringRecord(const std::string& text) {
    std::vector<uint8_t> bytes;
    const uint32_t length = static_cast<uint32_t>(text.size()) + 1;
    AppendBE(bytes, length);
    const size_t start = bytes.size();
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
    AppendBE(bytes, StringChecksum(bytes.data() + start, length));
    return bytes;
}

// The layout is the tag "CON ", then the maximum, line count and width as big-endian 32-bit words,
// then each line's string record followed by its colour; an explicit count lets a test claim more
// lines than the record holds.
std::vector<uint8_t> ConsoleRecord(int32_t max, int32_t width, const std::vector<std::pair<std::string, int32_t>>& lines,
                                   int64_t count = -1) {
    std::vector<uint8_t> bytes{'C', 'O', 'N', ' '};
    AppendBE(bytes, static_cast<uint32_t>(max));
    AppendBE(bytes, static_cast<uint32_t>(count < 0 ? static_cast<int64_t>(lines.size()) : count));
    AppendBE(bytes, static_cast<uint32_t>(width));
    for (const auto& [text, colour] : lines) {
        const std::vector<uint8_t> record = StringRecord(text);
        bytes.insert(bytes.end(), record.begin(), record.end());
        AppendBE(bytes, static_cast<uint32_t>(colour));
    }
    return bytes;
}

// The saved text keeps each line's trailing blank, and the empty line saves with its white colour.
TEST_F(ConsoleTest, SavesItsRecord) {
    auto console = NewConsole(248);
    console->SetMaxLines(256);
    console->AddText("Hello", 5);
    console->AddEmptyLine();
    bool ok = false;
    const std::vector<uint8_t> bytes = harness::SaveToBytes(*console, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(bytes, ConsoleRecord(256, 248, {{"Hello ", 5}, {"", makecol(255, 255, 255)}}));
}

// Every line comes back as it was, empty ones too, even into a console of
// another width, which takes the saved one.
TEST_F(ConsoleTest, SaveAndLoadRoundTripKeepsEmptyLines) {
    // Mixed wrapped text, single empty lines and runs of empty lines check that no line is lost or
    // merged on the way through.
    auto saved = NewConsole(248);
    saved->SetMaxLines(256);
    saved->AddText("You enter the village.", 11);
    saved->AddEmptyLine();
    saved->AddText("Bob: Welcome, stranger, to our little village by the river.", 22);
    saved->AddEmptyLine();
    saved->AddEmptyLine();
    AddNumbered(*saved, 10);
    bool ok = false;
    const std::vector<uint8_t> bytes = harness::SaveToBytes(*saved, &ok);
    ASSERT_TRUE(ok);

    // The loading console differs in width and already holds a line, so the test shows that
    // loading replaces both.
    auto loaded = NewConsole(100);
    loaded->AddText("replaced", 1);
    ASSERT_TRUE(harness::LoadFromBytes(*loaded, bytes));
    EXPECT_EQ(Lines(*loaded), Lines(*saved));
    EXPECT_EQ(Colours(*loaded), Colours(*saved));
    EXPECT_EQ(loaded->GetMaxLines(), 256);
    EXPECT_EQ(loaded->GetWidth(), 248);
    // After loading the view is at the end: the top is the count less one page.
    EXPECT_EQ(loaded->GetTop(), loaded->GetCount() - kPage) << "the view shows the end";
    // Saving the loaded console gives the same bytes, so nothing is changed in translation.
    EXPECT_EQ(harness::SaveToBytes(*loaded), bytes);
}

// The record holds three lines but a maximum of 2, so loading keeps only the last two, the empty
// one included, with their colours.
TEST_F(ConsoleTest, LoadTrimsToTheSavedMaximum) {
    auto console = NewConsole(248);
    ASSERT_TRUE(harness::LoadFromBytes(*console, ConsoleRecord(2, 248, {{"a ", 1}, {"", 2}, {"c ", 3}})));
    EXPECT_EQ(Lines(*console), (std::vector<std::string>{"", "c "}));
    EXPECT_EQ(Colours(*console), (std::vector<int32_t>{2, 3}));
}

// Each refused record must leave the text, the width and the unlimited default maximum exactly as
// they were.
TEST_F(ConsoleTest, RefusedRecordsLeaveTheConsoleAsItWas) {
    const std::vector<uint8_t> good = ConsoleRecord(256, 248, {{"a ", 1}, {"", 2}});
    std::vector<uint8_t> foreign = good;
    foreign[0] = 'X';
    std::map<std::string, std::vector<uint8_t>> cases = {
        {"negative maximum", ConsoleRecord(-1, 248, {{"a ", 1}})},
        {"negative width", ConsoleRecord(256, -1, {{"a ", 1}})},
        {"width beyond the widest", ConsoleRecord(256, Console::kMaxSavedWidth + 1, {{"a ", 1}})},
        {"more lines than the record holds", ConsoleRecord(256, 248, {{"a ", 1}}, 0xFFFFFFFFu)},
        {"another class's tag", foreign},
    };
    // Every prefix shorter than the full record, the empty one included, must be refused.
    for (size_t length = 0; length < good.size(); ++length)
        cases["cut at " + std::to_string(length)] = {good.begin(), good.begin() + static_cast<long>(length)};
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        auto console = NewConsole(218);
        console->AddText("kept", 9);
        EXPECT_FALSE(harness::LoadFromBytes(*console, bytes));
        EXPECT_EQ(Lines(*console), std::vector<std::string>{"kept "});
        EXPECT_EQ(console->GetWidth(), 218);
        EXPECT_EQ(console->GetMaxLines(), Console::kUnlimitedLines);
    }
}

}  // namespace
