// A laid-out HTML page: where every word, picture, rule and embedded page
// sits and where its links are, in page coordinates (the page's top-left
// corner is 0, 0), and the drawing of any part of it.
//
// The page is laid out once; drawing only visits the lines that meet the
// target, so a long page costs no more per frame than a short one.
#pragma once

#include <allegro.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "html/htmlnode.h"

// x0 <= x < x1, y0 <= y < y1.
struct HtmlRect {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Contains(int32_t x, int32_t y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

enum class HtmlBoxKind : uint8_t {
    kText,
    kImage,
    kRule,        // a filled bar
    kShadedRule,  // a lowered frame drawn with the soft-light blender
    kEmbed,
};

struct HtmlPageBox {
    HtmlBoxKind kind = HtmlBoxKind::kText;
    int32_t x = 0, y = 0, w = 0, h = 0;
    // kText: offset of the NUL-terminated text in HtmlPage::text; kImage: index
    // in HtmlPage::images; kEmbed: index in HtmlPage::embeds.
    uint32_t item = 0;
    int32_t rgb = 0;  // 0xRRGGBB of a text or a filled bar
};

// One line of text, pictures and embedded pages, or one rule. Lines follow
// each other down the page and never overlap.
struct HtmlLine {
    int32_t y = 0, h = 0;
    uint32_t first_box = 0, end_box = 0;  // its boxes: [first_box, end_box)
};

struct BitmapDeleter {
    void operator()(BITMAP* bitmap) const { destroy_bitmap(bitmap); }
};
using BitmapPtr = std::unique_ptr<BITMAP, BitmapDeleter>;

// A link's area on one line; a link broken over lines has one area per line.
struct HtmlLinkArea {
    HtmlRect rect;
    int32_t link = -1;  // index in HtmlPage::links
};

struct HtmlPage;

// A page shown inside a page (OBJECT of type "text/html").
struct HtmlEmbed {
    HtmlRect rect;
    std::unique_ptr<HtmlPage> page;  // laid out at the embedded view's width; null once a view has it
};

struct HtmlPage {
    const FONT* font = nullptr;
    int32_t width = 0;       // the width it was laid out at
    int32_t height = 0;      // from the top to the end of the last line or rule
    int32_t right_edge = 0;  // the largest x that a line reached
    std::optional<std::string> title;
    std::string text;  // every text box's text, each ended by a NUL
    std::vector<HtmlPageBox> boxes;
    std::vector<HtmlLine> lines;
    std::vector<BitmapPtr> images;
    BitmapPtr background;  // tiled from the page's top-left corner
    std::vector<HtmlUrl> links;
    std::vector<HtmlLinkArea> link_areas;
    std::vector<HtmlEmbed> embeds;

    const char* TextOf(const HtmlPageBox& box) const { return text.c_str() + box.item; }
    // The first link area holding the point, or -1.
    int32_t LinkAreaAt(int32_t x, int32_t y) const;
};

// Draws the page with its top-left corner at (left, top) of the target,
// within the target's clipping rectangle; embedded pages are drawn from
// their own top inside their rectangles, unless a view has taken them over.
// Nothing clears the target first.
void DrawHtmlPage(BITMAP* target, const HtmlPage& page, int32_t left, int32_t top);

// The link under the mouse. The areas are searched again only when the
// mouse has left the area it was last found in.
class HtmlHover {
public:
    // Follows the mouse to a point of the page; true when the link under it
    // changed.
    bool MoveTo(const HtmlPage& page, int32_t x, int32_t y);
    void Forget() { *this = HtmlHover(); }
    int32_t link() const { return link_; }  // index in HtmlPage::links, or -1

private:
    int32_t area_ = -1;
    int32_t link_ = -1;
};

// The scrolling operations of a page view.
enum class HtmlScroll { kUp, kDown, kPageUp, kPageDown, kHome, kEnd };

// Lines scrolled by one step up or down.
constexpr int32_t kHtmlScrollStep = 8;

// The scroll offset after an operation, from 0 to the last offset that still
// fills the view (0 when the page is no taller than the view).
int32_t ScrollHtmlPage(HtmlScroll operation, int32_t offset, int32_t page_height, int32_t view_height);
