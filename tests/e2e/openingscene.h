// A new game of the demonstration opens on a short scene: Hal comes down
// the road and greets the party while the game is out of the player's
// hands. Tests that play on from the start wait, as a player does, until
// his words show in the console, under the welcome.
#pragma once

#include <string>

#include "e2e/harness.h"
#include "e2e/xwd.h"

namespace e2e {

// Whether the console of the window whose corner is at (x, y) shows the
// greeting, with which the scene ends.
bool ShowsTheGreeting(const XwdImage& shot, int x, int y);
// Whether the title menu's board is drawn in that window.
bool ShowsTheTitleMenu(const XwdImage& shot, int x, int y);
// Whether the grass the party sees from the town's first entry point shows.
bool ShowsTheTown(const XwdImage& shot, int x, int y);
// Screenshots (kept at `path`) until the greeting shows; the last one in
// `last` when given. False when it does not come within `looks` looks.
bool WaitForTheGreeting(const std::string& display, int x, int y, const std::string& path,
                        XwdImage* last = nullptr, int looks = 100);

// Plays as a player does from start-up until a new game is in the player's
// hands: answers the report question No, waits for the title menu, presses
// "n", waits for the town and then for the greeting. The window's corner is
// in *x, *y as soon as it is known, and the pointer rests at `pointer`
// (window coordinates), below the view unless told.
// Screenshots are kept in the sandbox as "report-question", "title", "town"
// and "greeting" (.xwd); the last one in `greeting` when given. False when a
// step does not come, naming it in *missing when given.
struct WindowPoint {
    int x, y;
};
bool PlayToTheGreeting(const std::string& display, const Sandbox& sandbox, int* x, int* y,
                       XwdImage* greeting = nullptr, WindowPoint pointer = {320, 420},
                       std::string* missing = nullptr);
// The same up to the town, while the scene plays; the screenshots
// "report-question", "title" and "town".
bool PlayToTheTown(const std::string& display, const Sandbox& sandbox, int* x, int* y, WindowPoint pointer,
                   std::string* missing = nullptr);

}  // namespace e2e
