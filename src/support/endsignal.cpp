#include "support/endsignal.h"

#include <signal.h>

#include <csignal>

namespace {

constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP};

volatile std::sig_atomic_t caught_signal = 0;

// Only what is safe in a signal handler: a note, or the default action.
void OnEndingSignal(int number) {
    if (caught_signal == 0) {
        caught_signal = number;
        return;
    }
    signal(number, SIG_DFL);
    raise(number);
}

}  // namespace

void CatchEndingSignals() {
    struct sigaction action = {};
    action.sa_handler = OnEndingSignal;
    sigemptyset(&action.sa_mask);
    // Reads and waits that the signal interrupts go on; the loops see the
    // note at their next turn.
    action.sa_flags = SA_RESTART;
    for (int number : kEndingSignals) sigaction(number, &action, nullptr);
}

int CaughtEndingSignal() { return caught_signal; }

void ForgetCaughtEndingSignal() { caught_signal = 0; }
