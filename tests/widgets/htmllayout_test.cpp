#include "widgets/htmllayout.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "harness/headless.h"
#include "harness/programfont.h"

namespace {

// Every glyph of the program's font is 8 x 8, so every position below is
// exact.
class HtmlLayoutTest : public ::testing::Test {
protected:
    void SetUp() override { harness::InstallHeadless(16, 640, 480); }

    // The layout uses the program font, the given width and kHtmlEmbedSide as the side of each
    // embedded view. The load itself is expected to succeed.
    static std::unique_ptr<HtmlPage> LayoutUrl(const std::string& url, int32_t width) {
        HtmlDocument document;
        EXPECT_EQ(document.SetURL(url.c_str()), kHtmlLoaded);
        return LayoutHtmlPage(document, {harness::ProgramFont(), width, kHtmlEmbedSide});
    }
    static std::unique_ptr<HtmlPage> Layout(const std::string& body, int32_t width) {
        return LayoutUrl("string://<HTML>" + body + "</HTML>", width);
    }
    static std::string WriteFile(const std::string& name, const std::string& contents) {
        // Files go in the test temporary directory with a fixed prefix, so a later write to the
        // same name replaces the earlier one.
        const std::string path = ::testing::TempDir() + "htmllayout_test_" + name;
        FILE* file = std::fopen(path.c_str(), "wb");
        EXPECT_NE(file, nullptr);
        std::fwrite(contents.data(), 1, contents.size(), file);
        std::fclose(file);
        return path;
    }
};

// "text@x,y" for every text box, in order.
std::string Words(const HtmlPage& page) {
    std::string words;
    for (const HtmlPageBox& box : page.boxes) {
        // Rules and pictures are skipped, and text inside a box, such as preformatted spaces, is
        // kept as it is.
        if (box.kind != HtmlBoxKind::kText) continue;
        if (!words.empty()) words += " ";
        words += std::string(page.TextOf(box)) + "@" + std::to_string(box.x) + "," + std::to_string(box.y);
    }
    return words;
}

std::string Rect(const HtmlRect& rect) {
    // Both corners, as "x0,y0-x1,y1". For example, a link area from 24 to 88 on the first line
    // prints as "24,0-88,8".
    return std::to_string(rect.x0) + "," + std::to_string(rect.y0) + "-" + std::to_string(rect.x1) + "," +
           std::to_string(rect.y1);
}

struct LayoutCase {
    const char* name;
    const char* body;
    int32_t width;
    const char* words;
};

void ExpectLayouts(const LayoutCase* begin, const LayoutCase* end,
                   const std::function<std::unique_ptr<HtmlPage>(const char*, int32_t)>& layout) {
    for (const LayoutCase* c = begin; c != end; ++c) {
        SCOPED_TRACE(c->name);
        EXPECT_EQ(Words(*layout(c->body, c->width)), c->words);
    }
}

TEST_F(HtmlLayoutTest, WrapsAlignsAndJustifies) {
    // Four words of 32 pixels; with the space after each, three take 120.
    const LayoutCase cases[] = {
        {"justified, 10 free pixels: 5 into each gap", "<P ALIGN=justify>aaaa aaaa aaaa bbbb</P>", 130,
         "aaaa@0,4 aaaa@45,4 aaaa@90,4 bbbb@0,12"},
        {"justified, 11 free pixels: the first gap takes 6", "<P ALIGN=justify>aaaa aaaa aaaa bbbb</P>", 131,
         "aaaa@0,4 aaaa@46,4 aaaa@91,4 bbbb@0,12"},
        {"the last justified line stays at the indent",
         "<BLOCKQUOTE><P ALIGN=justify>aaaa aaaa bbbb</P></BLOCKQUOTE>", 130,
         "aaaa@32,4 aaaa@90,4 bbbb@32,12"},
        {"a line of one word is not spread", "<P ALIGN=justify>aaaaaaaaaaaa bbbb</P>", 130,
         "aaaaaaaaaaaa@0,4 bbbb@0,12"},
        {"right", "<P ALIGN=right>ab cd</P>", 100, "ab@52,4 cd@76,4"},
        {"centre", "<P ALIGN=center>ab cd</P>", 100, "ab@26,4 cd@50,4"},
        {"a line reaching the width wraps", "aaaa bbbb", 72, "aaaa@0,0 bbbb@0,8"},
        {"a line short of it does not", "aaaa bbbb", 73, "aaaa@0,0 bbbb@40,0"},
        {"a word longer than the line stands alone, uncut", "ab abcdefghij cd", 40,
         "ab@0,0 abcdefghij@0,8 cd@0,16"},
        {"a long first word", "abcdefghij cd", 40, "abcdefghij@0,0 cd@0,8"},
        {"white space between texts survives", "a<FONT COLOR=red> b</FONT>", 100, "a@0,0 b@16,0"},
        {"texts without white space stay one word", "xx a<FONT>b</FONT>", 40, "xx@0,0 a@0,8 b@8,8"},
        {"a break ends the line", "a<BR>b", 100, "a@0,0 b@0,8"},
        {"breaks alone add no height", "a<BR><BR><BR>b", 100, "a@0,0 b@0,8"},
        {"paragraphs are 4 pixels apart", "<P>a</P><P>b</P>c", 100, "a@0,4 b@0,20 c@0,32"},
        {"headings and addresses are lines of their own", "a<H1>b</H1><ADDRESS>c</ADDRESS>d", 100,
         "a@0,0 b@0,8 c@0,16 d@0,24"},
        {"the no-break space joins words", "aa&nbsp;bb cc", 40, "aa@0,0 \xc2\xa0" "@16,0 bb@24,0 cc@0,8"},
        {"a title is not drawn", "<TITLE>t</TITLE>a", 100, "a@0,0"},
    };
    // Right alignment counts the space after the last word: "ab cd " is 48 wide, so ab lands at
    // 100 - 48 = 52 and cd at 52 + 24 = 76, and centring gives (100 - 48) / 2 = 26. Paragraphs add
    // 4 above and 4 below: a at 4 ends at 12, so b sits at 12 + 8 = 20, and c at 28 + 4 = 32.
    ExpectLayouts(std::begin(cases), std::end(cases), Layout);
}

TEST_F(HtmlLayoutTest, PreformattedTextKeepsItsLines) {
    const LayoutCase cases[] = {
        {"line ends, spaces and a blank line", "x<PRE>a  b\n  c\n\nd</PRE>", 400,
         "x@0,0 a  b@0,8   c@0,16 d@0,32"},
        {"never wrapped", "<PRE>aaaaaaaaaaaaaaaaaaaa bbb</PRE>", 40, "aaaaaaaaaaaaaaaaaaaa bbb@0,0"},
        {"a link inside a line continues it", "<PRE>one <A HREF=x>two</A> three\nfour</PRE>", 400,
         "one @0,0 two@32,0  three@56,0 four@0,8"},
        {"a carriage return and line feed end one line", "<PRE>a\r\nb\rc</PRE>", 400, "a@0,0 b@0,8 c@0,16"},
        {"text after it starts a line", "<PRE>a</PRE>b", 400, "a@0,0 b@0,8"},
        {"left-aligned inside a centred paragraph", "<P ALIGN=center><PRE>ab</PRE></P>", 100, "ab@0,4"},
    };
    // The blank line moves d to 32, and a link inside a preformatted line starts where the text
    // before it ends: "one " is 4 glyphs, so two is at 32.
    ExpectLayouts(std::begin(cases), std::end(cases), Layout);
}

// Leading puts blank rows under every line of text, and under a page's last
// one; none is the layout as it always was.
TEST_F(HtmlLayoutTest, LeadingSpacesTheLinesOfText) {
    HtmlDocument document;
    // At width 48, "aa bb " fills the line, so cc wraps. The rule takes 8 above, 2 high and 8
    // below.
    ASSERT_EQ(document.SetURL("string://<HTML>aa bb cc<HR>dd</HTML>"), kHtmlLoaded);
    const struct {
        int32_t leading;
        const char* words;
        int32_t height;
    } cases[] = {{0, "aa@0,0 bb@24,0 cc@0,8 dd@0,34", 42}, {2, "aa@0,0 bb@24,0 cc@0,10 dd@0,38", 48}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.leading);
        const auto page = LayoutHtmlPage(document, {harness::ProgramFont(), 48, kHtmlEmbedSide, c.leading});
        EXPECT_EQ(Words(*page), c.words);
        EXPECT_EQ(page->height, c.height);
    }
}

