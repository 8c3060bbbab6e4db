// Headless library set-up for unit tests, fuzz targets and benchmarks.
//
// The library runs with its "none" system driver: memory bitmaps, fonts, text
// and configuration files work, but there is no display, keyboard or timer.
// A timer driver of our own stands in for the real one so that code which
// installs timer callbacks runs, and a test advances time by hand.
#pragma once

#include <allegro.h>

#include <cstdint>

namespace harness {

// Installs the library once per process (later calls only reset the screen
// to a fresh memory bitmap of the given depth) and the hand-stepped timer.
void InstallHeadless(int colour_depth = 16, int width = 640, int height = 480);

// The callbacks that code under test has installed with install_int_ex.
struct TimerCallback {
    void (*proc)();
    int64_t speed;  // in hardware timer units, as passed to install_int_ex
};

// Number of installed callbacks and the one at index i.
int InstalledTimerCount();
TimerCallback InstalledTimer(int index);
bool IsTimerInstalled(void (*proc)());
// Removes every installed callback.
void RemoveAllTimers();

// Calls every installed callback `ticks` times, as the library's timer thread
// would after `ticks` periods of each callback.
void StepTimers(int ticks);

}  // namespace harness
