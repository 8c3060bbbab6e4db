/*
 * ScrollBar keeps a position inside a minimum..maximum range and maps it to a thumb on a pixel
 * track, and back again. Presses, drags, keys, the wheel and the arrow buttons' messages all end
 * in MoveTo or a step, which call SetPosition; SetPosition redraws and tells the parent. A press
 * on the track starts a drag. OnIdle then follows the drag through Drag until the left button is
 * found up. The two arrow buttons are child widgets made in the constructor and placed again on
 * every UpdateLayout.
 */
#include "widgets/scrollbar.h"

#include <algorithm>

#include "support/textdraw.h"
#include "widgets/button.h"
#include "widgets/dialog.h"
#include "widgets/softlight.h"

namespace {

// Bit 0 of gui_mouse_b is the left button.
bool LeftButtonDown() { return (gui_mouse_b() & 1) != 0; }

}  // namespace

ScrollBar::ScrollBar(bool no_arrows, bool translucent_thumb)
    : translucent_thumb_(translucent_thumb), arrow_size_(no_arrows ? 0 : kArrowSize) {
    SetFocusable(true);
    SetFocusHighlight(true);
    if (!no_arrows) {
        increment_button_ = MakeArrowButton(+1);
        decrement_button_ = MakeArrowButton(-1);
    }
    // Places the arrow buttons at once, before any draw.
    UpdateLayout();
}

ScrollBar::~ScrollBar() {
    // With auto-delete set, the buttons are not deleted here.
    if (IsAutoDelete()) return;
    delete increment_button_;
    delete decrement_button_;
}

PushButton* ScrollBar::MakeArrowButton(int32_t value) {
    auto* button = new PushButton(nullptr, nullptr);
    button->SetBorderWidth(0);
    // OnMessage steps forward on 1 and back on -1, the values given here.
    button->SetAutoRepeat(value, kArrowDelay, kArrowInterval);
    AddChild(button);
    return button;
}

void ScrollBar::SetPosition(int32_t position) {
    // Not clamped, and the parent is told even when the position is unchanged.
    position_ = position;
    Redraw();
    NotifyParent(kMsgScrollBarMoved, EntryIndex());
}

void ScrollBar::SetRange(int32_t minimum, int32_t maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
    Redraw();
}

void ScrollBar::SetPage(int32_t page) {
    page_ = page;
    Redraw();
}

void ScrollBar::SetInverted(bool inverted) {
    inverted_ = inverted;
    Redraw();
}

// For the range 0..99 with page 10 the answer is 90; a page larger than the range gives the
// minimum.
int32_t ScrollBar::LastPosition() const { return std::max(minimum_, maximum_ - page_ + 1); }

int32_t ScrollBar::ClampToValid(int64_t position) const {
    // Widened to 64 bits so that position plus a wheel delta cannot overflow.
    return static_cast<int32_t>(std::clamp<int64_t>(position, minimum_, LastPosition()));
}

void ScrollBar::MoveTo(int32_t position) {
    if (position != position_) SetPosition(position);
}

void ScrollBar::StepForward() {
    const int32_t next = position_ + (inverted_ ? -1 : 1);
    if (next >= minimum_ && next <= LastPosition()) SetPosition(next);
}

void ScrollBar::StepBack() {
    const int32_t next = position_ + (inverted_ ? 1 : -1);
    if (next >= minimum_ && next <= LastPosition()) SetPosition(next);
}

int32_t ScrollBar::TrackLength() const { return (IsVertical() ? GetHeight() : GetWidth()) - 2 * arrow_size_; }

// A range of no positions counts as one, so that nothing divides by zero.
ThumbSpan ScrollBar::Thumb() const {
    const int64_t track = TrackLength();
    // {0,-1} is an empty span, which DrawThumb skips.
    if (track <= 0) return {0, -1};
    const int64_t range = std::max<int64_t>(1, int64_t{maximum_} - minimum_ + 1);
    // Example: track 100, range 0..99, page 10 gives length 10, and position 95 gives start 95,
    // pulled back to 90 so the thumb stays on the track.
    const int64_t length = std::min<int64_t>(std::max<int64_t>(page_ * track / range, kMinimumThumb), track);
    int64_t start = std::max<int64_t>(0, (int64_t{position_} - minimum_) * track / range);
    start = std::min(start, track - length);
    return {static_cast<int32_t>(start), static_cast<int32_t>(start + length - 1)};
}

