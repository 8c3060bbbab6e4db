/*
 * Writes each failure to standard error, then shows it in the running game's player messages, or
 * in a message box when that call reports no game playing.
 */
#include "t2dlgs/writefail.h"

#include <cstdio>

#include "dialogs/basedlgs.h"
#include "support/options.h"
#include "world/playrmsg.h"

void ShowWriteFailure(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    if (!ShowPlayerMessageIfPlaying(text)) MessageBox("%s", text.c_str());
}

void ShowOptionsWriteFailure() {
    std::string failure;
    if (Options::TakeWriteFailure(&failure)) ShowWriteFailure("Could not save the options: " + failure);
}
