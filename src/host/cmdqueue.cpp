#include "host/cmdqueue.h"

namespace {

CommandQueueMaker command_queue_maker = nullptr;

}  // namespace

void SetCommandQueueMaker(CommandQueueMaker maker) { command_queue_maker = maker; }

std::unique_ptr<CommandQueue> MakeCommandQueue() {
    return command_queue_maker ? command_queue_maker() : nullptr;
}
