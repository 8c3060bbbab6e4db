#include "widgets/htmlview.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "harness/gui.h"
#include "harness/programfont.h"
#include "maf/animplay.h"
#include "maf/sprite.h"
#include "widgets/dialog.h"
#include "widgets/htmllayout.h"
#include "widgets/mousecur.h"
#include "widgets/recording_widget.h"
#include "widgets/scrollbar.h"

namespace {

// A pointer of one 4 x 4 frame.
class Pointer : public PlayableMultiAnim {
public:
    // All 48 bytes are 200, three per pixel for sixteen pixels; the tests compare pointers only by
    // address, so the picture itself does not matter.
    Pointer() {
        const std::vector<uint8_t> pixels(4 * 4 * 3, 200);
        AddFrame(pixels.data(), 4, 4, 0, 0, kPixelsRgb, kOpaque, false);
    }
};

// A 200 x 80 view at (100, 50): its page is 193 wide, ten lines high.
class HtmlViewTest : public ::testing::Test {
protected:
    // At 8 pixels a line, ten lines fill kH; Lines(30) gives a 240-pixel page whose largest scroll
    // offset is 240 - 80 = 160.
    static constexpr int kX = 100, kY = 50, kW = 200, kH = 80;

    // The watcher sits at the screen's corner, away from the view, so only the messages it
    // receives from the dialog get recorded.
    void SetUp() override {
        view_.SetFont(harness::ProgramFont());
        view_.SetGeometry(kX, kY, kW, kH);
        watcher_.SetGeometry(0, 0, 4, 4);
        dialog_.AddWidget(&watcher_);
        dialog_.AddWidget(&view_);
    }
    // Some tests close the dialog themselves, so it is closed only while it still has a player;
    // the global cursor is reset because the view owned the pointers it may have installed.
    void TearDown() override {
        if (dialog_.GetPlayer()) dialog_.Close();
        SetMouseCursor(nullptr);
    }
    // SetURL alone gives no page; the dialog's first Update draws the view, which is when the
    // layout happens.
    void Show(const std::string& body) {
        ASSERT_EQ(view_.SetURL(("string://<HTML>" + body + "</HTML>").c_str()), kHtmlLoaded);
        dialog_.Open(&view_);
        dialog_.Update();
        ASSERT_NE(view_.GetPage(), nullptr);
    }
    // Runs the harness's script to its end.
    void Play() {
        while (!gui_.ScriptDone()) dialog_.Update();
        // One more update after the script ends lets the view handle what the last scripted event
        // left.
        dialog_.Update();
    }
    // PRE keeps each newline, so count lines make a page count * 8 pixels tall.
    static std::string Lines(int count) {
        std::string lines = "<PRE>";
        for (int i = 0; i < count; ++i) lines += "line " + std::to_string(i) + "\n";
        return lines + "</PRE>";
    }
    static std::string WriteFile(const std::string& name, const std::string& contents) {
        const std::string path = ::testing::TempDir() + "htmlview_test_" + name;
        FILE* file = std::fopen(path.c_str(), "wb");
        EXPECT_NE(file, nullptr);
        std::fwrite(contents.data(), 1, contents.size(), file);
        std::fclose(file);
        return path;
    }
    // Returns "" when the page has no text box; the tests use it to tell which page is loaded.
    std::string FirstWord() const {
        const HtmlPage* page = view_.GetPage();
        for (const HtmlPageBox& box : page->boxes)
            if (box.kind == HtmlBoxKind::kText) return page->TextOf(box);
        return "";
    }

