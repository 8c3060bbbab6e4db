// "misc.tpk": the palette of an 8-bit screen, the sprite start-up keeps
// loaded, the picture drawn for cells outside the map, the animations that
// effects, ground effects and missiles play, and the paper doll's bodies.
#include <cmath>
#include <functional>

#include "drawings.h"
#include "pieces.h"
#include "rig.h"

namespace art {

namespace {

// Item numbers inside misc.tpk as DrawMisc writes them; this file draws nothing at the numbers
// that fall between them.
enum Misc : int32_t {
    kPalette = 1,
    kMarker = 2,        // kept loaded for the whole run
    kOutsideMap = 6,
    kSparkles = 10,
    kFireBurst = 11,
    kSmoke = 12,
    kBloodSplash = 13,
    kHealingGlow = 14,
    kFireBolt = 15,
    kArrowInFlight = 16,
    kScorchMark = 17,
    kDaggerInFlight = 24,
    kWillOWisp = 25,
    kHomingOrb = 26,
    kFirstBody = 35,    // 35-46: by race and sex
};

constexpr float kPi = 3.14159265f;

// Item of the paper doll body for (race, sex).
constexpr int32_t kBodyItems[6][2] = {{35, 36}, {37, 38}, {43, 44}, {39, 40}, {41, 42}, {45, 46}};

// A 6 x 6 x 6 colour cube fills entries 0-215, and a grey ramp fills the rest. Channels run 0-63,
// Allegro's palette range: r = 3 gives 3 * 63 / 5 = 37, and r = 5 reaches 63.
void Palette(ArchiveDrawing& archive) {
    RGB palette[256] = {};
    int i = 0;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                palette[i++] = {static_cast<unsigned char>(r * 63 / 5), static_cast<unsigned char>(g * 63 / 5),
                                static_cast<unsigned char>(b * 63 / 5), 0};
    // The last 40 entries: i = 216 gives grey 0 and i = 255 gives 39 * 63 / 39 = 63.
    for (; i < 256; ++i) {
        const auto grey = static_cast<unsigned char>((i - 216) * 63 / 39);
        palette[i] = {grey, grey, grey, 0};
    }
    archive.Palette(kPalette, palette);
}

// A soft round spot: full in the middle, fading to nothing at the radius.
void Glow(Canvas& c, float cx, float cy, float radius, Colour colour, float strength) {
    // The box reaches one pixel past the radius on each side so that the casts cannot cut off the
    // rim. Each pixel is measured from its centre (x + 0.5), and strength falls as 1 - d², so
    // half-way out (d = 0.5) a pixel gets 0.75 of it.
    for (int y = static_cast<int>(cy - radius) - 1; y <= static_cast<int>(cy + radius) + 1; ++y)
        for (int x = static_cast<int>(cx - radius) - 1; x <= static_cast<int>(cx + radius) + 1; ++x) {
            const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / radius;
            if (d >= 1) continue;
            c.Blend(x, y, colour, strength * (1 - d * d));
        }
}

using Painter = std::function<void(Canvas& c, float t)>;

// An effect of `count` frames drawn by the painter with t from 0 to 1,
// centred on the anchor, played once (or looped).
void Effect(ArchiveDrawing& archive, int32_t index, int size, int count, int32_t delay, const Painter& paint,
            AnimSequenceType type = AnimSequenceType::Once, int lift = 0) {
    std::vector<Frame> frames;
    Sequence sequence{type, {}};
    for (int f = 0; f < count; ++f) {
        Canvas c(size, size);
        // t runs evenly from 0 on the first frame to 1 on the last (0, 1/7, ..., 1 for eight
        // frames); a single frame takes t = 0 instead of dividing by zero.
        paint(c, count > 1 ? f / static_cast<float>(count - 1) : 0.0f);
        // The hot spot puts the canvas centre on the anchor, raised by `lift`: a 48-pixel effect
        // with lift 20 gets (-24, -44).
        frames.push_back({c, -size / 2, -size / 2 - lift});
        sequence.steps.push_back({f, delay});
    }
    archive.Animation(index, frames, {sequence}, {}, true);
}

void Sparkles(Canvas& c, float t) {
    const float centre = c.Width() / 2.0f;
    Glow(c, centre, centre, 6 + 10 * t, Rgb(120, 170, 255), 0.6f * (1 - t));
    // Fourteen sparks spaced evenly round the centre. The hash terms depend on the spark's number
    // but never on t, so each spark keeps its own angle and distance factor in every frame and
    // only moves outward, its reach growing from 4 to 18 before that factor.
    for (int i = 0; i < 14; ++i) {
        const float angle = i * 2 * kPi / 14 + Hash(i, 0, 3) * 0.6f;
        const float reach = (4 + 14 * t) * (0.6f + 0.4f * Hash(i, 1, 3));
        Glow(c, centre + std::cos(angle) * reach, centre + std::sin(angle) * reach * 0.8f, 2.2f,
             Rgb(230, 240, 255), 1 - t * 0.8f);
    }
}

void FireBurst(Canvas& c, float t) {
    const float centre = c.Width() / 2.0f;
    // sqrt makes the burst grow fast at first: radius 5 at t = 0, 11 at t = 0.25 and 17 at t = 1.
    const float radius = 5 + 12 * std::sqrt(t);
    Glow(c, centre, centre, radius * 1.3f, Rgb(255, 120, 20), 0.7f * (1 - t));
    for (int i = 0; i < 10; ++i) {
        const float angle = Hash(i, 2, 5) * 2 * kPi, reach = radius * Hash(i, 3, 5) * 0.8f;
        Glow(c, centre + std::cos(angle) * reach, centre + std::sin(angle) * reach - 6 * t, 4 * (1 - t) + 2,
             Mix(Rgb(255, 240, 150), Rgb(200, 60, 20), t), 0.9f * (1 - t));
    }
}

void Smoke(Canvas& c, float t) {
    const float centre = c.Width() / 2.0f;
    for (int i = 0; i < 6; ++i) {
        // Six puffs, each rising up to 14 pixels at its own rate; they swell from radius 4 to 10
        // and their strength reaches 0 on the last frame.
        const float dx = (Hash(i, 4, 7) - 0.5f) * 10, rise = 14 * t * (0.6f + 0.4f * Hash(i, 5, 7));
        Glow(c, centre + dx, centre + 6 - rise, 4 + 6 * t, Mix(Rgb(120, 118, 116), Rgb(180, 178, 176), t),
             0.7f * (1 - t));
    }
}

// A round drop: solid to most of its radius, its rim soft.
void Drop(Canvas& c, float cx, float cy, float radius, Colour colour, float opacity) {
    for (int y = static_cast<int>(cy - radius) - 1; y <= static_cast<int>(cy + radius) + 1; ++y)
        for (int x = static_cast<int>(cx - radius) - 1; x <= static_cast<int>(cx + radius) + 1; ++x) {
            const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / radius;
            // Full opacity out to 0.6 of the radius, then a linear fall to nothing at the rim: d =
            // 0.8 gives half.
            if (d < 1) c.Blend(x, y, colour, opacity * (d < 0.6f ? 1 : (1 - d) / 0.4f));
        }
}

// Blood bursting from the wound, its drops flying apart and falling: dark
// and solid, so that a blow reads at night and on a grey coat.
void BloodSplash(Canvas& c, float t) {
    const float centre = c.Width() / 2.0f;
    // Opaque until t = 0.6, then thinning to 0.2 at t = 1; of the five frames (t = 0, 0.25, 0.5,
    // 0.75, 1), only the last two fade.
    const float fade = t < 0.6f ? 1 : 1 - (t - 0.6f) * 2;
    // The wound's own drop shrinks from radius 3.5 and shows only on the first two frames.
    if (t < 0.5f) Drop(c, centre, centre, 3.5f - 3 * t, Rgb(200, 16, 24), fade);
    for (int i = 0; i < 12; ++i) {
        // The drops fly out by up to 14 pixels, flattened to 0.6 vertically, and fall by 6 * t *
        // t, so they drop faster as the splash goes on.
        const float angle = Hash(i, 6, 9) * 2 * kPi, reach = (3 + 11 * t) * (0.35f + 0.65f * Hash(i, 7, 9));
        Drop(c, centre + std::cos(angle) * reach, centre + std::sin(angle) * reach * 0.6f + 6 * t * t,
             1.8f - 0.6f * t * Hash(i, 8, 9), Rgb(190, 10, 20), fade);
    }
}

void HealingGlow(Canvas& c, float t) {
    const float centre = c.Width() / 2.0f;
    // sin(t * pi) is 0 at both ends and 1 in the middle, so the glow and the motes swell in and
    // fade out within one play.
    Glow(c, centre, centre + 8, 12, Rgb(120, 255, 140), 0.45f * std::sin(t * kPi));
    for (int i = 0; i < 10; ++i) {
        const float x = centre + (Hash(i, 8, 11) - 0.5f) * 20;
        // t * 30 covers one 30-pixel cycle per play; fmod sends each mote back to centre + 12 once
        // it has climbed to centre - 18, and the hash staggers their heights.
        const float y = centre + 12 - std::fmod(t * 30 + Hash(i, 9, 11) * 20, 30.0f);
        Glow(c, x, y, 1.8f, Rgb(220, 255, 210), std::sin(t * kPi));
    }
}

void FireBolt(Canvas& c, float t) {
    const float centre = c.Width() / 2.0f;
    Glow(c, centre, centre, 7, Rgb(255, 110, 20), 0.6f);
    // A trail of four shrinking blobs behind the head, 2.5 pixels apart, each waving by 1.5 pixels
    // with its own phase.
    for (int i = 0; i < 4; ++i) Glow(c, centre - 3 - i * 2.5f, centre + std::sin(t * 6 + i) * 1.5f, 3 - i * 0.5f, Rgb(255, 180, 60), 0.7f);
    Glow(c, centre + 1, centre, 3.5f, Rgb(255, 250, 210), 1.0f);
}

// Missiles that turn with their flight are drawn flying east, their middle
// on the anchor: the game turns them about it.
Canvas ArrowFlyingEast() {
    Canvas c(21, 5);
    for (int x = 2; x <= 16; ++x) c.Set(x, 2, Mix(Rgb(150, 110, 60), Rgb(190, 150, 90), x / 16.0f));
    // The head's half-height is (20 - x) / 2 in whole pixels: five rows at x = 15-16, three at
    // 17-18 and one at 19-20.
    for (int x = 15; x <= 20; ++x)
        for (int y = 0; y < 5; ++y)
            if (std::abs(y - 2) <= (20 - x) / 2) c.Set(x, y, Mix(Rgb(210, 214, 224), Rgb(120, 124, 134), (x - 15) / 5.0f));
    for (int x = 0; x <= 4; ++x) {
        c.Set(x, 1, Rgb(200, 50, 50), 0.9f);
        c.Set(x, 3, Rgb(170, 40, 40), 0.9f);
    }
    c.Outline(0.35f);
    return c;
}

Canvas DaggerFlyingEast() {
    Canvas c(17, 5);
    for (int x = 0; x <= 4; ++x) c.Set(x, 2, Rgb(90, 60, 40));
    for (int y = 0; y < 5; ++y) c.Set(5, y, Rgb(200, 170, 80));
    for (int x = 6; x <= 16; ++x) {
        // Three rows wide up to x = 12 and a single row from 13 to 16 for the point; the middle
        // row is the lightest.
        const int half = x < 13 ? 1 : 0;
        for (int y = 2 - half; y <= 2 + half; ++y)
            c.Set(x, y, Mix(Rgb(230, 234, 240), Rgb(150, 156, 166), y == 2 ? 0.0f : 0.6f));
    }
    c.Outline(0.35f);
    return c;
}

void WillOWisp(Canvas& c, float t) {
    const float centre = c.Width() / 2.0f;
    // One full sine period per play: the outer glow breathes between radius 9 and 11, and the core
    // brightens with it.
    const float pulse = 0.5f + 0.5f * std::sin(t * 2 * kPi);
    Glow(c, centre, centre, 9 + 2 * pulse, Rgb(150, 200, 255), 0.45f);
    Glow(c, centre, centre, 4, Rgb(235, 245, 255), 0.8f + 0.2f * pulse);
}

void HomingOrb(Canvas& c, float t) {
    const float centre = c.Width() / 2.0f;
    Glow(c, centre, centre, 8, Rgb(190, 110, 255), 0.55f);
    for (int i = 0; i < 3; ++i) {
        // Three sparks 120 degrees apart make one full turn per play on a 5 by 3 ellipse.
        const float angle = t * 2 * kPi + i * 2 * kPi / 3;
        Glow(c, centre + std::cos(angle) * 5, centre + std::sin(angle) * 3, 2, Rgb(255, 220, 255), 0.9f);
    }
    Glow(c, centre, centre, 3, Rgb(250, 240, 255), 1.0f);
}

void Marker(ArchiveDrawing& archive) {
    std::vector<Frame> frames;
    Sequence pulse{AnimSequenceType::Loop, {}};
    for (int f = 0; f < 4; ++f) {
        Canvas c(36, 20);
        // The ring's half-axes are 16 and 8 times the scale, which steps 0.75, 0.83, 0.91, 0.99,
        // so the ring grows each frame and then starts small again; only the band 0.78 < d < 1 is
        // drawn.
        const float scale = 0.75f + 0.08f * f;
        for (int y = 0; y < c.Height(); ++y)
            for (int x = 0; x < c.Width(); ++x) {
                const float dx = (x + 0.5f - 18) / (16 * scale), dy = (y + 0.5f - 10) / (8 * scale);
                const float d = std::sqrt(dx * dx + dy * dy);
                if (d > 0.78f && d < 1.0f) c.Set(x, y, Mix(Rgb(255, 230, 120), Rgb(200, 140, 40), (d - 0.78f) / 0.22f));
            }
        frames.push_back({c, -18, -10});
        pulse.steps.push_back({f, 3});
    }
    archive.Animation(kMarker, frames, {pulse});
}

Canvas OutsideTheMap() {
    Canvas tile(kTileWidth, kTileHeight);
    for (int y = 0; y < kTileHeight; ++y)
        for (int x = 0; x < kTileWidth; ++x) {
            if (!InDiamond(x, y)) continue;
            // sx and sy measure from the tile's centre (24, 12), and gx and gy turn them into the
            // ground's own axes, so the diamond becomes a 24 x 24 square: the top corner maps to
            // (0, 0), the centre to (12, 12) and the right corner to (24, 0).
            const float sx = x + 0.5f - 24, sy = y + 0.5f - 12, gx = sy + sx / 2 + 12, gy = sy - sx / 2 + 12;
            const float mist = Fractal(gx / 6, gy / 6, 4, 3, 141);
            tile.Set(x, y, Mix(Rgb(22, 24, 34), Rgb(54, 58, 74), mist));
        }
    return tile;
}

Canvas ScorchMark() {
    Canvas mark(40, 22);
    for (int y = 0; y < mark.Height(); ++y)
        for (int x = 0; x < mark.Width(); ++x) {
            const float dx = (x + 0.5f - 20) / 19, dy = (y + 0.5f - 11) / 10;
            // An ellipse with half-axes 19 and 10 about (20, 11); noise added to d makes its edge
            // ragged.
            const float d = std::sqrt(dx * dx + dy * dy) + 0.25f * (Noise(x / 3.0f, y / 3.0f, 64, 151) - 0.5f);
            // The brightness factor runs from 0.6 at the centre to 1.2 at the rim. Opacity is full
            // wherever d is below about 0.55 and falls to nothing at d = 1.
            if (d < 1) mark.Set(x, y, Scale(Rgb(40, 32, 28), 0.6f + 0.6f * d), std::min(1.0f, (1 - d) * 2.2f));
        }
    return mark;
}

Look BodyLook(int race, int sex) {
    static const struct {
        Colour skin, hair;
        float height, breadth;
    } races[6] = {{Rgb(232, 188, 150), Rgb(110, 70, 36), 1.0f, 1.0f},  {Rgb(240, 214, 190), Rgb(230, 210, 140), 1.08f, 0.86f},
                  {Rgb(220, 170, 130), Rgb(150, 60, 30), 0.78f, 1.3f},  {Rgb(236, 196, 160), Rgb(90, 60, 30), 0.72f, 1.0f},
                  {Rgb(120, 150, 90), Rgb(30, 30, 30), 1.05f, 1.25f},  {Rgb(226, 180, 150), Rgb(200, 200, 210), 0.7f, 0.95f}};
    // race indexes the six-entry table directly and must lie in 0-5. Any nonzero sex narrows
    // breadth to 0.88, but only sex == 1 gives long hair and a skirt.
    Look look;
    look.skin = races[race].skin;
    look.hair = races[race].hair;
    look.tunic = Rgb(214, 204, 182);
    look.trousers = Rgb(196, 186, 166);
    look.boots = Rgb(120, 86, 56);
    look.belt = Rgb(120, 86, 56);
    look.height = races[race].height;
    look.breadth = races[race].breadth * (sex ? 0.88f : 1.0f);
    look.long_hair = sex == 1;
    look.skirt = sex == 1;
    return look;
}

// A large figure facing the viewer, feet at the bottom of a fixed frame that
// the paper doll's places lie around: head by the helm, hands by the rings,
// feet by the boots. The races differ in height, breadth, skin and hair;
// a woman wears her hair long at both sides and her tunic to the knees.
Canvas Body(int race, int sex) {
    Scene scene;
    Look look = BodyLook(race, sex);
    look.side_locks = sex == 1;
    AddPerson(scene, look, 7, false, 0);
    constexpr float kZoom = 4.6f;
    constexpr int kWidth = 110, kHeight = 250;
    Canvas picture(kWidth, kHeight);
    // The origin sits mid-width and 8 pixels above the bottom, at 4.6 times scale, so every body
    // shares one frame.
    scene.Render(picture, kWidth / 2.0f, kHeight - 8.0f, kZoom);
    picture.Outline(0.3f);
    return picture;
}

}  // namespace

void DrawMisc(ArchiveDrawing& archive) {
    Palette(archive);
    Marker(archive);
    archive.Image(kOutsideMap, OutsideTheMap(), {{"DX", "-24"}, {"DY", "-12"}});
    // Effects are lifted above the anchor by differing amounts (Sparkles 20, Smoke 16); the
    // looping missiles are centred on it.
    Effect(archive, kSparkles, 48, 8, 2, Sparkles, AnimSequenceType::Once, 20);
    Effect(archive, kFireBurst, 48, 8, 2, FireBurst, AnimSequenceType::Once, 12);
    Effect(archive, kSmoke, 40, 6, 3, Smoke, AnimSequenceType::Once, 16);
    Effect(archive, kBloodSplash, 32, 5, 2, BloodSplash, AnimSequenceType::Once, 18);
    Effect(archive, kHealingGlow, 40, 8, 3, HealingGlow, AnimSequenceType::Once, 18);
    Effect(archive, kFireBolt, 24, 3, 2, FireBolt, AnimSequenceType::Loop);
    // DX -10 and DY -2 put the arrow's middle, (10, 2) of its 21 x 5 canvas, on the anchor; the 17
    // x 5 dagger likewise uses (8, 2).
    archive.Image(kArrowInFlight, ArrowFlyingEast(), {{"DX", "-10"}, {"DY", "-2"}});
    archive.Image(kDaggerInFlight, DaggerFlyingEast(), {{"DX", "-8"}, {"DY", "-2"}});
    Effect(archive, kWillOWisp, 28, 8, 2, WillOWisp, AnimSequenceType::Loop);
    Effect(archive, kHomingOrb, 24, 6, 2, HomingOrb, AnimSequenceType::Loop);
    archive.Image(kScorchMark, ScorchMark(), {{"DX", "-20"}, {"DY", "-11"}}, Storage::kRleAlpha);
    // Twelve bodies, six races by two sexes, each at the item kBodyItems names, written with no
    // offsets.
    for (int race = 0; race < 6; ++race)
        for (int sex = 0; sex < 2; ++sex) archive.Image(kBodyItems[race][sex], Body(race, sex));
}

}  // namespace art
