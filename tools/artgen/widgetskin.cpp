// "widgets.tpk", everything but the cursors: the skin the widgets are drawn
// with (the background pattern, arrows, check mark), the screen's
// background, the character slots' frame, health bars and glass, the
// command buttons, the paper doll's empty places, the frame around the map
// and the picture beside the console. Dark iron, oak and bronze.
//
// Images the program draws as bitmaps are stored as bitmaps; empty pixels
// are the mask colour.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "drawings.h"

namespace art {

namespace {

enum WidgetItem : int32_t {
    kScreenPattern = 0,  // the screen behind everything, and empty character slots
    kSlotFrame = 1,
    kFirstHealthBar = 2,  // 2-16: none left to full health
    kSlotGlass = 17,
    kArrowDown = 18,
    kCheckMark = 19,
    kArrowLeft = 20,
    kGrip = 21,
    kArrowRight = 22,
    kArrowUp = 23,
    kArrowDownPressed = 24,
    kMapButton = 28,
    kOptionsButton = 29,
    kPauseButton = 30,
    kAmmoPlace = 37,
    kAmuletPlace = 38,
    kArmourPlace = 39,
    kBeltPlace = 40,
    kBootsPlace = 41,
    kCloakPlace = 42,
    kGlovesPlace = 43,
    kHelmPlace = 44,
    kRingPlace = 45,
    kWeaponPlace = 46,
    kShieldPlace = 47,
    kArrowLeftPressed = 54,
    kMapFrame = 56,
    kArrowRightPressed = 60,
    kPicture = 61,
    kArrowUpPressed = 62,
    kWidgetPattern = 64,
};

constexpr int kHealthSteps = 15;
constexpr float kPi = 3.14159265f;

// The frame around the map view: the view lies inside at (7, 7).
constexpr int kMapFrameWidth = 556, kMapFrameHeight = 343;
constexpr int kViewX = 7, kViewY = 7, kViewWidth = 540, kViewHeight = 324;

const Colour kIron = Rgb(64, 62, 66);
const Colour kBronze = Rgb(176, 128, 64);
const Colour kGold = Rgb(226, 184, 92);
const Colour kInk = Rgb(24, 18, 14);
const Colour kGhost = Rgb(214, 210, 196);

struct Point {
    float x, y;
};

// How much of the pixel a shape covers, from 4 x 4 samples.
float CoverageOf(const std::function<bool(float, float)>& inside, int x, int y) {
    int hits = 0;
    for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) hits += inside(x + (sx + 0.5f) / 4, y + (sy + 0.5f) / 4);
    return hits / 16.0f;
}

// Paints a shape with a colour that may depend on the place.
void Paint(Canvas& c, const std::function<bool(float, float)>& inside,
           const std::function<Colour(float, float)>& colour) {
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x) {
            const float cover = CoverageOf(inside, x, y);
            if (cover > 0) c.Blend(x, y, colour(x + 0.5f, y + 0.5f), cover);
        }
}

void Paint(Canvas& c, const std::function<bool(float, float)>& inside, Colour colour) {
    Paint(c, inside, [colour](float, float) { return colour; });
}

std::function<bool(float, float)> InPolygon(std::vector<Point> points) {
    return [points = std::move(points)](float px, float py) {
        bool inside = false;
        for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            const Point& a = points[i];
            const Point& b = points[j];
            if ((a.y > py) != (b.y > py) && px < (b.x - a.x) * (py - a.y) / (b.y - a.y) + a.x) inside = !inside;
        }
        return inside;
    };
}

std::function<bool(float, float)> InDisc(float cx, float cy, float r, float inner = 0) {
    return [=](float x, float y) {
        const float d = std::hypot(x - cx, y - cy);
        return d <= r && d >= inner;
    };
}

std::function<bool(float, float)> InEllipse(float cx, float cy, float rx, float ry) {
    return [=](float x, float y) { return (x - cx) * (x - cx) / (rx * rx) + (y - cy) * (y - cy) / (ry * ry) <= 1; };
}

std::function<bool(float, float)> InRect(float x1, float y1, float x2, float y2) {
    return [=](float x, float y) { return x >= x1 && x < x2 && y >= y1 && y < y2; };
}