int32_t ScrollBar::MouseOffset() const {
    // Measured from the far end when inverted, so offsets always grow toward the maximum.
    if (IsVertical()) return inverted_ ? GetY() + GetHeight() - 1 - gui_mouse_y() : gui_mouse_y() - GetY();
    return inverted_ ? GetX() + GetWidth() - 1 - gui_mouse_x() : gui_mouse_x() - GetX();
}

void ScrollBar::UpdateLayout() {
    if (increment_button_ && decrement_button_) PlaceArrowButtons();
    Widget::UpdateLayout();
}

// Square buttons at the two ends, as wide as the bar is thick.
void ScrollBar::PlaceArrowButtons() {
    const int32_t x = GetX(), y = GetY(), w = GetWidth(), h = GetHeight();
    if (IsVertical()) {
        decrement_button_->SetImages(GetSkin(kSkinArrowUp), GetSkin(kSkinArrowUpPressed), false);
        increment_button_->SetImages(GetSkin(kSkinArrowDown), GetSkin(kSkinArrowDownPressed), false);
        decrement_button_->SetGeometry(x, y, w, w);
        increment_button_->SetGeometry(x, y + h - w, w, w);
    } else {
        decrement_button_->SetImages(GetSkin(kSkinArrowLeft), GetSkin(kSkinArrowLeftPressed), false);
        increment_button_->SetImages(GetSkin(kSkinArrowRight), GetSkin(kSkinArrowRightPressed), false);
        decrement_button_->SetGeometry(x, y, h, h);
        increment_button_->SetGeometry(x + w - h, y, h, h);
    }
}

// A track shorter than a pixel has nowhere to press.
int ScrollBar::OnLPress(int) {
    const int32_t track = TrackLength();
    if (!IsEnabled() || track <= 0) return D_O_K;
    const int32_t offset = MouseOffset();
    // Turns the bar offset into a track offset by skipping the first arrow button.
    const int32_t on_track = offset - arrow_size_;
    if (on_track < 0 || on_track >= track) return D_O_K;
    dragging_ = true;
    const ThumbSpan thumb = Thumb();
    // A press off the thumb jumps in proportion: on_track 50 of 100 in range 0..99 gives position
    // 49.
    if (on_track < thumb.start || on_track > thumb.end)
        MoveTo(ClampToValid(minimum_ + int64_t{on_track} * (int64_t{maximum_} - minimum_) / track));
    // Recorded after any jump, so the drag moves on from the new position.
    drag_start_offset_ = offset;
    drag_start_position_ = position_;
    return D_O_K;
}

int ScrollBar::OnLRelease(int) {
    dragging_ = false;
    Redraw();
    return D_O_K;
}

int ScrollBar::OnIdle(int c) {
    // The drag is polled each idle call rather than driven by mouse events.
    if (dragging_) Drag();
    return Widget::OnIdle(c);
}

// The thumb follows the mouse from where the drag began; the release may
// reach another widget, so a button found up ends the drag.
void ScrollBar::Drag() {
    if (!LeftButtonDown()) {
        dragging_ = false;
        Redraw();
        return;
    }
    const int32_t track = TrackLength();
    if (track <= 0) return;
    const int64_t range = int64_t{maximum_} - minimum_ + 1;
    // The position moves by range times the mouse's travel over the track length: range 100 on a
    // 100-pixel track moves 20 positions for 20 pixels.
    MoveTo(ClampToValid(range * (MouseOffset() - drag_start_offset_) / track + drag_start_position_));
}

int ScrollBar::OnChar(int c) {
    // The scancode is in the high byte of c.
    const int scancode = c >> 8;
    const int back = IsVertical() ? KEY_UP : KEY_LEFT;
    const int forward = IsVertical() ? KEY_DOWN : KEY_RIGHT;
    if (scancode == back) StepBack();
    else if (scancode == forward) StepForward();
    else return Widget::OnChar(c);
    // The arrow key is consumed even when the step was out of range and did nothing.
    return D_USED_CHAR;
}

