#include "map/path.h"

#include <algorithm>
#include <utility>

namespace {

// Room reserved before the steps are read. A saved count is only a claim: the
// steps vector grows with what the stream really holds, so a forged count
// costs nothing beyond the bytes behind it.
constexpr int32_t kStepsReservedAhead = 4096;

}  // namespace

Path::Path(std::vector<PathStep> reversed_steps)
    : steps_(std::move(reversed_steps)), current_(count() - 1) {}

void Path::Append(const Path& other) {
    steps_.insert(steps_.begin(), other.steps_.begin(), other.steps_.end());
    current_ = count() - 1;
}

void Path::AddStep(int32_t x, int32_t y) {
    steps_.insert(steps_.begin(), PathStep{x, y});
    current_ = count() - 1;
}

void Path::Advance() {
    if (current_ >= 0) --current_;
}

void Path::Save(SaveStream& stream) {
    Persistent::Save(stream);
    stream.Save32Signed(count());
    for (const PathStep& step : steps_) {
        stream.Save32Signed(step.x);
        stream.Save32Signed(step.y);
    }
    stream.Save32Signed(current_);
}

void Path::Load(LoadStream& stream) {
    Persistent::Load(stream);
    const int32_t saved_count = stream.Load32Signed();
    if (!stream.ok()) return;
    if (saved_count < 0) {
        stream.Fail();
        return;
    }
    std::vector<PathStep> loaded;
    loaded.reserve(static_cast<size_t>(std::min(saved_count, kStepsReservedAhead)));
    for (int32_t i = 0; i < saved_count && stream.ok(); ++i) {
        const int32_t x = stream.Load32Signed();
        const int32_t y = stream.Load32Signed();
        loaded.push_back({x, y});
    }
    const int32_t loaded_current = stream.Load32Signed();
    if (!stream.ok()) return;
    if (loaded_current < -1 || loaded_current >= saved_count) {
        stream.Fail();
        return;
    }
    steps_ = std::move(loaded);
    current_ = loaded_current;
}
