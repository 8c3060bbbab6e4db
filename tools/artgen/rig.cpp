/*
 * Builds people and wolves by appending capsules, spheres and cylinders to a scene, each point
 * placed in the figure's own frame. Facing turns a direction code into forward and left vectors,
 * and Body::At combines them with a world-up offset, so parts turn with the figure while up stays
 * vertical. AddPerson scales lengths by look.height and widths by breadth times height. One walk
 * phase drives stride, knee lift, arm swing and bob through sines and cosines. Render keeps the
 * nearest hit per pixel, so the order parts are added in matters only at equal depth.
 */
#include "rig.h"

#include <algorithm>
#include <cmath>

namespace art {

namespace {

constexpr float kPi = 3.14159265f;

// A point of the figure's own frame: forward, to its left, up.
struct Body {
    // forward is a unit map direction; left is forward turned a quarter turn about Z, (x, y) to
    // (-y, x).
    Vec forward, left;
    Vec At(float f, float l, float up) const { return forward * f + left * l + Vec{0, 0, up}; }
};

// Example: direction 2 gives forward (0, -1, 0) and left (1, 0, 0).
Body Facing(int direction) {
    const Vec f = DirectionVector(direction);
    return {f, Vec{-f.y, f.x, 0}};
}

// Two capsules meeting at joint b, with r0 for the upper part and r1 for the lower.
void Limb(Scene& scene, Vec a, Vec b, Vec c, float r0, float r1, const Material& m) {
    scene.Capsule(a, b, r0, m);
    scene.Capsule(b, c, r1, m);
}

// A bow held upright in the hand, its string towards the figure.
void AddBow(Scene& scene, const Body& b, Vec hand, float s) {
    // Nine points, t from -1 to 1 in steps of 0.25, trace a parabola. The height is t·13s and the
    // forward offset is 1 + (1 - t²)·3.2s, so the middle bows out to 1 + 3.2s while both tips sit
    // at 1.
    const Material wood = Plain(Rgb(150, 100, 50), 0.15f);
    Vec last{};
    for (int i = 0; i <= 8; ++i) {
        const float t = -1 + i / 4.0f;
        const Vec p = hand + b.At(1.0f + (1 - t * t) * 3.2f * s, 0, t * 13 * s);
        // The first point has no predecessor, so eight capsules join the nine points.
        if (i) scene.Capsule(last, p, 0.8f, wood);
        last = p;
    }
    // The string runs straight between the two tips, both at forward 1.
    scene.Capsule(hand + b.At(1.0f, 0, -13 * s), hand + b.At(1.0f, 0, 13 * s), 0.25f, Plain(Rgb(235, 230, 215), 0));
}

// A round shield on the left forearm, facing outwards: a flat disc of
// chords in the figure's forward-up plane, an iron rim and boss.
void AddShield(Scene& scene, const Body& b, Vec hand, float s, Colour colour) {
    const Vec centre = hand + b.At(0.5f, 1.6f, 3.0f * s);
    const float radius = 4.6f * s;
    const Material face = Plain(colour, 0.12f);
    const Material iron = Patterned(Rgb(150, 150, 160), Pattern::kMetal, Rgb(0, 0, 0));
    for (int k = -4; k <= 4; ++k) {
        // k runs from -4 to 4, so the outermost chords sit at 4/4.5 of the radius and none has
        // zero length. The max guards the square root against a small negative from rounding.
        const float up = k * radius / 4.5f;
        const float half = std::sqrt(std::max(0.0f, radius * radius - up * up));
        scene.Capsule(centre + b.At(-half, 0, up), centre + b.At(half, 0, up), 0.8f, face);
    }
    constexpr int kRimPieces = 16;
    // Sixteen straight pieces form the rim, 0.3 units further left than the face so they stand
    // proud of it.
    for (int i = 0; i < kRimPieces; ++i) {
        const float a0 = 2 * kPi * i / kRimPieces, a1 = 2 * kPi * (i + 1) / kRimPieces;
        scene.Capsule(centre + b.At(radius * std::cos(a0), 0.3f, radius * std::sin(a0)),
                      centre + b.At(radius * std::cos(a1), 0.3f, radius * std::sin(a1)), 0.55f, iron);
    }
    scene.Sphere(centre + b.At(0, 0.9f, 0), 1.2f, iron);
}

// A quiver on the back, feathers showing over the shoulder.
void AddQuiver(Scene& scene, const Body& b, float torso, float s, float w) {
    // The quiver leans across the back, from low on the right to above the left shoulder, which is
    // at torso + 9s.
    const Vec bottom = b.At(-4.2f * w, -1.5f * w, torso - 2 * s), top = b.At(-4.6f * w, 1.5f * w, torso + 11 * s);
    scene.Capsule(bottom, top, 1.8f * w, Plain(Rgb(110, 66, 34), 0.15f));
    for (float l : {-0.8f, 0.0f, 0.8f})
        scene.Capsule(top + b.At(0, l, 0), top + b.At(-0.3f, l + 0.6f, 3 * s), 0.7f, Plain(Rgb(220, 60, 50), 0.05f));
}

}  // namespace

// Codes wrap both ways: -1 gives 7 and 9 gives 1. Diagonals are normalised, so code 1 gives
// (0.707, -0.707, 0).
Vec DirectionVector(int direction) {
    static const int steps[kDirections][2] = {{1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    const int d = ((direction % kDirections) + kDirections) % kDirections;
    return Normalised(Vec{float(steps[d][0]), float(steps[d][1]), 0});
}

void AddPerson(Scene& scene, const Look& look, int direction, bool walking, float phase) {
    const Body b = Facing(direction);
    const float s = look.height, w = look.breadth * look.height;
    const float swing = walking ? std::sin(phase * 2 * kPi) : 0.0f;
    // The body rises by up to 0.6 units as the legs pass (phases 0 and 0.5) and sits lowest at the
    // widest stride.
    const float bob = walking ? 0.6f * std::fabs(std::cos(phase * 2 * kPi)) : 0.0f;
    const Material skin = Plain(look.skin, 0.05f), hair = Plain(look.hair, 0.2f);
    const Material tunic = look.mail ? Patterned(look.tunic, Pattern::kMetal, Rgb(0, 0, 0)) : Plain(look.tunic, 0.1f);
    const Material trousers = Plain(look.trousers, 0.1f), boots = Plain(look.boots, 0.1f);

    // Legs: each swings forward and back, the knee bending on the way up.
    for (int side : {-1, 1}) {
        // Signs are opposite per side: at phase 0.25 the left (+1) foot is 4.5s forward and the
        // right one 4.5s back.
        const float stride = swing * side * 4.5f * s;
        // The right leg's cosine is shifted half a cycle so the legs lift in turn, and the max
        // keeps each leg lifted for only half its cycle. At phase 0 the left leg is up 1.6 units
        // and the right is down.
        const float lift = walking ? std::max(0.0f, std::cos(phase * 2 * kPi + (side > 0 ? 0 : kPi))) * 1.6f : 0;
        const Vec hip = b.At(0, side * 2.2f * w, 18 * s + bob);
        // The knee moves forward by half the stride plus 0.8 of the lift, which bends it as the
        // foot rises.
        const Vec knee = b.At(stride * 0.55f + lift * 0.8f, side * 2.3f * w, 9.5f * s + lift + bob * 0.5f);
        const Vec ankle = b.At(stride, side * 2.3f * w, 2.2f * s + lift);
        Limb(scene, hip, knee, ankle, 2.1f * w, 1.8f * w, trousers);
        scene.Capsule(ankle, ankle + b.At(2.2f * s, 0, -0.6f * s), 1.7f * w, boots);
    }
    // Body.
    const float torso = 19 * s + bob;
    scene.Capsule(b.At(0, 0, torso), b.At(0, 0, torso + 10 * s), 4.2f * w, tunic);
    // The skirt runs from knee height (10s) to just above the waist, covering the thighs.
    if (look.skirt) scene.Capsule(b.At(0, 0, 10 * s + bob), b.At(0, 0, torso + 1), 4.4f * w, tunic);
    scene.Capsule(b.At(0, -3.6f * w, torso + 1.2f * s), b.At(0, 3.6f * w, torso + 1.2f * s), 1.3f * w,
                  Plain(look.belt, 0.1f));
    // Arms swing against the legs.
    for (int side : {-1, 1}) {
        // The sign is opposite to the same side's leg stride, so each arm swings with the other
        // leg.
        const float reach = -swing * side * 3.5f * s;
        const Vec shoulder = b.At(0, side * 4.9f * w, torso + 9 * s);
        const Vec elbow = b.At(reach * 0.5f, side * 5.6f * w, torso + 3.5f * s);
        // The right hand moves 2.5 units forward whenever something is held.
        const Vec hand = b.At(reach + (side < 0 && look.held != Held::kNothing ? 2.5f : 0), side * 5.4f * w,
                              torso - 2.0f * s);
        Limb(scene, shoulder, elbow, hand, 1.7f * w, 1.5f * w, tunic);
        scene.Sphere(hand, 1.5f * w, skin);
        // Held items go only in the right hand and the shield only on the left, so a figure can
        // carry both.
        if (side < 0) {
            // What the figure carries, in its right hand.
            const Material steel = Patterned(Rgb(196, 200, 210), Pattern::kMetal, Rgb(0, 0, 0));
            const Material wood = Plain(Rgb(120, 80, 44), 0.15f);
            switch (look.held) {
                case Held::kNothing: break;
                case Held::kSword:
                    scene.Capsule(hand, hand + b.At(9 * s, 0, 6 * s), 0.8f, steel);
                    scene.Capsule(hand + b.At(0.4f, -1.6f, 0.3f), hand + b.At(0.4f, 1.6f, 0.3f), 0.6f,
                                  Plain(Rgb(200, 170, 60)));
                    break;
                case Held::kSpear:
                    // These shafts use world Z directly, so spears and staffs stay upright
                    // whatever the facing.
                    scene.Capsule(hand + Vec{0, 0, -16 * s}, hand + Vec{0, 0, 22 * s}, 0.7f, wood);
                    scene.Capsule(hand + Vec{0, 0, 22 * s}, hand + Vec{0, 0, 27 * s}, 1.0f, steel);
                    break;
                case Held::kStaff:
                    scene.Capsule(hand + Vec{0, 0, -16 * s}, hand + Vec{0, 0, 14 * s}, 0.8f, wood);
                    scene.Sphere(hand + Vec{0, 0, 15 * s}, 1.6f, Plain(Rgb(120, 200, 255), 0.05f));
                    break;
                case Held::kBow: AddBow(scene, b, hand, s); break;
            }
        } else if (look.shield) {
            AddShield(scene, b, hand, s, look.shield_colour);
        }
    }
    if (look.quiver) AddQuiver(scene, b, torso, s, w);
    if (look.cape) {
        // The cape is one wide capsule from behind the shoulders down to thigh height, hanging
        // further back at the bottom.
        scene.Capsule(b.At(-3.2f * w, 0, torso + 8 * s), b.At(-4.2f * w, 0, 8 * s + bob), 3.6f * w,
                      Plain(look.cape_colour, 0.1f));
    }
    // Head, face and hair.
    const Vec head = b.At(0, 0, torso + 15 * s);
    scene.Capsule(b.At(0, 0, torso + 10 * s), head, 1.6f * w, skin);
    scene.Sphere(head, 4.0f * s, skin);
    // The eyes sit 3.5s forward of the head centre with radius 0.75s, so they reach past the 4s
    // head sphere and show on the face.
    for (int side : {-1, 1}) scene.Sphere(head + b.At(3.5f * s, side * 1.45f * s, 0.4f * s), 0.75f * s, Plain(Rgb(30, 24, 24), 0));
    // A second 4s sphere, shifted back and up, covers the top and back of the head and leaves the
    // face in front.
    scene.Sphere(head + b.At(-0.9f * s, 0, 0.9f * s), 4.0f * s, hair);
    if (look.long_hair) scene.Capsule(head + b.At(-1.8f * s, 0, 0), head + b.At(-2.4f * s, 0, -7 * s), 3.2f * s, hair);
    if (look.side_locks)
        for (int side : {-1, 1})
            scene.Capsule(head + b.At(-0.6f * s, side * 3.3f * s, 0.5f * s),
                          head + b.At(-1.0f * s, side * 3.9f * s, -6.5f * s), 1.5f * s, hair);
    const Material headwear = look.headwear == Headwear::kHelmet
                                  ? Patterned(look.headwear_colour, Pattern::kMetal, Rgb(0, 0, 0))
                                  : Plain(look.headwear_colour, 0.12f);
    switch (look.headwear) {
        case Headwear::kNone: break;
        case Headwear::kHat:
            // Cylinder takes height before radius, so this is a brim 0.8s thick and 7.5s wide with
            // a round crown above.
            scene.Cylinder(head + Vec{0, 0, 2.2f * s}, 0.8f * s, 7.5f * s, headwear);
            scene.Sphere(head + Vec{0, 0, 3.0f * s}, 3.6f * s, headwear);
            break;
        case Headwear::kHelmet:
            scene.Sphere(head + b.At(-0.4f * s, 0, 1.3f * s), 4.35f * s, headwear);
            scene.Capsule(head + b.At(3.6f * s, 0, 1.5f * s), head + b.At(4.2f * s, 0, -1.5f * s), 0.7f * s, headwear);
            break;
        case Headwear::kHood:
            scene.Sphere(head + b.At(-1.2f * s, 0, 1.0f * s), 4.6f * s, headwear);
            break;
        case Headwear::kPointedHat:
            // A wide brim and a cone that leans back: a mage's hat, seen
            // from any side.
            scene.Cylinder(head + Vec{0, 0, 2.4f * s}, 0.8f * s, 6.8f * s, headwear);
            // Six spheres, t = 0, 0.2 … 1, stack the cone. The radius narrows from 3.8s at the
            // base to 0.6s, and the tip sits 11.1s above the head centre and 1.6s behind it.
            for (int k = 0; k < 6; ++k) {
                const float t = k / 5.0f;
                scene.Sphere(head + b.At(-1.6f * t * s, 0, (3.6f + 7.5f * t) * s), (3.8f - 3.2f * t) * s, headwear);
            }
            break;
    }
}

void AddWolf(Scene& scene, Colour fur_colour, Colour belly_colour, int direction, bool walking, float phase) {
    // The wolf has no size parameters; all its measures are in world units.
    const Body b = Facing(direction);
    const Material fur = Plain(fur_colour, 0.25f), belly = Plain(belly_colour, 0.2f);
    const Material dark = Plain(Rgb(30, 28, 30), 0.05f);
    // The wolf rises at the widest stride (a sine), where the person's bob uses a cosine.
    const float bob = walking ? 0.5f * std::fabs(std::sin(phase * 2 * kPi)) : 0.0f;
    // Legs in diagonal pairs.
    const float legs[4][2] = {{5.5f, 1}, {5.5f, -1}, {-5.5f, 1}, {-5.5f, -1}};
    for (int i = 0; i < 4; ++i) {
        // Front-left (0) and hind-right (3) step together and the other two step opposite, a
        // diagonal gait.
        const float pair = (i == 0 || i == 3) ? 1.0f : -1.0f;
        const float stride = walking ? std::sin(phase * 2 * kPi) * pair * 3.0f : 0.0f;
        const Vec top = b.At(legs[i][0], legs[i][1] * 2.4f, 10 + bob);
        // The paws keep a fixed height, so they stay on the ground while the hips bob.
        const Vec paw = b.At(legs[i][0] + stride, legs[i][1] * 2.4f, 1.2f);
        scene.Capsule(top, paw, 1.4f, fur);
        scene.Sphere(paw, 1.5f, dark);
    }
    scene.Capsule(b.At(-6, 0, 11 + bob), b.At(5, 0, 12 + bob), 4.2f, fur);
    scene.Capsule(b.At(-4, 0, 9 + bob), b.At(4, 0, 9.5f + bob), 3.0f, belly);
    // Head, snout, ears and eyes.
    const Vec head = b.At(9.5f, 0, 15 + bob);
    scene.Capsule(b.At(5, 0, 12 + bob), head, 3.0f, fur);
    scene.Sphere(head, 3.4f, fur);
    scene.Capsule(head, head + b.At(4.2f, 0, -1.2f), 1.8f, fur);
    scene.Sphere(head + b.At(5.6f, 0, -1.0f), 0.9f, dark);
    for (int side : {-1, 1}) {
        scene.Capsule(head + b.At(-0.6f, side * 1.8f, 2.4f), head + b.At(-1.0f, side * 2.2f, 5.2f), 0.9f, fur);
        scene.Sphere(head + b.At(2.6f, side * 1.5f, 1.0f), 0.6f, Plain(Rgb(230, 200, 60), 0));
    }
    // Tail.
    const float wag = walking ? std::sin(phase * 4 * kPi) * 1.5f : 0.0f;
    // The tail swings sideways by up to 1.5 units, at twice the walk frequency.
    scene.Capsule(b.At(-6.5f, 0, 12 + bob), b.At(-11, wag, 8 + bob), 1.6f, fur);
}

}  // namespace art
