/*
 * Builds the view traits of a character by copying its map, coordinates, sight radius, own-light
 * flag and distortion. It then scans its affects, so a null character yields the defaults
 * unchanged.
 */
#include "chars/charview.h"

#include <algorithm>

#include "chars/char.h"

CharacterViewTraits ViewTraitsOf(const Character* character) {
    CharacterViewTraits traits;
    if (!character) return traits;
    traits.map = character->position().map;
    traits.x = character->position().x;
    traits.y = character->position().y;
    traits.sight_radius = character->sight_radius();
    traits.own_light = character->light_flag();
    traits.distortion = character->distortion();
    // Each level keeps the maximum first parameter, not the sum. Because levels start at 0, an
    // affect with a negative parameter never lowers them.
    for (const Affect& affect : character->affects()) {
        if (affect.type == kAffectRedLight) traits.red_light_level = std::max<int32_t>(traits.red_light_level, affect.p1);
        if (affect.type == kAffectNightVision || affect.type == kAffectDrunk)
            traits.brightening_level = std::max<int32_t>(traits.brightening_level, affect.p1);
    }
    return traits;
}