TEST_F(HtmlLayoutTest, BlockquotesIndentBy32PerLevel) {
    const auto page = Layout("<BLOCKQUOTE>a<BLOCKQUOTE>b c</BLOCKQUOTE>d</BLOCKQUOTE>e", 88);
    // 88 - 64 leaves 24 for the inner quotation: "b" and its space fill it.
    EXPECT_EQ(Words(*page), "a@32,0 b@64,8 c@64,16 d@32,24 e@0,32");
    // The height is e's line, from 32 to 40.
    EXPECT_EQ(page->height, 40);
}

struct RuleCase {
    const char* name;
    const char* tag;
    HtmlBoxKind kind;
    int32_t x, w, h;
};

TEST_F(HtmlLayoutTest, Rules) {
    const RuleCase cases[] = {
        {"without WIDTH: the whole width", "<HR>", HtmlBoxKind::kShadedRule, 0, 200, 2},
        {"percent, centred", "<HR WIDTH=\"50%\">", HtmlBoxKind::kShadedRule, 50, 100, 2},
        {"pixels, left", "<HR WIDTH=120 ALIGN=left>", HtmlBoxKind::kShadedRule, 0, 120, 2},
        {"pixels, right", "<HR WIDTH=120 ALIGN=right>", HtmlBoxKind::kShadedRule, 80, 120, 2},
        {"wider than the page", "<HR WIDTH=5000>", HtmlBoxKind::kShadedRule, 0, 200, 2},
        {"a huge percentage", "<HR WIDTH=\"2147483647%\">", HtmlBoxKind::kShadedRule, 0, 200, 2},
        {"not shaded: a bar", "<HR NOSHADE SIZE=5>", HtmlBoxKind::kRule, 0, 200, 5},
        {"a huge SIZE is clamped", "<HR SIZE=99999999>", HtmlBoxKind::kShadedRule, 0, 200, kMaxHtmlRuleSize},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto page = Layout(std::string("a") + c.tag + "b", 200);
        ASSERT_EQ(page->boxes.size(), 3u);
        const HtmlPageBox& rule = page->boxes[1];
        EXPECT_EQ(rule.kind, c.kind);
        EXPECT_EQ(rule.x, c.x);
        EXPECT_EQ(rule.w, c.w);
        EXPECT_EQ(rule.y, 16);  // after the line of "a" and 8 pixels
        EXPECT_EQ(rule.h, c.h);
        // The text after the rule starts 8 pixels below its bottom edge.
        EXPECT_EQ(page->boxes[2].y, 16 + c.h + 8);
    }
}

