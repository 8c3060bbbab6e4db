// The mark of what the player has chosen on the in-game screen: the pressed
// mode icon and the portraits of the selected party members carry a bright
// ring, which the sunken bevel alone, mostly hidden under their pictures,
// does not show at a glance.
#pragma once

#include <allegro.h>

// A two-pixel ring in bright gold around the whole bitmap, with a dark line
// inside it so that it stands out on light and dark pictures alike.
void DrawChosenRing(BITMAP* surface);
