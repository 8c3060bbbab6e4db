#include "html/htmlscan.h"

#include <array>
#include <vector>

#include "html/htmlnode.h"
#include "support/wholefile.h"

namespace {

struct Keyword {
    std::string_view name;
    int32_t token;
};

constexpr std::array<Keyword, 34> kKeywords = {{
    {"BR", kHtmlTokenBr},
    {"FONT", kHtmlTokenFont},
    {"P", kHtmlTokenP},
    {"A", kHtmlTokenA},
    {"TITLE", kHtmlTokenTitle},
    {"HR", kHtmlTokenHr},
    {"IMG", kHtmlTokenImg},
    {"PRE", kHtmlTokenPre},
    {"OBJECT", kHtmlTokenObject},
    {"BODY", kHtmlTokenBody},
    {"BLOCKQUOTE", kHtmlTokenBlockquote},
    {"SCRIPT", kHtmlTokenScript},
    {"STYLE", kHtmlTokenStyle},
    {"META", kHtmlTokenMeta},
    {"ADDRESS", kHtmlTokenAddress},
    {"COLOR", kHtmlTokenColor},
    {"ALIGN", kHtmlTokenAlign},
    {"HREF", kHtmlTokenHref},
    {"SRC", kHtmlTokenSrc},
    {"ALT", kHtmlTokenAlt},
    {"DATA", kHtmlTokenData},
    {"TYPE", kHtmlTokenType},
    {"BGCOLOR", kHtmlTokenBgColor},
    {"BACKGROUND", kHtmlTokenBackground},
    {"TEXT", kHtmlTokenText},
    {"LINK", kHtmlTokenLink},
    {"ALINK", kHtmlTokenALink},
    {"VLINK", kHtmlTokenVLink},
    {"WIDTH", kHtmlTokenWidth},
    {"SIZE", kHtmlTokenSize},
    {"NOSHADE", kHtmlTokenNoShade},
    {"NAME", kHtmlTokenName},
    {"CONTENTS", kHtmlTokenContents},
    {"HTTP-EQUIV", kHtmlTokenHttpEquiv},
}};

struct Entity {
    std::string_view name;  // with its semicolon, compared case-sensitively
    const char* replacement;
};

// Replacements are UTF-8: each entity gives its own Latin-1 letter or sign
// (the OE ligatures lie beyond Latin-1), and a no-break space is U+00A0, which
// the layout never breaks a line at.
constexpr std::array<Entity, 53> kEntities = {{
    {"AElig;", "Æ"},      {"Aacute;", "Á"},     {"Acirc;", "Â"},      {"Agrave;", "À"},
    {"Auml;", "Ä"},       {"Ccedil;", "Ç"},     {"Eacute;", "É"},     {"Ecirc;", "Ê"},
    {"Egrave;", "È"},     {"Euml;", "Ë"},       {"Iacute;", "Í"},     {"Icirc;", "Î"},
    {"Igrave;", "Ì"},     {"Iuml;", "Ï"},       {"OElig;", "Œ"},      {"Oacute;", "Ó"},
    {"Ocirc;", "Ô"},      {"Ograve;", "Ò"},     {"Ouml;", "Ö"},       {"Uacute;", "Ú"},
    {"Ucirc;", "Û"},      {"Ugrave;", "Ù"},     {"Uuml;", "Ü"},       {"aelig;", "æ"},
    {"aacute;", "á"},     {"acirc;", "â"},      {"agrave;", "à"},     {"auml;", "ä"},
    {"ccedil;", "ç"},     {"eacute;", "é"},     {"ecirc;", "ê"},      {"egrave;", "è"},
    {"euml;", "ë"},       {"iacute;", "í"},     {"icirc;", "î"},      {"igrave;", "ì"},
    {"iuml;", "ï"},       {"oelig;", "œ"},      {"oacute;", "ó"},     {"ocirc;", "ô"},
    {"ograve;", "ò"},     {"ouml;", "ö"},       {"uacute;", "ú"},     {"ucirc;", "û"},
    {"ugrave;", "ù"},     {"uuml;", "ü"},       {"amp;", "&"},        {"laquo;", "«"},
    {"nbsp;", "\u00A0"}, {"quot;", "\""},      {"raquo;", "»"},      {"lt;", "<"},
    {"gt;", ">"},
}};

bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsWordChar(unsigned char c) { return IsLetter(c) || (c >= '0' && c <= '9') || c == '_'; }
bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

// The token of a word in a tag, or STRING when it is no keyword.
int32_t KeywordToken(std::string_view word, int32_t* level) {
    if (word.size() == 2 && (word[0] == 'H' || word[0] == 'h') && word[1] >= '1' && word[1] <= '6') {
        *level = word[1] - '0';
        return kHtmlTokenH;
    }
    for (const Keyword& keyword : kKeywords)
        if (HtmlEqualsNoCase(word, keyword.name)) return keyword.token;
    return kHtmlTokenString;
}

const char* EntityReplacement(std::string_view name) {
    for (const Entity& entity : kEntities)
        if (name[0] == entity.name[0] && name == entity.name) return entity.replacement;
    return "";
}

}  // namespace

HtmlScanner::HtmlScanner(std::string page) : page_(std::move(page)) {}

