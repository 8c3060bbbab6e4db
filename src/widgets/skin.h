// The widget skin: the images that widgets are drawn with, loaded once from
// the widget archive ("widgets.tpk"). Any of them may be missing; widgets
// then draw in their plain colours.
#pragma once

#include <allegro.h>

#include <cstdint>

// The skin images in the order widgets keep them, each with its object
// number in the widget archive (kSkinObjects).
enum SkinSlot : int32_t {
    kSkinCheckMark,          // 19: check boxes and checked list items
    kSkinArrowLeft,          // 20
    kSkinArrowRight,         // 22
    kSkinArrowUp,            // 23
    kSkinArrowDown,          // 18
    kSkinSpare,              // 21: loaded with the rest; no widget draws it yet
    kSkinPattern,            // 64: the background pattern; dropped unless its
                             // sides are powers of two
    kSkinArrowLeftPressed,   // 54
    kSkinArrowRightPressed,  // 60
    kSkinArrowUpPressed,     // 62
    kSkinArrowDownPressed,   // 24
    kSkinSlotCount,
};

inline constexpr int32_t kSkinObjects[kSkinSlotCount] = {19, 20, 22, 23, 18, 21, 64, 54, 60, 62, 24};

// Remembers the archive as the widget archive and loads the skin images from
// it, each converted to the current colour depth. Does nothing once a skin
// is loaded.
void LoadSkin(const char* archive);
// Frees the skin images (shutdown). Widgets made before keep stale copies,
// so no widget may outlive this.
void UnloadSkin();
// The image of a slot, or null when the archive lacked it.
BITMAP* GetSkinImage(SkinSlot slot);
// The widget archive's name, or null before LoadSkin.
const char* GetWidgetArchive();

// Object n of the widget archive (or of the named archive), loaded as a
// registered datafile object that the caller unloads; null when the archive
// or the object is missing.
DATAFILE* LoadWidgetObject(int32_t n, const char* archive = nullptr);
// The same object's data converted to the current colour depth; it stays
// registered with the loaded objects, which shutdown frees.
void* LoadWidgetObjectData(int32_t n, const char* archive = nullptr);
