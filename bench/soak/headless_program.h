// The program without a display: the library's "none" system, a memory
// bitmap for the screen, a pointer resting in the middle of it (away from
// the edges that scroll the view) and no keys, with the program's own
// resources, host and game clock over them. Game ticks come only when the
// caller steps the clock.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "support/host.h"

class Screen;

class HeadlessProgram {
public:
    // Reads the data files from `data_dir` (ending in a separator). The
    // script chunks come from the data, each passed through `edit_chunk`.
    HeadlessProgram(const std::string& data_dir, std::function<void(int32_t n, std::string* text)> edit_chunk);
    ~HeadlessProgram();
    HeadlessProgram(const HeadlessProgram&) = delete;
    HeadlessProgram& operator=(const HeadlessProgram&) = delete;

    // One period of the 20 Hz clock: one game tick falls due.
    void StepClock();
    // Script errors reported since the start.
    int32_t script_errors() const;

private:
    std::unique_ptr<Screen> updater_;
    std::optional<HostScope> display_host_;
    std::optional<HostScope> soak_host_;
};
