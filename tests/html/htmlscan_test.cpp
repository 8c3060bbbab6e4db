/*
 * Tests the token stream of HtmlScanner. Tokens scans a page to its end, and TokenName names each
 * token: a string with its text(), a heading with its level(), a keyword from a table, and a
 * printable character as itself. The table cases cover what is skipped outside the html element,
 * how keywords, entities, quotes and comments are tokenised, and the codes given to bytes a tag
 * should not hold. Further tests decode each accented entity, check the open-comment flag, and
 * read pages from files, including a device that never ends.
 */
#include "html/htmlscan.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace {

// Worked codes from the cases: a nul byte in a tag scans as 256 and byte 0xFF as 255, so both
// print with "#". Codes 33 to 126 print as the character itself.
std::string TokenName(const HtmlScanner& scanner, int32_t token) {
    static const std::map<int32_t, std::string> kNames = {
        {kHtmlTokenBr, "BR"},         {kHtmlTokenFont, "FONT"},     {kHtmlTokenP, "P"},
        {kHtmlTokenA, "A"},           {kHtmlTokenTitle, "TITLE"},   {kHtmlTokenHr, "HR"},
        {kHtmlTokenImg, "IMG"},       {kHtmlTokenPre, "PRE"},       {kHtmlTokenObject, "OBJECT"},
        {kHtmlTokenBody, "BODY"},     {kHtmlTokenBlockquote, "BLOCKQUOTE"},
        {kHtmlTokenScript, "SCRIPT"}, {kHtmlTokenStyle, "STYLE"},   {kHtmlTokenMeta, "META"},
        {kHtmlTokenAddress, "ADDRESS"}, {kHtmlTokenColor, "COLOR"}, {kHtmlTokenAlign, "ALIGN"},
        {kHtmlTokenHref, "HREF"},     {kHtmlTokenSrc, "SRC"},       {kHtmlTokenAlt, "ALT"},
        {kHtmlTokenData, "DATA"},     {kHtmlTokenType, "TYPE"},     {kHtmlTokenBgColor, "BGCOLOR"},
        {kHtmlTokenBackground, "BACKGROUND"}, {kHtmlTokenText, "TEXT"}, {kHtmlTokenLink, "LINK"},
        {kHtmlTokenALink, "ALINK"},   {kHtmlTokenVLink, "VLINK"},   {kHtmlTokenWidth, "WIDTH"},
        {kHtmlTokenSize, "SIZE"},     {kHtmlTokenNoShade, "NOSHADE"}, {kHtmlTokenName, "NAME"},
        {kHtmlTokenHttpEquiv, "HTTP-EQUIV"}, {kHtmlTokenContents, "CONTENTS"},
        {kHtmlTokenHtmlStart, "HTML-START"}, {kHtmlTokenHtmlEnd, "HTML-END"},
    };
    if (token == kHtmlTokenString) return "'" + std::string(scanner.text()) + "'";
    // Only headings H1 to H6 get this token; "H7" and "H10" come back as plain strings.
    if (token == kHtmlTokenH) return "H" + std::to_string(scanner.level());
    const auto found = kNames.find(token);
    if (found != kNames.end()) return found->second;
    if (token > 32 && token < 127) return std::string(1, static_cast<char>(token));
    return "#" + std::to_string(token);
}

// Every token of a page, space-separated, up to the end of the input.
std::string Tokens(const std::string& page) {
    HtmlScanner scanner(page);
    std::string tokens;
    for (int32_t token; (token = scanner.Scan()) != kHtmlTokenEnd;)
        tokens += (tokens.empty() ? "" : " ") + TokenName(scanner, token);
    return tokens;
}

struct ScanCase {
    const char* name;
    std::string page;
    const char* tokens;
};