TEST_F(HtmlLayoutTest, PageHeightStopsAtItsLimit) {
    std::string rules;
    // Each rule with a clamped SIZE takes 8 above, kMaxHtmlRuleSize and 8 below. Ten more than fit
    // under the limit makes sure the limit is reached.
    const int32_t rule_height = 8 + kMaxHtmlRuleSize + 8;
    for (int32_t i = 0; i < kMaxHtmlPageHeight / rule_height + 10; ++i) rules += "<HR SIZE=999>";
    const auto page = Layout(rules + "after", 100);
    EXPECT_EQ(page->height, kMaxHtmlPageHeight);
    // Nothing may start at or below the limit, so the trailing "after" is dropped and Words is
    // empty.
    for (const HtmlPageBox& box : page->boxes) EXPECT_LT(box.y, kMaxHtmlPageHeight);
    EXPECT_EQ(Words(*page), "");
}

TEST_F(HtmlLayoutTest, ColoursOfTextLinksAndRules) {
    const auto page = Layout(
        "a<FONT COLOR=\"#102030\">b<A HREF=x>c</A></FONT><BODY LINK=red VLINK=blue ALINK=lime>"
        "<A HREF=y>d</A></BODY><BODY TEXT=navy>e</BODY><HR NOSHADE>",
        200);
    ASSERT_EQ(page->boxes.size(), 6u);
    // The default text colour is the one the draw test writes in, and c keeps the FONT colour even
    // inside a link. The BODY LINK and TEXT colours reach d and e, and the bar rule has the colour
    // RulesAsBarsAndShadedFrames checks.
    const int32_t expected[] = {0xFCFC7C, 0x102030, 0x102030, 0xFF0000, 0x000080, 0xFCE800};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(page->boxes[i].rgb, expected[i]) << i;
}

