// Script errors that come again and again: a hook that fails on every tick
// would otherwise be reported sixty times a second. Each message is
// reported in full the first time; after that only its repeats are
// counted, and the count is reported once an interval has passed since the
// message's last report (when some message comes), or on a flush. Several
// messages that take turns, as the hooks of several characters do, are
// each counted apart.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class RepeatedErrorFilter {
public:
    using Clock = std::chrono::steady_clock;
    using Now = Clock::time_point (*)();

    static constexpr Clock::duration kDefaultInterval = std::chrono::seconds(10);
    // The messages remembered at once; the one seen least lately makes room.
    static constexpr size_t kRemembered = 16;

    explicit RepeatedErrorFilter(Now now = Clock::now, Clock::duration interval = kDefaultInterval);

    // The reports `message` gives, in order: the counts of repeats that are
    // due, then the message itself when it is new.
    std::vector<std::string> Take(const std::string& message);
    // The counts of repeats not reported yet. Every message is new again
    // afterwards.
    std::vector<std::string> Flush();

private:
    struct Seen {
        std::string message;
        int64_t unreported = 0;
        Clock::time_point last_report;
    };

    // "Script error repeated N more times: " and the message's first line.
    static std::string RepeatReport(const Seen& seen);
    void ReportDueRepeats(Clock::time_point now, std::vector<std::string>* reports);

    Now now_;
    Clock::duration interval_;
    // The least lately seen first.
    std::vector<Seen> seen_;
};
