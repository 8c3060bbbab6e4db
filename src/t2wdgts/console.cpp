#include "t2wdgts/console.h"

#include <algorithm>
#include <utility>

#include "support/slicer.h"
#include "widgets/surface.h"

namespace {

constexpr char kWrapDelimiters[] = " ";

}  // namespace

Console::Console() {
    SetStyle(kFrameRaised);
    SetBorderWidth(1);
    SetFill(true);
    SetFocusable(true);
}

// Console lines are never checked, so no marker is drawn, but the text keeps
// the room every list gives it.
int32_t Console::MarkerWidth() const {
    const BITMAP* marker = GetSkin(kSkinCheckMark);
    return marker ? marker->w : 0;
}

int32_t Console::UsableWidth() const {
    return GetWidth() - (MarkerWidth() + 2) - GetBorderWidth() - kScrollBarWidth - 4;
}

const char* Console::GetItem(int32_t index) const {
    return index >= 0 && index < GetCount() ? lines_[index].text.c_str() : nullptr;
}

int32_t Console::GetLineColour(int32_t index) const {
    return index >= 0 && index < GetCount() ? lines_[index].colour : -1;
}

void Console::AddText(const char* text, int32_t colour) {
    if (colour == -1) colour = GetColour(kColourText);
    std::vector<Line> added;
    for (SlicedLine& sliced : SliceText(text, UsableWidth(), kWrapDelimiters, GetFont()))
        added.push_back({std::move(sliced.text), colour});
    if (added.empty()) return;
    const int32_t k = static_cast<int32_t>(added.size());
    // Whether the line that was last before these was in sight.
    Append(std::move(added), [this, k] { return top_ + visible_lines_ - 1 >= GetCount() - k - 1; });
}

// An empty line keeps the view at the end whenever it is within a page of it.
void Console::AddEmptyLine() {
    Append({{std::string(), makecol(255, 255, 255)}},
           [this] { return top_ + visible_lines_ - 1 >= GetCount() - visible_lines_ - 1; });
}

template <class Follows>
void Console::Append(std::vector<Line> added, Follows follows) {
    lines_.insert(lines_.end(), std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
    TrimToMaxLines();
    if (follows()) End();
    Redraw();
}

void Console::SetMaxLines(int32_t n) {
    max_lines_ = std::max(n, 0);
    TrimToMaxLines();
}

// The top line moves up with the lines dropped above it, so a reader who
// scrolled back keeps seeing the same lines.
void Console::TrimToMaxLines() {
    if (GetCount() <= max_lines_) return;
    const int32_t dropped = GetCount() - max_lines_;
    lines_.erase(lines_.begin(), lines_.begin() + dropped);
    top_ = std::max(0, top_ - dropped);
    Redraw();
}

void Console::ScrollTo(int32_t top) {
    top_ = top;
    Redraw();
}

void Console::LineUp() {
    if (GetCount() > 0 && top_ >= 1) ScrollTo(top_ - 1);
}

void Console::LineDown() {
    if (GetCount() > 0 && top_ + visible_lines_ - 1 < GetCount() - 1) ScrollTo(top_ + 1);
}

void Console::PageUp() {
    if (GetCount() > 0 && top_ >= 1) ScrollTo(std::max(0, top_ - visible_lines_));
}

// The last page is always a full one.
void Console::PageDown() {
    const int32_t count = GetCount();
    if (count == 0 || top_ + visible_lines_ - 1 >= count) return;
    int32_t top = top_ + visible_lines_;
    if (top + visible_lines_ - 1 >= count) top = count - visible_lines_;
    ScrollTo(top);
}

void Console::Home() {
    if (GetCount() > 0) ScrollTo(0);
}

void Console::End() {
    const int32_t count = GetCount();
    if (count > 0 && top_ + visible_lines_ - 1 < count) ScrollTo(count - visible_lines_);
}

void Console::SetHeight(int32_t height) {
    visible_lines_ = std::max(1, height / kLineHeight);
    Widget::SetHeight(height);
}

int Console::Draw(int c) {
    Widget::Draw(c);
    BITMAP* s = GetSurface();
    if (!s) return D_O_K;
    FONT* f = GetFont();
    const int32_t border = GetBorderWidth();
    const int32_t x = MarkerWidth() + 2;
    const int32_t baseline = (kLineHeight - text_height(f)) / 2;
    SetSurfaceClip(s, border, border, GetWidth() - border - 1, GetHeight() - border - 1);
    for (int32_t row = 0; row < visible_lines_ && top_ + row < GetCount(); ++row) {
        const Line& line = lines_[top_ + row];
        textout_ex(s, f, line.text.c_str(), x, kLineHeight * row + border + baseline, line.colour, -1);
    }
    ResetSurfaceClip(s);
    return D_O_K;
}

int Console::OnChar(int c) {
    switch (c >> 8) {
        case KEY_HOME: Home(); break;
        case KEY_END: End(); break;
        case KEY_PGUP: PageUp(); break;
        case KEY_PGDN: PageDown(); break;
        case KEY_UP: LineUp(); break;
        case KEY_DOWN: LineDown(); break;
        default: return Widget::OnChar(c);
    }
    return D_USED_CHAR;
}

// One line per message, whatever the amount.
int Console::OnWheel(int c) {
    if (c > 0) LineUp();
    else LineDown();
    return D_O_K;
}

int Console::OnWantFocus(int c) { return GetCount() > 0 ? Widget::OnWantFocus(c) : D_O_K; }

void Console::Save(SaveStream& stream) {
    Persistent::Save(stream);
    stream.Save32Signed(max_lines_);
    stream.Save32Signed(GetCount());
    stream.Save32Signed(GetWidth());
    for (const Line& line : lines_) {
        stream.SaveString(line.text);
        stream.Save32Signed(line.colour);
    }
}

// Every stored line was wrapped when it was added, so it goes back as it is:
// wrapping it again would drop the empty ones.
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
    lines_ = std::move(lines);
    top_ = 0;
    TrimToMaxLines();
    End();
    Redraw();
}

std::unique_ptr<GameConsole> MakeConsole() { return std::make_unique<Console>(); }