TEST_F(HtmlLayoutTest, LinkAreasCoverTheirRunOnEachLine) {
    const auto page = Layout("see <A HREF=\"file://x.html\">the map here</A> now <A HREF=\"string://s\">s</A>", 100);
    // On line one, see ends at 24 and its space at 32, the runs from 32 to 56, and map from 64 to
    // 88. here would end at 128 > 100, so it wraps. On line two, here runs from 0 to 32, now from
    // 40 to 64, and s from 72 to 80.
    EXPECT_EQ(Words(*page), "see@0,0 the@32,0 map@64,0 here@0,8 now@40,8 s@72,8");
    ASSERT_EQ(page->links.size(), 2u);
    EXPECT_EQ(page->links[0].kind, kHtmlUrlFile);
    // The scheme is stripped from the file link's text.
    EXPECT_EQ(page->links[0].text, "x.html");
    EXPECT_EQ(page->links[1].kind, kHtmlUrlString);
    ASSERT_EQ(page->link_areas.size(), 3u);
    // A link's run begins with the space before its first word.
    EXPECT_EQ(Rect(page->link_areas[0].rect), "24,0-88,8");
    // One link that crosses a line break gives one area on each line. Both areas point back to
    // link 0.
    EXPECT_EQ(Rect(page->link_areas[1].rect), "0,8-32,16");
    EXPECT_EQ(Rect(page->link_areas[2].rect), "64,8-80,16");
    EXPECT_EQ(page->link_areas[1].link, 0);
    EXPECT_EQ(page->link_areas[2].link, 1);
}

TEST_F(HtmlLayoutTest, KeepsTheLastTitle) {
    EXPECT_FALSE(Layout("a", 100)->title.has_value());
    EXPECT_EQ(Layout("<TITLE>one</TITLE><TITLE>two</TITLE>", 100)->title, "two");
    EXPECT_EQ(Layout("<TITLE></TITLE>", 100)->title, "");
}

TEST_F(HtmlLayoutTest, AnAnchorWithoutUrlIsNoLink) {
    const auto page = Layout("<A NAME=top>a</A> <A HREF=\"http://far\">b</A>", 100);
    EXPECT_TRUE(page->links.empty());
    EXPECT_TRUE(page->link_areas.empty());
}

TEST_F(HtmlLayoutTest, HoverFollowsTheMouseFromAreaToArea) {
    const auto page = Layout("<A HREF=\"one\">aaaa aaaa aaaa</A> x <A HREF=\"two\">b</A>", 100);
    // Link one covers aaaa at 0 and 40, and the third word wraps because 80 + 32 > 100. On line
    // two, aaaa runs from 0 to 32, x is at 40, and b at 56 with its area starting at the space at
    // 48.
    ASSERT_EQ(page->link_areas.size(), 3u);  // link a on two lines, then link b
    HtmlHover hover;
    const struct {
        int32_t x, y;
        bool changed;
        int32_t link;
    } steps[] = {
        {-1, -1, false, -1}, {5, 3, true, 0},   {60, 7, false, 0},
        {10, 10, false, 0},  // the same link on its second line
        {44, 10, true, -1},  {56, 12, true, 1}, {56, 16, true, -1},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::to_string(step.x) + "," + std::to_string(step.y));
        // MoveTo answers whether the link under the mouse changed. Moving within link 0, even onto
        // its second line, is no change, and (44, 10) on x leaves every link.
        EXPECT_EQ(hover.MoveTo(*page, step.x, step.y), step.changed);
        EXPECT_EQ(hover.link(), step.link);
    }
}