TEST(HtmlScanner, Cases) {
    // Worked case "a quote cut by greater-than": in ALT='b>c' the quote has no end before ">", so
    // it is a lone "'" followed by the string "b". The ">" then ends the tag, the text run "c'"
    // prints as 'c'', and the last ">" is a lone greater-than in text.
    const ScanCase cases[] = {
        {"no html element gives nothing", "<P>text</P>", ""},
        {"html start in any letter case", "<hTmL>x</HtMl>", "HTML-START 'x' HTML-END"},
        {"html start with an attribute is skipped", "<HTML lang=en>x</HTML>", ""},
        {"outside text is skipped", "a<b>c<HTML>x</HTML>y<p>z", "HTML-START 'x' HTML-END"},
        {"text runs keep spaces and line ends", "<HTML> a b\n c</HTML>", "HTML-START ' a b\n c' HTML-END"},
        {"tag opens and closes", "<HTML><P>x</P>",
         "HTML-START < P > 'x' < / P >"},
        {"keywords in any letter case", "<HTML><bLoCkQuOtE aLiGn=x>",
         "HTML-START < BLOCKQUOTE ALIGN = 'x' >"},
        {"headings carry their level", "<HTML><H1><h6><H7><H10>",
         "HTML-START < H1 > < H6 > < 'H7' > < 'H10' >"},
        {"keywords only as whole words", "<HTML><CONTENT HEAD CENTER B TABLE FONTS CONTENTS>",
         "HTML-START < 'CONTENT' 'HEAD' 'CENTER' 'B' 'TABLE' 'FONTS' CONTENTS >"},
        {"every element keyword", "<HTML><BR FONT P A TITLE HR IMG PRE OBJECT BODY SCRIPT STYLE META ADDRESS>",
         "HTML-START < BR FONT P A TITLE HR IMG PRE OBJECT BODY SCRIPT STYLE META ADDRESS >"},
        {"every attribute keyword",
         "<HTML><x COLOR ALIGN HREF SRC ALT DATA TYPE BGCOLOR BACKGROUND TEXT LINK ALINK VLINK "
         "WIDTH SIZE NOSHADE NAME http-equiv>",
         "HTML-START < 'x' COLOR ALIGN HREF SRC ALT DATA TYPE BGCOLOR BACKGROUND TEXT LINK ALINK "
         "VLINK WIDTH SIZE NOSHADE NAME HTTP-EQUIV >"},
        {"known entity", "<HTML>a&amp;b", "HTML-START 'a' '&' 'b'"},
        {"entities are case-sensitive", "<HTML>&AMP;", "HTML-START ''"},
        {"accented entity", "<HTML>&Eacute;&ugrave;&Aacute;", "HTML-START '\xc3\x89' '\xc3\xb9' '\xc3\x81'"},
        {"nbsp is the no-break space", "<HTML>&nbsp;", "HTML-START '\xc2\xa0'"},
        {"quotes and angle brackets", "<HTML>&laquo;&lt;&gt;&quot;", "HTML-START '\xc2\xab' '<' '>' '\"'"},
        {"unknown entity is empty", "<HTML>&bogus;", "HTML-START ''"},
        {"numeric reference is a lone ampersand", "<HTML>&#65;", "HTML-START & '#65;'"},
        {"ampersand before a space", "<HTML>a & b", "HTML-START 'a ' & ' b'"},
        {"ampersand at the end", "<HTML>&amp", "HTML-START & 'amp'"},
        {"lone greater-than in text", "<HTML>a>b", "HTML-START 'a' > 'b'"},
        {"unquoted percent width", "<HTML><HR WIDTH=50%>", "HTML-START < HR WIDTH = '50' % >"},
        {"quoted percent width", "<HTML><HR WIDTH=\"50%\">", "HTML-START < HR WIDTH = '50%' >"},
        {"unquoted hash colour", "<HTML><FONT COLOR=#FF8000>",
         "HTML-START < FONT COLOR = # 'FF8000' >"},
        {"quoted hash colour", "<HTML><FONT COLOR='#FF8000'>", "HTML-START < FONT COLOR = '#FF8000' >"},
        {"quoted string across lines", "<HTML><IMG ALT=\"a\nb\">", "HTML-START < IMG ALT = 'a\nb' >"},
        {"a quote without its end stands alone", "<HTML><IMG ALT=\"b>", "HTML-START < IMG ALT = \" 'b' >"},
        {"a quote cut by greater-than stands alone", "<HTML><IMG ALT='b>c'>",
         "HTML-START < IMG ALT = ' 'b' > 'c'' >"},
        {"tabs and line ends in tags are skipped", "<HTML><P\r\n\tALIGN\t=\r\"left\"\n>",
         "HTML-START < P ALIGN = 'left' >"},
        {"other characters in tags", "<HTML><a-b.c<", "HTML-START < A - 'b' . 'c' <"},
        {"comment in text", "<HTML>a<!-- <P> -->b", "HTML-START 'a' 'b'"},
        {"comment ends at any number of dashes", "<HTML>a<!-- x ---->b", "HTML-START 'a' 'b'"},
        {"single dash does not end a comment", "<HTML>a<!-- x ->b-->c", "HTML-START 'a' 'c'"},
        {"comment hides html start", "<!-- <HTML> --><HTML>a", "HTML-START 'a'"},
        {"unterminated comment ends the stream", "<HTML>a<!-- b</HTML>", "HTML-START 'a'"},
        {"unterminated comment after the page", "<HTML>a</HTML><!-- b", "HTML-START 'a' HTML-END"},
        {"a second html start", "<HTML></HTML>x<HTML>", "HTML-START HTML-END HTML-START"},
        {"nul byte in a tag is no end of input", std::string("<HTML><P\0>x", 11), "HTML-START < P #256 > 'x'"},
        {"bytes above 127 in a tag", "<HTML><P \xff>", "HTML-START < P #255 >"},
        {"invalid utf-8 in text is kept", "<HTML>\xff\xfe", "HTML-START '\xff\xfe'"},
    };
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Tokens(c.page), c.tokens);
    }
}

