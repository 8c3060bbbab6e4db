#include "t2wdgts/console.h"

#include <algorithm>
#include <utility>

#include "support/slicer.h"
#include "widgets/surface.h"

namespace {

constexpr char kWrapDelimiters[] = " ";

}  // namespace

int32_t Console::MarkerWidth() const {
    const BITMAP* marker = GetSkin(kSkinCheckMark);
    return marker ? marker->w : 0;
}

int32_t Console::UsableWidth() const {
    return GetWidth() - (MarkerWidth() + 2) - GetBorderWidth() - kScrollBarWidth - 4;
}

int32_t Console::GetLineColour(int32_t index) const {
    return index >= 0 && index < GetCount() ? colours_[index] : -1;
}

void Console::AddText(const char* text, int32_t colour) {
    if (colour == -1) colour = GetColour(kColourText);
    std::vector<Line> added;
    for (SlicedLine& sliced : SliceText(text, UsableWidth(), kWrapDelimiters, GetFont()))
        added.push_back({std::move(sliced.text), colour});
    if (added.empty()) return;
    const int32_t k = static_cast<int32_t>(added.size());
    // Whether the line that was last before these was in sight.
    Append(added, [this, k] { return GetTop() + GetVisibleLines() - 1 >= GetCount() - k - 1; });
}

// An empty line keeps the view at the end whenever it is within a page of it.
void Console::AddEmptyLine() {
    Append({{std::string(), makecol(255, 255, 255)}},
           [this] { return GetTop() + GetVisibleLines() - 1 >= GetCount() - GetVisibleLines() - 1; });
}

template <class Follows>
void Console::Append(const std::vector<Line>& added, Follows follows) {
    for (const Line& line : added) {
        colours_.push_back(line.colour);
        AddItem(line.text.c_str(), 0);
    }
    TrimToMaxLines();
    if (follows()) End();
    ItemsChanged();
    Redraw();
}

void Console::SetMaxLines(int32_t n) {
    max_lines_ = std::max(n, 0);
    TrimToMaxLines();
}

// Removing the first line moves the top line up with it, so a reader who
// scrolled back keeps seeing the same lines.
void Console::TrimToMaxLines() {
    if (GetCount() <= max_lines_) return;
    colours_.erase(colours_.begin(), colours_.begin() + (GetCount() - max_lines_));
    while (GetCount() > max_lines_) RemoveItem(0);
    Redraw();
}

void Console::ScrollTo(int32_t top) {
    SetTopLine(top);
    FollowTop();
    Redraw();
}

void Console::Up() {
    if (GetCount() > 0 && GetTop() >= 1) ScrollTo(GetTop() - 1);
}

void Console::Down() {
    if (GetCount() > 0 && GetTop() + GetVisibleLines() - 1 < GetCount() - 1) ScrollTo(GetTop() + 1);
}

void Console::PageUp() {
    if (GetCount() > 0 && GetTop() >= 1) ScrollTo(std::max(0, GetTop() - GetVisibleLines()));
}

// The last page is always a full one.
void Console::PageDown() {
    const int32_t count = GetCount();
    const int32_t page = GetVisibleLines();
    if (count == 0 || GetTop() + page - 1 >= count) return;
    int32_t top = GetTop() + page;
    if (top + page - 1 >= count) top = count - page;
    ScrollTo(top);
}

void Console::Home() {
    if (GetCount() > 0) ScrollTo(0);
}

void Console::End() {
    const int32_t count = GetCount();
    if (count > 0 && GetTop() + GetVisibleLines() - 1 < count) ScrollTo(count - GetVisibleLines());
}

// The list's frame, background and scroll bar, then each shown line in its
// own colour, after the marker when the line is checked.
int Console::Draw(int c) {
    ListBox::Draw(c);
    BITMAP* s = GetSurface();
    if (!s) return D_O_K;
    FONT* f = GetFont();
    BITMAP* marker = GetSkin(kSkinCheckMark);
    const int32_t border = GetBorderWidth();
    const int32_t line_height = GetLineHeight();
    const int32_t x = MarkerWidth() + 2;
    SetSurfaceClip(s, border, border, TextRight() - 1, GetHeight() - border - 1);
    for (int32_t row = 0; row < GetVisibleLines() && GetTop() + row < GetCount(); ++row) {
        const int32_t index = GetTop() + row;
        const int32_t y = line_height * row + border;
        if (marker && IsChecked(index)) draw_sprite(s, marker, border + 2, y + (line_height - marker->h) / 2);
        textout_ex(s, f, GetItem(index), x, y + (line_height - text_height(f)) / 2, colours_[index], -1);
    }
    ResetSurfaceClip(s);
    return D_O_K;
}

void Console::Save(SaveStream& stream) {
    Persistent::Save(stream);
    stream.Save32Signed(max_lines_);
    stream.Save32Signed(GetCount());
    stream.Save32Signed(GetWidth());
    for (int32_t i = 0; i < GetCount(); ++i) {
        stream.SaveString(GetItem(i));
        stream.Save32Signed(colours_[i]);
    }
}

// Every stored line was wrapped when it was added, so it goes back as it is:
// wrapping it again would drop the empty ones. Only the lines the maximum
// keeps are added.
void Console::Load(LoadStream& stream) {
    Persistent::Load(stream);
    const int32_t max_lines = stream.Load32Signed();
    const uint32_t count = stream.Load32();
    const int32_t width = stream.Load32Signed();
    if (max_lines < 0 || width < 0 || width > kMaxSavedWidth) stream.Fail();
    // Each line takes bytes of the stream, so a count larger than the data
    // ends with the stream.
    std::vector<Line> lines;
    for (uint32_t i = 0; i < count && stream.ok(); ++i) {
        std::string text = stream.LoadString();
        const int32_t colour = stream.Load32Signed();
        lines.push_back({std::move(text), colour});
    }
    if (!stream.ok()) return;
    max_lines_ = max_lines;
    SetWidth(width);
    UpdateLayout();
    Clear();
    colours_.clear();
    const size_t kept = std::min(lines.size(), static_cast<size_t>(max_lines));
    for (auto line = lines.end() - static_cast<std::ptrdiff_t>(kept); line != lines.end(); ++line) {
        colours_.push_back(line->colour);
        AddItem(line->text.c_str(), 0);
    }
    End();
    Redraw();
}

std::unique_ptr<GameConsole> MakeConsole() { return std::make_unique<Console>(); }
