#include "e2e/openingscene.h"

#include "e2e/screenwait.h"

namespace e2e {

namespace {

// The console's sixth line: empty at the start of a game, under the three
// heroes joining and the two lines of the welcome; the greeting once Hal
// has spoken.
constexpr int kLineX = 200, kLineY = 364 + 14 * 5, kLineW = 240, kLineH = 14;

// The player messages' pale gold, which the pointer's white and black are
// not: a pointer resting on the console does not pass for words.
bool IsMessageInk(const Rgb& c) { return c.r >= 240 && c.g >= 200 && c.g <= 235 && c.b >= 140 && c.b <= 180; }

}  // namespace

bool ShowsTheGreeting(const XwdImage& shot, int x, int y) {
    return shot.Count(x + kLineX, y + kLineY, kLineW, kLineH, IsMessageInk) > 20;
}

bool WaitForTheGreeting(const std::string& display, int x, int y, const std::string& path, XwdImage* last,
                        int looks) {
    return ScreenshotUntil(
        display, path, [x, y](const XwdImage& shot) { return ShowsTheGreeting(shot, x, y); }, looks, last);
}

}  // namespace e2e
