// Where the pointer is, as the mouse driver last reported it.
//
// The library keeps a public copy of the position (mouse_x, mouse_y) and
// leaves it alone while a dialog object is being drawn: a move the driver
// reports in that moment is dropped from the copy, and while the pointer
// then rests no later report comes to put it right. The copy can so keep
// a place the pointer left long ago (the right edge of the screen, say,
// which scrolls the map on every tick). The driver's own position has every
// move.
#pragma once

#include <cstdint>

int PointerX();
int PointerY();
// False while the pointer is outside the program's window; on a full
// screen it never is.
bool PointerOnScreen();

// The GUI (gui_mouse_x and gui_mouse_y, which every widget reads) follows
// the driver's position from then on. Start-up entry.
void FollowDriverPointer();
