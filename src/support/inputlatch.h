// Mouse buttons and modifier keys as they were when the input arrived.
//
// The game draws at a few frames a second when it is busy, and a tap on a
// touchpad is over in a few milliseconds: a state read once a frame misses
// it. The library's input callbacks (on its input thread) record every
// change here; the dialogs read the buttons one change per update, so a
// press and its release always reach them as two updates, and a key's
// modifiers are those held when the key went down.
//
// The library tells a double click from its timer thread, looking at the
// buttons every 20 ms for the release and the second press within about
// 220 ms of the first press reaching the dialog. Read one change per
// update, those would come too fast for its looks on a fast screen and too
// late on a slow one; so the timer sees its own view: the changes that
// followed the press the dialogs were last given, as far apart as the
// player made them (each kept in view kLeastShown at least), from the
// moment the dialogs were given that press.
#pragma once

#include <chrono>
#include <cstdint>

namespace InputLatch {

using Clock = std::chrono::steady_clock;

// How long a change stays in the double-click timer's view at least: a tap
// is a press and a release in the same instant.
constexpr std::chrono::milliseconds kLeastShown{60};
// The longest a double click takes from its first press to its second, as
// the library's timer allows it (11 looks for the release, 11 for the press).
constexpr std::chrono::milliseconds kDoubleClickTime{500};

// Callbacks for the library's input thread.
void OnMouseFlags(int flags);
// The same for a change that came at `at`.
void OnMouseFlagsAt(int flags, Clock::time_point at);
void OnKey(int scancode, int shifts);

// The buttons the dialogs see (bit 0 left, 1 right, 2 middle), as the
// library's gui_mouse_b hook. Stays the same between two calls of Advance.
int Buttons();
// One update later: the next latched change, or the live state when none is
// waiting. A press waits while `press_may_come` is false: the dialog engine
// hands a press to the widget it last found under the pointer, and after a
// move it finds the new one only in a later update.
void Advance(bool press_may_come, Clock::time_point now);
inline void Advance(bool press_may_come = true) { Advance(press_may_come, Clock::now()); }
// The buttons the double-click timer sees at `now` (the hook answers it
// this to every thread but the one that advances the latch).
int TimerButtons(Clock::time_point now);

// The modifier flags held when the last key of that scan code was pressed,
// taken out of the latch with every older key; `live` when none was latched.
int ShiftsOfKey(int scancode, int live);

// Hooks the library's callbacks and the GUI's button reader; Uninstall puts
// back the reader found.
void Install();
void Uninstall();
// Forgets everything latched (for tests and start-up).
void Reset(int live_buttons = 0);

}  // namespace InputLatch
