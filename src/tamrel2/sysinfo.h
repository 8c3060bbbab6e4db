// The system report: on the player's request at start-up, a description of
// the machine, the drivers and the main settings; at shutdown, the frame
// rate overall and per map appended to it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

class StatMon;

constexpr char kSystemReportFile[] = "sysinfo.txt";

// A driver as the report names it; "none" when the library has none.
struct DriverFacts {
    std::string name = "none";
    std::string desc = "none";
};

struct SystemFacts {
    std::string banner;
    int32_t os_type = 0;
    int32_t cpu_family = 0, cpu_model = 0;
    std::string cpu_vendor;
    int32_t cpu_capabilities = 0;
    DriverFacts graphics;
    int32_t mode_width = 0, mode_height = 0, colour_depth = 0;
    int32_t screen_width = 0, screen_height = 0, screen_depth = 0;
    int32_t graphics_capabilities = 0;
    DriverFacts mouse;
    DriverFacts sound;
    int32_t voices = 0;
    int32_t wait_vsync = 0, transparency = 0, screen_updating_method = 0, lighting = 0, palette_cache_size = 0;
};

// What the library and the options say now.
SystemFacts GatherSystemFacts();

// Writes the report's lines; answers the figures that enter the check value.
uint32_t WriteSystemReportTo(FILE* file, const SystemFacts& facts);

struct RunFigures {
    int32_t game_ticks = 0;
    uint32_t frames = 0;
    int32_t top_fps = 0;
};

RunFigures GatherRunFigures();

// Writes the statistics, folding them into `check`, which is printed.
void AppendStatisticsTo(FILE* file, const RunFigures& figures, const StatMon& monitor, uint32_t check);

// The report written afresh; 0 on success, 1 when the file cannot be
// written, with why in `problem` when given. The report is made whole in
// memory and replaces the old file only once written (ReplaceFile): a full
// disk leaves the old file as it was, never an empty one.
int WriteSystemReport(const char* path = kSystemReportFile, std::string* problem = nullptr);
// The statistics added to the end of the report, which is written whole
// again the same way; 0 on success, 1 with why in `problem`.
int AppendStatistics(const char* path = kSystemReportFile, std::string* problem = nullptr);
