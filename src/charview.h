// What the map view reads of a character: where it stands, how far it sees,
// how it is lit and how it bends the picture.
//
// The character record has no sight radius, no light flag and no word that
// bends the picture, and characters themselves are not part of the program
// yet; until they are, the map view reads all of this here, through one
// source that start-up or a test may replace. The defaults below are what a
// character without the fields has.
#pragma once

#include <cstdint>
#include <functional>

#include "itemmngr.h"

// Cells a character explores around itself: rays of 5 per straight and 7 per
// diagonal step reach a cost of 5 x radius - 1, nine cells straight ahead.
constexpr int32_t kDefaultSightRadius = 10;

struct CharacterViewTraits {
    uint32_t map = 0;  // the map it stands on; 0 for none
    int32_t x = -1, y = -1;
    int32_t sight_radius = kDefaultSightRadius;
    // Lit by its cell's light rather than the character light (which adds
    // the party's red light).
    bool own_light = false;
    // Non-zero: the view bends while this character explores it.
    int32_t distortion = 0;
    // The strongest level of its affects that redden the character light
    // (type 15) and that brighten the ambient light (types 3 "nightvision"
    // and 5 "drunk"), 0 to 255.
    int32_t red_light_level = 0;
    int32_t brightening_level = 0;
};

// The traits of a character.
CharacterViewTraits ViewTraitsOf(const CharacterItem* character);

// Replaces where the traits come from; an empty function restores the
// defaults (on no map).
using ViewTraitsSource = std::function<CharacterViewTraits(const CharacterItem* character)>;
void SetViewTraitsSource(ViewTraitsSource source);