    // Declared first, the harness is built before the dialog and widgets and outlives them.
    harness::GuiHarness gui_{16};
    Dialog dialog_;
    widgets_test::RecordingWidget watcher_;
    HtmlView view_;
};

TEST_F(HtmlViewTest, LaysThePageOutAtItsFirstDrawAndTellsItsTitle) {
    ASSERT_EQ(view_.SetURL("string://<HTML><TITLE>Road</TITLE>text</HTML>"), kHtmlLoaded);
    EXPECT_EQ(view_.GetPage(), nullptr);
    dialog_.Open(&view_);
    dialog_.Update();
    ASSERT_NE(view_.GetPage(), nullptr);
    // The page is as wide as the view minus the space kept for the scroll bar, even though this
    // short page shows no bar.
    EXPECT_EQ(view_.GetPage()->width, kW - kHtmlScrollBarWidth);
    EXPECT_EQ(view_.GetPageHeight(), kH);  // a short page is as tall as the view
    EXPECT_STREQ(view_.GetTitle(), "Road");
    // Each title message must carry the view's index in the dialog, and exactly one must arrive.
    int told = 0;
    for (const auto& call : watcher_.calls)
        if (call.handler == "OnMessage" && call.msg == kMsgHtmlTitleChanged) {
            EXPECT_EQ(call.c, dialog_.FindWidget(&view_));
            ++told;
        }
    EXPECT_EQ(told, 1);
    // "t" at the view's corner, in the default text colour.
    bool inked = false;
    // Scans the first eight columns of the row two pixels below the view's top for the text
    // colour.
    for (int x = kX; x < kX + 8; ++x) inked = inked || getpixel(gui_.BackBuffer(), x, kY + 2) == makecol(252, 252, 124);
    EXPECT_TRUE(inked);

    dialog_.Close();
    EXPECT_EQ(view_.GetPage(), nullptr) << "the end drops the page, to be laid out again";
}

// The trace runs from offset 0: Down adds one line (8), End goes to 160, PgUp takes off a view
// (80), Up one line to 72, PgDn gives 152, then clamps at 160. In this table each wheel event
// moves one line whatever its count, down for a negative count.
TEST_F(HtmlViewTest, KeysAndTheWheelScrollWithinThePage) {
    Show(Lines(30));  // 240 pixels: offsets 0 to 160
    const struct {
        int key;     // 0: the wheel
        int wheel;
        int32_t offset;
    } steps[] = {
        {KEY_DOWN, 0, 8}, {KEY_END, 0, 160},  {KEY_DOWN, 0, 160}, {KEY_PGUP, 0, 80}, {KEY_UP, 0, 72},
        {KEY_PGDN, 0, 152}, {KEY_PGDN, 0, 160}, {KEY_HOME, 0, 0}, {KEY_UP, 0, 0},
        {0, -1, 8},       {0, -3, 16},        {0, 2, 8},
    };
    // The pointer is put over the view so that wheel events go to it.
    gui_.MoveMouse(kX + 10, kY + 10);
    for (const auto& step : steps) {
        if (step.key)
            gui_.Key(step.key);
        else
            gui_.Wheel(step.wheel);
        Play();
        EXPECT_EQ(view_.GetScrollY(), step.offset) << "key " << step.key << ", wheel " << step.wheel;
    }
}

TEST_F(HtmlViewTest, TheScrollBarShowsForATallPageAndMovesWithTheOffset) {
    Show(Lines(30));  // 240 pixels: offsets 0 to 160
    ScrollBar* bar = view_.GetScrollBar();
    ASSERT_TRUE(view_.IsScrollBarShown());
    EXPECT_EQ(bar->GetParent(), &view_);
    EXPECT_GT(dialog_.FindWidget(bar), dialog_.FindWidget(&view_));
    EXPECT_EQ(bar->GetX(), kX + kW - kHtmlScrollBarWidth);
    EXPECT_EQ(bar->GetY(), kY);
    EXPECT_EQ(bar->GetWidth(), kHtmlScrollBarWidth);
    EXPECT_EQ(bar->GetHeight(), kH);
    EXPECT_EQ(bar->GetMinimum(), 0);
    // The range is the page height less one (239) and the page size is the view height, so the
    // last position is 240 - 80 = 160.
    EXPECT_EQ(bar->GetMaximum(), 239);
    EXPECT_EQ(bar->GetPage(), kH);
    EXPECT_EQ(bar->LastPosition(), 160);

    // Keys and the wheel move the bar with the page.
    gui_.MoveMouse(kX + 10, kY + 10);
    gui_.Key(KEY_PGDN);
    Play();
    EXPECT_EQ(view_.GetScrollY(), 80);
    EXPECT_EQ(bar->GetPosition(), 80);
    gui_.Wheel(-1);
    Play();
    EXPECT_EQ(bar->GetPosition(), 88);

    // A press on the bar's track near its foot jumps to the last page.
    gui_.Click(kX + kW - 4, kY + kH - 10);
    Play();
    EXPECT_EQ(bar->GetPosition(), 160);
    EXPECT_EQ(view_.GetScrollY(), 160);
    // The link goes both ways: setting the bar moves the page at once, with no update needed.
    bar->SetPosition(40);
    EXPECT_EQ(view_.GetScrollY(), 40);

    // Moving the view moves the bar by the same amount.
    view_.SetPos(kX + 3, kY + 4);
    EXPECT_EQ(bar->GetX(), kX + 3 + kW - kHtmlScrollBarWidth);
    EXPECT_EQ(bar->GetY(), kY + 4);

    // A new page starts at the top; a short one has no bar.
    ASSERT_EQ(view_.SetURL("string://<HTML>short</HTML>"), kHtmlLoaded);
    dialog_.Update();
    EXPECT_EQ(view_.GetScrollY(), 0);
    EXPECT_EQ(bar->GetPosition(), 0);
    EXPECT_FALSE(view_.IsScrollBarShown());
    view_.Show();  // showing the view shows its children, but not a bar it does not need
    dialog_.Update();
    EXPECT_FALSE(view_.IsScrollBarShown());
}

TEST_F(HtmlViewTest, APageAsTallAsTheViewHasNoScrollBar) {
    // With a page height equal to the view height the largest offset is 0, so Down has nowhere to
    // go.
    Show(Lines(10));  // exactly 80 pixels
    EXPECT_FALSE(view_.IsScrollBarShown());
    view_.Down();
    EXPECT_EQ(view_.GetScrollY(), 0);
}

TEST_F(HtmlViewTest, DrawsTheSliceAtItsOffset) {
    Show(Lines(30));
    view_.End();
    dialog_.Update();
    // The view shows lines 20 to 29; "line 20" is drawn at its top.
    BITMAP* expected = create_bitmap(kW, 8);
    clear_to_color(expected, 0);
    textout_ex(expected, harness::ProgramFont(), "line 20", 0, 0, makecol(252, 252, 124), -1);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 56; ++x)
            EXPECT_EQ(getpixel(gui_.BackBuffer(), kX + x, kY + y) == makecol(252, 252, 124),
                      getpixel(expected, x, y) != 0)
                << x << "," << y;
    destroy_bitmap(expected);
}

