// What the end-to-end tests know of the game's window as a new game of the
// demonstration shows it: where a square of the map lies, and how much of a
// part of the window changed between two pictures.
#pragma once

#include <string>

#include "e2e/xwd.h"

namespace e2e {

// Window coordinates (the window's top left corner is 0, 0).
struct Point {
    int x, y;
};
struct Box {
    int x, y, w, h;
};

// A new game's view is centred on the town's first entry point, whose
// square's anchor lies at (351, 181); a square (x + 1, y) is 24 pixels
// right and 12 down, a square (x, y + 1) 24 left and 12 down.
constexpr Point kTownEntryCell{2, 19};
constexpr Point kCentreAnchor{351, 181};

// The anchor of `cell` while the view is centred on `centre`, the view
// scrolled `scrolled_right` pixels to the right.
constexpr Point AnchorOf(Point cell, Point centre = kTownEntryCell, int scrolled_right = 0) {
    const int dx = cell.x - centre.x, dy = cell.y - centre.y;
    return {kCentreAnchor.x + (dx - dy) * 24 - scrolled_right, kCentreAnchor.y + (dx + dy) * 12};
}

enum class Likeness { kNear, kExact };

// The share of the box's pixels, every `step`-th across and down, whose
// colour differs between the two pictures (not near enough, or not the
// same at all); the window's corner is at (ox, oy) in both.
double ChangedShare(const XwdImage& a, const XwdImage& b, int ox, int oy, const Box& box, int step = 2,
                    Likeness likeness = Likeness::kNear);

// Screenshots (kept at `path`) until two in a row show the same box of the
// window, the corner at (ox, oy): the screen has caught up with what the
// program draws there. A picture already in `still` counts as the first of
// the two; the last one is left there.
bool ScreenshotOnceStill(const std::string& display, const std::string& path, int ox, int oy, XwdImage* still,
                         const Box& box = {0, 0, 640, 480});

// The mean of red + green + blue over the box; the window's corner at
// (ox, oy).
double MeanBrightness(const XwdImage& shot, int ox, int oy, const Box& box);

// Keys as a player presses them: Alt held down while the letter goes.
void AltKey(const std::string& display, const std::string& key);

}  // namespace e2e
