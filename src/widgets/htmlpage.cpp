/*
 * Draws a laid-out page onto an Allegro bitmap and answers what a view asks of it: which link area
 * holds a point, whether the hovered link changed, and where a scroll operation leaves the offset.
 * Drawing tiles the background over the clipped region, finds the first visible line by halving,
 * then draws each box of the visible lines by its kind. Embedded pages are drawn through
 * DrawHtmlPage again inside their own rectangles, and the caller's clipping is put back
 * afterwards.
 */
#include "widgets/htmlpage.h"

#include <algorithm>

#include "maf/pixels.h"

namespace {

constexpr int32_t kShadeDark = 0x000000;
constexpr int32_t kShadeLight = 0xFFFFFF;

// Splits 0xRRGGBB into its bytes for the target's depth; 0x3366CC gives red 0x33, green 0x66 and
// blue 0xCC.
int32_t Colour(const BITMAP* target, int32_t rgb) {
    return makecol_depth(bitmap_color_depth(const_cast<BITMAP*>(target)), (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF,
                         rgb & 0xFF);
}

struct Clip {
    int x0, y0, x1, y1;  // inclusive, as the library keeps it
};

Clip ClipOf(BITMAP* target) {
    Clip clip{};
    get_clip_rect(target, &clip.x0, &clip.y0, &clip.x1, &clip.y1);
    return clip;
}

// The first tile position at or before `clip_start` on the page's grid, and
// never before the page's own edge.
int32_t FirstTile(int32_t page_start, int32_t clip_start, int32_t side) {
    if (clip_start <= page_start) return page_start;
    // The division rounds down because clip_start is past page_start here: page_start 10,
    // clip_start 75 and side 32 give 10 + 2 * 32 = 74, the tile that covers 75.
    return page_start + (clip_start - page_start) / side * side;
}

void TileBackground(BITMAP* target, BITMAP* tile, int32_t left, int32_t top, const Clip& clip) {
    // A tile with no width or height would never advance the loops below.
    if (tile->w <= 0 || tile->h <= 0) return;
    for (int32_t y = FirstTile(top, clip.y0, tile->h); y <= clip.y1; y += tile->h)
        for (int32_t x = FirstTile(left, clip.x0, tile->w); x <= clip.x1; x += tile->w)
            blit(tile, target, 0, 0, x, y, tile->w, tile->h);
}

// A lowered frame: the soft-light blender darkens the top and left edges and
// lightens the bottom and right ones, whatever lies underneath.
void DrawShadedRule(BITMAP* target, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    const int32_t dark = Colour(target, kShadeDark), light = Colour(target, kShadeLight);
    SetSoftLightBlender();
    drawing_mode(DRAW_MODE_TRANS, nullptr, 0, 0);
    // Each pixel once: the blender would otherwise apply twice at corners.
    hline(target, x0, y0, x1, dark);
    // A single-row rule stops after its dark top line, and a single-column one after its left
    // line, so no pixel is blended twice.
    if (y1 > y0) {
        vline(target, x0, y0 + 1, y1, dark);
        if (x1 > x0) hline(target, x0 + 1, y1, x1, light);
        // The right edge stops one row above the bottom, which the bottom line already took.
        if (x1 > x0 && y1 - 1 > y0) vline(target, x1, y0 + 1, y1 - 1, light);
    }
    // Later boxes must not be drawn through the blender.
    solid_mode();
}

// A page that an embedded view has taken over draws itself.
void DrawEmbed(BITMAP* target, const HtmlEmbed& embed, int32_t left, int32_t top) {
    if (!embed.page) return;
    const Clip outer = ClipOf(target);
    // add_clip_rect narrows the current clip, and the HtmlRect's exclusive far edges become the
    // library's inclusive ones by subtracting 1.
    const int was_clipping = get_clip_state(target);
    add_clip_rect(target, left + embed.rect.x0, top + embed.rect.y0, left + embed.rect.x1 - 1,
                  top + embed.rect.y1 - 1);
    DrawHtmlPage(target, *embed.page, left + embed.rect.x0, top + embed.rect.y0);
    // Both the rectangle and the clipping state are put back so that the boxes drawn after this
    // one are not confined to the embedded rectangle.
    set_clip_rect(target, outer.x0, outer.y0, outer.x1, outer.y1);
    set_clip_state(target, was_clipping);
}

void DrawBox(BITMAP* target, const HtmlPage& page, const HtmlPageBox& box, int32_t left, int32_t top) {
    const int32_t x = left + box.x, y = top + box.y;
    switch (box.kind) {
        case HtmlBoxKind::kText:
            textout_ex(target, page.font, page.TextOf(box), x, y, Colour(target, box.rgb), -1);
            break;
        case HtmlBoxKind::kImage:
            draw_sprite(target, page.images[box.item].get(), x, y);
            break;
        case HtmlBoxKind::kRule:
            rectfill(target, x, y, x + box.w - 1, y + box.h - 1, Colour(target, box.rgb));
            break;
        case HtmlBoxKind::kShadedRule:
            DrawShadedRule(target, x, y, x + box.w - 1, y + box.h - 1);
            break;
        case HtmlBoxKind::kEmbed:
            DrawEmbed(target, page.embeds[box.item], left, top);
            break;
    }
}

}  // namespace

int32_t HtmlPage::LinkAreaAt(int32_t x, int32_t y) const {
    for (size_t i = 0; i < link_areas.size(); ++i)
        if (link_areas[i].rect.Contains(x, y)) return static_cast<int32_t>(i);
    return -1;
}

void DrawHtmlPage(BITMAP* target, const HtmlPage& page, int32_t left, int32_t top) {
    const Clip clip = ClipOf(target);
    // Inverted bounds mean that no pixel of the target can be drawn.
    if (clip.x1 < clip.x0 || clip.y1 < clip.y0) return;
    if (page.background) TileBackground(target, page.background.get(), left, top, clip);
    // Lines run down the page without overlapping, so their bottoms rise with
    // their tops and the first visible one can be found by halving.
    const auto first = std::partition_point(page.lines.begin(), page.lines.end(), [&](const HtmlLine& line) {
        // A line is skipped when its bottom is at or above the clip's top; with top -100, a line
        // at y 90 of height 8 ends at -2, above a clip starting at 0.
        return top + line.y + line.h <= clip.y0;
    });
    for (auto line = first; line != page.lines.end() && top + line->y <= clip.y1; ++line)
        for (uint32_t i = line->first_box; i < line->end_box; ++i) DrawBox(target, page, page.boxes[i], left, top);
}

bool HtmlHover::MoveTo(const HtmlPage& page, int32_t x, int32_t y) {
    // While the mouse stays in the area it was last found in, the link cannot change and the
    // search is skipped.
    if (area_ >= 0 && page.link_areas[area_].rect.Contains(x, y)) return false;
    area_ = page.LinkAreaAt(x, y);
    const int32_t link = area_ >= 0 ? page.link_areas[area_].link : -1;
    // Moving between two areas of the same link, such as the parts of a link broken over lines,
    // counts as no change.
    const bool changed = link != link_;
    link_ = link;
    return changed;
}

int32_t ScrollHtmlPage(HtmlScroll operation, int32_t offset, int32_t page_height, int32_t view_height) {
    // For a page of 500 rows in a view of 200, the last offset is 300; a page no taller than the
    // view gives 0.
    const int32_t last = std::max(0, page_height - view_height);
    int32_t wanted = offset;
    switch (operation) {
        case HtmlScroll::kUp:
            wanted = offset - kHtmlScrollStep;
            break;
        case HtmlScroll::kDown:
            wanted = offset + kHtmlScrollStep;
            break;
        case HtmlScroll::kPageUp:
            wanted = offset - view_height;
            break;
        case HtmlScroll::kPageDown:
            wanted = offset + view_height;
            break;
        case HtmlScroll::kHome:
            wanted = 0;
            break;
        case HtmlScroll::kEnd:
            wanted = last;
            break;
    }
    // Every operation ends clamped: from 296, kDown wants 304 and gets 300.
    return std::clamp(wanted, 0, last);
}
