/*
 * Checks the message, question, text, HTML and wait boxes on a 640 by 480 screen, either by
 * measuring a box just built or by running it. A test that runs a box first queues its keys,
 * clicks and gui_.Call lambdas in the harness, then makes the blocking call. The harness plays
 * that queue while the box's loop runs, so what a lambda captures is checked only after the call
 * returns. Boxes stand centred, so a box w wide and h high is at ((640 - w) / 2, (480 - h) / 2).
 */
#include "dialogs/basedlgs.h"

#include <gtest/gtest.h>

#include <string>

#include "dialogs/htmldlg.h"
#include "harness/gui.h"
#include "widgets/button.h"
#include "widgets/frame.h"
#include "widgets/htmlview.h"
#include "widgets/line.h"
#include "widgets/scrollbar.h"
#include "widgets/spinbox.h"
#include "widgets/text.h"
#include "support/host.h"

namespace {

// The library's built-in font draws every character 8 pixels wide.
class BoxTest : public ::testing::Test {
protected:
    // A click on the button at (x, y) of a box that the next call runs.
    void ClickAt(int x, int y) { gui_.Click(x, y); }
    // Enter goes to the focused button; the Retrace lets PushButton::kKeyReleaseDelay pass between
    // idle frames, so the button acts on the press before the queue moves on.
    void PressEnter() {
        gui_.Key(KEY_ENTER, 13);
        gui_.Idle(2);
        gui_.Retrace(PushButton::kKeyReleaseDelay);
        gui_.Idle(2);
    }
    // Each byte is sent as its own key, cast to unsigned char so that bytes above 127 do not reach
    // UnicodeKey as negative codes.
    void Type(const std::string& text) {
        for (char c : text) gui_.UnicodeKey(static_cast<unsigned char>(c));
    }

