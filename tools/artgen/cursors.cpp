// "widgets.tpk", the mouse cursors: the widget sprites start-up keeps loaded
// (the cursors of the command queue's default actions, which are also the
// images of the mode icons). The rest of the widget archive, the skin, is
// the widget toolkit's drawing.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "drawings.h"

namespace art {

namespace {

// Item numbers of the cursors in the widget archive; DrawCursors passes each to Put as the archive
// index. Numbers 28 to 30 are not drawn in this file.
enum Cursor : int32_t {
    kAttack = 25,
    kHand = 26,
    kRefused = 27,
    kSelect = 31,
    kWait = 32,
    kLook = 33,
    kStop = 34,
    kTalk = 35,
    kUse = 36,
};

// Every cursor canvas is kSize square, and Put's edge loop walks exactly this range.
constexpr int kSize = 32;

struct Point {
    float x, y;
};

// Fills the polygon (even-odd rule) with a top-to-bottom shade.
void FillPolygon(Canvas& c, const std::vector<Point>& points, Colour top, Colour bottom) {
    // Each pixel centre casts a ray to the right and flips `inside` at every edge it crosses; j
    // trails i, so the last point joins the first and closes the shape. The shade is taken at the
    // pixel's row: row 0 gives 0.5 / 32, almost pure `top`.
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            bool inside = false;
            for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
                const Point& a = points[i];
                const Point& b = points[j];
                // The first test is true only when the edge spans the row, so a horizontal edge
                // never reaches the division.
                if ((a.y > py) != (b.y > py) && px < (b.x - a.x) * (py - a.y) / (b.y - a.y) + a.x) inside = !inside;
            }
            if (inside) c.Set(x, y, Mix(top, bottom, py / c.Height()));
        }
}

// With `inner` above zero only a ring is filled. The shade factor is 1.1 at the circle's top (y =
// cy - r) and falls to 0.8 at its bottom (y = cy + r).
void FillCircle(Canvas& c, float cx, float cy, float r, Colour colour, float inner = 0) {
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x) {
            const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            if (d <= r && d >= inner) c.Set(x, y, Scale(colour, 1.1f - 0.3f * (y + 0.5f - cy + r) / (2 * r)));
        }
}

// Projects the pixel centre onto the segment and clamps t to 0..1, so the ends are round caps; a
// pixel within half the width of that nearest point is set.
void Line(Canvas& c, Point a, Point b, float width, Colour colour) {
    const float length = std::hypot(b.x - a.x, b.y - a.y);
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x) {
            const float px = x + 0.5f - a.x, py = y + 0.5f - a.y;
            const float t = std::clamp((px * (b.x - a.x) + py * (b.y - a.y)) / (length * length), 0.0f, 1.0f);
            if (std::hypot(px - t * (b.x - a.x), py - t * (b.y - a.y)) <= width / 2) c.Set(x, y, colour);
        }
}

// The finished cursor: a dark edge all round, then stored with its hot spot.
void Put(ArchiveDrawing& archive, int32_t index, Canvas c, int hot_x, int hot_y) {
    // Reads coverage from `c` while writing to the copy, so only pixels touching the original
    // shape are darkened and the outline stays one pixel thick.
    Canvas edged = c;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            if (c.Coverage(x, y) < 0.5f && (c.Coverage(x - 1, y) > 0.5f || c.Coverage(x + 1, y) > 0.5f ||
                                            c.Coverage(x, y - 1) > 0.5f || c.Coverage(x, y + 1) > 0.5f))
                edged.Set(x, y, Rgb(20, 16, 14));
    // A bitmap: the mode icons show the same item as their button image.
    archive.Image(index, edged, {{"HOTX", std::to_string(hot_x)}, {"HOTY", std::to_string(hot_y)}},
                  Storage::kBitmap16);
}

Canvas Arrow() {
    Canvas c(kSize, kSize);
    // The tip sits at (1, 1), the hot spot DrawCursors gives the arrow.
    FillPolygon(c, {{1, 1}, {1, 20}, {6, 15}, {10, 24}, {13, 23}, {9, 14}, {16, 14}}, Rgb(255, 246, 210),
                Rgb(200, 170, 110));
    return c;
}

Canvas Sword() {
    Canvas c(kSize, kSize);
    FillPolygon(c, {{1, 1}, {7, 2}, {22, 17}, {17, 22}, {2, 7}}, Rgb(240, 244, 250), Rgb(150, 156, 170));
    Line(c, {16, 25}, {25, 16}, 3, Rgb(210, 170, 60));
    Line(c, {22, 22}, {28, 28}, 3, Rgb(110, 66, 36));
    FillCircle(c, 29, 29, 2, Rgb(220, 180, 70));
    return c;
}

