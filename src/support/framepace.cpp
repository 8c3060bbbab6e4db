/*
 * Paces drawing by resting out what remains of a sixteen-millisecond frame, with the clock and the
 * pause injectable so that tests can drive it.
 */
#include "support/framepace.h"

#include <allegro.h>

#include <utility>

FramePacer::FramePacer()
    : FramePacer([] { return Clock::now(); }, [](unsigned int ms) { rest(ms); }) {}

FramePacer::FramePacer(std::function<Clock::time_point()> now, std::function<void(unsigned int ms)> rest)
    : now_(std::move(now)), rest_(std::move(rest)) {}

void FramePacer::RestBeforeDrawing() {
    const Clock::time_point now = now_();
    if (started_) {
        const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(now - last_);
        if (spent < kFramePeriod) rest_(static_cast<unsigned int>((kFramePeriod - spent).count()));
    }
    started_ = true;
    // The clock is read again after resting, so the next frame is timed from this return; a 10 ms
    // frame rests 6 ms first.
    last_ = now_();
}
