// The 20 Hz game timer and its program-wide counters.
//
// The library calls GameTimer::Tick from its timer thread; the main loop
// consumes pending game ticks one by one. Game ticks count only while the
// suspend count is 0 and the player has not paused.
#pragma once

#include <atomic>
#include <cstdint>

namespace GameTimer {

extern std::atomic<int32_t> idle_ticks;
extern std::atomic<int32_t> raw_ticks;
extern std::atomic<int32_t> pending_ticks;
extern std::atomic<int32_t> game_ticks;
extern std::atomic<int32_t> suspend_count;  // starts at 1: no game yet
extern std::atomic<int32_t> pause_flag;
extern std::atomic<int32_t> top_fps;
extern std::atomic<int32_t> fps;
extern std::atomic<int32_t> frames_this_second;
extern std::atomic<int32_t> seconds;
extern std::atomic<int32_t> last_fps;
extern std::atomic<int32_t> ticks_per_second;
// Total game ticks when the game last drew; only the main thread touches it.
extern int32_t ticks_at_last_draw;

// Hardware timer units per second, as the library counts them.
constexpr int32_t kHardwareTicksPerSecond = 1193181;

void Install();  // start-up entry: Start
void Start();    // installs Tick and the input callbacks
void Stop();     // removes Tick and the input callbacks
// Whether Tick is installed: between Start and Stop.
bool IsRunning();
void Tick();     // one timer period
void OnInput();  // any key, mouse movement or button
void ResetIdleTicks();

// Raises and lowers the suspend count; each Suspend is paired with a Resume.
void Suspend();
void Resume();

// Puts every counter back to its initial value (for tests).
void ResetCounters();

}  // namespace GameTimer
