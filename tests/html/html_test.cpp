/*
 * Tests how HtmlDocument loads a page through ParseHtmlUrl, SetURL and Load, and what it draws
 * afterwards. WriteFile puts test pages under the gtest temporary directory, and DocumentLog draws
 * a whole document through the recording renderer as one line. The cases cover each URL form,
 * failed loads that keep the previous page, and the line-by-line fallback for strings and files
 * that do not parse. They also check that a page read from a file and from memory gives the same
 * tree.
 */
#include "html/html.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "html/html_recorder.h"

namespace {

using htmltest::RenderLog;
using htmltest::Shape;

// Each name maps to one fixed path, so reusing a name overwrites the earlier file; the fallback
// test writes "plain.txt" once per case.
std::string WriteFile(const std::string& name, const std::string& contents) {
    const std::string path = ::testing::TempDir() + "html_test_" + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    EXPECT_NE(file, nullptr);
    std::fwrite(contents.data(), 1, contents.size(), file);
    std::fclose(file);
    return path;
}

// This draws the document, not its root node, so it also works before any load, when root is null
// and the log is empty.
std::string DocumentLog(const HtmlDocument& document) {
    htmltest::RecordingRenderer renderer;
    document.Render(&renderer);
    return renderer.log();
}

TEST(HtmlUrl, Parsing) {
    const struct {
        const char* url;
        bool usable;
        int32_t kind;
        const char* text;
    } cases[] = {
        {"file://help/a.html", true, kHtmlUrlFile, "help/a.html"},
        {"FILE://a.html", true, kHtmlUrlFile, "a.html"},
        {"String://<HTML>x", true, kHtmlUrlString, "<HTML>x"},
        {"string://", true, kHtmlUrlString, ""},
        {"help/a.html", true, kHtmlUrlFile, "help/a.html"},
        {"file:/a.html", true, kHtmlUrlFile, "file:/a.html"},
        {"http://example/a.html", false, 0, ""},
        {"://a.html", false, 0, ""},
        {"files://a.html", false, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        HtmlUrl url;
        ASSERT_EQ(ParseHtmlUrl(c.url, &url), c.usable);
        // For a refused URL the output struct is not checked.
        if (!c.usable) continue;
        EXPECT_EQ(url.kind, c.kind);
        EXPECT_EQ(url.text, c.text);
    }
}

TEST(HtmlDocument, NothingToDrawBeforeALoad) {
    HtmlDocument document;
    EXPECT_EQ(document.root(), nullptr);
    EXPECT_EQ(DocumentLog(document), "");
}

TEST(HtmlDocument, LoadsFilesByEveryFormOfUrl) {
    const std::string path = WriteFile("forms.html", "<HTML><P>hello</P></HTML>\n");
    // The prefixed, capitalised and bare forms must all load the same file and draw the same
    // paragraph.
    for (const std::string& url : {"file://" + path, "FILE://" + path, path}) {
        SCOPED_TRACE(url);
        HtmlDocument document;
        EXPECT_EQ(document.SetURL(url.c_str()), kHtmlLoaded);
        EXPECT_EQ(DocumentLog(document), "P{ \"hello\" }");
    }
}

TEST(HtmlDocument, FailedLoadsKeepThePreviousPage) {
    HtmlDocument document;
    ASSERT_EQ(document.SetURL("string://<HTML>kept</HTML>"), kHtmlLoaded);
    const std::string missing = ::testing::TempDir() + "html_test_no_such_page.html";
    EXPECT_EQ(document.SetURL(("file://" + missing).c_str()), kHtmlFileMissing);
    // These open, but one is no file of bytes and the other never ends.
    EXPECT_EQ(document.SetURL(("file://" + ::testing::TempDir()).c_str()), kHtmlFileMissing);
    EXPECT_EQ(document.SetURL("file:///dev/zero"), kHtmlFileMissing);
    EXPECT_EQ(document.SetURL("http://example/a.html"), kHtmlUnusableUrl);
    // Load takes the parsed URL directly; kind 7 is neither the file kind nor the string kind.
    EXPECT_EQ(document.Load(HtmlUrl{7, "x"}), kHtmlUnknownKind);
    // After four failed SetURL calls and one failed Load, the first page still draws.
    EXPECT_EQ(DocumentLog(document), "\"kept\"");
}

// In a string that does not parse, line ends are dropped and so are blank lines: "first\n\nsecond"
// draws "first", BR, "second", and "\n\none\r\n" keeps only "one\r". An empty string still gives a
// root that draws nothing.
TEST(HtmlDocument, StringThatDoesNotParseShowsItsLines) {
    const struct {
        const char* url;
        const char* shown;
    } cases[] = {
        {"string://first\n\nsecond", "\"first\" BR \"second\""},
        {"string://<HTML>a & b</HTML>", "\"<HTML>a & b</HTML>\""},
        {"string://\n\none\r\n", "\"one\r\""},
        {"string://", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        HtmlDocument document;
        ASSERT_EQ(document.SetURL(c.url), kHtmlLoaded);
        ASSERT_NE(document.root(), nullptr);
        EXPECT_EQ(DocumentLog(document), c.shown);
    }
}

// Unlike strings, file lines keep their "\n" or "\r\n", and a blank line shows as a text of its
// own "\n"; a last line with no end gets none.
TEST(HtmlDocument, FileThatDoesNotParseShowsItsLines) {
    const std::string long_line(5000, 'w');
    const struct {
        const char* name;
        std::string contents;
        std::string shown;
    } cases[] = {
        {"lines keep their ends", "one\n\ntwo\r\nthree", "\"one\n\" BR \"\n\" BR \"two\r\n\" BR \"three\""},
        {"empty file", "", ""},
        // A long line is one text, never cut into pieces with a break between.
        {"long line", long_line + "\nx\n", "\"" + long_line + "\n\" BR \"x\n\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HtmlDocument document;
        ASSERT_EQ(document.SetURL(WriteFile("plain.txt", c.contents).c_str()), kHtmlLoaded);
        ASSERT_NE(document.root(), nullptr);
        EXPECT_EQ(DocumentLog(document), c.shown);
    }
}

// The same page gives the same tree whether it is read from a file or from
// memory.
TEST(HtmlDocument, FileAndStringGiveTheSameTree) {
    // Together the pages use entities, quoted and bare attributes, text around the html element, a
    // comment, a tab, an unknown tag and an object.
    const char* pages[] = {
        ("<HTML><TITLE>Help</TITLE><BODY BGCOLOR=\"#102030\"><H1 ALIGN=center>Title</H1>\n"
         "<P>One &amp; two<BR>three<P>nested<HR WIDTH=\"50%\" NOSHADE></BODY></HTML>"),
        "before\n<html>\r\n<A HREF=\"file://x.html\">link</A><!-- note -->\t<IMG SRC=\"i.bmp\"></html>after",
        "<HTML><OBJECT TYPE=\"text/html\" DATA=\"p.html\">alt</OBJECT><FOO ALIGN=right>x</FOO></HTML>",
        "<HTML><PRE>  a\n  b</PRE><BLOCKQUOTE><ADDRESS>c</ADDRESS></BLOCKQUOTE></HTML>",
    };
    int32_t count = 0;
    for (const char* page : pages) {
        SCOPED_TRACE(page);
        // The counter gives each page its own file.
        const std::string path = WriteFile("same" + std::to_string(count++) + ".html", page);
        HtmlDocument from_file, from_string;
        ASSERT_EQ(from_file.SetURL(("file://" + path).c_str()), kHtmlLoaded);
        ASSERT_EQ(from_string.SetURL((std::string("string://") + page).c_str()), kHtmlLoaded);
        ASSERT_NE(from_file.root(), nullptr);
        ASSERT_NE(from_string.root(), nullptr);
        // Shape compares the nested node classes, which can differ even when the two drawings
        // match.
        EXPECT_EQ(Shape(*from_file.root()), Shape(*from_string.root()));
        EXPECT_EQ(DocumentLog(from_file), DocumentLog(from_string));
        // This keeps the comparison from passing between two empty drawings.
        EXPECT_NE(DocumentLog(from_file), "");
    }
}

TEST(HtmlDocument, NewPageReplacesTheOld) {
    HtmlDocument document;
    ASSERT_EQ(document.SetURL("string://<HTML>first</HTML>"), kHtmlLoaded);
    ASSERT_EQ(document.SetURL("string://<HTML>second</HTML>"), kHtmlLoaded);
    EXPECT_EQ(DocumentLog(document), "\"second\"");
}

}  // namespace