// The one code point a UTF-8 text holds, or -1.
int32_t SoleCodePoint(std::string_view text) {
    if (text.size() == 2 && (text[0] & 0xE0) == 0xC0)
        return ((text[0] & 0x1F) << 6) | (text[1] & 0x3F);
    return -1;
}

TEST(HtmlScanner, EveryAccentedEntityGivesItsOwnCharacter) {
    // The largest value listed is 0x153, below 0x800, so every expected character is exactly two
    // UTF-8 bytes and SoleCodePoint can decode it.
    const std::pair<const char*, int32_t> entities[] = {
        {"AElig", 0xC6},  {"Aacute", 0xC1}, {"Acirc", 0xC2},  {"Agrave", 0xC0}, {"Auml", 0xC4},
        {"Ccedil", 0xC7}, {"Eacute", 0xC9}, {"Ecirc", 0xCA},  {"Egrave", 0xC8}, {"Euml", 0xCB},
        {"Iacute", 0xCD}, {"Icirc", 0xCE},  {"Igrave", 0xCC}, {"Iuml", 0xCF},   {"OElig", 0x152},
        {"Oacute", 0xD3}, {"Ocirc", 0xD4},  {"Ograve", 0xD2}, {"Ouml", 0xD6},   {"Uacute", 0xDA},
        {"Ucirc", 0xDB},  {"Ugrave", 0xD9}, {"Uuml", 0xDC},   {"aelig", 0xE6},  {"aacute", 0xE1},
        {"acirc", 0xE2},  {"agrave", 0xE0}, {"auml", 0xE4},   {"ccedil", 0xE7}, {"eacute", 0xE9},
        {"ecirc", 0xEA},  {"egrave", 0xE8}, {"euml", 0xEB},   {"iacute", 0xED}, {"icirc", 0xEE},
        {"igrave", 0xEC}, {"iuml", 0xEF},   {"oelig", 0x153}, {"oacute", 0xF3}, {"ocirc", 0xF4},
        {"ograve", 0xF2}, {"ouml", 0xF6},   {"uacute", 0xFA}, {"ucirc", 0xFB},  {"ugrave", 0xF9},
        {"uuml", 0xFC},   {"laquo", 0xAB},  {"raquo", 0xBB},  {"nbsp", 0xA0},
    };
    for (const auto& [name, code_point] : entities) {
        SCOPED_TRACE(name);
        // The entity follows the start tag directly, so it must come out as the single string
        // token after HTML-START.
        HtmlScanner scanner("<HTML>&" + std::string(name) + ";");
        ASSERT_EQ(scanner.Scan(), kHtmlTokenHtmlStart);
        ASSERT_EQ(scanner.Scan(), kHtmlTokenString);
        EXPECT_EQ(SoleCodePoint(scanner.text()), code_point);
    }
}

// Both streams end with kHtmlTokenEnd, so this flag is the only way to tell an open comment from a
// normal end.
TEST(HtmlScanner, ReportsACommentLeftOpen) {
    HtmlScanner open_comment("<HTML>a<!-- b");
    while (open_comment.Scan() != kHtmlTokenEnd) {
    }
    EXPECT_TRUE(open_comment.ended_in_comment());

    HtmlScanner closed_comment("<HTML>a<!-- b -->");
    while (closed_comment.Scan() != kHtmlTokenEnd) {
    }
    EXPECT_FALSE(closed_comment.ended_in_comment());
}

TEST(HtmlScanner, FileInputReadsTheWholeFile) {
    // More than one read block, with the tag across the block boundary.
    std::string page = "<HTML>" + std::string(8190, 'x') + "<P>y";
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::fwrite(page.data(), 1, page.size(), file);
    // Writing leaves the position at the end, so the file is rewound for FromFile to read from the
    // start.
    std::rewind(file);
    std::optional<HtmlScanner> scanner = HtmlScanner::FromFile(file);
    // The file is closed before page() and Scan are used, so the scanner must already hold the
    // whole page.
    std::fclose(file);
    ASSERT_TRUE(scanner.has_value());
    EXPECT_EQ(scanner->page(), page);
    EXPECT_EQ(scanner->Scan(), kHtmlTokenHtmlStart);
    EXPECT_EQ(scanner->Scan(), kHtmlTokenString);
    // All 8190 "x" bytes must come back as one string token.
    EXPECT_EQ(scanner->text().size(), 8190u);
    EXPECT_EQ(scanner->Scan(), '<');
    EXPECT_EQ(scanner->Scan(), kHtmlTokenP);
}

// Read to its end, /dev/zero would grow the page until memory runs out.
TEST(HtmlScanner, FileInputRefusesAnEndlessDevice) {
    FILE* file = std::fopen("/dev/zero", "rb");
    ASSERT_NE(file, nullptr);
    // FromFile is expected to give no scanner for this device rather than read it forever.
    EXPECT_FALSE(HtmlScanner::FromFile(file).has_value());
    std::fclose(file);
}

}  // namespace
