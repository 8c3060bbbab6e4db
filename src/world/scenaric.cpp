#include "world/scenaric.h"

#include <cstdint>

#include "support/gametimer.h"

namespace {

int32_t scenaric_request = 0;
int32_t fast_forward = 0;
// Whether the timer counted when the skip stopped it: the skip's end puts it
// back as it was, and starts none that never ran.
bool timer_stopped = false;

// Ticks come from the timer again.
void EndFastForward() {
    if (!fast_forward) return;
    fast_forward = 0;
    if (timer_stopped) GameTimer::Start();
    timer_stopped = false;
}

}  // namespace

// A scene that starts while the last one is skipped plays at normal speed.
void SetScenaricControl() {
    EndFastForward();
    scenaric_request = 1;
}

void EnterScenaricControl() {
    if (!scenaric_request || fast_forward) return;
    fast_forward = 1;
    timer_stopped = GameTimer::IsRunning();
    GameTimer::Stop();
}

void SetPlayerControl() {
    EndFastForward();
    scenaric_request = 0;
}

bool IsFastForwarding() { return fast_forward != 0; }
bool IsScenaricControlPending() { return scenaric_request != 0; }
