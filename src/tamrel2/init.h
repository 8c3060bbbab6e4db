// Program start-up and shutdown.
#pragma once

#include <functional>
#include <string>

void SetQuietMode(bool quiet);
void SetForcedColourDepth(int depth);

// Brings up the library, the configuration, the display, sound, fonts and
// the long-lived resources, in that order. Failures are fatal.
void InitProgram();

// Sets a 640x480 screen mode, falling back as the player allows.
void SetupGraphicsMode();

// Tears everything down and ends the process with status 0.
[[noreturn]] void ShutdownGame();

void OnDisplaySwitchIn();
void OnDisplaySwitchOut();

// The two-line version banner, ending with a line break.
std::string GetVersionBanner();
void PrintVersionBanner();

// The colour depths that start-up tries: the forced depth (-c) when set,
// else the option when set, else 16, 15, 32 and 24 in turn. Calls try_depth
// with each until it answers true; answers the depth that was set, or 0.
// A depth of 8 is fatal: 8-bit modes are only reached through the safe mode.
int SearchColourDepth(int option_depth, int forced_depth,
                      const std::function<bool(int depth)>& try_depth);
