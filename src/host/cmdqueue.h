// The game's command queue as the world sees it. The queue is a widget of
// the in-game screen, above the world; the game owns it through this
// interface, hands it the frame's hover column, and the main loop pops it.
// Start-up installs the maker of the real queue in the host (host.h); a game
// made without one has no queue.
#pragma once

#include <cstdint>
#include <memory>

#include "host/command.h"

class CommandQueue {
public:
    virtual ~CommandQueue() = default;
    // Translates or queues the command; the queue position of the record
    // appended, or -1 when nothing was queued.
    virtual int32_t Post(CommandCode code, intptr_t a, intptr_t b, intptr_t c) = 0;
    // The oldest record, or a record with code 0.
    virtual std::unique_ptr<Command> Pop() = 0;
    // What lies under the mouse this frame: the column of the default action.
    virtual void SetSubMode(int32_t column) = 0;
};

// A new queue from the host's maker; null without one.
std::unique_ptr<CommandQueue> MakeCommandQueue();
