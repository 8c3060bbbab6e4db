// Rain and snow over the town in the real program's start-up and new game:
// the same moment of the town without and with a full rain, and a winter day
// of steady snow reached by playing on.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "e2e/harness.h"
#include "e2e/startquestion.h"
#include "e2e/xserver_test.h"
#include "e2e/xwd.h"

namespace {

const e2e::Sandbox* running_in = nullptr;
int origin_x = 0, origin_y = 0;
bool shots_taken = false;

// Answers start-up's question, then takes a picture of each weather the
// probe shows and lets it go on.
void ShowEachWeather(const std::string& display) {
    e2e::AnswerReportQuestion(display, running_in->Path("report-question.xwd"), &origin_x, &origin_y);
    shots_taken = true;
    for (const char* stage : {"clear", "rain", "snow"}) {
        if (!e2e::WaitForOutput(*running_in, std::string(stage) + " ready", 120)) {
            shots_taken = false;
            return;
        }
        shots_taken = e2e::Screenshot(display, running_in->Path(std::string(stage) + ".xwd")) && shots_taken;
        e2e::SendKeys(display, "space");
    }
}

// The numbers after `label` in the probe's output.
bool NumbersAfter(const std::string& out, const std::string& label, int* values, int count) {
    const size_t at = out.find(label);
    if (at == std::string::npos) return false;
    const char* p = out.c_str() + at + label.size();
    for (int i = 0; i < count; ++i) {
        char* end = nullptr;
        values[i] = static_cast<int>(std::strtol(p, &end, 10));
        if (end == p) return false;
        p = end;
    }
    return true;
}

using WeatherTest = e2e::XServerTest;

TEST_F(WeatherTest, RainFallsOverTheTownAndSnowOnAWinterDay) {
    ASSERT_TRUE(sandbox_.MakeDemonstrationData());
    sandbox_.WriteWindowedConfig();
    running_in = &sandbox_;
    const e2e::RunResult r = sandbox_.RunProgram(WEATHER_PROBE_BINARY, {}, Display(), 240.0, ShowEachWeather);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    ASSERT_TRUE(shots_taken) << r.out;
    int view[4] = {}, rain_drops = 0, snow_flakes = 0;
    ASSERT_TRUE(NumbersAfter(r.out, "view ", view, 4)) << r.out;
    ASSERT_TRUE(NumbersAfter(r.out, "rain drops ", &rain_drops, 1)) << r.out;
    ASSERT_TRUE(NumbersAfter(r.out, "snow drops ", &snow_flakes, 1)) << r.out;
    EXPECT_EQ(rain_drops, 4000);
    EXPECT_EQ(snow_flakes, 16000);

    e2e::XwdImage clear, rain, snow;
    ASSERT_TRUE(clear.Load(sandbox_.Path("clear.xwd")));
    ASSERT_TRUE(rain.Load(sandbox_.Path("rain.xwd")));
    ASSERT_TRUE(snow.Load(sandbox_.Path("snow.xwd")));
    // The rain changed only pixels of the map view, and a good many of them.
    int changed_in_view = 0, changed_outside = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const bool differs = !(clear.At(origin_x + x, origin_y + y) == rain.At(origin_x + x, origin_y + y));
            const bool in_view = x >= view[0] && x < view[0] + view[2] && y >= view[1] && y < view[1] + view[3];
            (in_view ? changed_in_view : changed_outside) += differs ? 1 : 0;
        }
    EXPECT_EQ(changed_outside, 0);
    EXPECT_GT(changed_in_view, 4000);
    // Snow flakes are pale grey dots: more of the view is pale than in the
    // dry picture.
    const auto pale = [](const e2e::Rgb& c) { return c.r > 120 && c.g > 120 && c.b > 120; };
    const int pale_when_dry = clear.Count(origin_x + view[0], origin_y + view[1], view[2], view[3], pale);
    const int pale_in_snow = snow.Count(origin_x + view[0], origin_y + view[1], view[2], view[3], pale);
    EXPECT_GT(pale_in_snow, pale_when_dry + 4000);
}

}  // namespace
