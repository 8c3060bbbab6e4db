// Lays an HTML page out at a given width with the program's font: words
// wrapped into lines with four alignments and justification, preformatted
// text, indented quotations, rules, pictures, links and embedded pages.
//
// The renderer receives the page as HtmlDocument::Render walks it and builds
// an HtmlPage; nothing is drawn until the page is.
#pragma once

#include <allegro.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "html/html.h"
#include "widgets/htmlpage.h"

// Side of an embedded view, in pixels.
constexpr int32_t kHtmlEmbedSide = 256;
// Embedded pages may hold embedded pages this many levels deep, and a page
// holds at most this many in all, however they nest; a page that embeds
// itself stops there. Further embedded pages are left out.
constexpr int32_t kMaxHtmlEmbedDepth = 4;
constexpr int32_t kMaxHtmlEmbeds = 16;
// Rules are at most this thick; a thicker SIZE draws this thick.
constexpr int32_t kMaxHtmlRuleSize = 256;
// Nothing is laid out below this many pixels from the top of a page.
constexpr int32_t kMaxHtmlPageHeight = 1 << 22;

struct HtmlLayoutSettings {
    const FONT* font = nullptr;
    int32_t width = 0;        // the page's width
    int32_t embed_width = 0;  // an embedded page's width: its view's width less its scroll bar
    int32_t leading = 0;      // blank rows under every line that holds text
};

// How many more pages may be embedded. Shared by a page and every page it
// embeds.
struct HtmlEmbedBudget {
    int32_t depth = 0;  // of the page being laid out; the top page is 0
    int32_t* remaining = nullptr;
};

// A page laid out at settings.width; `depth` is how deep the page itself is
// embedded (0 for a page of its own).
std::unique_ptr<HtmlPage> LayoutHtmlPage(const HtmlDocument& document, const HtmlLayoutSettings& settings,
                                         int32_t depth = 0);

class HtmlViewRenderer : public HtmlRenderer {
public:
    HtmlViewRenderer(const HtmlLayoutSettings& settings, HtmlEmbedBudget budget);
    // Ends the last line and hands the page over.
    std::unique_ptr<HtmlPage> Finish();

    void SetBackground(const char* image) override;
    void SetBackgroundColor(int32_t r, int32_t g, int32_t b) override;
    void SetTextColor(int32_t r, int32_t g, int32_t b) override;
    void SetLinkColor(int32_t r, int32_t g, int32_t b) override;
    void SetVisitedLinkColor(int32_t r, int32_t g, int32_t b) override;
    void SetActiveLinkColor(int32_t r, int32_t g, int32_t b) override;
    void SetTitle(const char* text) override;
    void AddText(const char* text) override;
    void LineBreak() override;
    void HorizontalRule(int32_t align, int32_t unit, int32_t width, int32_t size, int32_t shade) override;
    void SetAlignment(int32_t align) override;
    void Image(const char* source, const char* alternative) override;
    void Object(const char* url) override;
    void BeginFont() override;
    void EndFont() override;
    void BeginPre() override;
    void EndPre() override;
    void BeginLink(const char* name, int32_t url_kind, const char* url) override;
    void EndLink() override;
    void BeginHeading(int32_t level) override;
    void EndHeading(int32_t level) override;
    void BeginParagraph() override;
    void EndParagraph() override;
    void BeginBlockquote() override;
    void EndBlockquote() override;
    void BeginAddress() override;
    void EndAddress() override;

private:
    struct Style {
        HtmlColor background, text{252, 252, 124}, link, visited_link, active_link;
        int32_t align = kHtmlAlignLeft;
        int32_t link_index = -1;
        bool preformatted = false;
        int32_t left_indent = 0, right_indent = 0;
    };
    enum class PieceKind : uint8_t { kSpace, kWord, kPreLine, kImage, kEmbed };
    // A word, a space between words, a line of preformatted text (which
    // always starts a line of its own), a picture or an embedded page.
    struct Piece {
        PieceKind kind = PieceKind::kWord;
        int32_t width = 0;
        uint32_t item = 0;  // as HtmlPageBox::item
        int32_t rgb = 0;
        int32_t link = -1;
    };
    // The pieces of the next line.
    struct LineFill {
        size_t end = 0;  // one past its last piece
        int32_t groups = 0;
        int64_t used = 0;  // the groups' widths and one space after each
    };

    Style& style() { return styles_.back(); }
    void Push();
    void Pop();
    void AddWords(const char* text);
    void AddPreformatted(const char* text);
    void AddPreSegment(const char* begin, const char* end, bool ends_line);
    void AddSpaceIfSeen();
    void AddPiece(PieceKind kind, int32_t width, uint32_t item);
    uint32_t KeepText(const char* begin, const char* end);
    std::unique_ptr<HtmlPage> LayoutEmbedded(const char* url);
    void Flush(bool force);
    void Consume(size_t index);
    LineFill FillLine() const;
    bool Closes(const LineFill& fill) const;
    int64_t LineStart(const LineFill& fill) const;
    void EmitLine(const LineFill& fill, bool more_follow);
    int32_t PlacePiece(const Piece& piece, int32_t x);
    void AddLinkArea(int32_t link, int64_t x0, int64_t x1);
    void AddBox(HtmlBoxKind kind, int32_t x, int32_t w, int32_t h, uint32_t item, int32_t rgb);
    void AdvanceY(int64_t pixels);
    bool PageFull() const { return y_ >= kMaxHtmlPageHeight; }
    int32_t UsableWidth() const;

    HtmlLayoutSettings settings_;
    HtmlEmbedBudget budget_;
    std::unique_ptr<HtmlPage> page_;
    int32_t font_height_ = 0;
    int32_t space_width_ = 0;
    int32_t y_ = 0;
    std::vector<Style> styles_;
    std::vector<Piece> pending_;
    size_t head_ = 0;            // pending_[head_] is the first piece not yet laid out
    int64_t pending_width_ = 0;  // of the pieces from head_ on
    int32_t pending_pre_lines_ = 0;
    int32_t pending_align_ = kHtmlAlignLeft;
    bool space_seen_ = false;     // white space since the last word
    bool pre_line_open_ = false;  // preformatted text ended without a line end
};
