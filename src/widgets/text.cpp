/*
 * Text keeps the raw string in text_ and its wrapped form in lines_, one SlicedLine per display
 * row, which ListBox sees through GetCount and GetItem. Every change to the text or size calls
 * Rewrap, which slices the text again, decides whether the scroll bar shows and optionally goes
 * back to the top. Navigation only moves the top line, through ScrollTo, which clamps it to
 * LastTop. Draw clips to the text area and draws each visible line by the current alignment.
 */
#include "widgets/text.h"

#include <algorithm>

#include "widgets/surface.h"

Text::Text() { Rewrap(true); }

void Text::SetText(const char* text) {
    // A null pointer is taken as empty text.
    text_ = text ? text : "";
    Rewrap(true);
}

void Text::AppendText(const char* text) {
    if (text) text_ += text;
    // Passing false keeps the current top line and selection, so appended text does not jump the
    // view.
    Rewrap(false);
}

void Text::SetAlignment(int32_t alignment) {
    alignment_ = alignment;
    Redraw();
}

const char* Text::GetItem(int32_t index) const {
    return index >= 0 && index < GetCount() ? lines_[index].text.c_str() : nullptr;
}

void Text::SetWidth(int32_t width) {
    // The base takes the new size first, because Rewrap reads GetWidth and GetVisibleLines.
    ListBox::SetWidth(width);
    Rewrap(false);
}

void Text::SetHeight(int32_t height) {
    ListBox::SetHeight(height);
    Rewrap(false);
}

// Lines that do not fit are wrapped again narrower, by the room the scroll
// bar then takes.
void Text::Rewrap(bool from_top) {
    // Inner width, for example 100 wide with border 2 and margin 4 gives 100 - 4 - 8 = 88; on a
    // tiny widget this can reach zero or less and is passed on as is.
    const int32_t width = GetWidth() - 2 * GetBorderWidth() - 2 * margin_;
    wrap_width_ = width;
    lines_ = SliceText(text_.c_str(), wrap_width_, " ", GetFont());
    if (static_cast<int32_t>(lines_.size()) > GetVisibleLines()) {
        wrap_width_ = width - kScrollBarRoom;
        lines_ = SliceText(text_.c_str(), wrap_width_, " ", GetFont());
        ShowScrollBar();
    } else {
        HideScrollBar();
    }
    // After every Rewrap there is at least one line, so GetCount is never 0 and an empty text
    // shows one blank row.
    if (lines_.empty()) lines_.push_back(SlicedLine{"", 0});
    if (from_top) {
        SetTopLine(0);
        SetSelectionIndex(0);
    }
    ItemsChanged();
    Redraw();
}

// For example 12 lines with 5 visible gives 7; with fewer lines than rows it is 0, so the clamp in
// ScrollTo always has a valid range.
int32_t Text::LastTop() const { return std::max(0, GetCount() - GetVisibleLines()); }

void Text::ScrollTo(int32_t top) {
    SetTopLine(std::clamp(top, 0, LastTop()));
    FollowTop();
    Redraw();
}

void Text::Up() { ScrollTo(GetTop() - 1); }
void Text::Down() { ScrollTo(GetTop() + 1); }
void Text::PageUp() { ScrollTo(GetTop() - GetVisibleLines()); }
void Text::PageDown() { ScrollTo(GetTop() + GetVisibleLines()); }
void Text::Home() { ScrollTo(0); }
void Text::End() { ScrollTo(LastTop()); }

int Text::Draw(int c) {
    ListBox::Draw(c);
    BITMAP* s = GetSurface();
    if (!s) return D_O_K;
    const int32_t border = GetBorderWidth();
    SetSurfaceClip(s, border, border, TextRight() - 1, GetHeight() - border - 1);
    const int32_t colour = TextColour();
    for (int32_t row = 0; row < GetVisibleLines() && GetTop() + row < GetCount(); ++row) DrawLine(s, row, colour);
    ResetSurfaceClip(s);
    return D_O_K;
}

// Only lines that wrapping broke are justified; the last line of a
// paragraph stays ragged.
void Text::DrawLine(BITMAP* s, int32_t row, int32_t colour) {
    const SlicedLine& line = lines_[GetTop() + row];
    FONT* f = GetFont();
    const int32_t left = GetBorderWidth() + margin_, right = TextRight() - margin_;
    // Vertically centres the font in its row, e.g. border 2, row height 10, font 8, row 3 gives 2
    // + 30 + 1 = 33.
    const int32_t y = GetBorderWidth() + draw_line_height_ * row + (draw_line_height_ - text_height(f)) / 2;
    const int32_t width = text_length(f, line.text.c_str());
    switch (alignment_) {
        // For example left 6, right 94 and width 40 put the text at 30.
        case kAlignCentre: textout_ex(s, f, line.text.c_str(), (left + right - width) / 2, y, colour, -1); break;
        case kAlignLeft: textout_ex(s, f, line.text.c_str(), left, y, colour, -1); break;
        case kAlignRight: textout_ex(s, f, line.text.c_str(), right - width, y, colour, -1); break;
        case kAlignJustify:
            if (line.wrapped) textout_justify_ex(s, f, line.text.c_str(), left, right, y, right - left, colour, -1);
            else textout_ex(s, f, line.text.c_str(), left, y, colour, -1);
            break;
        default: break;
    }
}