TEST_F(HtmlLayoutTest, PicturesTakeTheirPlaceAmongWords) {
    BITMAP* picture = create_bitmap(10, 20);
    clear_to_color(picture, makecol(0, 255, 0));
    // The file is written empty only to get a path, which save_bitmap then fills.
    const std::string path = WriteFile("picture.bmp", "");
    ASSERT_EQ(save_bitmap(path.c_str(), picture, nullptr), 0);
    destroy_bitmap(picture);

    const auto page = Layout("a <IMG SRC=\"" + path + "\"> b <A HREF=x><IMG SRC=\"" + path + "\"></A>", 200);
    ASSERT_EQ(page->images.size(), 2u);
    EXPECT_EQ(Words(*page), "a@0,0 b@34,0");
    const HtmlPageBox& image = page->boxes[1];
    EXPECT_EQ(image.kind, HtmlBoxKind::kImage);
    // "a " takes 16, so the 10-wide picture spans 16..26, and b follows at 26 + 8 = 34.
    EXPECT_EQ(Rect({image.x, image.y, image.x + image.w, image.y + image.h}), "16,0-26,20");
    ASSERT_EQ(page->lines.size(), 1u);
    // The 20-high picture sets the height of its line and of the page.
    EXPECT_EQ(page->lines[0].h, 20);
    EXPECT_EQ(page->height, 20);
    ASSERT_EQ(page->link_areas.size(), 1u);
    // The linked picture's area starts at the space after b, at 42, and ends at the picture's
    // right edge: 50 + 10 = 60.
    EXPECT_EQ(Rect(page->link_areas[0].rect), "42,0-60,20");
}

TEST_F(HtmlLayoutTest, APictureThatDoesNotLoadShowsText) {
    // The ALT text is laid out as ordinary words. Without it, a bracketed placeholder shows the
    // SRC, even when the SRC is empty.
    EXPECT_EQ(Words(*Layout("<IMG SRC=\"no/such.bmp\" ALT=\"a map\">", 200)), "a@0,0 map@16,0");
    EXPECT_EQ(Words(*Layout("<IMG SRC=\"no/such.bmp\">", 200)), "[image:no/such.bmp]@0,0");
    EXPECT_EQ(Words(*Layout("<IMG>", 200)), "[image:]@0,0");
}

TEST_F(HtmlLayoutTest, EmbeddedPagesAreLaidOutInTheirViews) {
    const std::string inner = WriteFile("inner.html", "<HTML>inner <HR></HTML>");
    const auto page = Layout("a <OBJECT TYPE=\"text/html\" DATA=\"file://" + inner + "\"></OBJECT> b", 600);
    ASSERT_EQ(page->embeds.size(), 1u);
    const HtmlEmbed& embed = page->embeds[0];
    // The view is a square of kHtmlEmbedSide placed after "a ". It spans 16..272, so b sits at 272
    // + 8 = 280, and the view alone sets the page's height.
    EXPECT_EQ(Rect(embed.rect), "16,0-272,256");
    EXPECT_EQ(Words(*page), "a@0,0 b@280,0");
    EXPECT_EQ(page->height, kHtmlEmbedSide);
    ASSERT_NE(embed.page, nullptr);
    EXPECT_EQ(Words(*embed.page), "inner@0,0");
    EXPECT_EQ(embed.page->width, kHtmlEmbedSide);
    // The inner page is laid out at the view's width, so its rule (box 1) spans all of it.
    EXPECT_EQ(embed.page->boxes[1].w, kHtmlEmbedSide);
}

int32_t EmbedDepth(const HtmlPage& page) {
    int32_t deepest = 0;
    // The depth is the longest chain of nested embeds below this page.
    for (const HtmlEmbed& embed : page.embeds) deepest = std::max(deepest, 1 + EmbedDepth(*embed.page));
    return deepest;
}

int32_t EmbedCount(const HtmlPage& page) {
    int32_t count = 0;
    // The count is every embed at every depth, not just the direct ones.
    for (const HtmlEmbed& embed : page.embeds) count += 1 + EmbedCount(*embed.page);
    return count;
}