    harness::GuiHarness gui_{16};
};

struct Rect {
    int x, y, w, h;
};

// Field-by-field equality and the printer below let EXPECT_EQ compare rectangles and show them
// when they differ.
bool operator==(const Rect& a, const Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << "(" << r.x << ", " << r.y << ", " << r.w << " x " << r.h << ")";
}

Rect RectOf(const Widget* w) { return {w->GetX(), w->GetY(), w->GetWidth(), w->GetHeight()}; }

// Pixels of text (plain or focused) over the widget's rectangle.
int InkIn(BITMAP* bitmap, const Widget* w) {
    // The plain and focused text colours, made with makecol in the current colour depth; only
    // exact matches count, so a widget with no text drawn gives 0.
    const int plain = makecol(252, 252, 124), focused = makecol(252, 252, 192);
    int ink = 0;
    for (int y = w->GetY(); y < w->GetY() + w->GetHeight(); ++y)
        for (int x = w->GetX(); x < w->GetX() + w->GetWidth(); ++x) {
            const int c = getpixel(bitmap, x, y);
            ink += c == plain || c == focused;
        }
    return ink;
}

// ---- Formatting ---------------------------------------------------------------

std::string Formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Hands the arguments on as a va_list, so FormatBoxText can be checked the way printf is called;
// the attribute above has each format checked against its arguments.
std::string Formatted(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = FormatBoxText(format, args);
    va_end(args);
    return text;
}

// The limit is 1999 bytes, and a UTF-8 sequence is never split: 1998 x and a two-byte letter make
// 2000, so the letter goes and 1998 remain; 1996 x, a three-byte sign and a y also make 2000, so
// only the y goes.
TEST(FormatBoxTextTest, ALongTextIsCutAtAWholeCharacter) {
    const struct {
        std::string text;
        size_t length;
    } cases[] = {
        {"short", 5},
        {std::string(1999, 'x'), 1999},
        {std::string(5000, 'x'), 1999},
        {std::string(1997, 'x') + "\xC3\xA9", 1999},      // the two-byte letter just fits
        {std::string(1998, 'x') + "\xC3\xA9", 1998},      // it would be cut: it goes
        {std::string(1997, 'x') + "\xE2\x82\xAC", 1997},  // a three-byte sign loses its last byte: it goes
        {std::string(1996, 'x') + "\xE2\x82\xAC" + "y", 1999},
    };
    for (const auto& c : cases) {
        // The text goes in through %s, so a percent sign in it would not be read as a format.
        const std::string text = Formatted("%s", c.text.c_str());
        EXPECT_EQ(text.size(), c.length) << c.text.size() << " bytes in";
        EXPECT_EQ(text, c.text.substr(0, c.length));
    }
    EXPECT_EQ(Formatted("%d gold and %s", 12, "a key"), "12 gold and a key");
}

// ---- Message boxes ------------------------------------------------------------

// Lines of one word each, broken by force.
std::string Lines(int count) {
    // Lines(3) gives "a\x01 a\x01 a": each \x01 forces a break, so count words make count lines.
    std::string text = "a";
    for (int i = 1; i < count; ++i) text += "\x01 a";
    return text;
}

struct SizingCase {
    const char* name;
    std::string text;
    Rect text_rect, frame_rect;
    bool scrolls;
};

// A frame is its text rectangle grown by 16 on each side, plus 56 more below for the button row:
// 256 x 16 at (192, 232) gives 288 x 88 at (176, 216). Forty w of 8 pixels are 320, and the widget
// is 336. Three lines of 14 are 42 high, at (480 - 42) / 2 = 219. Sixteen lines reach 224, and
// twenty are held to that height with a scroll bar.
const SizingCase kSizings[] = {
    // One line: at least 256 wide, centred.
    {"a short line", "Hello", {192, 232, 256, 16}, {176, 216, 288, 88}, false},
    {"a longer line", std::string(40, 'w'), {152, 232, 336, 16}, {136, 216, 368, 88}, false},
    // Several lines: across the screen less 80 on each side, 14 a line.
    {"three lines", "one\x01 two\x01 three", {80, 219, 480, 42}, {64, 203, 512, 114}, false},
    {"sixteen lines", Lines(16), {80, 128, 480, 224}, {64, 112, 512, 296}, false},
    {"twenty lines", Lines(20), {80, 128, 480, 224}, {64, 112, 512, 296}, true},
};

TEST_F(BoxTest, AMessageDialogFitsItsText) {
    for (const SizingCase& c : kSizings) {
        MessageDialog dialog(c.text.c_str());
        EXPECT_EQ(RectOf(dialog.GetTextWidget()), c.text_rect) << c.name;
        EXPECT_EQ(RectOf(dialog.GetFrame()), c.frame_rect) << c.name;
        EXPECT_EQ(dialog.GetTextWidget()->IsScrollBarShown(), c.scrolls) << c.name;
        EXPECT_EQ(dialog.GetTextWidget()->GetStyle(), kFrameNone) << c.name;
        // Index 1: the text widget comes right after the frame, which ModalDialog puts first.
        EXPECT_EQ(dialog.FindWidget(dialog.GetTextWidget()), 1) << c.name;
    }
}

TEST_F(BoxTest, MessageBoxShowsTheFormattedTextUntilOk) {
    std::string shown;
    gui_.Call([&] {
        // Runs inside MessageBox's loop, while the box is the top dialog; if the cast gave null,
        // ASSERT_NE would end the lambda and leave shown empty.
        auto* box = dynamic_cast<MessageDialog*>(TopDialog());
        ASSERT_NE(box, nullptr);
        shown = box->GetTextWidget()->GetText();
        EXPECT_EQ(box->ButtonCount(), 1);
        EXPECT_STREQ(box->Button(0)->GetText(), "&OK");
        // (640 - 96) / 2 = 272, and 256 is the frame's foot (216 + 88) less 48.
        EXPECT_EQ(RectOf(box->Button(0)), (Rect{272, 256, 96, 24}));
    });
    PressEnter();
    // Blocks until the queued Enter presses OK.
    MessageBox("%d arrows", 12);
    EXPECT_EQ(shown, "12 arrows");
    EXPECT_EQ(OpenDialogCount(), 0);
}

// The two buttons of a box of one short line: the frame is 288 wide at 176,
// so the row of two 96-pixel buttons has gaps of 26.
constexpr int kFirstButtonX = 215, kSecondButtonX = 337, kButtonRowY = 260;

TEST_F(BoxTest, YesNoAnswersYesNoAndEscapeAsCancel) {
    ClickAt(kFirstButtonX, kButtonRowY);
    EXPECT_EQ(YesNo("Leave?"), kModalYes);
    ClickAt(kSecondButtonX, kButtonRowY);
    EXPECT_EQ(YesNo("Leave?"), kModalNo);
    gui_.Key(KEY_ESC, 27);
    EXPECT_EQ(YesNo("Leave?"), kModalCancel) << "Escape is not No";
}

TEST_F(BoxTest, OkCancelAnswersOkCancelAndEscape) {
    PressEnter();  // OK has the focus
    EXPECT_EQ(OkCancel("Go on?"), kModalOk);
    ClickAt(kSecondButtonX, kButtonRowY);
    EXPECT_EQ(OkCancel("Go on?"), kModalCancel);
    gui_.Key(KEY_ESC, 27);
    EXPECT_EQ(OkCancel("Go on?"), kModalCancel);
}

TEST_F(BoxTest, TheHelpBoxShowsTheTextOrThePage) {
    // The host's show_help becomes ShowHelp while help is in scope, so F1 on the focused widget
    // opens a help box.
    HostScope help(HostWith(&Host::show_help, ShowHelp));
    Dialog dialog;
    Widget widget;
    widget.SetFocusable(true);
    widget.SetGeometry(10, 10, 50, 20);
    widget.SetHelpText("Drag items here");
    dialog.AddWidget(&widget);
    // Opened, not run: the dialog handles events only when Update is called, as the loops below
    // do.
    dialog.Open(&widget);

    std::string text;
    // F1 asks the focused widget for help; a plain help text opens a MessageDialog.
    gui_.Key(KEY_F1);
    gui_.Call([&] {
        if (auto* box = dynamic_cast<MessageDialog*>(TopDialog())) text = box->GetTextWidget()->GetText();
    });
    gui_.Key(KEY_ESC, 27);
    // Update is then called until the harness has played its whole queue; the help box opened from
    // within it takes the Call and the Escape.
    gui_.Idle(2);
    while (!gui_.ScriptDone()) dialog.Update();
    EXPECT_EQ(text, "Drag items here");
    // Once help is closed, only the outer dialog is still open.
    EXPECT_EQ(OpenDialogCount(), 1);

    widget.SetHelpText("string://<HTML><TITLE>Help</TITLE>Read me</HTML>");
    std::string title;
    gui_.Key(KEY_F1);
    gui_.Idle(2);  // the page is laid out at its first draw
    gui_.Call([&] {
        auto* box = dynamic_cast<HtmlDialog*>(TopDialog());
        if (box && box->GetFrame()->GetTitle()) title = box->GetFrame()->GetTitle();
    });
    gui_.Key(KEY_ESC, 27);
    gui_.Idle(2);
    while (!gui_.ScriptDone()) dialog.Update();
    EXPECT_EQ(title, "Help");
    EXPECT_EQ(OpenDialogCount(), 1);
    dialog.Close();
}

// ---- Questions ----------------------------------------------------------------

TEST_F(BoxTest, TheInputBoxAnswersTheTypedTextOrNone) {
    // Typed into the line, which is empty because the default is nullptr, and then sent with
    // Enter.
    Type("abc");
    PressEnter();
    EXPECT_EQ(InputBox("Name?", nullptr), std::optional<std::string>("abc"));

    gui_.Key(KEY_ESC, 27);
    EXPECT_EQ(InputBox("Name?", "Bob"), std::nullopt);

    // Enter with nothing typed answers the default as given.
    PressEnter();  // the text given, untouched
    EXPECT_EQ(InputBox("Name?", "Bob"), std::optional<std::string>("Bob"));

    // A typed text that reads like a button's label is still the text.
    Type("&Cancel");
    PressEnter();
    EXPECT_EQ(InputBox("Name?", nullptr), std::optional<std::string>("&Cancel"));

    Type("abc");
    // Cancel stands at (334, 264) in the layout checked below, so (353, 270) falls inside it; the
    // typed text is dropped and no answer comes back.
    ClickAt(353, 270);  // Cancel
    EXPECT_EQ(InputBox("Name?", nullptr), std::nullopt);
}

TEST_F(BoxTest, TheInputDialogLaysOutItsPromptAndLine) {
    InputDialog narrow("Name?", "Bob");
    // (640 - 300) / 2 = 170 and (480 - 144) / 2 = 168; the line is the frame less 16 at each side:
    // 186 and 300 - 32 = 268.
    EXPECT_EQ(RectOf(narrow.GetFrame()), (Rect{170, 168, 300, 144}));
    EXPECT_EQ(RectOf(narrow.GetLine()), (Rect{186, 224, 268, 16}));
    EXPECT_STREQ(narrow.GetLine()->GetText(), "Bob");
    // D_EXIT on the line lets Enter typed into it close the dialog, as it does in the input box
    // test.
    EXPECT_TRUE(narrow.GetLine()->GetEntry()->flags & D_EXIT);
    // The row takes the frame less 8 at each side, 284 wide at 178: gaps of (284 - 192) / 3 = 30,
    // so 178 + 30 = 208 and 208 + 96 + 30 = 334.
    EXPECT_EQ(RectOf(narrow.Button(0)), (Rect{208, 264, 96, 24}));
    EXPECT_EQ(RectOf(narrow.Button(1)), (Rect{334, 264, 96, 24}));

    const std::string long_prompt(40, 'p');  // 320 pixels
    InputDialog wide(long_prompt.c_str(), nullptr);
    // A 320-pixel prompt plus 16 on each side makes 352, and (640 - 352) / 2 = 144.
    EXPECT_EQ(RectOf(wide.GetFrame()), (Rect{144, 168, 352, 144}));
    EXPECT_STREQ(wide.GetLine()->GetText(), "");
}

TEST_F(BoxTest, TheQuantityDialogKeepsItsNumberInRange) {
    // Value 5, kept between 0 and 12.
    QuantityDialog dialog("Take", "arrows", 5, 0, 12);
    EXPECT_EQ(RectOf(dialog.GetFrame()), (Rect{192, 196, 256, 88}));
    EXPECT_EQ(RectOf(dialog.GetSpinBox()), (Rect{296, 212, 32, 16}));
    EXPECT_EQ(dialog.GetValue(), 5);
    gui_.Key(KEY_C, 'c');  // the focus is on the spin box: Cancel's shortcut reaches the button
    gui_.Idle(2);
    gui_.Retrace(PushButton::kKeyReleaseDelay);
    gui_.Idle(2);
    // Run plays the queued 'c'; the dialog keeps its value and can be run again below.
    EXPECT_EQ(dialog.Run(), kModalCancel);
    EXPECT_STREQ(dialog.Button(0)->GetText(), "&OK");
    EXPECT_STREQ(dialog.Button(1)->GetText(), "&Cancel");

    // The spin box's arrow up, then its line, typed into: beyond the range.
    const PushButton* up = dialog.GetSpinBox()->UpButton();
    // Two pixels inside the up arrow; the Call after it reads 6 while the dialog still runs.
    gui_.Click(up->GetX() + 2, up->GetY() + 2);
    gui_.Call([&] { EXPECT_EQ(dialog.GetValue(), 6); });
    gui_.Click(dialog.GetSpinBox()->GetX() + 4, dialog.GetSpinBox()->GetY() + 8);
    // Together with the 6, the typed 9 makes 96, above the top of 12, so after OK GetValue gives
    // 12.
    Type("9");
    gui_.Click(dialog.Button(0)->GetX() + 5, dialog.Button(0)->GetY() + 5);
    EXPECT_EQ(dialog.Run(), kModalOk);
    EXPECT_EQ(dialog.GetValue(), 12) << "96 is kept in the range";

    const std::string long_text(30, 't');  // 240 pixels: wider than the least
    QuantityDialog wide(long_text.c_str(), "of them", 1, 1, 3);
    // (640 - 368) / 2 = 136: a longer label widens the frame past its least width of 256.
    EXPECT_EQ(RectOf(wide.GetFrame()), (Rect{136, 196, 368, 88}));
}

// ---- Text and HTML boxes ------------------------------------------------------

TEST_F(BoxTest, TheTextAndHtmlDialogsStandCentred) {
    TextDialog text("Once upon a time");
    // (640 - 416) / 2 = 112 and (480 - 260) / 2 = 110; the text stands 24 in from each side, so
    // 416 - 48 = 368.
    EXPECT_EQ(RectOf(text.GetFrame()), (Rect{112, 110, 416, 260}));
    EXPECT_EQ(RectOf(text.GetTextWidget()), (Rect{136, 142, 368, 140}));
    EXPECT_STREQ(text.GetTextWidget()->GetHelpText(), "Browse the text using the arrow keys, and escape to close");

    HtmlDialog html("string://<HTML>Hello</HTML>");
    EXPECT_EQ(RectOf(html.GetFrame()), (Rect{120, 100, 400, 280}));
    EXPECT_EQ(RectOf(html.GetView()), (Rect{136, 132, 368, 184}));
    // The view's frame is 4 larger than the view on each side and comes before it among the
    // dialog's widgets.
    EXPECT_EQ(RectOf(html.GetViewFrame()), (Rect{132, 128, 376, 192}));
    EXPECT_LT(html.FindWidget(html.GetViewFrame()), html.FindWidget(html.GetView()));
    EXPECT_STREQ(html.GetView()->GetHelpText(), "Browse the HTML page using the arrow keys, and escape to close");
    EXPECT_STREQ(html.GetFrame()->GetHelpText(), "Browse the HTML page using the arrow keys, and escape to close");
}

TEST_F(BoxTest, TheHtmlBoxTakesThePagesTitleAndFollowsLinks) {
    const std::string second = ::testing::TempDir() + "basedlgs_test_second.html";
    FILE* file = std::fopen(second.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("<HTML><TITLE>Second</TITLE>The end</HTML>", file);
    std::fclose(file);

    std::string first_title, second_title;
    bool bar_shown = true;
    // Two frames let the first page lay itself out before its title and scroll bar are read.
    gui_.Idle(2);
    gui_.Call([&] {
        auto* box = dynamic_cast<HtmlDialog*>(TopDialog());
        ASSERT_NE(box, nullptr);
        first_title = box->GetFrame()->GetTitle() ? box->GetFrame()->GetTitle() : "";
        bar_shown = box->GetView()->IsScrollBarShown();
    });
    // The view starts at (136, 132), so (140, 136) is 4 pixels into it, on the link.
    gui_.Click(140, 136);  // the link at the page's top left corner
    gui_.Idle(4);
    int button_ink = 0, page_ink = 0;
    gui_.Call([&] {
        auto* box = dynamic_cast<HtmlDialog*>(TopDialog());
        ASSERT_NE(box, nullptr);
        second_title = box->GetFrame()->GetTitle() ? box->GetFrame()->GetTitle() : "";
        // The frame was drawn again for its title; what lies on it was too.
        button_ink = InkIn(gui_.BackBuffer(), box->Button(0));
        page_ink = InkIn(gui_.BackBuffer(), box->GetView());
    });
    gui_.Key(KEY_ESC, 27);
    // Runs the whole queue: both Calls, the click and the Escape that closes the box.
    HtmlBox(("string://<HTML><TITLE>First</TITLE><A HREF=\"file://" + second + "\">next</A></HTML>").c_str());
    EXPECT_EQ(first_title, "First");
    EXPECT_FALSE(bar_shown);
    EXPECT_EQ(second_title, "Second");
    EXPECT_GT(button_ink, 10) << "the OK button's label";
    EXPECT_GT(page_ink, 10) << "the second page";
}

TEST_F(BoxTest, TheTextBoxShowsTheFormattedText) {
    std::string shown;
    gui_.Call([&] {
        if (auto* box = dynamic_cast<TextDialog*>(TopDialog())) shown = box->GetTextWidget()->GetText();
    });
    gui_.Key(KEY_ESC, 27);
    TextBox("%s has %d lives", "Cat", 9);
    EXPECT_EQ(shown, "Cat has 9 lives");
}

// ---- The wait window ----------------------------------------------------------

TEST_F(BoxTest, TheWaitWindowStaysOnTheScreenUntilClosed) {
    // The back buffer is painted grey first, so any pixel of another colour after WaitWindow was
    // drawn by the window.
    BITMAP* back = gui_.BackBuffer();
    const int grey = makecol(40, 40, 40);
    clear_to_color(back, grey);
    // Unlike the boxes above, WaitWindow returns at once and leaves its window open.
    WaitNotice* window = WaitWindow("Loading %s...", "town");  // 15 characters
    EXPECT_EQ(OpenDialogCount(), 1);
    // A message of one line, 120 wide and 8 high inside its ridge of 2 and
    // its margins of 4 at the sides, centred.
    int inked = 0, outside = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const bool changed = getpixel(back, x, y) != grey;
            // 15 characters make 120 pixels; 4 of margin and 2 of ridge on each side give 132 x
            // 12, and (640 - 132) / 2 = 254, (480 - 12) / 2 = 234.
            const bool inside = x >= 254 && x < 386 && y >= 234 && y < 246;
            inked += changed && inside;
            outside += changed && !inside;
        }
    EXPECT_GT(inked, 100);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(getpixel(gui_.Display(), 300, 240), getpixel(back, 300, 240)) << "drawn on the display too";

    // Closing puts back what lay under the window: each pixel of its area must be grey again.
    CloseWaitWindow(window);
    EXPECT_EQ(OpenDialogCount(), 0);
    for (int y = 234; y < 246; ++y)
        for (int x = 254; x < 386; ++x) ASSERT_EQ(getpixel(back, x, y), grey) << x << "," << y;
}

}  // namespace