// The wheel stops at the last position that shows a whole page.
int ScrollBar::OnWheel(int c) {
    MoveTo(ClampToValid(int64_t{position_} + c));
    return D_O_K;
}

int ScrollBar::OnMessage(int msg, int c) {
    if (msg != kMsgButtonActivated) return Widget::OnMessage(msg, c);
    // c carries the arrow button's value.
    if (c == 1) StepForward();
    else if (c == -1) StepBack();
    return D_O_K;
}

int ScrollBar::Draw(int c) {
    Widget::Draw(c);
    BITMAP* s = GetSurface();
    if (!s) return D_O_K;
    // Without the pattern nothing else clears the track under a moved thumb.
    if (!GetSkin(kSkinPattern) && GetStyle() == kFrameNone)
        rectfill(s, 0, 0, GetWidth() - 1, GetHeight() - 1, GetColour(kColourBackground));
    DrawThumb(s);
    // The buttons are drawn after the thumb, so they lie over the bar's surface.
    if (Dialog* owner = GetOwner()) {
        for (PushButton* button : {decrement_button_, increment_button_})
            if (button) owner->SendMessage(button, MSG_DRAW, 0);
    }
    return D_O_K;
}

// A bevelled box across the bar, one pixel in from its sides, with a grip
// of dots in its middle.
void ScrollBar::DrawThumb(BITMAP* s) {
    const ThumbSpan thumb = Thumb();
    if (thumb.end < thumb.start) return;
    const int32_t track = TrackLength();
    // When inverted the span is mirrored: thumb 0..9 on a 100-pixel track is drawn from 90 to 99,
    // one pixel inside at each end.
    const int32_t first = (inverted_ ? track - (thumb.end + 1) : thumb.start) + arrow_size_ + 1;
    const int32_t last = (inverted_ ? track - (thumb.start + 1) : thumb.end) + arrow_size_ - 1;
    const int depth = bitmap_color_depth(s);
    int32_t light = GetColour(kColourLightEdge), dark = GetColour(kColourDarkEdge);
    int32_t fill = GetColour(kColourBackground);
    // The translucent look is used only when BeginSoftLight succeeds; its edges are pure white and
    // black.
    const bool translucent = translucent_thumb_ && BeginSoftLight(s);
    if (translucent) {
        light = makecol_depth(depth, 255, 255, 255);
        dark = makecol_depth(depth, 0, 0, 0);
        fill = -1;
    }
    const int32_t across = (IsVertical() ? GetWidth() : GetHeight()) - 2;
    if (IsVertical()) DrawBevelBox(s, 1, first, across, last, fill, light, dark, 1);
    else DrawBevelBox(s, first, 1, last, across, fill, light, dark, 1);
    // Returns to solid drawing before the grip's pixels are put.
    solid_mode();
    // The grip needs a thumb at least seven pixels long.
    if (last - first >= 6) {
        const int32_t middle = (first + last) / 2, centre = (across + 1) / 2;
        if (IsVertical()) DrawGrip(s, centre, middle);
        else DrawGrip(s, middle, centre);
    }
}

void ScrollBar::DrawGrip(BITMAP* s, int32_t x, int32_t y) {
    const int depth = bitmap_color_depth(s);
    // One shade for each row of dots along the thumb.
    const int32_t shades[3] = {makecol_depth(depth, 255, 185, 0), makecol_depth(depth, 255, 235, 0),
                               makecol_depth(depth, 255, 215, 0)};
    // A 3 by 3 grid of dots two pixels apart, covering offsets -2 to +2 around (x, y).
    for (int32_t along = 0; along < 3; ++along)
        for (int32_t side = -1; side <= 1; ++side) {
            const int32_t dx = IsVertical() ? 2 * side : 2 * (along - 1);
            const int32_t dy = IsVertical() ? 2 * (along - 1) : 2 * side;
            putpixel(s, x + dx, y + dy, shades[along]);
        }
}