TEST_F(HtmlLayoutTest, ASelfEmbeddingPageStopsAtItsLimits) {
    const std::string path = ::testing::TempDir() + "htmllayout_test_self.html";
    const std::string object = "<OBJECT TYPE=\"text/html\" DATA=\"file://" + path + "\"></OBJECT>";
    // WriteFile builds the same path as the line above, so the page embeds itself.
    WriteFile("self.html", "<HTML>x " + object + "</HTML>");
    const auto chain = LayoutUrl("file://" + path, 600);
    EXPECT_EQ(EmbedDepth(*chain), kMaxHtmlEmbedDepth);
    // A chain with one embed per level stops at the depth limit, which makes the count equal to
    // the depth.
    EXPECT_EQ(EmbedCount(*chain), kMaxHtmlEmbedDepth);

    // Two at every level would make 30 by depth alone.
    WriteFile("self.html", "<HTML>" + object + object + "</HTML>");
    const auto tree = LayoutUrl("file://" + path, 600);
    EXPECT_EQ(EmbedDepth(*tree), kMaxHtmlEmbedDepth);
    // The depth stays the same, but the total number of embeds is capped at kMaxHtmlEmbeds.
    EXPECT_EQ(EmbedCount(*tree), kMaxHtmlEmbeds);
}

// Drawing.

class HtmlDrawTest : public HtmlLayoutTest {
protected:
    void SetUp() override {
        HtmlLayoutTest::SetUp();
        target_ = create_bitmap(64, 24);
        clear_to_color(target_, 0);
    }
    void TearDown() override { destroy_bitmap(target_); }
    // The pixels of a row, '#' where anything was drawn.
    std::string Row(BITMAP* bitmap, int y) {
        std::string row;
        // Any non-zero pixel counts as drawn, and the target is cleared to 0 first.
        for (int x = 0; x < bitmap->w; ++x) row += getpixel(bitmap, x, y) ? '#' : '.';
        return row;
    }
    BITMAP* target_ = nullptr;
};

TEST_F(HtmlDrawTest, DrawsTheSliceAtTheScrollOffset) {
    const auto page = Layout("a<BR>b<BR>c<BR>d<BR>e<BR>f", 64);
    // The lines are 8 apart, so an offset of -16 shows page rows 16..40, which are c, d and e.
    DrawHtmlPage(target_, *page, 0, -16);  // scrolled down by two lines

    BITMAP* expected = create_bitmap(64, 24);
    clear_to_color(expected, 0);
    // The expected image is the same three letters drawn straight in the default text colour.
    textout_ex(expected, harness::ProgramFont(), "c", 0, 0, makecol(252, 252, 124), -1);
    textout_ex(expected, harness::ProgramFont(), "d", 0, 8, makecol(252, 252, 124), -1);
    textout_ex(expected, harness::ProgramFont(), "e", 0, 16, makecol(252, 252, 124), -1);
    for (int y = 0; y < 24; ++y) EXPECT_EQ(Row(target_, y), Row(expected, y)) << y;
    destroy_bitmap(expected);
}

TEST_F(HtmlDrawTest, RulesAsBarsAndShadedFrames) {
    const auto page = Layout("<HR NOSHADE SIZE=3><HR SIZE=3>", 64);
    clear_to_color(target_, makecol(128, 128, 128));
    DrawHtmlPage(target_, *page, 0, -8);
    // The bar sits at page row 8, as in Rules, so an offset of -8 moves it to rows 0..2.
    EXPECT_EQ(getpixel(target_, 10, 1), makecol(252, 232, 0));
    // The shaded rule at 8 + 3 + 8 + 8 = 27: darker on top, lighter below.
    const int grey = makecol(128, 128, 128);
    // Target rows 19..21 are page rows 27..29. In the middle row the background shows through,
    // between the darker top edge and the lighter bottom edge.
    const int top = getpixel(target_, 10, 19), middle = getpixel(target_, 10, 20), bottom = getpixel(target_, 10, 21);
    EXPECT_LT(getg(top), getg(grey));
    EXPECT_EQ(middle, grey);
    EXPECT_GT(getg(bottom), getg(grey));
}

TEST_F(HtmlDrawTest, EmbeddedPagesAreClippedToTheirViews) {
    const std::string wide_page = WriteFile("wide.html", "<HTML><PRE>" + std::string(40, 'x') + "</PRE></HTML>");
    const auto page = Layout("<OBJECT TYPE=\"text/html\" DATA=\"file://" + wide_page + "\"></OBJECT>", 600);
    BITMAP* wide = create_bitmap(400, 8);
    clear_to_color(wide, 0);
    DrawHtmlPage(wide, *page, 0, 0);
    const std::string row = Row(wide, 3);
    // Forty glyphs are 320 pixels wide, but the drawing must stop at the edge of the 256-wide
    // view.
    EXPECT_NE(row.substr(0, 256).find('#'), std::string::npos);
    EXPECT_EQ(row.substr(256).find('#'), std::string::npos);
    destroy_bitmap(wide);
}