TEST_F(HtmlViewTest, ThePointerChangesOverLinksOnTheVisiblePage) {
    // The view takes ownership, so the raw pointers are kept only for comparing addresses.
    auto normal = std::make_unique<Pointer>();
    auto link = std::make_unique<Pointer>();
    const PlayableMultiAnim* normal_pointer = normal.get();
    const PlayableMultiAnim* link_pointer = link.get();
    view_.SetNormalCursor(std::move(normal));
    view_.SetLinkCursor(std::move(link));
    // A link on the first line, and one just below the view's bottom edge.
    Show("<A HREF=\"a.html\">link</A> text" + Lines(9) + "<A HREF=\"b.html\">hidden</A>");
    const struct {
        int x, y;
        const PlayableMultiAnim* pointer;
        int32_t link;
    } moves[] = {
        {kX + 60, kY + 4, normal_pointer, -1},  // over "text"
        {kX + 4, kY + 4, link_pointer, 0},      // over "link"
        {kX + 20, kY + 7, link_pointer, 0},
        {kX + 4, kY + 84, normal_pointer, -1},  // below the view, where the hidden link lies on the page
        {kX + 4, kY + 4, link_pointer, 0},
    };
    for (const auto& move : moves) {
        gui_.MoveMouse(move.x, move.y);
        Play();
        EXPECT_EQ(GetMouseCursor(), move.pointer) << move.x << "," << move.y;
        EXPECT_EQ(view_.GetHoverLink(), move.link) << move.x << "," << move.y;
    }
    view_.End();  // the hidden link comes into view under a still mouse
    // End scrolls to offset 8, which puts the hidden link at view rows 72 to 79; link numbers
    // follow the links' order on the page.
    gui_.MoveMouse(kX + 4, kY + 78);
    Play();
    EXPECT_EQ(view_.GetHoverLink(), 1);
    EXPECT_EQ(GetMouseCursor(), link_pointer);

    dialog_.Close();
    EXPECT_NE(GetMouseCursor(), link_pointer) << "the view's pointers go with its end";
}

