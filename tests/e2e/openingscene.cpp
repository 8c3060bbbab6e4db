#include "e2e/openingscene.h"

#include "e2e/screenwait.h"
#include "e2e/startquestion.h"

namespace e2e {

namespace {

// The console's sixth line: empty at the start of a game, under the three
// heroes joining and the two lines of the welcome; the greeting once Hal
// has spoken.
constexpr int kLineX = 200, kLineY = 364 + 14 * 5, kLineW = 240, kLineH = 14;

// The player messages' pale gold, which the pointer's white and black are
// not: a pointer resting on the console does not pass for words.
bool IsMessageInk(const Rgb& c) { return c.r >= 240 && c.g >= 200 && c.g <= 235 && c.b >= 140 && c.b <= 180; }

// The title menu's board, dark until the menu is drawn; the grass at the
// town's first entry point, which the party sees from the start.
constexpr int kBoardX = 200, kBoardY = 340;
constexpr int kSeenGrassX = 423, kSeenGrassY = 145;

bool Missing(std::string* missing, const char* step) {
    if (missing) *missing = step;
    return false;
}

}  // namespace

bool ShowsTheGreeting(const XwdImage& shot, int x, int y) {
    return shot.Count(x + kLineX, y + kLineY, kLineW, kLineH, IsMessageInk) > 20;
}

bool ShowsTheTitleMenu(const XwdImage& shot, int x, int y) {
    const Rgb board = shot.At(x + kBoardX, y + kBoardY);
    return board.r + board.g + board.b > 60;
}

bool ShowsTheTown(const XwdImage& shot, int x, int y) {
    const Rgb grass = shot.At(x + kSeenGrassX, y + kSeenGrassY);
    return grass.g > grass.r + 20 && grass.g > grass.b + 20;
}

bool WaitForTheGreeting(const std::string& display, int x, int y, const std::string& path, XwdImage* last,
                        int looks) {
    return ScreenshotUntil(
        display, path, [x, y](const XwdImage& shot) { return ShowsTheGreeting(shot, x, y); }, looks, last);
}

bool PlayToTheGreeting(const std::string& display, const Sandbox& sandbox, int* x, int* y, XwdImage* greeting,
                       WindowPoint pointer, std::string* missing) {
    if (!PlayToTheTown(display, sandbox, x, y, pointer, missing)) return false;
    if (!WaitForTheGreeting(display, *x, *y, sandbox.Path("greeting.xwd"), greeting))
        return Missing(missing, "the greeting");
    return true;
}

bool PlayToTheTown(const std::string& display, const Sandbox& sandbox, int* x, int* y, WindowPoint pointer,
                   std::string* missing) {
    if (!AnswerReportQuestion(display, sandbox.Path("report-question.xwd"), x, y, ReportAnswer::kNo, missing))
        return false;
    const int ox = *x, oy = *y;
    MovePointer(display, ox + pointer.x, oy + pointer.y);
    const bool title = ScreenshotUntil(
        display, sandbox.Path("title.xwd"), [ox, oy](const XwdImage& shot) { return ShowsTheTitleMenu(shot, ox, oy); },
        150);
    if (!title) return Missing(missing, "the title menu");
    SendKeys(display, "n");
    const bool town = ScreenshotUntil(
        display, sandbox.Path("town.xwd"), [ox, oy](const XwdImage& shot) { return ShowsTheTown(shot, ox, oy); }, 150);
    if (!town) return Missing(missing, "the town");
    return true;
}

}  // namespace e2e
