#include "support/inputlatch.h"

#include <allegro.h>

#include <chrono>
#include <deque>
#include <mutex>

namespace InputLatch {
namespace {

// A few seconds of clicks and keys; older ones are dropped when nothing
// reads them (no dialog updating, a loading screen).
constexpr size_t kMaxLatched = 64;

struct LatchedKey {
    int scancode;
    int shifts;
};

std::mutex latch_mutex;
std::deque<int> button_changes;  // the button state after each change
std::deque<LatchedKey> keys;
int latched_buttons = 0;         // as the last latched change left them
int shown_buttons = 0;
constexpr std::chrono::milliseconds kLongestHold{500};
bool press_held_back = false;
std::chrono::steady_clock::time_point held_since;
std::chrono::steady_clock::time_point shown_since;
int (*previous_reader)() = nullptr;

int ButtonsAfter(int buttons, int flags) {
    if (flags & MOUSE_FLAG_LEFT_DOWN) buttons |= 1;
    if (flags & MOUSE_FLAG_LEFT_UP) buttons &= ~1;
    if (flags & MOUSE_FLAG_RIGHT_DOWN) buttons |= 2;
    if (flags & MOUSE_FLAG_RIGHT_UP) buttons &= ~2;
    if (flags & MOUSE_FLAG_MIDDLE_DOWN) buttons |= 4;
    if (flags & MOUSE_FLAG_MIDDLE_UP) buttons &= ~4;
    return buttons;
}

template <typename T>
void PushBounded(std::deque<T>& queue, const T& value) {
    if (queue.size() >= kMaxLatched) queue.pop_front();
    queue.push_back(value);
}

int ReadButtons() { return Buttons(); }

int KeyCallback(int key, int* scancode) {
    OnKey(scancode ? *scancode : 0, key_shifts);
    return key;
}

}  // namespace

void OnMouseFlags(int flags) {
    std::lock_guard<std::mutex> lock(latch_mutex);
    const int after = ButtonsAfter(latched_buttons, flags);
    if (after == latched_buttons) return;
    latched_buttons = after;
    PushBounded(button_changes, after);
}

void OnKey(int scancode, int shifts) {
    std::lock_guard<std::mutex> lock(latch_mutex);
    PushBounded(keys, LatchedKey{scancode, shifts});
}

int Buttons() {
    std::lock_guard<std::mutex> lock(latch_mutex);
    return shown_buttons;
}

namespace {

bool PressWaiting() {
    return !button_changes.empty() && (button_changes.front() & ~shown_buttons) != 0;
}

// How long a press may wait for the engine to find the widget under the
// pointer; past it the press goes wherever the engine looks.
bool WaitedTooLong(std::chrono::steady_clock::time_point now) {
    if (!press_held_back) {
        press_held_back = true;
        held_since = now;
    }
    return now - held_since > kLongestHold;
}

}  // namespace

void Advance(bool press_may_come, std::chrono::steady_clock::time_point now) {
    std::lock_guard<std::mutex> lock(latch_mutex);
    if (!button_changes.empty() && now - shown_since < kLeastShown) return;
    if (PressWaiting() && !press_may_come && !WaitedTooLong(now)) return;
    press_held_back = false;
    const int before = shown_buttons;
    if (!button_changes.empty()) {
        shown_buttons = button_changes.front();
        button_changes.pop_front();
    } else {
        // Nothing waiting: the live state, which also puts right a change
        // that reached the library without a callback.
        shown_buttons = latched_buttons = mouse_b;
    }
    if (shown_buttons != before) shown_since = now;
}

int ShiftsOfKey(int scancode, int live) {
    std::lock_guard<std::mutex> lock(latch_mutex);
    while (!keys.empty()) {
        const LatchedKey key = keys.front();
        keys.pop_front();
        if (key.scancode == scancode) return key.shifts;
    }
    return live;
}

void Install() {
    Reset(mouse_b);
    previous_reader = gui_mouse_b;
    gui_mouse_b = ReadButtons;
    keyboard_ucallback = KeyCallback;
    // The game timer takes the callback over and passes the buttons on.
    if (!mouse_callback) mouse_callback = OnMouseFlags;
}

void Uninstall() {
    keyboard_ucallback = nullptr;
    if (mouse_callback == OnMouseFlags) mouse_callback = nullptr;
    if (previous_reader) gui_mouse_b = previous_reader;
    previous_reader = nullptr;
}

void Reset(int live_buttons) {
    std::lock_guard<std::mutex> lock(latch_mutex);
    button_changes.clear();
    keys.clear();
    latched_buttons = shown_buttons = live_buttons;
    press_held_back = false;
    shown_since = {};
}

}  // namespace InputLatch
