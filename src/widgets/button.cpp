/*
 * A push button built on Label: a left press or a key shows it sunken, and activation calls the
 * callback or, without one, notifies the parent with the value, closing the dialog when its entry
 * carries D_EXIT. The setters pick when activation comes: on release with notify, at the press and
 * then repeatedly while held with auto-repeat, or never on a key with no action. held_ marks a
 * mouse press in progress and key_pressed_ a key press, which idle lets up after
 * key_release_delay_ retraces; every time is read from retrace_count.
 */
#include "widgets/button.h"

#include <utility>

namespace {

bool LeftButtonDown() { return (gui_mouse_b() & 1) != 0; }

}  // namespace

PushButton::PushButton(const char* text) : Label(text) {
    SetStyle(kFrameRaised);
    SetBorderWidth(2);
    SetFocusable(true);
}

// The same picture for both states.
PushButton::PushButton(BITMAP* bitmap) : PushButton(bitmap, bitmap) {}

PushButton::PushButton(BITMAP* normal, BITMAP* pressed)
    : Label(normal), normal_image_(normal), pressed_image_(pressed) {
    SetStyle(kFrameRaised);
    SetBorderWidth(2);
    SetFocusable(true);
}

void PushButton::SetNotify(int32_t value) {
    value_ = value;
    notify_ = true;
    no_action_ = false;
}

void PushButton::SetAutoRepeat(int32_t value, int32_t delay, int32_t interval) {
    value_ = value;
    repeat_delay_ = delay;
    repeat_interval_ = interval;
    notify_ = false;
    no_action_ = false;
}

void PushButton::SetCallback(Callback callback, int32_t value) {
    callback_ = std::move(callback);
    value_ = value;
    notify_ = true;
    no_action_ = false;
}

void PushButton::SetNoAction() {
    notify_ = false;
    no_action_ = true;
}

void PushButton::SetImages(BITMAP* normal, BITMAP* pressed, bool stretch) {
    normal_image_ = normal;
    pressed_image_ = pressed;
    // The picture shown follows the current state at once.
    SetBitmap(down_ ? pressed : normal, stretch);
}

void PushButton::ShowDown() {
    down_ = true;
    SetStyle(kFrameSunken);
    if (pressed_image_) SetBitmap(pressed_image_, IsStretched());
    Redraw();
}

void PushButton::ShowUp() {
    down_ = false;
    SetStyle(kFrameRaised);
    if (normal_image_) SetBitmap(normal_image_, IsStretched());
    Redraw();
}

int PushButton::Activate() {
    last_time_ = retrace_count;
    ++repeat_count_;
    // A callback takes precedence over notifying the parent.
    if (callback_) callback_(value_);
    else NotifyParent(kMsgButtonActivated, value_);
    Redraw();
    const DIALOG* entry = GetEntry();
    return entry && (entry->flags & D_EXIT) ? D_CLOSE : D_O_K;
}

int PushButton::OnLPress(int) {
    if (!IsEnabled()) return D_O_K;
    // Nonzero held_ lets OnGotMouse and OnLostMouse show the button down or up as the pointer
    // comes back or leaves.
    held_ = -1;
    ShowDown();
    key_pressed_ = false;
    // Reset so that the press's own activation makes the count 1, which RepeatWhileHeld reads as
    // waiting the delay.
    repeat_count_ = 0;
    return IsAutoRepeat() ? Activate() : D_O_K;
}

// A button the mouse left while held is shown up, and its release does
// nothing.
int PushButton::OnLRelease(int) {
    held_ = 0;
    // down_ is false when the pointer left while held and OnLostMouse showed the button up.
    if (!down_) return D_O_K;
    ShowUp();
    key_pressed_ = false;
    return notify_ ? Activate() : D_O_K;
}

// The key shows the button down; idle lets it up and activates it a little
// later, so that the press is seen.
int PushButton::OnKey(int) {
    held_ = -1;
    ShowDown();
    key_pressed_ = true;
    last_time_ = retrace_count;
    return D_USED_CHAR;
}

int PushButton::OnGotMouse(int) {
    if (key_pressed_) return D_O_K;
    // A release that happened outside the button leaves held_ set; it is cleared here.
    if (!LeftButtonDown()) held_ = 0;
    if (held_) ShowDown();
    return D_O_K;
}

int PushButton::OnLostMouse(int) {
    if (!key_pressed_ && held_) ShowUp();
    return D_O_K;
}

int PushButton::OnIdle(int c) {
    int result = D_O_K;
    if (!key_pressed_) {
        if (!down_ && !LeftButtonDown()) held_ = 0;
        if (IsAutoRepeat()) result = RepeatWhileHeld();
    } else if (held_) {
        result = ReleaseKeyPress();
    }
    return result | Widget::OnIdle(c);
}

// The first repeat waits the delay after the press's activation, later ones
// the interval.
int PushButton::RepeatWhileHeld() {
    if (!held_ || !HitTest(gui_mouse_x(), gui_mouse_y())) return D_O_K;
    // E.g. delay 30, interval 5: the press activates at t (count 1), the next comes at t+30 (count
    // 2), then one every 5 retraces.
    const int32_t wait = repeat_count_ == 1 ? repeat_delay_ : repeat_interval_;
    return retrace_count - last_time_ >= wait ? Activate() : D_O_K;
}

int PushButton::ReleaseKeyPress() {
    // Retraces since the key press; until the delay passes the button stays down, so the press is
    // seen.
    if (retrace_count - last_time_ < key_release_delay_) return D_O_K;
    key_pressed_ = false;
    held_ = 0;
    if (down_) ShowUp();
    // A key activates whatever notify_ says; only SetNoAction keeps it from acting.
    return no_action_ ? D_O_K : Activate();
}
