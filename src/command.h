// A queued player command: widgets, keys and the map view post them, the main
// loop executes one per game tick. a, b and c may carry object pointers.
#pragma once

#include <cstdint>

struct Command {
    int32_t code = 0;     // 0: the queue was empty
    int32_t replace = 0;  // 1: posted without Ctrl; replaces the actor's queue
    intptr_t a = 0;
    intptr_t b = 0;
    intptr_t c = 0;
};
