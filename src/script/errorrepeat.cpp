/*
 * Keeps seen_ ordered from least to most lately seen. Take moves a repeated message to the back
 * and counts it, then reports every count whose interval has passed. Only a new message is
 * appended, and it evicts the front entry when the list is full.
 */
#include "script/errorrepeat.h"

#include <algorithm>

#include "support/slicer.h"

RepeatedErrorFilter::RepeatedErrorFilter(Now now, Clock::duration interval) : now_(now), interval_(interval) {}

std::vector<std::string> RepeatedErrorFilter::Take(const std::string& message) {
    const Clock::time_point now = now_();
    std::vector<std::string> reports;
    const auto found =
        std::find_if(seen_.begin(), seen_.end(), [&message](const Seen& seen) { return seen.message == message; });
    const bool is_new = found == seen_.end();
    if (!is_new) {
        Seen seen = *found;
        ++seen.unreported;
        seen_.erase(found);
        seen_.push_back(seen);
    }
    ReportDueRepeats(now, &reports);
    if (!is_new) return reports;
    if (seen_.size() == kRemembered) {
        // The evicted message's pending count is reported now, or it would be lost.
        if (seen_.front().unreported > 0) reports.push_back(RepeatReport(seen_.front()));
        seen_.erase(seen_.begin());
    }
    // Starting last_report now makes the first repeat count wait a full interval: with 10 s, a
    // repeat at 3 s is held until some message arrives at 10 s or later.
    seen_.push_back({message, 0, now});
    reports.push_back(message);
    return reports;
}

std::vector<std::string> RepeatedErrorFilter::Flush() {
    std::vector<std::string> reports;
    for (const Seen& seen : seen_)
        if (seen.unreported > 0) reports.push_back(RepeatReport(seen));
    seen_.clear();
    return reports;
}

void RepeatedErrorFilter::ReportDueRepeats(Clock::time_point now, std::vector<std::string>* reports) {
    for (Seen& seen : seen_) {
        if (seen.unreported == 0 || now - seen.last_report < interval_) continue;
        reports->push_back(RepeatReport(seen));
        seen.unreported = 0;
        seen.last_report = now;
    }
}

std::string RepeatedErrorFilter::RepeatReport(const Seen& seen) {
    return FormatString("Script error repeated %lld more time%s: %s", static_cast<long long>(seen.unreported),
                        seen.unreported == 1 ? "" : "s", seen.message.substr(0, seen.message.find('\n')).c_str());
}
