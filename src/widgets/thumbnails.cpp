#include "widgets/thumbnails.h"

#include <algorithm>

#include "support/textdraw.h"
#include "widgets/softlight.h"
#include "widgets/surface.h"

namespace {

// How far a tab's sides lean in on row y of a strip h high: one pixel
// every two rows, none on the bottom row.
int32_t Inset(int32_t h, int32_t y) { return (h - y) / 2; }

}  // namespace

Thumbnails::Thumbnails() {
    SetSize(80, 10);
    SetFocusable(true);
}

Thumbnails::~Thumbnails() {
    if (page_ && page_->GetThumbnails() == this) page_->DetachThumbnails();
    DestroyHitMap();
}

void Thumbnails::DestroyHitMap() {
    if (hit_map_) destroy_bitmap(hit_map_);
    hit_map_ = nullptr;
}

const char* Thumbnails::GetName(int32_t index) const {
    return index >= 0 && index < GetCount() ? names_[index].c_str() : nullptr;
}

int32_t Thumbnails::GetData(int32_t index) const { return index >= 0 && index < GetCount() ? data_[index] : 0; }

// Tabs share the strip's width and overlap by about a quarter of the
// minimum; the spacing spreads them so that the last ends at the right.
void Thumbnails::ComputeGeometry(bool bounded) {
    const int32_t count = GetCount();
    if (count == 0) return;
    const int32_t w = GetWidth();
    tab_width_ = std::max(min_tab_width_, (w + kOverlap * (count - 1)) / count);
    if (bounded) tab_width_ = std::min(tab_width_, max_tab_width_);
    top_width_ = tab_width_ - GetHeight();
    if (count > 1) spacing_ = (w - (top_width_ + tab_width_) / 2 - (tab_width_ - top_width_) / 2) / (count - 1) - 1;
}

void Thumbnails::Add(const char* name, int32_t data) {
    names_.push_back(name ? name : "");
    data_.push_back(data);
    ComputeGeometry(true);
    Redraw();
}

void Thumbnails::Remove(int32_t index) {
    if (index < 0 || index >= GetCount()) return;
    names_.erase(names_.begin() + index);
    data_.erase(data_.begin() + index);
    ComputeGeometry(false);
    if (index < current_) --current_;
    else if (index == current_ && index > 0) Select(index - 1);
    Redraw();
}

void Thumbnails::Select(int32_t index) {
    if (index < 0 || index >= GetCount()) return;
    current_ = index;
    Redraw();
    NotifyParent(kMsgTabSelected, EntryIndex());
}

void Thumbnails::SelectBeside(int32_t step) {
    const int32_t count = GetCount();
    Select(((current_ + step) % count + count) % count);
}

void Thumbnails::Attach(Widget* page) {
    if (Widget* previous = page_) {
        Detach();
        if (previous->GetThumbnails() == this) previous->DetachThumbnails();
    }
    page_ = page;
    SetHeight(GetHeight());
}

void Thumbnails::Detach() {
    if (!page_) return;
    page_ = nullptr;
    Widget::SetHeight(GetHeight() - 1);
}

void Thumbnails::SetHeight(int32_t height) { Widget::SetHeight(height + (page_ ? 1 : 0)); }

bool Thumbnails::HitTest(int32_t x, int32_t y) const {
    if (!IsEnabled()) return false;
    const int32_t row = y - GetY(), h = GetHeight();
    if (row < 0 || row >= h) return false;
    return x >= GetX() + h / 2 - row / 2 && x < GetX() + GetWidth() - h / 2 + row / 2;
}

int Thumbnails::OnStart(int c) {
    const int result = Widget::OnStart(c);
    DestroyHitMap();
    hit_map_ = create_bitmap_ex(8, GetWidth(), GetHeight());
    return result;
}

int Thumbnails::OnEnd(int c) {
    DestroyHitMap();
    return Widget::OnEnd(c);
}

// The map may be older than the strip's size: a point it does not cover,
// like any value that names no tab, is no tab.
int32_t Thumbnails::TabAt(int32_t x, int32_t y) const {
    if (!hit_map_) return -1;
    const int32_t tab = getpixel(hit_map_, x, y);
    return tab >= 0 && tab < GetCount() ? tab : -1;
}

int Thumbnails::OnLPress(int) {
    const int32_t tab = TabAt(gui_mouse_x() - GetX(), gui_mouse_y() - GetY());
    if (tab >= 0) Select(tab);
    return D_O_K;
}

int Thumbnails::OnChar(int c) {
    const int scancode = c >> 8;
    if (GetCount() == 0 || (scancode != KEY_LEFT && scancode != KEY_RIGHT)) return Widget::OnChar(c);
    SelectBeside(scancode == KEY_LEFT ? -1 : 1);
    return D_USED_CHAR;
}

