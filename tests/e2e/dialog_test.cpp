// A dialog of two widgets under the real X11 driver, driven by the mouse.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "e2e/harness.h"
#include "e2e/xserver_test.h"
#include "e2e/xwd.h"

namespace {

// What the driving thread needs: it runs as a plain function.
const e2e::Sandbox* running_in = nullptr;
bool screenshot_taken = false;
int origin_x = -1, origin_y = -1;

// Sinks the panel, photographs the screen with the pointer out of the way,
// then closes the dialog with the button.
void ClickPanelThenButton(const std::string& display) {
    int x = 0, y = 0;
    // The picture's window settles before the dialog draws.
    if (!e2e::WaitForOutput(*running_in, "ready", 15) || !e2e::WindowOrigin(display, 640, 480, &x, &y)) return;
    origin_x = x;
    origin_y = y;
    e2e::Click(display, x + 20, y + 20);  // the first click, on no widget
    if (!e2e::ClickAndWaitForOutput(*running_in, display, x + 200, y + 160, "panel sunk")) return;
    e2e::MovePointer(display, x + 620, y + 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    screenshot_taken = e2e::Screenshot(display, running_in->Path("shot.xwd"));
    e2e::ClickAndWaitForOutput(*running_in, display, x + 460, y + 330, "closed by button");
}

using DialogTest = e2e::XServerTest;

TEST_F(DialogTest, ClicksReachTheirWidgetsAndTheScreenShowsTheirFrames) {
    sandbox_.WriteWindowedConfig(32);
    running_in = &sandbox_;
    screenshot_taken = false;
    const e2e::RunResult r = sandbox_.RunProgram(DIALOG_PROBE_BINARY, {}, Display(), 40.0, ClickPanelThenButton);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.out, "ready\npanel sunk\nclosed by button\n");
    ASSERT_TRUE(screenshot_taken);

    e2e::XwdImage shot;
    ASSERT_TRUE(shot.Load(sandbox_.Path("shot.xwd")));
    const int x = origin_x, y = origin_y;
    // The widget colours: background, dark edge and light edge.
    const e2e::Rgb background{152, 104, 76}, dark{100, 52, 64}, light{204, 156, 128};
    struct Probe {
        int x, y;
        e2e::Rgb colour;
        const char* what;
    };
    const Probe probes[] = {
        {200, 101, dark, "the sunken panel's top edge"},
        {101, 160, dark, "the sunken panel's left edge"},
        {200, 218, light, "the sunken panel's bottom edge"},
        {200, 160, background, "inside the panel"},
        {460, 301, light, "the raised button's top edge"},
        {518, 330, dark, "the raised button's right edge"},
        {460, 330, background, "inside the button"},
    };
    for (const Probe& p : probes) {
        const e2e::Rgb seen = shot.At(x + p.x, y + p.y);
        EXPECT_EQ(seen, p.colour) << p.what << ": " << seen.r << "," << seen.g << "," << seen.b;
    }
}

}  // namespace
