// Mouse buttons and modifier keys as they were when the input arrived.
//
// The game draws at a few frames a second when it is busy, and a tap on a
// touchpad is over in a few milliseconds: a state read once a frame misses
// it. The library's input callbacks (on its input thread) record every
// change here; the dialogs read the buttons one change per update, so a
// press and its release always reach them as two updates, and a key's
// modifiers are those held when the key went down.
//
// A hand moves on as soon as it has clicked: by the time a slow screen
// hands the press to the dialogs the pointer may lie far from where the
// button went down. Each change keeps where the pointer was, and the
// dialogs see the pointer there while they are given the change; with
// nothing latched they see it where it is.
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
#include <functional>

namespace InputLatch {

using Clock = std::chrono::steady_clock;

// How long a change stays in the double-click timer's view at least: a tap
// is a press and a release in the same instant.
constexpr std::chrono::milliseconds kLeastShown{60};
// The longest a double click takes from its first press to its second, as
// the library's timer allows it (11 looks for the release, 11 for the press).
constexpr std::chrono::milliseconds kDoubleClickTime{500};

// Callbacks for the library's input thread; the pointer is where the
// reader Install found (the driver's position) has it.
void OnMouseFlags(int flags);
// The same for a change that came at `at` with the pointer at (x, y).
void OnMouseFlagsAt(int flags, int x, int y, Clock::time_point at);
void OnKey(int scancode, int shifts);

// The buttons the dialogs see (bit 0 left, 1 right, 2 middle), as the
// library's gui_mouse_b hook. Stays the same between two calls of Advance.
int Buttons();
// Where the dialogs see the pointer, as the gui_mouse_x and gui_mouse_y
// hooks: where the change they were last given came, or where it is.
int ShownX();
int ShownY();

// Whether the dialog engine would hand a press at (x, y) to the widget
// there. It hands a press to the widget it last found under the pointer,
// and it looks for that widget only after it has handed out the buttons,
// and not at all while it waits to tell a click from a double click.
using PressReaches = std::function<bool(int x, int y)>;
// One update later: the next latched change, or the live state when none is
// waiting. A press the engine would hand elsewhere waits, the pointer
// shown where it went down, until the engine has looked there
// (`engine_looks`: it will in this update).
void Advance(const PressReaches& reaches, bool engine_looks, Clock::time_point now);
inline void Advance(const PressReaches& reaches, bool engine_looks) { Advance(reaches, engine_looks, Clock::now()); }
// Every press reaches its widget.
void Advance(Clock::time_point now);
inline void Advance() { Advance(Clock::now()); }
// The buttons the double-click timer sees at `now` (the hook answers it
// this to every thread but the one that advances the latch).
int TimerButtons(Clock::time_point now);

// The modifier flags held when the last key of that scan code was pressed,
// taken out of the latch with every older key; `live` when none was latched.
int ShiftsOfKey(int scancode, int live);

// Hooks the library's callbacks and the GUI's readers of the buttons and
// the pointer, the pointer's readers found kept as where it is; Uninstall
// puts back the readers found.
void Install();
void Uninstall();
// Forgets everything latched (for tests and start-up).
void Reset(int live_buttons = 0);

}  // namespace InputLatch
