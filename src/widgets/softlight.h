// Translucent drawing in the soft-light blender, which the skinned widgets
// draw their edges with: white lightens what lies below, black darkens it.
#pragma once

#include <allegro.h>

// Sets the blender and the translucent drawing mode; false (and nothing
// set) on an 8-bit bitmap without a colour map, which then draws solid.
// solid_mode() ends it.
bool BeginSoftLight(BITMAP* bitmap);
