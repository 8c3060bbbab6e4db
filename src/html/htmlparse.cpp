/*
 * Turns the scanner's tokens into an HtmlNode tree. Parser::Run expects the HTML start token, then
 * reads text and tags until the HTML end token, and finally expects the end of input. ParseTag
 * chooses a container, an empty element, a break or an unknown tag, and each of these reads
 * attributes through ParseAttribute. Attribute values are converted into alignments, colours,
 * widths or URLs and passed on through HtmlNode's virtual setters. The open_ stack holds each
 * unclosed element with a separate content node, and CloseElement folds the top entry into the one
 * below it. current_ is the node that attributes go to.
 */
#include "html/htmlparse.h"

#include <array>
#include <string_view>
#include <vector>

namespace {

// ---- Attribute values ----

struct NamedColor {
    const char* name;
    uint32_t rgb;
};

constexpr std::array<NamedColor, 16> kNamedColors = {{
    {"aqua", 0x00FFFF},   {"black", 0x000000}, {"blue", 0x0000FF},  {"fuchsia", 0xFF00FF},
    {"gray", 0x808080},   {"green", 0x008000}, {"lime", 0x00FF00},  {"maroon", 0x800000},
    {"navy", 0x000080},   {"olive", 0x808000}, {"purple", 0x800080}, {"red", 0xFF0000},
    {"silver", 0xC0C0C0}, {"teal", 0x008080},  {"white", 0xFFFFFF}, {"yellow", 0xFFFF00},
}};

int32_t HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "#" and one to eight hexadecimal digits; false for anything else, so that
// no value can overflow its 32-bit word.
bool ParseHexColor(std::string_view value, uint32_t* rgb) {
    // "#" plus at most eight digits: "#abc" gives 0xABC, which ApplyColor splits into r 0, g 0x0A,
    // b 0xBC.
    if (value.size() < 2 || value.size() > 9 || value[0] != '#') return false;
    uint32_t result = 0;
    for (char c : value.substr(1)) {
        const int32_t digit = HexDigit(c);
        if (digit < 0) return false;
        result = result * 16 + static_cast<uint32_t>(digit);
    }
    *rgb = result;
    return true;
}

// A colour name or "#rrggbb". Anything else is all bits set, which the
// setters receive as white.
uint32_t ColorValue(std::string_view value) {
    // Names match in any letter case, so "Navy" and "NAVY" both give 0x000080.
    for (const NamedColor& color : kNamedColors)
        if (HtmlEqualsNoCase(value, color.name)) return color.rgb;
    uint32_t rgb;
    return ParseHexColor(value, &rgb) ? rgb : 0xFFFFFFFFu;
}

// One or more decimal digits that fit a signed 32-bit word.
bool ParseDigits(std::string_view value, int32_t* number) {
    if (value.empty()) return false;
    int64_t result = 0;
    for (char c : value) {
        if (c < '0' || c > '9') return false;
        result = result * 10 + (c - '0');
        // Checked after every digit, so "2147483648" fails before the cast below could wrap.
        if (result > INT32_MAX) return false;
    }
    *number = static_cast<int32_t>(result);
    return true;
}

bool ParseWidth(std::string_view value, int32_t* unit, int32_t* width) {
    *unit = kHtmlWidthPixels;
    if (!value.empty() && value.back() == '%') {
        *unit = kHtmlWidthPercent;
        value.remove_suffix(1);
    }
    return ParseDigits(value, width);
}

bool ParseAlign(std::string_view value, int32_t* align) {
    constexpr std::array<const char*, 4> kWords = {"left", "right", "center", "justify"};
    for (size_t i = 0; i < kWords.size(); ++i) {
        if (HtmlEqualsNoCase(value, kWords[i])) {
            *align = static_cast<int32_t>(i) + kHtmlAlignLeft;
            return true;
        }
    }
    return false;
}

bool ParseType(std::string_view value, int32_t* type) {
    if (HtmlEqualsNoCase(value, "image/png")) {
        *type = kHtmlObjectImage;
        return true;
    }
    if (HtmlEqualsNoCase(value, "text/html")) {
        *type = kHtmlObjectHtml;
        return true;
    }
    return false;
}

using ColorSetter = void (HtmlNode::*)(int32_t, int32_t, int32_t);
using TextSetter = void (HtmlNode::*)(std::string_view);
using UrlSetter = void (HtmlNode::*)(int32_t, std::string_view);

void ApplyColor(HtmlNode* node, ColorSetter setter, std::string_view value) {
    const uint32_t rgb = ColorValue(value);
    (node->*setter)((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

void ApplyUrl(HtmlNode* node, UrlSetter setter, std::string_view value) {
    HtmlUrl url;
    // A URL that ParseHtmlUrl rejects leaves the node untouched.
    if (ParseHtmlUrl(value, &url)) (node->*setter)(url.kind, url.text);
}

// Calls the setter that the attribute token names. Values of the wrong form
// are ignored.
void ApplyAttribute(HtmlNode* node, int32_t attribute, std::string_view value) {
    int32_t number, unit;
    switch (attribute) {
        case kHtmlTokenAlign:
            if (ParseAlign(value, &number)) node->SetAlign(number);
            break;
        case kHtmlTokenColor:
        // COLOR and TEXT both go to SetColor, which a body stores as its text colour and a font or
        // paragraph stores as its own colour.
        case kHtmlTokenText: ApplyColor(node, &HtmlNode::SetColor, value); break;
        case kHtmlTokenBgColor: ApplyColor(node, &HtmlNode::SetBgColor, value); break;
        case kHtmlTokenLink: ApplyColor(node, &HtmlNode::SetLinkColor, value); break;
        case kHtmlTokenALink: ApplyColor(node, &HtmlNode::SetActiveLinkColor, value); break;
        case kHtmlTokenVLink: ApplyColor(node, &HtmlNode::SetVisitedLinkColor, value); break;
        case kHtmlTokenHref: ApplyUrl(node, &HtmlNode::SetURL, value); break;
        case kHtmlTokenBackground: ApplyUrl(node, &HtmlNode::SetBackground, value); break;
        case kHtmlTokenSrc: node->SetSrc(value); break;
        case kHtmlTokenData: node->SetData(value); break;
        case kHtmlTokenAlt: node->SetAlt(value); break;
        case kHtmlTokenName: node->SetName(value); break;
        case kHtmlTokenHttpEquiv: node->SetHttpEquiv(value); break;
        case kHtmlTokenContents: node->SetContent(value); break;
        case kHtmlTokenType:
            if (ParseType(value, &number)) node->SetType(number);
            break;
        case kHtmlTokenWidth:
            if (ParseWidth(value, &unit, &number)) node->SetWidth(unit, number);
            break;
        case kHtmlTokenSize:
            if (ParseDigits(value, &number)) node->SetSize(number);
            break;
        default: break;
    }
}

bool IsValueAttribute(int32_t token) {
    // Depends on the token numbering keeping every attribute that takes "=value" between COLOR and
    // CONTENTS; NOSHADE lies in that range but takes no value.
    return token >= kHtmlTokenColor && token <= kHtmlTokenContents && token != kHtmlTokenNoShade;
}

// ---- Elements ----

// A new node for an element that has content, or nullptr for a token that
// opens none.
std::unique_ptr<HtmlNode> MakeContainer(int32_t token, int32_t level) {
    switch (token) {
        case kHtmlTokenFont: return std::make_unique<HtmlFont>();
        case kHtmlTokenP: return std::make_unique<HtmlParagraph>();
        case kHtmlTokenA: return std::make_unique<HtmlAnchor>();
        // The level comes from the scanner's last H1 to H6 word and is used only for headings.
        case kHtmlTokenH: return std::make_unique<HtmlHeading>(level);
        case kHtmlTokenTitle: return std::make_unique<HtmlTitle>();
        case kHtmlTokenPre: return std::make_unique<HtmlPre>();
        case kHtmlTokenObject: return std::make_unique<HtmlObject>();
        case kHtmlTokenBody: return std::make_unique<HtmlBody>();
        case kHtmlTokenBlockquote: return std::make_unique<HtmlBlockquote>();
        case kHtmlTokenScript: return std::make_unique<HtmlScript>();
        case kHtmlTokenStyle: return std::make_unique<HtmlStyle>();
        case kHtmlTokenAddress: return std::make_unique<HtmlAddress>();
        default: return nullptr;
    }
}

// A new node for an element without content that takes attributes.
std::unique_ptr<HtmlNode> MakeEmptyElement(int32_t token) {
    switch (token) {
        case kHtmlTokenHr: return std::make_unique<HtmlRule>();
        case kHtmlTokenImg: return std::make_unique<HtmlImage>();
        case kHtmlTokenMeta: return std::make_unique<HtmlMeta>();
        default: return nullptr;
    }
}

// The names that end tags accept: those of the elements that have content.
bool ClosesElement(int32_t token) {
    // Depends on the token numbering putting all element names between FONT and ADDRESS; the three
    // elements without content are taken out.
    return token >= kHtmlTokenFont && token <= kHtmlTokenAddress && token != kHtmlTokenHr &&
           token != kHtmlTokenImg && token != kHtmlTokenMeta;
}

// The parse keeps the open elements on a stack of its own rather than the
// call stack, so no page can overflow it; the bottom entry is the content of
// the HTML element itself.
class Parser {
public:
    explicit Parser(HtmlScanner* scanner) : scanner_(scanner) {}
    int32_t Run(std::unique_ptr<HtmlNode>* root);

private:
    struct OpenElement {
        std::unique_ptr<HtmlNode> element;  // none for the bottom entry
        std::unique_ptr<HtmlNode> content;
    };

    int32_t Next() { return scanner_->Scan(); }
    bool Expect(int32_t token) { return Next() == token; }
    // The innermost open content; open_ always has the bottom entry once Run has pushed it.
    HtmlNode* Content() { return open_.back().content.get(); }
    int32_t ParseTag();
    int32_t ParseEndTag();
    int32_t ParseOpenTag(std::unique_ptr<HtmlNode> element);
    int32_t ParseEmptyTag(std::unique_ptr<HtmlNode> element);
    int32_t ParseUnknownTag();
    int32_t ParseAttributes();
    int32_t ParseAttribute(int32_t token);
    void CloseElement();

    HtmlScanner* scanner_;
    std::vector<OpenElement> open_;
    // The element opened last, even when it has been closed since: the
    // attributes of unknown tags apply to it. None before the first element.
    HtmlNode* current_ = nullptr;
};

int32_t Parser::Run(std::unique_ptr<HtmlNode>* root) {
    // Anything before "<HTML>" is skipped by the scanner, so the first token must open the
    // document.
    if (!Expect(kHtmlTokenHtmlStart)) return kHtmlParseRejected;
    open_.push_back({nullptr, std::make_unique<HtmlNode>()});
    for (;;) {
        const int32_t token = Next();
        if (token == kHtmlTokenHtmlEnd) break;
        if (token == kHtmlTokenString) {
            Content()->Append(std::make_unique<HtmlText>(scanner_->text()));
            continue;
        }
        // Any other token here is rejected, such as a stray ">" in text or the end of input before
        // "</HTML>".
        if (token != '<') return kHtmlParseRejected;
        const int32_t result = ParseTag();
        if (result != kHtmlParseAccepted) return result;
    }
    while (open_.size() > 1) CloseElement();
    if (!Expect(kHtmlTokenEnd)) return kHtmlParseRejected;
    *root = std::move(open_.back().content);
    return kHtmlParseAccepted;
}

// After "<": one tag up to and including its ">".
int32_t Parser::ParseTag() {
    const int32_t token = Next();
    if (token == '/') return ParseEndTag();
    if (auto element = MakeContainer(token, scanner_->level())) return ParseOpenTag(std::move(element));
    if (auto element = MakeEmptyElement(token)) return ParseEmptyTag(std::move(element));
    if (token == kHtmlTokenBr) {
        // A break takes no attributes; "<BR clear=all>" rejects the page.
        if (!Expect('>')) return kHtmlParseRejected;
        Content()->Append(std::make_unique<HtmlBreak>());
        return kHtmlParseAccepted;
    }
    // An unknown name arrives as a plain string token.
    if (token == kHtmlTokenString) return ParseUnknownTag();
    return kHtmlParseRejected;
}

// A known name closes the innermost open element; an unknown one is dropped.
int32_t Parser::ParseEndTag() {
    const int32_t token = Next();
    if (token == kHtmlTokenString) {
        if (!Expect('>')) return kHtmlParseRejected;
        // An unknown end tag leaves an empty plain node, which renders nothing.
        Content()->Append(std::make_unique<HtmlNode>());
        return kHtmlParseAccepted;
    }
    // The name is not matched against the open element: "</B>" is unknown, but "</P>" closes an
    // open FONT. A known end tag with nothing open rejects the page.
    if (!ClosesElement(token) || open_.size() == 1 || !Expect('>')) return kHtmlParseRejected;
    CloseElement();
    return kHtmlParseAccepted;
}

int32_t Parser::ParseOpenTag(std::unique_ptr<HtmlNode> element) {
    // Set before the attributes are read so that they reach this element.
    current_ = element.get();
    const int32_t result = ParseAttributes();
    if (result != kHtmlParseAccepted) return result;
    // The bottom entry is counted, so at most kMaxHtmlNesting elements can be open at once; the
    // element is freed on this return.
    if (static_cast<int32_t>(open_.size()) > kMaxHtmlNesting) return kHtmlParseTooDeep;
    open_.push_back({std::move(element), std::make_unique<HtmlNode>()});
    return kHtmlParseAccepted;
}

int32_t Parser::ParseEmptyTag(std::unique_ptr<HtmlNode> element) {
    current_ = element.get();
    const int32_t result = ParseAttributes();
    // Appended even when its attributes failed; in that case the parse is abandoned and the whole
    // tree is freed.
    Content()->Append(std::move(element));
    return result;
}

int32_t Parser::ParseUnknownTag() {
    // current_ is left as it is, so known attributes of the unknown tag go to the element opened
    // last. That node is still owned by the tree, so the pointer stays valid.
    const int32_t result = ParseAttributes();
    Content()->Append(std::make_unique<HtmlNode>());
    return result;
}

// Attributes up to and including the tag's ">".
int32_t Parser::ParseAttributes() {
    for (;;) {
        const int32_t token = Next();
        if (token == '>') return kHtmlParseAccepted;
        // Any failure, including a too-deep nesting result from elsewhere, is reported here as
        // rejected.
        if (ParseAttribute(token) != kHtmlParseAccepted) return kHtmlParseRejected;
    }
}

int32_t Parser::ParseAttribute(int32_t token) {
    if (token == kHtmlTokenNoShade) {
        // Before the first element there is no node to take the attribute, and it is dropped.
        if (current_) current_->SetNoShade();
        return kHtmlParseAccepted;
    }
    if (!IsValueAttribute(token) && token != kHtmlTokenString) return kHtmlParseRejected;
    // The value must scan as a string, meaning a quoted text or a bare word that is no keyword. An
    // unknown attribute name still needs one and is then ignored.
    if (!Expect('=') || !Expect(kHtmlTokenString)) return kHtmlParseRejected;
    if (token != kHtmlTokenString && current_) ApplyAttribute(current_, token, scanner_->text());
    return kHtmlParseAccepted;
}

// The element receives its content as its one child and joins the content
// around it.
void Parser::CloseElement() {
    // Callers guarantee at least two entries, so the bottom entry is never popped and Content
    // below stays valid.
    OpenElement closed = std::move(open_.back());
    open_.pop_back();
    // The element gets one plain child that holds all of its content, and its Render reaches that
    // content through it.
    closed.element->Append(std::move(closed.content));
    Content()->Append(std::move(closed.element));
}

}  // namespace

int32_t ParseHtml(HtmlScanner* scanner, std::unique_ptr<HtmlNode>* root) {
    return Parser(scanner).Run(root);
}

std::unique_ptr<HtmlNode> ParseHtmlString(const char* text) {
    // text must not be nullptr; the page is copied because the scanner owns its input.
    HtmlScanner scanner{std::string(text)};
    std::unique_ptr<HtmlNode> root;
    // The result code is dropped; a failed parse shows only as the null root.
    ParseHtml(&scanner, &root);
    return root;
}
