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

// A pointer put aside to be shown again later: a dialog keeps the one it
// covers while it is open. Kept pointers are known here, so that one whose
// definition goes is never shown again.
class KeptMouseCursor {
public:
    KeptMouseCursor();
    ~KeptMouseCursor();
    KeptMouseCursor(const KeptMouseCursor&) = delete;
    KeptMouseCursor& operator=(const KeptMouseCursor&) = delete;

    void Keep(PlayableMultiAnim* definition) { definition_ = definition; }
    PlayableMultiAnim* Get() const { return definition_; }

private:
    friend void WithdrawMouseCursor(const PlayableMultiAnim* gone, PlayableMultiAnim* replacement);
    PlayableMultiAnim* definition_ = nullptr;
};

// Whoever lends a definition to the pointer calls this before the
// definition goes: the pointer, and every kept pointer, that shows it shows
// `replacement` from then on.
void WithdrawMouseCursor(const PlayableMultiAnim* gone, PlayableMultiAnim* replacement);

// One animation tick; the pointer image is built again only when the frame
// shown changes.
void UpdateMouseCursor();

// The pointer image built from the current frame (null for the library's
// arrow), and how many images have been built, for tests and diagnostics.
BITMAP* GetMouseCursorImage();
int32_t MouseCursorBuildCount();
