// The figure rig: people and a four-legged beast built from capsules and
// spheres, facing any of the eight map directions, standing or at a phase
// of their walk. The feet (or paws) stand on the world origin, so the
// figure's anchor is the cell's anchor.
#pragma once

#include <cstdint>

#include "scene.h"

namespace art {

// The eight directions by their codes: 0 is +x on the map, then a turn of
// 45 degrees each (1 is +x -y, 2 is -y, ... 7 is +x +y, towards the viewer).
constexpr int kDirections = 8;
Vec DirectionVector(int direction);

enum class Headwear { kNone, kHat, kHelmet, kHood, kPointedHat };
enum class Held { kNothing, kSword, kSpear, kStaff, kBow };

struct Look {
    Colour skin, hair, tunic, trousers, boots, belt;
    Headwear headwear = Headwear::kNone;
    Colour headwear_colour{};
    Held held = Held::kNothing;
    bool cape = false;
    Colour cape_colour{};
    bool long_hair = false;
    bool side_locks = false;  // hair falling past the ears to the shoulders
    bool skirt = false;      // a long tunic to the knees
    bool mail = false;       // the tunic shines as metal
    bool shield = false;     // a round shield on the left arm
    Colour shield_colour{};
    bool quiver = false;     // arrows on the back
    float height = 1.0f;     // scale of the whole figure
    float breadth = 1.0f;    // scale across the shoulders and hips
};

// A walking phase in 0..1 (0 and 0.5 the legs passing, 0.25 and 0.75 the
// widest stride); `walking` false stands still.
void AddPerson(Scene& scene, const Look& look, int direction, bool walking, float phase);
void AddWolf(Scene& scene, Colour fur, Colour belly, int direction, bool walking, float phase);

}  // namespace art
