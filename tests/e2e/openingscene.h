// A new game of the demonstration opens on a short scene: Hal comes down
// the road and greets the party while the game is out of the player's
// hands. Tests that play on from the start wait, as a player does, until
// his words show in the console, under the welcome.
#pragma once

#include <string>

#include "e2e/xwd.h"

namespace e2e {

// Whether the console of the window whose corner is at (x, y) shows the
// greeting, with which the scene ends.
bool ShowsTheGreeting(const XwdImage& shot, int x, int y);
// Screenshots (kept at `path`) until the greeting shows; the last one in
// `last` when given. False when it does not come within `looks` looks.
bool WaitForTheGreeting(const std::string& display, int x, int y, const std::string& path,
                        XwdImage* last = nullptr, int looks = 100);

}  // namespace e2e