std::optional<HtmlScanner> HtmlScanner::FromFile(FILE* file) {
    std::vector<uint8_t> bytes;
    if (ReadWholeFile(file, &bytes) != WholeFile::kRead) return std::nullopt;
    return std::optional<HtmlScanner>(std::in_place, std::string(bytes.begin(), bytes.end()));
}

int32_t HtmlScanner::Scan() {
    text_ = {};
    while (position_ < page_.size()) {
        int32_t token = kHtmlTokenEnd;
        switch (condition_) {
            case kOutside: token = ScanOutside(); break;
            case kInText: token = ScanText(); break;
            case kInTag: token = ScanTag(); break;
        }
        if (token != kHtmlTokenEnd) return token;
    }
    return kHtmlTokenEnd;
}

bool HtmlScanner::LooksAt(std::string_view wanted) const {
    return HtmlEqualsNoCase(std::string_view(page_).substr(position_, wanted.size()), wanted);
}

// Skips to the next "<HTML>" and opens the document there. Answers 0 while
// there is only more to skip.
int32_t HtmlScanner::ScanOutside() {
    const size_t open = page_.find('<', position_);
    if (open == std::string::npos) {
        position_ = page_.size();
        return kHtmlTokenEnd;
    }
    position_ = open;
    if (LooksAt("<HTML>")) {
        position_ += 6;
        condition_ = kInText;
        return kHtmlTokenHtmlStart;
    }
    if (LooksAt("<!--")) {
        SkipComment();
    } else {
        ++position_;
    }
    return kHtmlTokenEnd;
}

int32_t HtmlScanner::ScanText() {
    const char c = page_[position_];
    if (c == '<') {
        if (LooksAt("</HTML>")) {
            position_ += 7;
            condition_ = kOutside;
            return kHtmlTokenHtmlEnd;
        }
        if (LooksAt("<!--")) {
            SkipComment();
            return kHtmlTokenEnd;
        }
        condition_ = kInTag;
        return Single();
    }
    if (c == '&') return ScanEntity();
    if (c == '>') return Single();
    const size_t start = position_;
    while (position_ < page_.size() && page_[position_] != '<' && page_[position_] != '&' &&
           page_[position_] != '>')
        ++position_;
    text_ = std::string_view(page_).substr(start, position_ - start);
    return kHtmlTokenString;
}

// "&" letters ";" is an entity: its replacement, or nothing when unknown.
// Any other "&" stands for itself.
int32_t HtmlScanner::ScanEntity() {
    size_t end = position_ + 1;
    while (end < page_.size() && IsLetter(page_[end])) ++end;
    if (end == position_ + 1 || end >= page_.size() || page_[end] != ';') return Single();
    const std::string_view name = std::string_view(page_).substr(position_ + 1, end - position_);
    text_ = EntityReplacement(name);
    position_ = end + 1;
    return kHtmlTokenString;
}

int32_t HtmlScanner::ScanTag() {
    const char c = page_[position_];
    if (c == ' ' || c == '\t' || IsLineEnd(c)) {
        ++position_;
        return kHtmlTokenEnd;
    }
    if (c == '>') {
        condition_ = kInText;
        return Single();
    }
    if (LooksAt("HTTP-EQUIV")) {
        position_ += 10;
        return kHtmlTokenHttpEquiv;
    }
    if (IsWordChar(c)) return ScanWord();
    if (c == '"' || c == '\'') return ScanQuoted();
    return Single();
}

int32_t HtmlScanner::ScanWord() {
    const size_t start = position_;
    while (position_ < page_.size() && IsWordChar(page_[position_])) ++position_;
    text_ = std::string_view(page_).substr(start, position_ - start);
    return KeywordToken(text_, &level_);
}

// A quoted value may span lines but never holds a ">"; a quote that opens
// no such value stands for itself.
int32_t HtmlScanner::ScanQuoted() {
    const char quote = page_[position_];
    size_t end = position_ + 1;
    while (end < page_.size() && page_[end] != quote && page_[end] != '>') ++end;
    if (end >= page_.size() || page_[end] != quote) return Single();
    text_ = std::string_view(page_).substr(position_ + 1, end - position_ - 1);
    position_ = end + 1;
    return kHtmlTokenString;
}

// Comments end at two or more dashes and ">". A comment that runs to the end
// of the input ends the token stream.
void HtmlScanner::SkipComment() {
    size_t at = position_ + 4;
    while (at + 1 < page_.size()) {
        if (page_[at] != '-' || page_[at + 1] != '-') {
            ++at;
            continue;
        }
        size_t after = at + 2;
        while (after < page_.size() && page_[after] == '-') ++after;
        if (after < page_.size() && page_[after] == '>') {
            position_ = after + 1;
            return;
        }
        at = after;
    }
    position_ = page_.size();
    ended_in_comment_ = true;
}

// A single character is its own token, bytes above 127 too. A NUL byte must
// not read as the end of the input: it gets a number that no rule accepts.
int32_t HtmlScanner::Single() {
    constexpr int32_t kNulByteToken = 256;
    const unsigned char c = static_cast<unsigned char>(page_[position_++]);
    return c == 0 ? kNulByteToken : c;
}
