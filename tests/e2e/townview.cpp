/*
 * Measures and compares screenshots of the game window and sends Alt-chorded keys through xdotool.
 * ChangedShare samples a box of two pictures and counts the differing pixels. ScreenshotOnceStill
 * uses ChangedShare to decide when two screenshots in a row match, carrying the previous picture
 * in `still`. MeanBrightness averages the summed channels over a box.
 */
#include "e2e/townview.h"

#include <cstdlib>

#include "e2e/screenwait.h"

namespace e2e {

double ChangedShare(const XwdImage& a, const XwdImage& b, int ox, int oy, const Box& box, int step,
                    Likeness likeness) {
    int changed = 0, total = 0;
    for (int y = box.y; y < box.y + box.h; y += step)
        for (int x = box.x; x < box.x + box.w; x += step) {
            ++total;
            const Rgb pa = a.At(ox + x, oy + y), pb = b.At(ox + x, oy + y);
            const bool alike = likeness == Likeness::kNear ? Near(pa, pb) : pa == pb;
            if (!alike) ++changed;
        }
    // An empty box gives 0 instead of dividing by zero; a 10 x 10 box with step 2 samples 25
    // pixels.
    return total ? static_cast<double>(changed) / total : 0;
}

bool ScreenshotOnceStill(const std::string& display, const std::string& path, int ox, int oy, XwdImage* still,
                         const Box& box) {
    // A picture with zero width counts as no earlier shot, so the first screenshot can never count
    // as still.
    bool have = still->width() > 0;
    return ScreenshotUntil(
        display, path,
        [&](const XwdImage& shot) {
            // Any sampled change at all means not yet still; `still` is then replaced, so each
            // shot is compared with the one just before it.
            const bool same = have && ChangedShare(*still, shot, ox, oy, box) == 0;
            *still = shot;
            have = true;
            return same;
        },
        25);
}

double MeanBrightness(const XwdImage& shot, int ox, int oy, const Box& box) {
    double sum = 0;
    int total = 0;
    for (int y = box.y; y < box.y + box.h; ++y)
        for (int x = box.x; x < box.x + box.w; ++x, ++total) {
            const Rgb p = shot.At(ox + x, oy + y);
            sum += p.r + p.g + p.b;
        }
    // An empty box gives 0; pixels outside the picture read as -1 per channel and lower the mean.
    return total ? sum / total : 0;
}

void AltKey(const std::string& display, const std::string& key) {
    // Alt is held around a single key with short pauses, all in one xdotool command whose output
    // is discarded.
    const std::string command =
        "DISPLAY=" + display + " xdotool keydown alt sleep 0.1 key " + key + " sleep 0.1 keyup alt >/dev/null 2>&1";
    std::system(command.c_str());
}

}  // namespace e2e
