/*
 * Reads the driver's own position variables and points the GUI's position hooks at these readers.
 */
#include "support/pointer.h"

#include <allegro.h>
#include <allegro/internal/aintern.h>

int PointerX() { return _mouse_x; }
int PointerY() { return _mouse_y; }
bool PointerOnScreen() { return mouse_on_screen() != 0; }

void FollowDriverPointer() {
    gui_mouse_x = PointerX;
    gui_mouse_y = PointerY;
}