// A stroke of the given width from a to b with round ends.
std::function<bool(float, float)> OnLine(Point a, Point b, float width) {
    return [=](float x, float y) {
        const float dx = b.x - a.x, dy = b.y - a.y;
        const float t = std::clamp(((x - a.x) * dx + (y - a.y) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
        return std::hypot(x - a.x - t * dx, y - a.y - t * dy) <= width / 2;
    };
}

// A metal shade: light at the top left, dark at the bottom right.
std::function<Colour(float, float)> Metal(Colour base, float x1, float y1, float x2, float y2) {
    return [=](float x, float y) {
        const float t = ((x - x1) / std::max(1.0f, x2 - x1) + (y - y1) / std::max(1.0f, y2 - y1)) / 2;
        return Scale(base, 1.3f - 0.6f * std::clamp(t, 0.0f, 1.0f));
    };
}

// Rings of light and dark: the raised edge of a plate (swap for a sunken one).
void Bevel(Canvas& c, int x1, int y1, int x2, int y2, int thickness, Colour light, Colour dark, float strength) {
    for (int k = 0; k < thickness; ++k) {
        const float fade = strength * (1.0f - 0.35f * k);
        for (int x = x1 + k; x <= x2 - k; ++x) {
            c.Blend(x, y1 + k, light, fade);
            c.Blend(x, y2 - k, dark, fade);
        }
        for (int y = y1 + k; y <= y2 - k; ++y) {
            c.Blend(x1 + k, y, light, fade);
            c.Blend(x2 - k, y, dark, fade);
        }
    }
}

// A dark rim around the solid parts, so that small pictures read on any ground.
void Rim(Canvas& c, Colour colour) {
    Canvas rimmed = c;
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x)
            if (c.Coverage(x, y) < 0.5f && (c.Coverage(x - 1, y) >= 0.5f || c.Coverage(x + 1, y) >= 0.5f ||
                                            c.Coverage(x, y - 1) >= 0.5f || c.Coverage(x, y + 1) >= 0.5f))
                rimmed.Set(x, y, colour);
    c = rimmed;
}

void Rivet(Canvas& c, float x, float y, float r) {
    Paint(c, InDisc(x, y, r), Metal(kBronze, x - r, y - r, x + r, y + r));
    c.Blend(static_cast<int>(x - r / 2), static_cast<int>(y - r / 2), Rgb(255, 236, 190), 0.8f);
}

// ---- Patterns ---------------------------------------------------------------

// Dark oak planks, 16 pixels high, that repeat every 64 pixels both ways:
// what every skinned widget is cut from.
Canvas OakPattern() {
    constexpr int kSide = 64, kPlank = 16;
    Canvas c(kSide, kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const int plank = y / kPlank;
            const float wobble = 5.0f * Fractal(x / 16.0f, y / 16.0f, kSide / 16, 2, 401);
            const float grain = 0.5f + 0.5f * std::sin(2 * kPi * 5 * (y + wobble) / kSide + plank * 1.7f);
            const float knots = Fractal(x / 8.0f, y / 8.0f, kSide / 8, 3, 409 + plank);
            Colour wood = Mix(Rgb(56, 38, 27), Rgb(86, 60, 40), 0.55f * grain + 0.45f * knots);
            wood = Scale(wood, 0.9f + 0.2f * Hash(plank, 0, 419));
            const int end = (plank * 37 + 11) % kSide;  // where this plank meets the next one
            if (y % kPlank == 0) wood = Scale(wood, 0.55f);
            else if (y % kPlank == 1) wood = Scale(wood, 1.12f);
            if (x == end) wood = Scale(wood, 0.6f);
            else if (x == (end + 1) % kSide) wood = Scale(wood, 1.1f);
            c.Set(x, y, wood);
        }
    c.Grain(0.06f, 431);
    return c;
}

// Dark slate blocks in a running bond, repeating every 64 pixels.
Canvas SlatePattern() {
    constexpr int kSide = 64, kRow = 16, kBlock = 32;
    Canvas c(kSide, kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const int row = y / kRow;
            const int shifted = (x + (row % 2) * kBlock / 2) % kSide;
            const int block = shifted / kBlock;
            const float stone = Fractal(x / 8.0f, y / 8.0f, kSide / 8, 3, 503);
            Colour slate = Mix(Rgb(34, 33, 38), Rgb(58, 55, 60), stone);
            slate = Scale(slate, 0.88f + 0.24f * Hash(block, row, 509));
            const bool mortar = y % kRow == 0 || shifted % kBlock == 0;
            const bool lit = y % kRow == 1 || shifted % kBlock == 1;
            if (mortar) slate = Rgb(18, 16, 18);
            else if (lit) slate = Scale(slate, 1.25f);
            c.Set(x, y, slate);
        }
    c.Grain(0.08f, 521);
    return c;
}

// ---- Small pictures -----------------------------------------------------------

// Gold arrow heads on 7 x 7 pictures, drawn pixel by pixel (a shape this
// small blurs when smoothed): the arrow buttons are 7 pixels wide (spin
// boxes) and scroll bars keep 7 at each end for theirs. "K" is the ink
// rim, "G" gold. Pressed, the head sits a pixel further along and a shade
// darker.
constexpr int kArrowSide = 7;
using PixelRows = std::vector<std::string>;

const PixelRows kArrowDownRows = {
    ".......",
    "KKKKKKK",
    "KGGGGGK",
    ".KGGGK.",
    "..KGK..",
    "...K...",
    ".......",
};

// The down arrow turned: rows become columns and the point moves round.
PixelRows Turned(const PixelRows& rows, bool flip_x, bool flip_y, bool transpose) {
    PixelRows turned(kArrowSide, std::string(kArrowSide, '.'));
    for (int y = 0; y < kArrowSide; ++y)
        for (int x = 0; x < kArrowSide; ++x) {
            int sx = transpose ? y : x, sy = transpose ? x : y;
            if (flip_x) sx = kArrowSide - 1 - sx;
            if (flip_y) sy = kArrowSide - 1 - sy;
            turned[y][x] = rows[sy][sx];
        }
    return turned;
}

Canvas ArrowPicture(const PixelRows& rows, bool pressed, int dx, int dy) {
    Canvas c(kArrowSide, kArrowSide);
    const auto gold = Metal(pressed ? Scale(kGold, 0.75f) : kGold, 0, 0, kArrowSide, kArrowSide);
    for (int y = 0; y < kArrowSide; ++y)
        for (int x = 0; x < kArrowSide; ++x) {
            const int tx = x + (pressed ? dx : 0), ty = y + (pressed ? dy : 0);
            if (!c.Inside(tx, ty) || rows[y][x] == '.') continue;
            c.Set(tx, ty, rows[y][x] == 'K' ? kInk : gold(x + 0.5f, y + 0.5f));
        }
    return c;
}

void Arrows(ArchiveDrawing& archive) {
    const struct {
        int32_t normal, pressed;
        PixelRows rows;
        int dx, dy;  // how far the pressed head moves
    } arrows[] = {{kArrowDown, kArrowDownPressed, kArrowDownRows, 0, 1},
                  {kArrowUp, kArrowUpPressed, Turned(kArrowDownRows, false, true, false), 0, -1},
                  {kArrowRight, kArrowRightPressed, Turned(kArrowDownRows, false, false, true), 1, 0},
                  {kArrowLeft, kArrowLeftPressed, Turned(kArrowDownRows, false, true, true), -1, 0}};
    for (const auto& arrow : arrows) {
        archive.Image(arrow.normal, ArrowPicture(arrow.rows, false, 0, 0), {}, Storage::kBitmap16);
        archive.Image(arrow.pressed, ArrowPicture(arrow.rows, true, arrow.dx, arrow.dy), {}, Storage::kBitmap16);
    }
}

// 8 x 8 with its ink in the first seven columns: a check box's text starts
// at x 8 and a list's at the mark's width + 2, both beside the mark.
Canvas CheckMark() {
    Canvas c(8, 8);
    const auto stroke = [](float x, float y) {
        return OnLine({1.2f, 3.8f}, {3, 5.8f}, 1.7f)(x, y) || OnLine({3, 5.8f}, {6, 1.2f}, 1.7f)(x, y);
    };
    Paint(c, stroke, Metal(kGold, 0, 0, 8, 8));
    Rim(c, kInk);
    return c;
}

// Three engraved ridges: a handle to take hold of.
Canvas Grip() {
    Canvas c(12, 12);
    for (int ridge = 0; ridge < 3; ++ridge) {
        const int y = 3 + ridge * 3;
        for (int x = 2; x < 10; ++x) {
            c.Set(x, y, Rgb(226, 200, 150));
            c.Set(x, y + 1, Rgb(40, 30, 24));
        }
    }
    return c;
}

// ---- Character slots ------------------------------------------------------------

constexpr int kSlotSide = 50;
// The slot is a button with a 3-pixel bevel, raised or sunken as its
// member is selected: the frame lies inside it, so that the bevel shows.
constexpr int kButtonBevel = 3, kRingWidth = 4;
constexpr int kInside = kButtonBevel + kRingWidth;  // the first pixel inside the ring
constexpr int kBarLeft = 37, kBarRight = 41, kBarTop = 10, kBarBottom = 39;

Canvas SlotFrame() {
    Canvas c(kSlotSide, kSlotSide);
    const auto ring = [](float x, float y) {
        const auto on = [](float v) { return v >= kButtonBevel && v < kSlotSide - kButtonBevel; };
        const bool inside = x >= kInside && y >= kInside && x < kSlotSide - kInside && y < kSlotSide - kInside;
        return on(x) && on(y) && !inside;
    };
    Paint(c, ring, [](float x, float y) {
        return Scale(Mix(kIron, kBronze, 0.35f), 0.85f + 0.3f * Fractal(x / 4, y / 4, 16, 2, 601));
    });
    const int outer = kButtonBevel, outer_end = kSlotSide - 1 - kButtonBevel;
    Bevel(c, outer, outer, outer_end, outer_end, 2, Rgb(255, 230, 180), Rgb(0, 0, 0), 0.6f);
    Bevel(c, kInside - 1, kInside - 1, kSlotSide - kInside, kSlotSide - kInside, 1, Rgb(0, 0, 0),
          Rgb(255, 230, 180), 0.5f);
    const float first = outer + 1.5f, last = outer_end - 1.5f;
    for (const Point& p : {Point{first, first}, Point{last, first}, Point{first, last}, Point{last, last}})
        Rivet(c, p.x, p.y, 1.5f);
    return c;
}

// A pale bar that fills from the bottom; the game tints it red.
Canvas HealthBar(int step) {
    Canvas c(kSlotSide, kSlotSide);
    const int height = kBarBottom - kBarTop + 1;
    const int filled = (height * step + kHealthSteps / 2) / (kHealthSteps - 1);
    for (int y = kBarTop - 1; y <= kBarBottom + 1; ++y)
        for (int x = kBarLeft - 1; x <= kBarRight + 1; ++x) c.Set(x, y, Rgb(20, 18, 18));
    for (int y = kBarTop; y <= kBarBottom; ++y)
        for (int x = kBarLeft; x <= kBarRight; ++x) {
            const bool full = kBarBottom - y < filled;
            const float across = static_cast<float>(x - kBarLeft) / (kBarRight - kBarLeft);
            const float shine = 1.0f - 0.35f * std::fabs(across - 0.3f);
            c.Set(x, y, full ? Scale(Rgb(255, 250, 246), shine) : Rgb(64, 60, 60));
        }
    return c;
}

// Glass over the slot: a soft highlight at the top left and a shadow along
// the inner edge of the frame, kept as alpha.
Canvas SlotGlass() {
    Canvas c(kSlotSide, kSlotSide);
    const int last = kSlotSide - 1 - kInside;
    for (int y = kInside; y <= last; ++y)
        for (int x = kInside; x <= last; ++x) {
            const float edge = static_cast<float>(std::min({x - kInside, y - kInside, last - x, last - y}));
            const float shadow = std::max(0.0f, 0.45f - 0.15f * edge);
            const float glow = std::max(0.0f, 0.32f - std::hypot(x - 17.0f, y - 15.0f) / 40.0f);
            if (glow > shadow) c.Set(x, y, Rgb(255, 255, 255), glow);
            else if (shadow > 0) c.Set(x, y, Rgb(0, 0, 0), shadow);
        }
    return c;
}

void CharacterSlots(ArchiveDrawing& archive) {
    archive.Image(kSlotFrame, SlotFrame(), {}, Storage::kBitmap16);
    for (int step = 0; step < kHealthSteps; ++step)
        archive.Image(kFirstHealthBar + step, HealthBar(step), {}, Storage::kBitmap16);
    archive.Image(kSlotGlass, SlotGlass(), {}, Storage::kRleAlpha);
}

// ---- Command buttons ---------------------------------------------------------------

constexpr int kIconSide = 26;

Canvas MapIcon() {
    Canvas c(kIconSide, kIconSide);
    Paint(c, InRect(4, 5, 22, 21), [](float x, float y) {
        return Scale(Rgb(222, 196, 146), 0.9f + 0.2f * Fractal(x / 3, y / 3, 16, 2, 701));
    });
    Paint(c, InEllipse(4, 13, 2.5f, 8.5f), Rgb(186, 152, 100));
    Paint(c, InEllipse(22, 13, 2.5f, 8.5f), Rgb(186, 152, 100));
    for (int dot = 0; dot < 4; ++dot) Paint(c, InDisc(7.5f + dot * 3, 16 - dot * 2.2f, 0.9f), Rgb(150, 40, 30));
    const auto cross = [](float x, float y) {
        return OnLine({17, 7}, {20, 10}, 1.4f)(x, y) || OnLine({20, 7}, {17, 10}, 1.4f)(x, y);
    };
    Paint(c, cross, Rgb(170, 30, 24));
    Rim(c, kInk);
    return c;
}

// Three sliders: the options.
Canvas OptionsIcon() {
    Canvas c(kIconSide, kIconSide);
    const float knobs[] = {8, 17, 12};
    for (int i = 0; i < 3; ++i) {
        const float y = 6.5f + i * 6.5f;
        Paint(c, InRect(3, y - 1, 23, y + 1), Rgb(70, 60, 52));
        Paint(c, InDisc(knobs[i], y, 3), Metal(kGold, knobs[i] - 3, y - 3, knobs[i] + 3, y + 3));
    }
    Rim(c, kInk);
    return c;
}

// Two bars in a bronze roundel: pause.
Canvas PauseIcon() {
    Canvas c(kIconSide, kIconSide);
    Paint(c, InDisc(13, 13, 11.5f), Metal(kBronze, 1, 1, 25, 25));
    Paint(c, InDisc(13, 13, 9.5f), Rgb(46, 36, 30));
    Paint(c, InRect(8.5f, 7.5f, 11.5f, 18.5f), Rgb(236, 220, 180));
    Paint(c, InRect(14.5f, 7.5f, 17.5f, 18.5f), Rgb(236, 220, 180));
    Rim(c, kInk);
    return c;
}

// ---- The paper doll's empty places ------------------------------------------------------

constexpr int kPlaceSide = 28;

// A pale silhouette, shaded from the top; the game draws it translucent.
Canvas Ghost(const std::function<bool(float, float)>& shape) {
    Canvas c(kPlaceSide, kPlaceSide);
    Paint(c, shape, [](float, float y) { return Scale(kGhost, 1.05f - 0.3f * y / kPlaceSide); });
    return c;
}

void EmptyPlaces(ArchiveDrawing& archive) {
    using Shape = std::function<bool(float, float)>;
    const auto any = [](std::vector<Shape> parts) {
        return [parts = std::move(parts)](float x, float y) {
            for (const Shape& part : parts)
                if (part(x, y)) return true;
            return false;
        };
    };
    const struct {
        int32_t item;
        Shape shape;
    } places[] = {
        {kAmmoPlace, any({OnLine({5, 23}, {20, 4}, 1.5f), OnLine({9, 24}, {24, 5}, 1.5f),
                          InPolygon({{20, 2}, {23, 6}, {18, 6}}), InPolygon({{24, 3}, {26, 7}, {21, 7}}),
                          OnLine({4, 21}, {6, 25}, 2), OnLine({8, 22}, {10, 26}, 2)})},
        {kAmuletPlace, any({InDisc(14, 8, 9, 7.6f), InDisc(14, 19, 5.5f), InPolygon({{12, 13}, {16, 13}, {14, 16}})})},
        {kArmourPlace, InPolygon({{6, 4}, {11, 3}, {14, 6}, {17, 3}, {22, 4}, {24, 12}, {21, 14}, {21, 25}, {7, 25},
                                  {7, 14}, {4, 12}})},
        {kBeltPlace, any({InRect(2, 11, 26, 17), InRect(10, 9, 18, 19)})},
        {kBootsPlace, InPolygon({{9, 3}, {17, 3}, {17, 17}, {25, 21}, {25, 25}, {7, 25}, {8, 17}})},
        {kCloakPlace, InPolygon({{14, 2}, {19, 6}, {21, 10}, {25, 25}, {3, 25}, {7, 10}, {9, 6}})},
        {kGlovesPlace, any({InPolygon({{7, 12}, {20, 12}, {21, 26}, {8, 26}}), OnLine({9, 12}, {9, 4}, 3),
                            OnLine({12.5f, 12}, {12.5f, 2.5f}, 3), OnLine({16, 12}, {16, 3}, 3),
                            OnLine({19, 13}, {19.5f, 6}, 3), OnLine({7, 17}, {3, 12}, 3)})},
        {kHelmPlace, any({[](float x, float y) { return y >= 4 && y <= 17 && std::hypot(x - 14, y - 15) <= 11; },
                          InRect(3, 15, 11, 24), InRect(17, 15, 25, 24), InRect(12.5f, 14, 15.5f, 22)})},
        {kRingPlace, any({InDisc(14, 16, 8, 5.5f), InPolygon({{10, 7}, {18, 7}, {14, 11}}),
                          InPolygon({{11, 7}, {14, 3}, {17, 7}})})},
        {kWeaponPlace, any({OnLine({5, 23}, {21, 6}, 3), InPolygon({{19, 4}, {24, 3}, {23, 8}}),
                            OnLine({4, 16}, {12, 24}, 2.5f), OnLine({3, 24}, {6, 21}, 3)})},
        {kShieldPlace, [](float x, float y) {
             if (y < 3 || y > 26 || x < 4 || x > 24) return false;
             if (y < 14) return true;
             return std::fabs(x - 14) <= 10 * std::sqrt(std::max(0.0f, 1 - (y - 14) / 12.5f));
         }},
    };
    for (const auto& place : places) archive.Image(place.item, Ghost(place.shape), {}, Storage::kBitmap16);
}

// ---- The frame around the map ------------------------------------------------------------

// Iron with a bronze trim, bevelled, riveted, with brackets in the inner
// corners that reach over the map; the view's area is empty.
Canvas MapFrame() {
    Canvas c(kMapFrameWidth, kMapFrameHeight);
    const int right = kViewX + kViewWidth, bottom = kViewY + kViewHeight;
    const auto band = [=](float x, float y) { return x < kViewX || y < kViewY || x >= right || y >= bottom; };
    Paint(c, band, [](float x, float y) {
        const float rough = Fractal(x / 5, y / 5, 128, 3, 801);
        return Scale(kIron, 0.8f + 0.4f * rough);
    });
    Bevel(c, 0, 0, kMapFrameWidth - 1, kMapFrameHeight - 1, 2, Rgb(230, 226, 220), Rgb(0, 0, 0), 0.55f);
    Bevel(c, kViewX - 2, kViewY - 2, right + 1, bottom + 1, 2, Rgb(0, 0, 0), Rgb(230, 226, 220), 0.5f);
    // A bronze line along the middle of the bottom band, which is the widest.
    for (int x = 10; x < kMapFrameWidth - 10; ++x) {
        c.Set(x, bottom + 5, Scale(kBronze, 1.1f));
        c.Set(x, bottom + 6, Scale(kBronze, 0.6f));
    }
    for (int x = 40; x < kMapFrameWidth - 20; x += 64) Rivet(c, x, bottom + 5.5f, 2.2f);
    for (int x = 40; x < kMapFrameWidth - 20; x += 64) Rivet(c, x, 3.5f, 1.6f);
    for (int y = 40; y < kMapFrameHeight - 20; y += 64) {
        Rivet(c, 3.5f, y, 1.6f);
        Rivet(c, kMapFrameWidth - 4.5f, y, 1.8f);
    }
    // Corner brackets over the map, drawn on each corner by mirroring.
    const auto bracket = [](float u, float v) {
        return (u + v < 18 && u < 4) || (u + v < 18 && v < 4) || (u + v < 11 && u + v > 7);
    };
    const struct {
        float x, y, sx, sy;
    } corners[] = {{float(kViewX), float(kViewY), 1, 1},
                   {float(right), float(kViewY), -1, 1},
                   {float(kViewX), float(bottom), 1, -1},
                   {float(right), float(bottom), -1, -1}};
    for (const auto& k : corners)
        Paint(c, [&](float x, float y) { return bracket((x - k.x) * k.sx, (y - k.y) * k.sy) && !band(x, y); },
              [&](float x, float y) {
                  return Scale(Mix(kIron, kBronze, 0.5f), 1.25f - 0.04f * ((x - k.x) * k.sx + (y - k.y) * k.sy));
              });
    return c;
}

// ---- The picture beside the console --------------------------------------------------------

// A crest on slate: a crimson shield with a silver tower, in a bronze rim.
Canvas Crest() {
    constexpr int w = 137, h = 102;
    Canvas c(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float vignette = 1.0f - 0.5f * std::hypot((x - w / 2.0f) / w, (y - h / 2.0f) / h);
            const float stone = Fractal(x / 9.0f, y / 9.0f, 32, 3, 901);
            c.Set(x, y, Scale(Mix(Rgb(30, 28, 34), Rgb(56, 52, 60), stone), vignette));
        }
    const float cx = w / 2.0f, top = 10, side = 30, tall = 80;
    const auto shield = [=](float inset) {
        return [=](float x, float y) {
            if (y < top + inset || y > top + tall - inset || std::fabs(x - cx) > side - inset) return false;
            const float below = y - (top + tall * 0.45f);
            if (below < 0) return true;
            return std::fabs(x - cx) <= (side - inset) * std::sqrt(std::max(0.0f, 1 - below / (tall * 0.55f - inset)));
        };
    };
    Paint(c, shield(0), Metal(kBronze, cx - side, top, cx + side, top + tall));
    Paint(c, shield(3), [=](float x, float y) {
        return Scale(Rgb(128, 20, 28), 1.2f - 0.5f * (y - top) / tall + 0.1f * Fractal(x / 4, y / 4, 32, 2, 907));
    });
    // The tower: a body, battlements and a gate.
    const auto tower = [=](float x, float y) {
        const float dx = x - cx;
        const bool gate = y >= 58 && std::fabs(dx) <= 4;
        if (y >= 30 && y < 72 && std::fabs(dx) <= 11) return !gate;
        if (y >= 23 && y < 30 && std::fabs(dx) <= 13) return static_cast<int>((dx + 13) / 5.2f) % 2 == 0;
        return false;
    };
    Paint(c, tower, Metal(Rgb(200, 202, 210), cx - 13, 23, cx + 13, 72));
    for (const float wy : {38.0f, 48.0f}) Paint(c, InRect(cx - 1.2f, wy, cx + 1.2f, wy + 5), Rgb(30, 20, 24));
    Bevel(c, 0, 0, w - 1, h - 1, 2, Rgb(255, 236, 200), Rgb(0, 0, 0), 0.5f);
    return c;
}

}  // namespace

void DrawWidgetSkin(ArchiveDrawing& archive) {
    archive.Image(kScreenPattern, SlatePattern(), {}, Storage::kBitmap16);
    archive.Image(kWidgetPattern, OakPattern(), {}, Storage::kBitmap16);
    Arrows(archive);
    archive.Image(kCheckMark, CheckMark(), {}, Storage::kBitmap16);
    archive.Image(kGrip, Grip(), {}, Storage::kBitmap16);
    CharacterSlots(archive);
    archive.Image(kMapButton, MapIcon(), {}, Storage::kBitmap16);
    archive.Image(kOptionsButton, OptionsIcon(), {}, Storage::kBitmap16);
    archive.Image(kPauseButton, PauseIcon(), {}, Storage::kBitmap16);
    EmptyPlaces(archive);
    archive.Image(kMapFrame, MapFrame(), {}, Storage::kBitmap16);
    archive.Image(kPicture, Crest(), {}, Storage::kBitmap16);
}

}  // namespace art
