#include "widgets/htmllayout.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

#include "support/filemngr.h"

namespace {

constexpr int32_t kParagraphGap = 4;
constexpr int32_t kRuleGap = 8;
constexpr int32_t kQuoteIndent = 32;
constexpr int32_t kDefaultRuleSize = 2;
constexpr int32_t kRuleRgb = 0xFCE800;

int32_t Rgb(const HtmlColor& colour) {
    return std::clamp(colour.r, 0, 255) << 16 | std::clamp(colour.g, 0, 255) << 8 | std::clamp(colour.b, 0, 255);
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// A picture file, found as the pages are, at the screen's colour depth.
BitmapPtr LoadPicture(const char* source) {
    if (!source || !*source) return nullptr;
    const char* found = FileManager::FindFile(source, 0, 0);
    if (!found) return nullptr;
    const std::string path = found;
    const int conversion = get_color_conversion();
    set_color_conversion(COLORCONV_TOTAL);
    BitmapPtr picture(load_bitmap(path.c_str(), nullptr));
    set_color_conversion(conversion);
    return picture;
}

// A rule without a width spans the page. No width can exceed the page:
// every alignment would only clip it to the page again.
int32_t RuleWidth(int32_t unit, int32_t width, int32_t page_width) {
    const int64_t page = std::max(page_width, 0);
    int64_t wanted = page;
    if (unit == kHtmlWidthPixels)
        wanted = width;
    else if (width >= 0)
        wanted = width * page / 100;
    return static_cast<int32_t>(std::clamp<int64_t>(wanted, 0, page));
}

int32_t RuleX(int32_t align, int32_t width, int32_t page_width) {
    if (align == kHtmlAlignLeft) return 0;
    if (align == kHtmlAlignRight) return page_width - width;
    return (page_width - width) / 2;
}

}  // namespace

std::unique_ptr<HtmlPage> LayoutHtmlPage(const HtmlDocument& document, const HtmlLayoutSettings& settings,
                                         int32_t depth) {
    int32_t remaining = kMaxHtmlEmbeds;
    HtmlViewRenderer renderer(settings, {depth, &remaining});
    document.Render(&renderer);
    return renderer.Finish();
}

HtmlViewRenderer::HtmlViewRenderer(const HtmlLayoutSettings& settings, HtmlEmbedBudget budget)
    : settings_(settings), budget_(budget), page_(std::make_unique<HtmlPage>()) {
    page_->font = settings.font;
    page_->width = settings.width;
    font_height_ = text_height(settings.font);
    space_width_ = text_length(settings.font, " ");
    styles_.emplace_back();
}

std::unique_ptr<HtmlPage> HtmlViewRenderer::Finish() {
    Flush(true);
    page_->height = y_;
    return std::move(page_);
}

void HtmlViewRenderer::Push() {
    const Style copy = style();
    styles_.push_back(copy);
}

// The first style outlives any stray end.
void HtmlViewRenderer::Pop() {
    if (styles_.size() > 1) styles_.pop_back();
}

void HtmlViewRenderer::SetBackground(const char* image) {
    BitmapPtr picture = LoadPicture(image);
    if (picture) page_->background = std::move(picture);
}

// The page keeps these colours but draws with the text and link colours only.
void HtmlViewRenderer::SetBackgroundColor(int32_t r, int32_t g, int32_t b) { style().background = {r, g, b}; }
void HtmlViewRenderer::SetVisitedLinkColor(int32_t r, int32_t g, int32_t b) { style().visited_link = {r, g, b}; }
void HtmlViewRenderer::SetActiveLinkColor(int32_t r, int32_t g, int32_t b) { style().active_link = {r, g, b}; }

void HtmlViewRenderer::SetTextColor(int32_t r, int32_t g, int32_t b) { style().text = {r, g, b}; }
void HtmlViewRenderer::SetLinkColor(int32_t r, int32_t g, int32_t b) { style().link = {r, g, b}; }
void HtmlViewRenderer::SetAlignment(int32_t align) { style().align = align; }
void HtmlViewRenderer::SetTitle(const char* text) { page_->title = text ? text : ""; }

void HtmlViewRenderer::AddText(const char* text) {
    if (!text || PageFull()) return;
    if (style().preformatted)
        AddPreformatted(text);
    else
        AddWords(text);
    Flush(false);
}

// White space only separates words, and is remembered across texts so that
// the space between two elements survives.
void HtmlViewRenderer::AddWords(const char* text) {
    const char* at = text;
    while (*at) {
        if (IsBlank(*at)) {
            space_seen_ = true;
            ++at;
            continue;
        }
        const char* end = at;
        while (*end && !IsBlank(*end)) ++end;
        AddSpaceIfSeen();
        const uint32_t item = KeepText(at, end);
        AddPiece(PieceKind::kWord, text_length(settings_.font, page_->text.c_str() + item), item);
        at = end;
    }
}

// Every line end ends a line, a carriage return and line feed pair as one.
void HtmlViewRenderer::AddPreformatted(const char* text) {
    const char* at = text;
    for (;;) {
        const char* end = at;
        while (*end && !IsLineEnd(*end)) ++end;
        if (!*end) {
            if (end > at) AddPreSegment(at, end, false);
            return;
        }
        AddPreSegment(at, end, true);
        at = end + (end[0] == '\r' && end[1] == '\n' ? 2 : 1);
    }
}

// A segment after a line end starts a line of its own, even when empty; one
// that follows text of the same line (after a link, say) continues it.
void HtmlViewRenderer::AddPreSegment(const char* begin, const char* end, bool ends_line) {
    const uint32_t item = KeepText(begin, end);
    const int32_t width = text_length(settings_.font, page_->text.c_str() + item);
    if (pre_line_open_) {
        if (end > begin) AddPiece(PieceKind::kWord, width, item);
    } else {
        if (head_ < pending_.size() && pending_.back().kind != PieceKind::kSpace)
            AddPiece(PieceKind::kSpace, space_width_, 0);
        AddPiece(PieceKind::kPreLine, width, item);
    }
    pre_line_open_ = !ends_line;
}

// Pictures and embedded pages take their place among the words, so white
// space before them separates them from the word before.
void HtmlViewRenderer::AddSpaceIfSeen() {
    if (space_seen_ && head_ < pending_.size() && pending_.back().kind != PieceKind::kSpace)
        AddPiece(PieceKind::kSpace, space_width_, 0);
    space_seen_ = false;
}

// A line takes the alignment in force when its first piece came.
void HtmlViewRenderer::AddPiece(PieceKind kind, int32_t width, uint32_t item) {
    if (head_ == pending_.size()) {
        pending_.clear();
        head_ = 0;
        pending_width_ = 0;
        pending_pre_lines_ = 0;
        pending_align_ = style().align;
    }
    pending_.push_back({kind, width, item, Rgb(style().text), style().link_index});
    pending_width_ += width;
    if (kind == PieceKind::kPreLine) ++pending_pre_lines_;
}

uint32_t HtmlViewRenderer::KeepText(const char* begin, const char* end) {
    const auto item = static_cast<uint32_t>(page_->text.size());
    page_->text.append(begin, end);
    page_->text.push_back('\0');
    return item;
}

void HtmlViewRenderer::LineBreak() { Flush(true); }

void HtmlViewRenderer::HorizontalRule(int32_t align, int32_t unit, int32_t width, int32_t size, int32_t shade) {
    Flush(true);
    AdvanceY(kRuleGap);
    if (PageFull()) return;
    const int32_t thickness = size < 0 ? kDefaultRuleSize : std::min(size, kMaxHtmlRuleSize);
    const int32_t rule_width = RuleWidth(unit, width, settings_.width);
    if (rule_width > 0 && thickness > 0) {
        const auto first_box = static_cast<uint32_t>(page_->boxes.size());
        AddBox(shade == 0 ? HtmlBoxKind::kRule : HtmlBoxKind::kShadedRule,
               RuleX(align, rule_width, settings_.width), rule_width, thickness, 0, kRuleRgb);
        page_->lines.push_back({y_, thickness, first_box, first_box + 1});
    }
    AdvanceY(kRuleGap + thickness);
}

// A picture that does not load shows its alternative text, or its source.
void HtmlViewRenderer::Image(const char* source, const char* alternative) {
    if (PageFull()) return;
    BitmapPtr picture = LoadPicture(source);
    if (!picture) {
        const std::string text = alternative ? alternative : "[image:" + std::string(source ? source : "") + "]";
        AddText(text.c_str());
        return;
    }
    AddSpaceIfSeen();
    const int32_t width = picture->w;
    page_->images.push_back(std::move(picture));
    AddPiece(PieceKind::kImage, width, static_cast<uint32_t>(page_->images.size() - 1));
    Flush(false);
}

void HtmlViewRenderer::Object(const char* url) {
    if (PageFull() || budget_.depth >= kMaxHtmlEmbedDepth || *budget_.remaining <= 0) return;
    --*budget_.remaining;
    HtmlEmbed embed;
    embed.page = LayoutEmbedded(url);
    AddSpaceIfSeen();
    page_->embeds.push_back(std::move(embed));
    AddPiece(PieceKind::kEmbed, kHtmlEmbedSide, static_cast<uint32_t>(page_->embeds.size() - 1));
    Flush(false);
}

// An embedded page that does not load stays empty.
std::unique_ptr<HtmlPage> HtmlViewRenderer::LayoutEmbedded(const char* url) {
    HtmlDocument document;
    if (url) document.SetURL(url);
    HtmlLayoutSettings settings = settings_;
    settings.width = settings_.embed_width;
    HtmlViewRenderer renderer(settings, {budget_.depth + 1, budget_.remaining});
    document.Render(&renderer);
    return renderer.Finish();
}

void HtmlViewRenderer::BeginFont() { Push(); }
void HtmlViewRenderer::EndFont() { Pop(); }

void HtmlViewRenderer::BeginPre() {
    LineBreak();
    Push();
    style().align = kHtmlAlignLeft;
    style().preformatted = true;
}

// Preformatted text is a block: what follows starts a line of its own.
void HtmlViewRenderer::EndPre() {
    LineBreak();
    Pop();
}

// An unset link colour leaves the text's own. An anchor without a usable
// URL is no link, but its text stays inside any link around it.
void HtmlViewRenderer::BeginLink(const char* /*name*/, int32_t url_kind, const char* url) {
    Push();
    if (style().link.IsSet()) style().text = style().link;
    if (!url) return;
    page_->links.push_back({url_kind, url});
    style().link_index = static_cast<int32_t>(page_->links.size() - 1);
}

void HtmlViewRenderer::EndLink() { Pop(); }

void HtmlViewRenderer::BeginHeading(int32_t /*level*/) {
    LineBreak();
    Push();
}

void HtmlViewRenderer::EndHeading(int32_t /*level*/) {
    LineBreak();
    Pop();
}

void HtmlViewRenderer::BeginParagraph() {
    LineBreak();
    Push();
    AdvanceY(kParagraphGap);
}

void HtmlViewRenderer::EndParagraph() {
    LineBreak();
    Pop();
    AdvanceY(kParagraphGap);
}

void HtmlViewRenderer::BeginBlockquote() {
    LineBreak();
    Push();
    style().left_indent += kQuoteIndent;
}

void HtmlViewRenderer::EndBlockquote() {
    LineBreak();
    Pop();
}

void HtmlViewRenderer::BeginAddress() {
    LineBreak();
    Push();
}

void HtmlViewRenderer::EndAddress() {
    LineBreak();
    Pop();
}

int32_t HtmlViewRenderer::UsableWidth() const {
    const Style& current = styles_.back();
    return settings_.width - current.left_indent - current.right_indent;
}

// Lays out the lines that are complete: those that what follows them in the
// pending pieces has closed. A forced flush lays out every pending piece.
void HtmlViewRenderer::Flush(bool force) {
    if (force) pre_line_open_ = false;
    while (head_ < pending_.size()) {
        if (!force && pending_width_ < UsableWidth() && pending_pre_lines_ == 0) break;  // nothing can close yet
        while (head_ < pending_.size() && pending_[head_].kind == PieceKind::kSpace) Consume(head_);
        if (head_ == pending_.size()) break;
        const LineFill fill = FillLine();
        const bool more_follow = Closes(fill);
        if (!force && !more_follow) break;
        EmitLine(fill, more_follow);
    }
    if (head_ == pending_.size()) {
        pending_.clear();
        head_ = 0;
        pending_width_ = 0;
        pending_pre_lines_ = 0;
    }
}

void HtmlViewRenderer::Consume(size_t index) {
    pending_width_ -= pending_[index].width;
    if (pending_[index].kind == PieceKind::kPreLine) --pending_pre_lines_;
    head_ = index + 1;
}

// The groups of pieces (runs without spaces) that fit the usable width,
// always at least one. A group that starts with a preformatted line begins
// a new line, and a group that holds one ends its line.
HtmlViewRenderer::LineFill HtmlViewRenderer::FillLine() const {
    const int64_t usable = UsableWidth();
    LineFill fill;
    fill.end = head_;
    size_t i = head_;
    bool full = false;
    while (i < pending_.size() && !full) {
        size_t j = i;
        int64_t width = 0;
        bool preformatted = false;
        for (; j < pending_.size() && pending_[j].kind != PieceKind::kSpace; ++j) {
            width += pending_[j].width;
            preformatted = preformatted || pending_[j].kind == PieceKind::kPreLine;
        }
        if (fill.groups > 0 && (pending_[i].kind == PieceKind::kPreLine || fill.used + width >= usable)) break;
        fill.used += width + space_width_;
        ++fill.groups;
        fill.end = j;
        full = preformatted;
        for (i = j; i < pending_.size() && pending_[i].kind == PieceKind::kSpace;) ++i;
    }
    return fill;
}

bool HtmlViewRenderer::Closes(const LineFill& fill) const {
    for (size_t i = fill.end; i < pending_.size(); ++i)
        if (pending_[i].kind != PieceKind::kSpace) return true;
    return false;
}

int64_t HtmlViewRenderer::LineStart(const LineFill& fill) const {
    const Style& current = styles_.back();
    switch (pending_align_) {
        case kHtmlAlignLeft:
        case kHtmlAlignJustify:
            return current.left_indent;
        case kHtmlAlignRight:
            return settings_.width - fill.used - current.right_indent;
        case kHtmlAlignCenter:
            return (settings_.width - fill.used) / 2;
        default:
            return 0;
    }
}

// A justified line that more lines follow spreads its free width over the
// gaps between its groups, the first gaps taking one pixel more.
void HtmlViewRenderer::EmitLine(const LineFill& fill, bool more_follow) {
    if (PageFull()) {
        while (head_ < fill.end) Consume(head_);
        return;
    }
    const bool justify = pending_align_ == kHtmlAlignJustify && more_follow && fill.groups >= 2;
    const int64_t free = UsableWidth() - fill.used;
    const int32_t gaps = fill.groups - 1;
    const int64_t share = justify ? free / gaps : 0;
    const int64_t remainder = justify ? free % gaps : 0;
    const auto first_box = static_cast<uint32_t>(page_->boxes.size());
    const size_t first_area = page_->link_areas.size();
    int64_t x = LineStart(fill);
    int32_t height = 0;
    int32_t gap = 0;
    int32_t run_link = -1;
    int64_t run_x = x;
    while (head_ < fill.end) {
        const Piece& piece = pending_[head_];
        if (piece.link != run_link) {
            AddLinkArea(run_link, run_x, x);
            run_link = piece.link;
            run_x = x;
        }
        if (piece.kind == PieceKind::kSpace) {
            x += space_width_ + share + (gap < std::llabs(remainder) ? (remainder > 0 ? 1 : -1) : 0);
            ++gap;
        } else {
            height = std::max(height, PlacePiece(piece, static_cast<int32_t>(x)));
            x += piece.width;
        }
        Consume(head_);
    }
    AddLinkArea(run_link, run_x, x);
    for (size_t i = first_area; i < page_->link_areas.size(); ++i) page_->link_areas[i].rect.y1 = y_ + height;
    const auto end_box = static_cast<uint32_t>(page_->boxes.size());
    if (end_box > first_box) page_->lines.push_back({y_, height, first_box, end_box});
    page_->right_edge = std::max<int64_t>(page_->right_edge, x);
    AdvanceY(height);
}

// Places one piece at x on the current line; answers its height.
int32_t HtmlViewRenderer::PlacePiece(const Piece& piece, int32_t x) {
    switch (piece.kind) {
        case PieceKind::kImage: {
            const BITMAP* picture = page_->images[piece.item].get();
            AddBox(HtmlBoxKind::kImage, x, picture->w, picture->h, piece.item, 0);
            return picture->h;
        }
        case PieceKind::kEmbed:
            AddBox(HtmlBoxKind::kEmbed, x, kHtmlEmbedSide, kHtmlEmbedSide, piece.item, 0);
            page_->embeds[piece.item].rect = {x, y_, x + kHtmlEmbedSide, y_ + kHtmlEmbedSide};
            return kHtmlEmbedSide;
        default:
            if (piece.width > 0) AddBox(HtmlBoxKind::kText, x, piece.width, font_height_, piece.item, piece.rgb);
            return font_height_ + settings_.leading;
    }
}

void HtmlViewRenderer::AddLinkArea(int32_t link, int64_t x0, int64_t x1) {
    if (link < 0 || x1 <= x0) return;
    page_->link_areas.push_back({{static_cast<int32_t>(x0), y_, static_cast<int32_t>(x1), y_}, link});
}

void HtmlViewRenderer::AddBox(HtmlBoxKind kind, int32_t x, int32_t w, int32_t h, uint32_t item, int32_t rgb) {
    page_->boxes.push_back({kind, x, y_, w, h, item, rgb});
}

// The page ends at its height limit however much more it holds.
void HtmlViewRenderer::AdvanceY(int64_t pixels) {
    y_ = static_cast<int32_t>(std::min<int64_t>(y_ + pixels, kMaxHtmlPageHeight));
}
