#include "path.h"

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

bool Path::Save(PACKFILE* stream) {
    bool ok = Persistent::Save(stream);
    ok = Save32(stream, static_cast<uint32_t>(count())) == 0 && ok;
    for (const PathStep& step : steps_) {
        ok = Save32(stream, static_cast<uint32_t>(step.x)) == 0 && ok;
        ok = Save32(stream, static_cast<uint32_t>(step.y)) == 0 && ok;
    }
    return Save32(stream, static_cast<uint32_t>(current_)) == 0 && ok;
}

bool Path::Load(PACKFILE* stream) {
    if (!Persistent::Load(stream)) return false;
    const int32_t saved_count = Load32Signed(stream);
    if (!StreamOk(stream) || saved_count < 0) return false;
    std::vector<PathStep> loaded;
    loaded.reserve(static_cast<size_t>(std::min(saved_count, kStepsReservedAhead)));
    for (int32_t i = 0; i < saved_count; ++i) {
        const int32_t x = Load32Signed(stream);
        const int32_t y = Load32Signed(stream);
        if (!StreamOk(stream)) return false;
        loaded.push_back({x, y});
    }
    const int32_t loaded_current = Load32Signed(stream);
    if (!StreamOk(stream) || loaded_current < -1 || loaded_current >= saved_count) return false;
    steps_ = std::move(loaded);
    current_ = loaded_current;
    return true;
}
