#include "support/inputlatch.h"

#include <allegro.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

namespace InputLatch {
namespace {

// A few seconds of clicks and keys; older ones are dropped when nothing
// reads them (no dialog updating, a loading screen).
constexpr size_t kMaxLatched = 64;

struct LatchedKey {
    int scancode;
    int shifts;
};

// The button state after a change, where the pointer was and when it
// came, and its place in the order of all changes.
struct Change {
    int buttons;
    int x, y;
    Clock::time_point at;
    uint64_t serial;
};

std::mutex latch_mutex;
std::deque<Change> button_changes;  // not yet given to the dialogs
std::deque<Change> recent_changes;  // the last ones, given or not, for the timer
uint64_t changes_latched = 0;
std::deque<LatchedKey> keys;
int latched_buttons = 0;         // as the last latched change left them
int shown_buttons = 0;
// Where the dialogs see the pointer while a change is shown to them.
bool pointer_latched = false;
int shown_x = 0, shown_y = 0;
// A press held back has had an update in which the engine looked for the
// widget under it.
bool engine_looked_at_press = false;
int (*previous_reader)() = nullptr;
// The readers of where the pointer is, as Install found them.
std::atomic<int (*)()> live_x{nullptr}, live_y{nullptr};
// The thread that advances the latch; the library's timer reads from another.
std::atomic<std::thread::id> dialog_thread;

// The press the dialogs were last given, and when: the timer's view starts
// there.
struct Replay {
    bool on = false;
    uint64_t serial = 0;
    Clock::time_point pressed, given;
};
Replay replay;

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

int LiveX() {
    int (*const reader)() = live_x;
    return reader ? reader() : mouse_x;
}
int LiveY() {
    int (*const reader)() = live_y;
    return reader ? reader() : mouse_y;
}

int ReadButtons() {
    return std::this_thread::get_id() == dialog_thread ? Buttons() : TimerButtons(Clock::now());
}

int KeyCallback(int key, int* scancode) {
    OnKey(scancode ? *scancode : 0, key_shifts);
    return key;
}

}  // namespace

void OnMouseFlags(int flags) { OnMouseFlagsAt(flags, LiveX(), LiveY(), Clock::now()); }

void OnMouseFlagsAt(int flags, int x, int y, Clock::time_point at) {
    std::lock_guard<std::mutex> lock(latch_mutex);
    const int after = ButtonsAfter(latched_buttons, flags);
    if (after == latched_buttons) return;
    latched_buttons = after;
    const Change change{after, x, y, at, ++changes_latched};
    PushBounded(button_changes, change);
    PushBounded(recent_changes, change);
}

void OnKey(int scancode, int shifts) {
    std::lock_guard<std::mutex> lock(latch_mutex);
    PushBounded(keys, LatchedKey{scancode, shifts});
}

int Buttons() {
    std::lock_guard<std::mutex> lock(latch_mutex);
    return shown_buttons;
}

int ShownX() {
    std::lock_guard<std::mutex> lock(latch_mutex);
    return pointer_latched ? shown_x : LiveX();
}

int ShownY() {
    std::lock_guard<std::mutex> lock(latch_mutex);
    return pointer_latched ? shown_y : LiveY();
}

namespace {

bool PressWaiting() {
    return !button_changes.empty() && (button_changes.front().buttons & ~shown_buttons) != 0;
}

void ShowPointerAt(const Change& change) {
    pointer_latched = true;
    shown_x = change.x;
    shown_y = change.y;
}

// The timer's view from the replayed press on: each change at the moment it
// came, or kLeastShown after the one before, whichever is later, as a time
// after the press; `visit` answers whether to go on.
template <typename Visit>
void WalkReplay(const Visit& visit) {
    bool started = false;
    Clock::time_point in_view;
    for (const Change& change : recent_changes) {
        if (change.serial < replay.serial) continue;
        const Clock::time_point at = started ? std::max(change.at, in_view + kLeastShown) : change.at;
        if (!visit(change, at - replay.pressed)) return;
        in_view = at;
        started = true;
    }
}

// Whether the timer's view has come to the change.
bool ReplayHasShown(uint64_t serial, Clock::time_point now) {
    bool shown = true;
    WalkReplay([&](const Change& change, Clock::duration after_press) {
        if (change.serial != serial) return true;
        shown = after_press <= now - replay.given;
        return false;
    });
    return shown;
}

// Whether a press the dialogs are given starts a click of its own: a press
// soon after the replayed one that the timer's view has not come to yet is
// the second press of a double click, given to the dialogs sooner than the
// first was.
bool StartsAClick(const Change& press, Clock::time_point now) {
    return !replay.on || press.at - replay.pressed > kDoubleClickTime || ReplayHasShown(press.serial, now);
}

}  // namespace

void Advance(const PressReaches& reaches, bool engine_looks, Clock::time_point now) {
    std::unique_lock<std::mutex> lock(latch_mutex);
    dialog_thread = std::this_thread::get_id();
    if (PressWaiting()) {
        // The engine finds the widget under the pointer where the press
        // went down, however far the hand has moved on since; the widgets
        // it asks read the latch.
        const Change press = button_changes.front();
        ShowPointerAt(press);
        lock.unlock();
        const bool reached = reaches(press.x, press.y);
        lock.lock();
        // A flood of changes may have pushed it out meanwhile.
        if (button_changes.empty() || button_changes.front().serial != press.serial) return;
        // A widget that the engine, having looked, still does not take for
        // the one there gets the press all the same.
        if (!reached && !engine_looked_at_press) {
            engine_looked_at_press = engine_looks;
            return;
        }
    }
    engine_looked_at_press = false;
    if (!button_changes.empty()) {
        const Change change = button_changes.front();
        button_changes.pop_front();
        const bool press = (change.buttons & ~shown_buttons) != 0;
        if (press && StartsAClick(change, now)) replay = {true, change.serial, change.at, now};
        shown_buttons = change.buttons;
        ShowPointerAt(change);
    } else {
        // Nothing waiting: the live state, which also puts right a change
        // that reached the library without a callback.
        shown_buttons = latched_buttons = mouse_b;
        pointer_latched = false;
    }
}

void Advance(Clock::time_point now) {
    Advance([](int, int) { return true; }, true, now);
}

int TimerButtons(Clock::time_point now) {
    std::lock_guard<std::mutex> lock(latch_mutex);
    if (!replay.on) return shown_buttons;
    int seen = shown_buttons;
    WalkReplay([&](const Change& change, Clock::duration after_press) {
        if (after_press > now - replay.given) return false;
        seen = change.buttons;
        return true;
    });
    return seen;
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
    dialog_thread = std::this_thread::get_id();
    previous_reader = gui_mouse_b;
    gui_mouse_b = ReadButtons;
    if (gui_mouse_x != ShownX) live_x = gui_mouse_x;
    if (gui_mouse_y != ShownY) live_y = gui_mouse_y;
    gui_mouse_x = ShownX;
    gui_mouse_y = ShownY;
    keyboard_ucallback = KeyCallback;
    // The game timer takes the callback over and passes the buttons on.
    if (!mouse_callback) mouse_callback = OnMouseFlags;
}

void Uninstall() {
    keyboard_ucallback = nullptr;
    if (mouse_callback == OnMouseFlags) mouse_callback = nullptr;
    if (previous_reader) gui_mouse_b = previous_reader;
    previous_reader = nullptr;
    if (int (*const x)() = live_x.exchange(nullptr)) gui_mouse_x = x;
    if (int (*const y)() = live_y.exchange(nullptr)) gui_mouse_y = y;
}

void Reset(int live_buttons) {
    std::lock_guard<std::mutex> lock(latch_mutex);
    button_changes.clear();
    recent_changes.clear();
    keys.clear();
    latched_buttons = shown_buttons = live_buttons;
    pointer_latched = false;
    engine_looked_at_press = false;
    replay = Replay{};
}

}  // namespace InputLatch
