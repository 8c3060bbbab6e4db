#include "support/framepace.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using std::chrono::milliseconds;

// A clock that moves only when told, and the pauses asked for.
struct Timeline {
    FramePacer::Clock::time_point now{};
    std::vector<unsigned int> rests;
    FramePacer Pacer() {
        return FramePacer([this] { return now; },
                          [this](unsigned int ms) {
                              rests.push_back(ms);
                              now += milliseconds(ms);
                          });
    }
};

TEST(FramePacer, RestsWhatRemainsOfThePeriodAfterTheFrameSpentItsPart) {
    struct Case {
        int spent_ms;
        std::vector<unsigned int> rests;
    };
    const Case cases[] = {
        {0, {16}},   // nothing done: the whole period
        {5, {11}},   // a cheap frame
        {15, {1}},   // the last millisecond
        {16, {}},    // a frame that took the period
        {40, {}},    // and a slow one is not slowed further
    };
    for (const Case& c : cases) {
        Timeline time;
        FramePacer pacer = time.Pacer();
        pacer.RestBeforeDrawing();  // the first frame has nothing to measure from
        EXPECT_TRUE(time.rests.empty());
        time.now += milliseconds(c.spent_ms);
        pacer.RestBeforeDrawing();
        EXPECT_EQ(time.rests, c.rests) << "spent " << c.spent_ms << " ms";
    }
}

// Each period counts from the end of the previous pause, so a steady cheap
// frame settles at one frame a period.
TEST(FramePacer, SteadyFramesKeepToThePeriod) {
    Timeline time;
    FramePacer pacer = time.Pacer();
    pacer.RestBeforeDrawing();
    const auto start = time.now;
    for (int frame = 0; frame < 10; ++frame) {
        time.now += milliseconds(3);
        pacer.RestBeforeDrawing();
    }
    EXPECT_EQ(time.now - start, 10 * FramePacer::kFramePeriod);
}

}  // namespace
