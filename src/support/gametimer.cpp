/*
 * Drives the game clock from the library's timer interrupt. Tick always counts raw and idle ticks,
 * and counts game and pending ticks only while no suspension or pause holds. Once per second of
 * raw ticks it publishes the frames drawn in that second. The input callbacks that Start installs
 * clear the idle count, and Stop removes both the timer and the callbacks. The counters are
 * atomics because Tick runs on the timer thread while the main loop reads and changes them.
 */
#include "support/gametimer.h"

#include <allegro.h>

#include "support/inputlatch.h"

namespace GameTimer {

std::atomic<int32_t> idle_ticks{0};
std::atomic<int32_t> raw_ticks{0};
std::atomic<int32_t> pending_ticks{0};
std::atomic<int32_t> game_ticks{0};
std::atomic<int32_t> suspend_count{1};
std::atomic<int32_t> pause_flag{0};
std::atomic<int32_t> top_fps{0};
std::atomic<int32_t> fps{0};
std::atomic<int32_t> frames_this_second{0};
std::atomic<int32_t> seconds{0};
std::atomic<int32_t> last_fps{0};
std::atomic<int32_t> ticks_per_second{20};
int32_t ticks_at_last_draw = 0;

namespace {

bool running = false;

void OnMouse(int flags) {
    InputLatch::OnMouseFlags(flags);
    OnInput();
}
void OnKey(int /*scancode*/) { OnInput(); }

}  // namespace

void Install() { Start(); }

void Start() {
    // The period is given in hardware units: at 20 ticks a second it is 1193181 / 20 = 59659
    // units, about 50 ms.
    install_int_ex(Tick, kHardwareTicksPerSecond / ticks_per_second.load());
    running = true;
    mouse_callback = OnMouse;
    keyboard_lowlevel_callback = OnKey;
}

void Stop() {
    remove_int(Tick);
    running = false;
    mouse_callback = nullptr;
    keyboard_lowlevel_callback = nullptr;
}

void Tick() {
    const int32_t raw = ++raw_ticks;
    if (suspend_count.load() == 0 && pause_flag.load() == 0) {
        ++game_ticks;
        ++pending_ticks;
    }
    ++idle_ticks;
    // Every ticks_per_second raw ticks make one second. The exchange reads the frame count and
    // clears it in one step, so a frame counted in between goes into the next second.
    if (raw % ticks_per_second.load() == 0) {
        const int32_t drawn = frames_this_second.exchange(0);
        fps = drawn;
        if (drawn > top_fps.load()) top_fps = drawn;
        ++seconds;
        last_fps = drawn;
    }
}

bool IsRunning() { return running; }

void OnInput() { idle_ticks = 0; }
void ResetIdleTicks() { idle_ticks = 0; }

void Suspend() { ++suspend_count; }
void Resume() { --suspend_count; }

void ResetCounters() {
    idle_ticks = 0;
    raw_ticks = 0;
    pending_ticks = 0;
    game_ticks = 0;
    suspend_count = 1;
    pause_flag = 0;
    top_fps = 0;
    fps = 0;
    frames_this_second = 0;
    seconds = 0;
    last_fps = 0;
    ticks_per_second = 20;
}

}  // namespace GameTimer
