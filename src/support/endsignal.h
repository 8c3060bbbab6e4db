// The signals that ask the program to end: SIGTERM, SIGINT and SIGHUP. The
// handler only notes the signal; the main loop and the dialog loops look at
// the note and leave, and the program then ends as Exit ends it. (The
// graphics library's own handler shuts the library down inside the signal,
// where a lock its input thread holds can deadlock it.) A second such
// signal before the program has ended ends it at once, as the signal does
// by default.
#pragma once

// Installs the handlers, over any installed before.
void CatchEndingSignals();

// The ending signal caught since, or 0.
int CaughtEndingSignal();

// Forgets a caught signal; for tests.
void ForgetCaughtEndingSignal();
