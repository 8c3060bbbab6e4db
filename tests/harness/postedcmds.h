// A command queue that only records what is posted to it, for tests of the
// widgets and rules that post commands.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

#include "host/cmdqueue.h"
#include "host/command.h"

namespace harness {

struct Posted {
    CommandCode code;
    intptr_t a, b, c;
    bool operator==(const Posted& other) const {
        return code == other.code && a == other.a && b == other.b && c == other.c;
    }
};

inline void PrintTo(const Posted& p, std::ostream* os) {
    *os << static_cast<int>(p.code) << "(" << p.a << ", " << p.b << ", " << p.c << ")";
}

// Every command posted to any recording queue, in order; tests clear it.
inline std::vector<Posted>& PostedLog() {
    static std::vector<Posted> log;
    return log;
}

class RecordingQueue : public CommandQueue {
public:
    int32_t Post(CommandCode code, intptr_t a, intptr_t b, intptr_t c) override {
        PostedLog().push_back({code, a, b, c});
        return 0;
    }
    std::unique_ptr<Command> Pop() override { return std::make_unique<Command>(); }
    void SetSubMode(int32_t) override {}
};

inline std::unique_ptr<CommandQueue> MakeRecordingQueue() { return std::make_unique<RecordingQueue>(); }

}  // namespace harness
