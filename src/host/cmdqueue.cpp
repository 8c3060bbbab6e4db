/*
 * Builds a command queue through the host's installed maker.
 */
#include "host/cmdqueue.h"

#include "host/host.h"

std::unique_ptr<CommandQueue> MakeCommandQueue() {
    const CommandQueueMaker maker = TheHost().make_command_queue;
    return maker ? maker() : nullptr;
}