Canvas Hand() {
    Canvas c(kSize, kSize);
    const Colour skin = Rgb(240, 200, 160), shade = Rgb(200, 150, 112);
    FillPolygon(c, {{6, 14}, {6, 26}, {11, 31}, {22, 31}, {25, 24}, {25, 12}, {6, 12}}, skin, shade);
    // Four fingers at x = 8, 13, 18 and 23, rising from y = 14: the outer two stop at y = 7, the
    // middle two reach y = 4.
    for (int f = 0; f < 4; ++f) Line(c, {8.0f + f * 5, 14}, {8.0f + f * 5, 4.0f + (f == 0 || f == 3 ? 3 : 0)}, 4, skin);
    Line(c, {6, 20}, {2, 14}, 4, skin);
    return c;
}

Canvas Refused() {
    Canvas c(kSize, kSize);
    // A red ring from radius 9.5 to 13; the bar from (7, 7) to (25, 25) crosses it.
    FillCircle(c, 16, 16, 13, Rgb(220, 40, 40), 9.5f);
    Line(c, {7, 7}, {25, 25}, 4, Rgb(220, 40, 40));
    return c;
}

Canvas Hourglass() {
    Canvas c(kSize, kSize);
    FillPolygon(c, {{8, 5}, {24, 5}, {17, 16}, {24, 27}, {8, 27}, {15, 16}}, Rgb(230, 220, 190), Rgb(200, 180, 140));
    FillPolygon(c, {{11, 23}, {21, 23}, {23, 26}, {9, 26}}, Rgb(220, 180, 80), Rgb(200, 150, 60));
    Line(c, {6, 4}, {26, 4}, 3, Rgb(120, 80, 44));
    Line(c, {6, 28}, {26, 28}, 3, Rgb(120, 80, 44));
    return c;
}

Canvas Magnifier() {
    Canvas c(kSize, kSize);
    FillCircle(c, 12, 12, 8, Rgb(170, 210, 240));
    FillCircle(c, 12, 12, 10, Rgb(200, 170, 80), 8);
    Line(c, {19, 19}, {28, 28}, 4, Rgb(110, 66, 36));
    return c;
}

// The stop sign of the "Stop current action" mode icon.
Canvas Stop() {
    Canvas c(kSize, kSize);
    std::vector<Point> octagon;
    for (int i = 0; i < 8; ++i) {
        // The half-step offset turns the vertices by 22.5 degrees, so the octagon's flat sides
        // face the canvas edges.
        const float angle = (i + 0.5f) * 3.14159265f / 4;
        octagon.push_back({16 + 14 * std::cos(angle), 16 + 14 * std::sin(angle)});
    }
    FillPolygon(c, octagon, Rgb(230, 60, 50), Rgb(170, 30, 30));
    Line(c, {9, 16}, {23, 16}, 4, Rgb(255, 250, 240));
    return c;
}

Canvas Speech() {
    Canvas c(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // An ellipse centred at (16, 12), 14 wide and 10 high on each side; its shade divides
            // by 22, the bubble's bottom row.
            const float dx = (x + 0.5f - 16) / 14, dy = (y + 0.5f - 12) / 10;
            if (dx * dx + dy * dy <= 1) c.Set(x, y, Mix(Rgb(255, 255, 255), Rgb(210, 214, 226), (y + 0.5f) / 22));
        }
    // The tail's tip at (5, 29) is the hot spot DrawCursors gives this cursor.
    FillPolygon(c, {{8, 18}, {14, 20}, {5, 29}}, Rgb(230, 232, 240), Rgb(210, 214, 226));
    for (int dot = 0; dot < 3; ++dot) FillCircle(c, 10.0f + dot * 6, 12, 1.6f, Rgb(60, 60, 80));
    return c;
}

Canvas Cog() {
    Canvas c(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float dx = x + 0.5f - 16, dy = y + 0.5f - 16, d = std::hypot(dx, dy);
            // cos(8 * angle) above 0.2 marks eight teeth out to radius 13; elsewhere the rim stops
            // at 10, and the hole inside 4.5 stays empty.
            const float tooth = std::cos(std::atan2(dy, dx) * 8) > 0.2f ? 13.0f : 10.0f;
            if (d <= tooth && d >= 4.5f) c.Set(x, y, Mix(Rgb(220, 224, 232), Rgb(130, 136, 150), (y + 0.5f) / kSize));
        }
    return c;
}

}  // namespace

// Each hot spot is the pixel in the 32 x 32 image that points: the tip for arrow, sword and speech
// tail, the centre for symmetric shapes.
void DrawCursors(ArchiveDrawing& archive) {
    Put(archive, kSelect, Arrow(), 1, 1);
    Put(archive, kAttack, Sword(), 1, 1);
    Put(archive, kHand, Hand(), 8, 4);
    Put(archive, kRefused, Refused(), 16, 16);
    Put(archive, kWait, Hourglass(), 16, 16);
    Put(archive, kLook, Magnifier(), 12, 12);
    Put(archive, kStop, Stop(), 16, 16);
    Put(archive, kTalk, Speech(), 5, 29);
    Put(archive, kUse, Cog(), 16, 16);
}

}  // namespace art