int Thumbnails::OnKey(int c) {
    if (GetCount() > 0) SelectBeside(1);
    return Widget::OnKey(c);
}

// The tabs left of the current one from the left, those right of it from
// the right, and the current one last, on top of both neighbours.
int Thumbnails::Draw(int c) {
    const int32_t colour = TextColour();
    Widget::Draw(c);
    BITMAP* s = GetSurface();
    if (!s) return D_O_K;
    if (hit_map_) clear_to_color(hit_map_, kNoTab);
    const bool patterned = GetSkin(kSkinPattern) != nullptr;
    const int32_t count = GetCount();
    for (int32_t i = 0; i < std::min(current_, count); ++i) DrawTab(s, i, colour, patterned);
    for (int32_t i = count - 1; i > current_; --i) DrawTab(s, i, colour, patterned);
    if (current_ < count) DrawTab(s, current_, colour, patterned);
    DrawBottomLine(s, patterned);
    return D_O_K;
}

// The tabs behind the current one lie in its shade: darker over the
// pattern, in the dark edge colour without it.
void Thumbnails::DrawTab(BITMAP* s, int32_t index, int32_t colour, bool patterned) {
    const int32_t x0 = index * spacing_, h = GetHeight();
    const bool behind = index != current_;
    const int32_t plain = GetColour(behind ? kColourDarkEdge : kColourBackground);
    for (int32_t y = 0; y < h; ++y) {
        const int32_t left = x0 + Inset(h, y), right = x0 + tab_width_ - Inset(h, y);
        if (patterned) drawing_mode(DRAW_MODE_COPY_PATTERN, GetSkin(kSkinPattern), -GetX(), -GetY());
        hline(s, left, y, right, plain);
        solid_mode();
        if (hit_map_) hline(hit_map_, left, y, right, index);
    }
    if (patterned && behind && BeginSoftLight(s)) {
        const int32_t shade = makecol_depth(bitmap_color_depth(s), 80, 80, 80);
        for (int32_t y = 0; y < h; ++y) hline(s, x0 + Inset(h, y), y, x0 + tab_width_ - Inset(h, y), shade);
        solid_mode();
    }
    DrawTabEdges(s, x0, patterned);
    FONT* f = GetFont();
    const char* name = names_[index].c_str();
    const int32_t text_width = DrawHotkeyText(nullptr, f, name, 0, 0, 0);
    const int32_t inner_left = x0 + Inset(h, 0) + 1, inner_right = x0 + tab_width_ - Inset(h, 0) - 1;
    SetSurfaceClip(s, inner_left, 0, inner_right, h - 1);
    // A name too long for its tab shows its beginning, which reads, rather
    // than its middle.
    const int32_t centred = x0 + (tab_width_ - text_width) / 2;
    const int32_t text_x = centred < inner_left ? inner_left : centred;
    DrawHotkeyText(s, f, name, text_x, (h - text_height(f)) / 2, colour);
    ResetSurfaceClip(s);
}

// Light on the left slope and the top, dark on the right slope.
void Thumbnails::DrawTabEdges(BITMAP* s, int32_t x0, bool patterned) {
    const int depth = bitmap_color_depth(s);
    int32_t light = GetColour(kColourLightEdge), dark = GetColour(kColourDarkEdge);
    if (patterned && BeginSoftLight(s)) {
        light = makecol_depth(depth, 255, 255, 255);
        dark = makecol_depth(depth, 0, 0, 0);
    }
    const int32_t h = GetHeight();
    for (int32_t y = 0; y < h; ++y) {
        putpixel(s, x0 + Inset(h, y), y, light);
        putpixel(s, x0 + tab_width_ - Inset(h, y), y, dark);
    }
    hline(s, x0 + Inset(h, 0) + 1, 0, x0 + tab_width_ - Inset(h, 0) - 1, light);
    solid_mode();
}

// The strip's bottom row: the page's top edge while a page is attached,
// open under the current tab so that the tab and the page are one.
void Thumbnails::DrawBottomLine(BITMAP* s, bool patterned) {
    const int depth = bitmap_color_depth(s);
    int32_t colour = page_ ? GetColour(kColourLightEdge) : GetColour(kColourDarkEdge);
    if (patterned && BeginSoftLight(s)) colour = makecol_depth(depth, page_ ? 255 : 0, page_ ? 255 : 0, page_ ? 255 : 0);
    const int32_t y = GetHeight() - 1;
    if (current_ < GetCount()) {
        const int32_t x0 = current_ * spacing_;
        hline(s, 0, y, x0, colour);
        hline(s, x0 + tab_width_, y, GetWidth() - 1, colour);
    } else {
        hline(s, 0, y, GetWidth() - 1, colour);
    }
    solid_mode();
}
