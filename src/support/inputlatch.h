// Mouse buttons and modifier keys as they were when the input arrived.
//
// The game draws at a few frames a second when it is busy, and a tap on a
// touchpad is over in a few milliseconds: a state read once a frame misses
// it. The library's input callbacks (on its input thread) record every
// change here; the dialogs read the buttons one change per update, so a
// press and its release always reach them as two updates, and a key's
// modifiers are those held when the key went down.
//
// Each change also stays in view for a while: the library tells a double
// click by looking at the buttons from its timer every 20 ms, and a press
// shown for a single fast update would pass between two of its looks.
#pragma once

#include <chrono>
#include <cstdint>

namespace InputLatch {

// Callbacks for the library's input thread.
void OnMouseFlags(int flags);
void OnKey(int scancode, int shifts);

// The buttons the dialogs see (bit 0 left, 1 right, 2 middle), as the
// library's gui_mouse_b hook. Stays the same between two calls of Advance.
int Buttons();
// How long a change stays shown before the next latched one replaces it.
constexpr std::chrono::milliseconds kLeastShown{60};

// One update later: the next latched change once the one shown has been
// shown kLeastShown, or the live state when none is waiting. A press waits
// while `press_may_come` is false: the dialog engine hands a press to the
// widget it last found under the pointer, and after a move it finds the new
// one only in a later update.
void Advance(bool press_may_come, std::chrono::steady_clock::time_point now);
inline void Advance(bool press_may_come = true) { Advance(press_may_come, std::chrono::steady_clock::now()); }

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
