// What the map view reads of a character: where it stands, how far it sees,
// how it is lit and whether it bends the picture, and the levels of its
// affects that change the view's light.
#pragma once

#include <cstdint>
#include <functional>

#include "chars/affect.h"

class Character;

struct CharacterViewTraits {
    uint32_t map = 0;  // the map it stands on; 0 for none
    int32_t x = -1, y = -1;
    int32_t sight_radius = 0;
    // Lit by its cell's light rather than the character light (which adds
    // the party's red light).
    bool own_light = false;
    // Non-zero: the view bends while this character explores it.
    int32_t distortion = 0;
    // The strongest level (an affect's first parameter) among its affects
    // of red light, which redden the character light, and among those of
    // night vision and drunkenness, which brighten the ambient light; 0
    // without any.
    int32_t red_light_level = 0;
    int32_t brightening_level = 0;
};

// The traits of a character, from its position, its record's words 4 to 6
// and its affects; those of no one (on no map) for null.
CharacterViewTraits ViewTraitsOf(const Character* character);

// Where a map view reads the traits: ViewTraitsOf, or what a test gives it.
using ViewTraitsSource = std::function<CharacterViewTraits(const Character* character)>;
