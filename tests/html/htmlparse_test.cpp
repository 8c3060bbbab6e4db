/*
 * Tests ParseHtml, which turns an HtmlScanner's tokens into a node tree or rejects the page. The
 * main table pairs each page with the drawing its tree should give, or with kFallback when it must
 * be rejected with a null root. Further tests check that each element holds its content in one
 * container, that nesting is capped at kMaxHtmlNesting, that the deepest allowed tree draws and
 * frees, and that a rejected page frees what it had built. Page wraps content in the html element,
 * and Nested builds a chain of unclosed paragraphs.
 */
#include "html/htmlparse.h"

#include <gtest/gtest.h>

#include <string>

#include "html/html_recorder.h"

namespace {

using htmltest::RenderLog;

// A null pointer marks rejection in a case's tree field and is compared by pointer, so an empty
// drawing "" still means accepted.
constexpr const char* kFallback = nullptr;

struct ParseCase {
    const char* name;
    std::string page;
    const char* tree;  // what the tree draws, or kFallback when the page is rejected
};

std::string Page(const std::string& content) { return "<HTML>" + content + "</HTML>"; }

// No paragraph is closed, so each P nests inside the one before; Nested(2) gives
// "<HTML><P><P>x</HTML>", a P inside a P holding "x".
std::string Nested(int32_t depth) {
    std::string page = "<HTML>";
    for (int32_t i = 0; i < depth; ++i) page += "<P>";
    return page + "x</HTML>";
}

// The recorded HR fields are align, unit, width, size and shade, with defaults 0,0,-1,-1,-1; unit
// 1 is percent and unit 2 is pixels, so WIDTH="50%" gives HR(0,1,50,-1,-1). ALIGN values are left
// 1, right 2, center 3 and justify 4, and a rule turns justify into 0. In links, kind 0 is file
// and kind 1 is string.
TEST(HtmlParser, Cases) {
    // Worked colour case: "#12345678" keeps the low three bytes 0x34, 0x56 and 0x78, which draw as
    // 52, 86 and 120. Nine digits, bad digits or unknown names draw white, and the body colours
    // are drawn in a fixed order whatever order the attributes are written in.
    const ParseCase cases[] = {
        // The HTML element.
        {"text before the html element", "junk <B>x</B>\n" + Page("a"), "\"a\""},
        {"html start in any letter case", "<hTmL>a</HtMl>", "\"a\""},
        {"empty page", Page(""), ""},
        {"no html element", "<P>a</P>", kFallback},
        {"html start with an attribute", "<HTML lang=en>a</HTML>", kFallback},
        {"no html end", "<HTML>a", kFallback},
        {"text after the page", Page("a") + "tail <P>", "\"a\""},
        {"a second html element", Page("a") + Page("b"), kFallback},
        // End tags.
        {"missing end tags nest", Page("<P>a<P>b"), "P{ \"a\" P{ \"b\" } }"},
        {"an end tag closes the innermost element", Page("<P>a</FONT>b"), "P{ \"a\" } \"b\""},
        {"an outer element left open", Page("<FONT><P>x</FONT>y"), "FONT{ P{ \"x\" } \"y\" }"},
        {"known end tag with nothing open", Page("a</P>"), kFallback},
        {"end tag of an empty element", Page("<P>a</BR>"), kFallback},
        {"unknown end tag is dropped", Page("a</FOO>b"), "\"a\" \"b\""},
        {"unknown end tag with attributes", Page("</FOO X=1>"), kFallback},
        // Unknown tags and attributes.
        {"unknown tag is dropped", Page("<FOO X=1>t"), "\"t\""},
        {"unknown tag passes known attributes to the last element", Page("<P>a</P><CENTER ALIGN=center>b"),
         "P{ align(3) \"a\" } \"b\""},
        {"attributes before any element are ignored", Page("<FOO ALIGN=center COLOR=red NOSHADE>t"), "\"t\""},
        {"unknown attribute is ignored", Page("<P FOO=bar>a</P>"), "P{ \"a\" }"},
        {"attribute without a value", Page("<P ALIGN>a</P>"), kFallback},
        {"keyword as an unquoted value", Page("<A NAME=title>a</A>"), kFallback},
        {"tag name that is an attribute keyword", Page("<COLOR>"), kFallback},
        // Empty elements.
        {"empty elements", Page("a<BR>b<HR><IMG SRC=\"x.bmp\" ALT=\"pic\"><META NAME=n CONTENTS=c>"),
         "\"a\" BR \"b\" HR(0,0,-1,-1,-1) IMG(x.bmp,pic)"},
        {"image without attributes", Page("<IMG>"), "IMG(-,-)"},
        {"break takes no attributes", Page("<BR CLEAR=all>"), kFallback},
        // Entities.
        {"known entities", Page("a&amp;b&lt;&quot;"), "\"a\" \"&\" \"b\" \"<\" \"\"\""},
        {"entity in capitals is empty", Page("&AMP;"), "\"\""},
        {"accented entity", Page("&Eacute;t&eacute;"), "\"\xc3\x89\" \"t\" \"\xc3\xa9\""},
        {"unknown entity is empty", Page("&bogus;x"), "\"\" \"x\""},
        {"numeric entity", Page("&#65;"), kFallback},
        {"lone ampersand", Page("a & b"), kFallback},
        {"lone greater-than", Page("a > b"), kFallback},
        // ALIGN.
        {"align in capitals", Page("<P ALIGN=CENTER>a</P>"), "P{ align(3) \"a\" }"},
        {"unknown alignment is ignored", Page("<P ALIGN=middle>a</P>"), "P{ \"a\" }"},
        {"heading alignment", Page("<H2 ALIGN=\"right\">a</H2>"), "H2{ align(2) \"a\" }2"},
        {"justified paragraph", Page("<P ALIGN=justify>a</P>"), "P{ align(4) \"a\" }"},
        {"a rule is never justified", Page("<HR ALIGN=justify><HR ALIGN=left>"),
         "HR(0,0,-1,-1,-1) HR(1,0,-1,-1,-1)"},
        // WIDTH and SIZE.
        {"quoted percent width", Page("<HR WIDTH=\"50%\">"), "HR(0,1,50,-1,-1)"},
        {"pixel width", Page("<HR WIDTH=120>"), "HR(0,2,120,-1,-1)"},
        {"unquoted percent width", Page("<HR WIDTH=50%>"), kFallback},
        {"width with two percent signs", Page("<HR WIDTH=\"50%%\">"), "HR(0,0,-1,-1,-1)"},
        {"width of a sign alone", Page("<HR WIDTH=\"%\">"), "HR(0,0,-1,-1,-1)"},
        {"widest width", Page("<HR WIDTH=2147483647>"), "HR(0,2,2147483647,-1,-1)"},
        {"width beyond a word is ignored", Page("<HR WIDTH=2147483648>"), "HR(0,0,-1,-1,-1)"},
        {"size and no shade", Page("<HR SIZE=3 NOSHADE>"), "HR(0,0,-1,3,0)"},
        {"size with a unit is ignored", Page("<HR SIZE=\"3px\">"), "HR(0,0,-1,-1,-1)"},
        {"size beyond a word is ignored", Page("<HR SIZE=99999999999999999999>"), "HR(0,0,-1,-1,-1)"},
        // Colours.
        {"colour by number", Page("<FONT COLOR=\"#FF8000\">x</FONT>"), "FONT{ color(255,128,0) \"x\" }"},
        {"colour by name", Page("<FONT COLOR=Navy>x</FONT>"), "FONT{ color(0,0,128) \"x\" }"},
        {"paragraph colour", Page("<P TEXT=teal>x</P>"), "P{ color(0,128,128) \"x\" }"},
        {"colour with bad digits is white", Page("<FONT COLOR=\"#zz\">x</FONT>"),
         "FONT{ color(255,255,255) \"x\" }"},
        {"unknown colour name is white", Page("<FONT COLOR=mauve>x</FONT>"),
         "FONT{ color(255,255,255) \"x\" }"},
        {"hash alone is white", Page("<FONT COLOR=\"#\">x</FONT>"), "FONT{ color(255,255,255) \"x\" }"},
        {"eight digits keep the low three bytes", Page("<FONT COLOR=\"#12345678\">x</FONT>"),
         "FONT{ color(52,86,120) \"x\" }"},
        {"nine digits are white", Page("<FONT COLOR=\"#123456789\">x</FONT>"),
         "FONT{ color(255,255,255) \"x\" }"},
        {"unquoted hash colour", Page("<FONT COLOR=#FF8000>x</FONT>"), kFallback},
        {"body colours in drawing order",
         Page("<BODY ALINK=lime VLINK=blue LINK=red TEXT=white BGCOLOR=black BACKGROUND=\"file://bg.bmp\">x"),
         "bg-image(bg.bmp) bgcolor(0,0,0) color(255,255,255) link(255,0,0) vlink(0,0,255) alink(0,255,0) \"x\""},
        {"body background with another prefix", Page("<BODY BACKGROUND=\"http://x/bg.bmp\">x"), "\"x\""},
        // HREF.
        {"file link", Page("<A HREF=\"file://x.html\">l</A>"), "A(-,0,x.html){ \"l\" }"},
        {"file link in capitals", Page("<A HREF=\"FILE://x.html\">l</A>"), "A(-,0,x.html){ \"l\" }"},
        {"string link", Page("<A HREF=\"string://hi there\">l</A>"), "A(-,1,hi there){ \"l\" }"},
        {"bare path link", Page("<A HREF=page>l</A>"), "A(-,0,page){ \"l\" }"},
        {"link with another prefix is ignored", Page("<A HREF=\"http://x\">l</A>"), "A(-,0,-){ \"l\" }"},
        {"named anchor", Page("<A NAME=top>l</A>"), "A(top,0,-){ \"l\" }"},
        // OBJECT.
        {"html object", Page("<OBJECT TYPE=\"text/html\" DATA=\"p.html\">alt</OBJECT>"), "OBJECT(p.html)"},
        {"image object", Page("<OBJECT TYPE=\"IMAGE/PNG\" DATA=\"i.png\">alt</OBJECT>"), "IMG(i.png,-)"},
        {"object of another type shows its content", Page("<OBJECT TYPE=\"video/mp4\" DATA=v>alt</OBJECT>"),
         "\"alt\""},
        {"object without a type shows its content", Page("<OBJECT>alt</OBJECT>"), "\"alt\""},
        // TITLE, SCRIPT and STYLE.
        {"title is not drawn", Page("<TITLE>Help</TITLE>text"), "title(Help) \"text\""},
        {"empty title", Page("<TITLE></TITLE>"), "title()"},
        {"title without a text run", Page("<TITLE><P>x</P></TITLE>"), "title()"},
        {"title after an element", Page("<TITLE><BR>Help</TITLE>"), "title(Help)"},
        {"script and style are not drawn", Page("<SCRIPT>x = 1;</SCRIPT><STYLE>p</STYLE>t"), "\"t\""},
        // Other elements.
        {"headings", Page("<H1>a</H1><h6>b</h6><H7>c"), "H1{ \"a\" }1 H6{ \"b\" }6 \"c\""},
        {"blocks", Page("<PRE>a</PRE><BLOCKQUOTE>b</BLOCKQUOTE><ADDRESS>c</ADDRESS>"),
         "PRE{ \"a\" } BLOCKQUOTE{ \"b\" } ADDRESS{ \"c\" }"},
        {"meta draws nothing", Page("<META HTTP-EQUIV=refresh CONTENTS=\"5\">"), ""},
        {"white space in text is kept", Page("<P> a\n b </P>"), "P{ \" a\n b \" }"},
        // Comments.
        {"comment in the page", Page("a<!-- <P> -- x -->b"), "\"a\" \"b\""},
        {"comment before the page", "<!-- <HTML>x</HTML> -->" + Page("a"), "\"a\""},
        {"comment left open in the page", "<HTML>a<!-- x</HTML>", kFallback},
        {"comment left open after the page", Page("a") + "<!-- x", "\"a\""},
        // Line ends and tabs inside tags.
        {"line ends and tabs in a tag", Page("<P\r\n\tALIGN\t=\n\"center\"\r>a</P>"), "P{ align(3) \"a\" }"},
        {"quoted value across lines", Page("<IMG ALT=\"two\nlines\">"), "IMG(-,two\nlines)"},
        // Bytes the page should not hold.
        {"nul byte in a tag", Page(std::string("<P\0>", 4)), kFallback},
        {"invalid utf-8 in a tag", Page("<P \xff>"), kFallback},
        {"invalid utf-8 in text", Page("\xc3("), "\"\xc3(\""},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh scanner, so no state carries over between pages.
        HtmlScanner scanner(c.page);
        std::unique_ptr<HtmlNode> root;
        const int32_t result = ParseHtml(&scanner, &root);
        if (c.tree == kFallback) {
            EXPECT_EQ(result, kHtmlParseRejected);
            // A rejected page must hand back no tree at all, not a partial one.
            EXPECT_EQ(root, nullptr);
        } else {
            EXPECT_EQ(result, kHtmlParseAccepted);
            ASSERT_NE(root, nullptr);
            EXPECT_EQ(RenderLog(*root), c.tree);
        }
    }
}

// Each element holds its content through one container child: the paragraph's only child holds
// "b", BR and "c", and the unknown FOO tag leaves an empty container as the root's third child.
TEST(HtmlParser, ElementsHoldTheirContentAsOneContainer) {
    const auto root = ParseHtmlString("<HTML>a<P>b<BR>c</P><FOO></HTML>");
    ASSERT_NE(root, nullptr);
    // "a", the paragraph and the empty container of the unknown tag.
    ASSERT_EQ(root->ChildCount(), 3);
    const HtmlNode* paragraph = root->Child(1);
    ASSERT_EQ(paragraph->ChildCount(), 1);
    EXPECT_EQ(paragraph->Child(0)->ChildCount(), 3);
    EXPECT_EQ(root->Child(2)->ChildCount(), 0);
}

// Exactly kMaxHtmlNesting levels are accepted and one more is refused as too deep; the 100000 case
// checks that a depth far beyond the cap is refused the same way.
TEST(HtmlParser, NestingIsBounded) {
    const struct {
        int32_t depth;
        int32_t result;
    } cases[] = {
        {kMaxHtmlNesting, kHtmlParseAccepted},
        {kMaxHtmlNesting + 1, kHtmlParseTooDeep},
        {100000, kHtmlParseTooDeep},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        HtmlScanner scanner(Nested(c.depth));
        std::unique_ptr<HtmlNode> root;
        EXPECT_EQ(ParseHtml(&scanner, &root), c.result);
        // The root is set exactly when the parse is accepted.
        EXPECT_EQ(root != nullptr, c.result == kHtmlParseAccepted);
    }
}

// The deepest tree the parser builds can be drawn and freed.
TEST(HtmlParser, DeepestTreeRendersAndFrees) {
    auto root = ParseHtmlString(Nested(kMaxHtmlNesting).c_str());
    ASSERT_NE(root, nullptr);
    const std::string log = RenderLog(*root);
    // Each level adds "P{" and "}" with two separating spaces, five characters, and "x" adds three
    // with its quotes; depth 1 gives "P{ \"x\" }", 8 characters, which is 5 + 3.
    EXPECT_EQ(log.size(), kMaxHtmlNesting * std::string("P{ } ").size() + std::string("\"x\"").size());
    // An explicit reset frees the deepest tree inside the test, so freeing is part of what is
    // checked.
    root.reset();
}

// Under the leak checker: the nodes of a rejected page do not outlive the
// parse.
TEST(HtmlParser, RejectedPageLeavesNothingBehind) {
    // Rejection comes only at the lone ampersand in "b & c", after a paragraph, a rule, an image
    // and a body have been built, and those nodes must all be freed.
    EXPECT_EQ(ParseHtmlString("<HTML><P ALIGN=center>a<P><HR><IMG SRC=x><BODY>b & c</HTML>"), nullptr);
    // This page is refused for depth after kMaxHtmlNesting paragraphs are already open.
    EXPECT_EQ(ParseHtmlString((Nested(kMaxHtmlNesting + 1)).c_str()), nullptr);
}

}  // namespace
