// Telling the player that a file they asked for could not be written (a
// full disk, a folder that refuses writes): in the running game's console,
// or in a message box when no game runs (the title menu, the tip of the
// day); standard error has it too.
#pragma once

#include <string>

void ShowWriteFailure(const std::string& text);

// The options' file, when a setter could not write it since the last look:
// "Could not save the options: tamrel2.cfg: <why>".
void ShowOptionsWriteFailure();
