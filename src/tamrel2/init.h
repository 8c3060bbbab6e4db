// Program start-up and shutdown.
#pragma once

#include <functional>
#include <string>

void SetQuietMode(bool quiet);
void SetForcedColourDepth(int depth);

// Brings up the library, the configuration, the display, sound, fonts and
// the long-lived resources, in that order. Failures are fatal.
void InitProgram();

// What start-up makes once the library, the configuration, the file manager
// and a screen updater are there: sound and music, the fonts, the sky
// colours, the permanent sprites, the widget skin, the program's host, the
// random seed, the drawing tables and the game clock. A run without a
// display (the soak) calls it over its own memory screen in place of
// InitProgram, and ReleaseProgramResources at its end.
void LoadProgramResources();
// Ends the running game and gives back what LoadProgramResources made,
// without ending the process or leaving the display.
void ReleaseProgramResources();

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