TEST_F(HtmlViewTest, PressingAFileLinkLoadsItsPage) {
    const std::string next = WriteFile("next.html", "<HTML><TITLE>Next</TITLE>second page</HTML>");
    // The links' line lies at 16 on the page, at 8 in the view once scrolled.
    Show(Lines(2) + "<A HREF=\"string://<HTML\">here</A> <A HREF=\"file://" + next + "\">next</A>" + Lines(20));
    view_.Down();
    const HtmlPage* first = view_.GetPage();

    // The string URL has no closing tag, yet the press leaves both the page and the offset as they
    // were.
    gui_.Click(kX + 4, kY + 12);  // "here": a string link leads nowhere
    Play();
    EXPECT_EQ(view_.GetPage(), first);
    EXPECT_EQ(view_.GetScrollY(), 8);

    gui_.Click(kX + 44, kY + 12);  // "next"
    Play();
    ASSERT_NE(view_.GetPage(), nullptr);
    EXPECT_EQ(FirstWord(), "second");
    EXPECT_STREQ(view_.GetTitle(), "Next");
    EXPECT_EQ(view_.GetScrollY(), 0);
}

TEST_F(HtmlViewTest, EmbeddedPagesAreViewsThatMoveWithThePage) {
    const std::string inner = WriteFile("inner.html", "<HTML>inner words</HTML>");
    // The count is taken before Show so that, after Close, it confirms the embedded view was taken
    // out of the dialog again.
    const int32_t entries = dialog_.GetCount();
    Show("a<BR><OBJECT TYPE=\"text/html\" DATA=\"file://" + inner + "\"></OBJECT>" + Lines(40));
    ASSERT_EQ(view_.GetEmbeddedViews().size(), 1u);
    HtmlView* embedded = view_.GetEmbeddedViews()[0];
    EXPECT_GE(dialog_.FindWidget(embedded), 0);
    EXPECT_EQ(embedded->GetParent(), &view_);
    EXPECT_EQ(embedded->GetX(), kX);
    // The object follows the "a" line, so it starts 8 pixels down the page.
    EXPECT_EQ(embedded->GetY(), kY + 8);
    EXPECT_EQ(embedded->GetWidth(), kHtmlEmbedSide);
    ASSERT_NE(embedded->GetPage(), nullptr);
    EXPECT_EQ(embedded->GetPage()->width, kHtmlEmbedSide - kHtmlScrollBarWidth);

    view_.PageDown();
    // PageDown scrolls by kH, and the embedded view moves up by the same amount.
    EXPECT_EQ(embedded->GetY(), kY + 8 - kH);
    view_.SetPos(kX + 5, kY + 7);
    EXPECT_EQ(embedded->GetX(), kX + 5);
    EXPECT_EQ(embedded->GetY(), kY + 7 + 8 - kH);

    dialog_.Close();
    EXPECT_TRUE(view_.GetEmbeddedViews().empty());
    EXPECT_EQ(dialog_.GetCount(), entries);
}

}  // namespace
