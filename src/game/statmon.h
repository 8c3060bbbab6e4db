// The statistics monitor: the frame rate per map, sampled once a second
// while a game runs, for the statistics appended to the system report.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

// What one draw tells the monitor.
struct FrameFacts {
    int32_t seconds = 0;        // whole seconds the timer has counted
    bool clock_running = false;  // the game clock is not suspended
    int32_t last_fps = 0;       // frames drawn in the last whole second
    uint32_t map_id = 0;        // 0: no map is loaded
    int32_t map_slot = -1;      // the map's position in the map index
};

class StatMon {
public:
    // Called once per draw: counts the frame, and takes a sample when the
    // timer has reached a new second, the clock runs and a map is loaded.
    void Sample(const FrameFacts& facts);
    // Writes the per-map figures into `file`, or into "statmon.txt" when it
    // is null. Answers the number of maps plus, for each, its identifier,
    // count and maximum, for the report's check value.
    uint32_t Report(FILE* file) const;

    // Frames drawn since start-up, sampled or not.
    uint32_t frames() const { return frames_; }
    // Back to nothing sampled (for tests).
    void Reset();

private:
    struct Slot {
        uint32_t id = 0;
        uint32_t max = 0;
        uint32_t count = 0;
        uint32_t sum = 0;
    };
    uint32_t WriteReport(FILE* file) const;

    std::vector<Slot> slots_;
    int32_t last_seconds_ = 0;
    uint32_t frames_ = 0;
};

// The program's one monitor.
StatMon& TheStatMon();
