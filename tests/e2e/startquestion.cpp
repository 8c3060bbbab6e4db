/*
 * Recognises the start-up report question by the ink of its two button labels, then answers it in
 * order: find the window, click its corner so it takes the keys, wait for the buttons, send one
 * key, and wait for the buttons to go.
 */
#include "e2e/startquestion.h"

#include "e2e/harness.h"
#include "e2e/screenwait.h"

namespace e2e {
namespace {

bool IsButtonInk(const Rgb& c) { return c.r >= 240 && c.g >= 240 && c.b >= 100 && c.b <= 200; }

// The labels of the two buttons under the question's two lines.
constexpr int kYesX = 180, kNoX = 380, kLabelsY = 266, kLabelW = 75, kLabelH = 16;

// Looks per wait; at 200 ms apart in ScreenshotUntil, that is about fifteen seconds plus the time
// taken by the screenshots.
constexpr int kLooks = 75;

}  // namespace

bool ShowsReportQuestion(const XwdImage& shot, int x, int y) {
    // Both labels need more than 10 ink pixels in their 75 x 16 boxes, and the boxes are offset
    // from the window's top left corner.
    return shot.Count(x + kYesX, y + kLabelsY, kLabelW, kLabelH, IsButtonInk) > 10 &&
           shot.Count(x + kNoX, y + kLabelsY, kLabelW, kLabelH, IsButtonInk) > 10;
}

bool AnswerReportQuestion(const std::string& display, const std::string& shot_path, int* x, int* y,
                          ReportAnswer answer, std::string* missing) {
    const auto miss = [missing](const char* what) {
        if (missing) *missing += what;
        return false;
    };
    if (!WindowOrigin(display, 640, 480, x, y, 30)) return miss(" window");
    Click(display, *x + 630, *y + 470);
    const int ox = *x, oy = *y;
    const auto asked = [ox, oy](const XwdImage& shot) { return ShowsReportQuestion(shot, ox, oy); };
    if (!ScreenshotUntil(display, shot_path, asked, kLooks)) return miss(" report-question");
    // Pressed once, as a player would: the question must take it.
    SendKeys(display, answer == ReportAnswer::kYes ? "y" : "n");
    const auto answered = [&asked](const XwdImage& shot) { return !asked(shot); };
    if (!ScreenshotUntil(display, shot_path, answered, kLooks)) return miss(" report-answered");
    return true;
}

}  // namespace e2e
