// Cuts an HTML page into the tokens that the parser reads.
//
// Only the inside of the HTML element is scanned; text before "<HTML>" and
// after "</HTML>" is skipped, and so are comments. Keywords are the small
// element and attribute vocabulary of the game's pages, in any letter case.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

// Token numbers. Single characters ("<", ">", "/", "=", ...) are their own
// character codes; 0 is the end of the input.
enum HtmlTokenCode : int32_t {
    kHtmlTokenEnd = 0,
    kHtmlTokenBr = 258,
    kHtmlTokenFont,
    kHtmlTokenP,
    kHtmlTokenA,
    kHtmlTokenH,  // H1 to H6; the level is the token's value
    kHtmlTokenTitle,
    kHtmlTokenHr,
    kHtmlTokenImg,
    kHtmlTokenPre,
    kHtmlTokenObject,
    kHtmlTokenBody,
    kHtmlTokenBlockquote,
    kHtmlTokenScript,
    kHtmlTokenStyle,
    kHtmlTokenMeta,
    kHtmlTokenAddress,
    kHtmlTokenColor,
    kHtmlTokenAlign,
    kHtmlTokenHref,
    kHtmlTokenSrc,
    kHtmlTokenAlt,
    kHtmlTokenData,
    kHtmlTokenType,
    kHtmlTokenBgColor,
    kHtmlTokenBackground,
    kHtmlTokenText,
    kHtmlTokenLink,
    kHtmlTokenALink,
    kHtmlTokenVLink,
    kHtmlTokenWidth,
    kHtmlTokenSize,
    kHtmlTokenNoShade,
    kHtmlTokenName,
    kHtmlTokenHttpEquiv,
    kHtmlTokenContents,
    kHtmlTokenHtmlStart,
    kHtmlTokenHtmlEnd,
    kHtmlTokenString = 296,
};

class HtmlScanner {
public:
    // Scans a copy of the page text.
    explicit HtmlScanner(std::string page);
    // Token texts point into the scanner's own copy of the page.
    HtmlScanner(const HtmlScanner&) = delete;
    HtmlScanner& operator=(const HtmlScanner&) = delete;
    // Scans the rest of an open file, read whole; nothing when it cannot be
    // (not a regular file, larger than the whole-file limit, a read error).
    static std::optional<HtmlScanner> FromFile(FILE* file);

    // The next token; its value is then in text() or level().
    int32_t Scan();
    // The text of a STRING token: a word, a quoted string without its quotes,
    // a run of page text or an entity's replacement.
    std::string_view text() const { return text_; }
    // The level of an H token.
    int32_t level() const { return level_; }
    // Whether the input ended inside a comment.
    bool ended_in_comment() const { return ended_in_comment_; }
    // The whole page as it was read.
    const std::string& page() const { return page_; }

private:
    enum Condition { kOutside, kInText, kInTag };

    int32_t ScanOutside();
    int32_t ScanText();
    int32_t ScanTag();
    int32_t ScanEntity();
    int32_t ScanWord();
    int32_t ScanQuoted();
    bool LooksAt(std::string_view wanted) const;  // in any letter case
    void SkipComment();
    int32_t Single();

    std::string page_;
    size_t position_ = 0;
    Condition condition_ = kOutside;
    std::string_view text_;
    int32_t level_ = 0;
    bool ended_in_comment_ = false;
};
