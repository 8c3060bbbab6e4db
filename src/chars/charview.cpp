#include "chars/charview.h"

#include <algorithm>
#include <utility>

#include "chars/char.h"

namespace {

ViewTraitsSource& Source() {
    static ViewTraitsSource source;
    return source;
}

}  // namespace

void SetViewTraitsSource(ViewTraitsSource source) { Source() = std::move(source); }

CharacterViewTraits ViewTraitsOf(const Character* character) {
    if (Source()) return Source()(character);
    CharacterViewTraits traits;
    if (!character) return traits;
    traits.map = character->position().map;
    traits.x = character->position().x;
    traits.y = character->position().y;
    traits.sight_radius = character->sight_radius();
    traits.own_light = character->light_flag();
    traits.distortion = character->distortion();
    for (const Affect& affect : character->affects()) {
        if (affect.type == kAffectRedLight) traits.red_light_level = std::max<int32_t>(traits.red_light_level, affect.p1);
        if (affect.type == kAffectNightVision || affect.type == kAffectDrunk)
            traits.brightening_level = std::max<int32_t>(traits.brightening_level, affect.p1);
    }
    return traits;
}