TEST_F(HtmlDrawTest, BackgroundTilesFromThePageCorner) {
    BITMAP* tile = create_bitmap(3, 3);
    clear_to_color(tile, makecol(0, 0, 255));
    putpixel(tile, 0, 0, makecol(255, 0, 0));
    const std::string path = WriteFile("tile.bmp", "");
    ASSERT_EQ(save_bitmap(path.c_str(), tile, nullptr), 0);
    destroy_bitmap(tile);

    const auto page = Layout("<BODY BACKGROUND=\"" + path + "\"></BODY>", 64);
    ASSERT_NE(page->background, nullptr);
    // Target row y is page row y + 4, so red appears only where x % 3 == 0 and (y + 4) % 3 == 0.
    // This shows the tiles are anchored to the page's origin, not to the target.
    DrawHtmlPage(target_, *page, 0, -4);  // page row 4 at the top
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(getpixel(target_, x, y) == makecol(255, 0, 0), x % 3 == 0 && (y + 4) % 3 == 0) << x << "," << y;
}

TEST(HtmlScrolling, OffsetsStayWithinThePage) {
    const struct {
        HtmlScroll operation;
        int32_t offset, page_height, expected;
    } cases[] = {
        {HtmlScroll::kUp, 20, 100, 12},      {HtmlScroll::kUp, 4, 100, 0},
        {HtmlScroll::kDown, 20, 100, 28},    {HtmlScroll::kDown, 56, 100, 60},
        {HtmlScroll::kPageUp, 50, 100, 10},  {HtmlScroll::kPageUp, 30, 100, 0},
        {HtmlScroll::kPageDown, 10, 100, 50}, {HtmlScroll::kPageDown, 30, 100, 60},
        {HtmlScroll::kHome, 30, 100, 0},     {HtmlScroll::kEnd, 0, 100, 60},
        {HtmlScroll::kEnd, 0, 30, 0},        {HtmlScroll::kDown, 0, 30, 0},
    };
    // The view is 40 high, so a line step is 8 and a page step is 40. The largest offset is
    // page_height - 40: for a page of 100, 56 + 8 clamps to 60. A page shorter than the view
    // always scrolls to 0.
    for (const auto& c : cases)
        EXPECT_EQ(ScrollHtmlPage(c.operation, c.offset, c.page_height, 40), c.expected)
            << static_cast<int>(c.operation) << " from " << c.offset;
}

// Entities give Latin-1 characters (and the OE ligatures); the font must
// draw each of them rather than the library's stand-in for a missing glyph.
TEST_F(HtmlDrawTest, TheProgramFontDrawsEveryCharacterEntitiesGive) {
    const auto glyph = [&](int code_point) {
        char text[8] = {};
        // usetc writes the code point as the text's first character, and the zeroed buffer ends
        // the string.
        usetc(text, code_point);
        clear_to_color(target_, 0);
        textout_ex(target_, harness::ProgramFont(), text, 0, 0, 1, -1);
        std::string pixels;
        // The top-left 8 x 8 cell is kept, one row after another, as 64 marks.
        for (int y = 0; y < 8; ++y) pixels += Row(target_, y).substr(0, 8);
        return pixels;
    };
    // The pattern drawn for this code point serves as the font's missing-glyph picture in the
    // checks below.
    const std::string missing = glyph(0x2603);
    // The no-break space must draw exactly like a plain space.
    EXPECT_EQ(glyph(0xA0), glyph(' '));
    for (int code_point = 0xA1; code_point <= 0xFF; ++code_point) EXPECT_NE(glyph(code_point), missing) << code_point;
    EXPECT_NE(glyph(0x152), missing);
    EXPECT_NE(glyph(0x153), missing);
    // An accented letter must not reuse the bare letter's glyph, and the upper and lower case
    // forms must differ.
    EXPECT_NE(glyph(0xE9), glyph('e'));
    EXPECT_NE(glyph(0xC9), glyph(0xE9));
}

}  // namespace
