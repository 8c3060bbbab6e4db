// Giving the processor back between frames while nothing is due. The main
// loop and the modal dialogs redraw continuously; without a pause they would
// hold a whole core even while the player does nothing.
#pragma once

#include <chrono>
#include <functional>

class FramePacer {
public:
    using Clock = std::chrono::steady_clock;
    // About sixty frames a second: the pointer still moves smoothly, and a
    // game tick (fifty milliseconds) waits at most one pause.
    static constexpr std::chrono::milliseconds kFramePeriod{16};

    // The library's rest and the steady clock.
    FramePacer();
    // Another clock and pause, for tests.
    FramePacer(std::function<Clock::time_point()> now, std::function<void(unsigned int ms)> rest);

    // Rests for what remains of a frame period since the previous call
    // returned, in whole milliseconds; not at all when the frame took the
    // period or longer, so slow frames are not slowed further.
    void RestBeforeDrawing();

private:
    std::function<Clock::time_point()> now_;
    std::function<void(unsigned int)> rest_;
    Clock::time_point last_{};
    bool started_ = false;
};
