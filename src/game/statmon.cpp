/*
 * Keeps per-map frame-rate figures. Sample counts every draw and, at most once per new timer
 * second, adds the last second's frame count to the slot at the map's index position. Report
 * prints the slots that have samples and answers a check sum built from them.
 */
#include "game/statmon.h"

#include <algorithm>
#include <new>

#include "support/slicer.h"

namespace {
constexpr char kUnit[] = "src/statmon";
}  // namespace

void StatMon::Sample(const FrameFacts& facts) {
    ++frames_;
    // A skipped draw leaves last_seconds_ as it was, so the first running second after a pause
    // still samples. Since last_seconds_ starts at 0, second 0 is never sampled.
    if (facts.seconds == last_seconds_ || !facts.clock_running || facts.map_id == 0 || facts.map_slot < 0) return;
    last_seconds_ = facts.seconds;
    const auto index = static_cast<size_t>(facts.map_slot);
    // A map at index 5 with two slots grows the vector to six; the new slots stay zero and out of
    // the report until sampled.
    if (index >= slots_.size()) {
        try {
            slots_.resize(index + 1);
        } catch (const std::bad_alloc&) {
            Fatal("%s (%d): Not enough memory", kUnit, __LINE__);
        }
    }
    Slot& slot = slots_[index];
    // A negative frame count counts as 0.
    const auto fps = static_cast<uint32_t>(std::max(facts.last_fps, 0));
    slot.id = facts.map_id;
    slot.max = std::max(slot.max, fps);
    ++slot.count;
    slot.sum += fps;
}

uint32_t StatMon::Report(FILE* file) const {
    if (file) return WriteReport(file);
    FILE* own = std::fopen("statmon.txt", "wt");
    if (!own) return 0;
    const uint32_t check = WriteReport(own);
    std::fclose(own);
    return check;
}

uint32_t StatMon::WriteReport(FILE* file) const {
    // Only sampled slots count as maps: slots 0 and 5 sampled out of six gives 2.
    const auto sampled = std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.count > 0; });
    std::fprintf(file, "Statistics monitor info for %d maps:\n", static_cast<int>(sampled));
    uint32_t check = static_cast<uint32_t>(sampled);
    for (const Slot& s : slots_) {
        if (s.count == 0) continue;
        // The identifier prints as four characters, high byte first.
        std::fprintf(file, "%c%c%c%c: %lu ticks, %lu max, %.02f average\n", static_cast<char>(s.id >> 24),
                     static_cast<char>(s.id >> 16), static_cast<char>(s.id >> 8), static_cast<char>(s.id),
                     static_cast<unsigned long>(s.count), static_cast<unsigned long>(s.max),
                     static_cast<double>(s.sum) / s.count);
        // Unsigned sums wrap modulo 2^32.
        check += s.id + s.count + s.max;
    }
    return check;
}

void StatMon::Reset() { *this = StatMon(); }

StatMon& TheStatMon() {
    static StatMon monitor;
    return monitor;
}
