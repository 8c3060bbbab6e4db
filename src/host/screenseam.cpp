/*
 * Hands out the screen installed in the host; null when none.
 */
#include "host/screenseam.h"

#include "host/host.h"

GameScreen* CurrentGameScreen() { return TheHost().screen; }
