/*
 * Installs the library with no system driver and a hand-stepped timer driver. The driver's install
 * and remove entries only record callbacks in a list, and StepTimers calls each of them once per
 * tick in list order. InstallHeadless installs the library once per process but replaces the
 * memory `screen` on every call. Tests inspect the list through the query functions below.
 */
#include "harness/headless.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace harness {
namespace {

// One registration: exactly one of proc and param_proc is set. The speed is only stored and
// reported, because StepTimers calls every callback once per tick whatever its speed.
struct Installed {
    void (*proc)();
    void (*param_proc)(void*);
    void* param;
    int64_t speed;
};

// A function-local static, so the list exists whenever the library first calls a driver entry.
std::vector<Installed>& Callbacks() {
    static std::vector<Installed> callbacks;
    return callbacks;
}

int ManualInit() { return 0; }
void ManualExit() { Callbacks().clear(); }

// All three must match, so the same param_proc with another param is a separate registration.
bool Same(const Installed& c, void (*proc)(), void (*param_proc)(void*), void* param) {
    return c.proc == proc && c.param_proc == param_proc && c.param == param;
}

bool StillInstalled(const Installed& wanted) {
    for (const Installed& c : Callbacks())
        if (Same(c, wanted.proc, wanted.param_proc, wanted.param)) return true;
    return false;
}

// Only the first match is removed; installs dedupe, so there is at most one.
void RemoveWhere(void (*proc)(), void (*param_proc)(void*), void* param) {
    auto& callbacks = Callbacks();
    for (auto it = callbacks.begin(); it != callbacks.end(); ++it) {
        if (Same(*it, proc, param_proc, param)) {
            callbacks.erase(it);
            return;
        }
    }
}

// Reinstalling moves the callback to the end of the calling order with its new speed.
int ManualInstallInt(void (*proc)(), long speed) {
    RemoveWhere(proc, nullptr, nullptr);
    Callbacks().push_back({proc, nullptr, nullptr, speed});
    return 0;
}

void ManualRemoveInt(void (*proc)()) { RemoveWhere(proc, nullptr, nullptr); }

int ManualInstallParamInt(void (*proc)(void*), void* param, long speed) {
    RemoveWhere(nullptr, proc, param);
    Callbacks().push_back({nullptr, proc, param, speed});
    return 0;
}

void ManualRemoveParamInt(void (*proc)(void*), void* param) { RemoveWhere(nullptr, proc, param); }

// Retrace is not simulated: GuiHarness advances retrace_count by hand.
int CannotSimulateRetrace() { return 0; }

// rest() returns at once: tests never wait on the wall clock.
void RestImmediately(unsigned int, void (*callback)()) {
    if (callback) callback();
}

TIMER_DRIVER manual_timer_driver = {
    AL_ID('M', 'A', 'N', 'T'), "manual", "hand-stepped test timer", "manual",
    ManualInit,         ManualExit,           ManualInstallInt, ManualRemoveInt,
    ManualInstallParamInt, ManualRemoveParamInt, CannotSimulateRetrace, nullptr,
    RestImmediately,
};

// Guards against a second install_allegro in the same process.
bool allegro_installed = false;

}  // namespace

void InstallHeadless(int colour_depth, int width, int height) {
    if (!allegro_installed) {
        if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
            std::fprintf(stderr, "harness: install_allegro(SYSTEM_NONE) failed: %s\n", allegro_error);
            std::exit(2);
        }
        set_uformat(U_UTF8);
        allegro_installed = true;
        // install_timer() keeps a driver that is already set.
        timer_driver = &manual_timer_driver;
    }
    set_color_depth(colour_depth);
    // Each call swaps the previous screen for one of the new depth and size.
    if (screen) destroy_bitmap(screen);
    screen = create_bitmap_ex(colour_depth, width, height);
    clear_bitmap(screen);
}

int InstalledTimerCount() { return static_cast<int>(Callbacks().size()); }

// at() throws std::out_of_range for an index outside the list.
TimerCallback InstalledTimer(int index) {
    const Installed& c = Callbacks().at(static_cast<size_t>(index));
    return {c.proc, c.speed};
}

// Only plain callbacks are matched; a param callback is never found here.
bool IsTimerInstalled(void (*proc)()) {
    for (const Installed& c : Callbacks())
        if (c.proc == proc) return true;
    return false;
}

void RemoveAllTimers() { Callbacks().clear(); }

// With A then B installed, if A removes B then B is skipped this tick; if A installs C, C first
// runs on the next tick.
void StepTimers(int ticks) {
    for (int i = 0; i < ticks; ++i) {
        // Copy: a callback may install or remove callbacks. One removed
        // by an earlier callback of this period is skipped.
        std::vector<Installed> now = Callbacks();
        for (const Installed& c : now) {
            if (!StillInstalled(c)) continue;
            if (c.proc) c.proc();
            else c.param_proc(c.param);
        }
    }
}

}  // namespace harness
