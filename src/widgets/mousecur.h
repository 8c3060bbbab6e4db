// The mouse pointer as an animation: the current frame of a cursor
// definition becomes the library's mouse sprite, and the game's drawing
// advances the animation once a frame.
#pragma once

#include <allegro.h>

#include <cstdint>

class PlayableMultiAnim;

// Makes the definition the pointer (its sequence 0, focus at its hot spot,
// or the frame's centre where that is -1); null restores the library's
// arrow. Setting the current definition again changes nothing, so its
// animation is not restarted. The definition is not owned and must outlive
// its use here.
void SetMouseCursor(PlayableMultiAnim* definition);
PlayableMultiAnim* GetMouseCursor();

// One animation tick; the pointer image is built again only when the frame
// shown changes.
void UpdateMouseCursor();

// The pointer image built from the current frame (null for the library's
// arrow), and how many images have been built, for tests and diagnostics.
BITMAP* GetMouseCursorImage();
int32_t MouseCursorBuildCount();
