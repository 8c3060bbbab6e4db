#include "game/statmon.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/persistent.h"

namespace {

constexpr uint32_t kTown = MakeTag("TOWN");
constexpr uint32_t kHouse = MakeTag("HOUS");

std::string ReportText(const StatMon& monitor, uint32_t* check = nullptr) {
    FILE* file = std::tmpfile();
    const uint32_t value = monitor.Report(file);
    if (check) *check = value;
    std::string text(static_cast<size_t>(std::ftell(file)), '\0');
    std::rewind(file);
    text.resize(std::fread(text.data(), 1, text.size(), file));
    std::fclose(file);
    return text;
}

// `draws` frames in each of the seconds first..last on one map.
void Play(StatMon& monitor, int32_t first, int32_t last, int32_t fps, uint32_t map, int32_t slot,
          bool clock_running = true, int draws = 3) {
    for (int32_t second = first; second <= last; ++second)
        for (int draw = 0; draw < draws; ++draw) monitor.Sample({second, clock_running, fps, map, slot});
}

TEST(StatMonTest, TenSecondsAtThirtyFramesGiveTenSamples) {
    StatMon monitor;
    Play(monitor, 1, 10, 30, kTown, 2);
    uint32_t check = 0;
    EXPECT_EQ(ReportText(monitor, &check),
              "Statistics monitor info for 1 maps:\n"
              "TOWN: 10 ticks, 30 max, 30.00 average\n");
    EXPECT_EQ(check, 1u + kTown + 10u + 30u);
    EXPECT_EQ(monitor.frames(), 30u);
}

// Before the first whole second, and whenever the second has not changed,
// a draw only counts.
TEST(StatMonTest, OneSamplePerTimerSecond) {
    StatMon monitor;
    Play(monitor, 0, 0, 50, kTown, 0);
    Play(monitor, 1, 1, 20, kTown, 0, true, 5);
    Play(monitor, 2, 2, 40, kTown, 0, true, 1);
    EXPECT_EQ(ReportText(monitor), "Statistics monitor info for 1 maps:\nTOWN: 2 ticks, 40 max, 30.00 average\n");
    EXPECT_EQ(monitor.frames(), 9u);
}

TEST(StatMonTest, NothingIsSampledWhileTheClockIsSuspendedOrNoMapIsLoaded) {
    StatMon monitor;
    Play(monitor, 1, 5, 30, kTown, 0, false);
    Play(monitor, 6, 8, 30, 0, -1);
    EXPECT_EQ(ReportText(monitor), "Statistics monitor info for 0 maps:\n");
    // The clock runs again within a second that was skipped: sampled.
    Play(monitor, 8, 8, 25, kTown, 0);
    EXPECT_EQ(ReportText(monitor), "Statistics monitor info for 1 maps:\nTOWN: 1 ticks, 25 max, 25.00 average\n");
}

TEST(StatMonTest, NoSampleGivesAnEmptyReportAndNoCheck) {
    StatMon monitor;
    uint32_t check = 99;
    EXPECT_EQ(ReportText(monitor, &check), "Statistics monitor info for 0 maps:\n");
    EXPECT_EQ(check, 0u);
}

// Maps are reported by their position in the map index, and a slot that
// was never sampled is left out of the count.
TEST(StatMonTest, MapsAreReportedBySlot) {
    StatMon monitor;
    Play(monitor, 1, 3, 30, kTown, 4);
    Play(monitor, 4, 5, 17, kHouse, 1);
    Play(monitor, 6, 6, 18, kHouse, 1);
    uint32_t check = 0;
    EXPECT_EQ(ReportText(monitor, &check),
              "Statistics monitor info for 2 maps:\n"
              "HOUS: 3 ticks, 18 max, 17.33 average\n"
              "TOWN: 3 ticks, 30 max, 30.00 average\n");
    EXPECT_EQ(check, 2u + (kHouse + 3u + 18u) + (kTown + 3u + 30u));
}

}  // namespace
