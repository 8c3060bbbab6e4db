/*
 * Runs the library's dialogs from a script. The constructor sets up a headless screen, a memory
 * display, and a dirty-rect updater whose bitmap is the GUI target. It also installs a host whose
 * dialog-update hook reaches OnDialogUpdate and swaps the library's mouse and keyboard hooks for
 * fakes. Script methods only queue Steps; each dialog update pops one, applies it and advances the
 * timers by one tick. The static hooks reach the object through `active`, so one harness lives at
 * a time, and the destructor puts every hook and the screen back.
 */
#include "harness/gui.h"

#include <cstdio>
#include <cstdlib>

#include "harness/headless.h"
#include "maf/sprite.h"
#include "support/dirtyrct.h"
#include "support/gametimer.h"
#include "widgets/dialog.h"
#include "widgets/mousecur.h"

namespace harness {
namespace {

// A modal dialog whose script has run out would run for ever: after this
// many updates with nothing to do the run stops.
constexpr int kMaxOverrun = 5000;
// Updates the engine waits after a click before it reads input again: its
// double-click timer needs about a dozen ticks once the button is up.
constexpr int kDoubleClickWait = 14;

// The harness the static hooks forward to; OnDialogUpdate does nothing while it is null.
GuiHarness* active = nullptr;
// Keys queued by Apply, handed out first in, first out by FakeReadKey.
std::deque<int> pending_keys;
// The library's own mouse hooks, saved by the constructor and restored by the destructor.
int (*library_mouse_x)() = nullptr;
int (*library_mouse_y)() = nullptr;
int (*library_mouse_z)() = nullptr;
int (*library_mouse_b)() = nullptr;

int FakeMouseX() { return active->MouseX(); }
int FakeMouseY() { return active->MouseY(); }
int FakeMouseB() { return active->MouseButtons(); }
// Wheel position as the sum of every scripted Wheel step, reset to 0 for each harness.
int fake_mouse_z = 0;
int FakeMouseZ() { return fake_mouse_z; }

int FakeKeyPressed() { return pending_keys.empty() ? FALSE : TRUE; }
int FakeReadKey() {
    if (pending_keys.empty()) return 0;
    const int key = pending_keys.front();
    pending_keys.pop_front();
    return key;
}

}  // namespace

// The headless screen is kept so it can be restored, and `screen` becomes display_ so the
// updater's frames land there.
GuiHarness::GuiHarness(int colour_depth, int width, int height) {
    InstallHeadless(colour_depth, width, height);
    headless_screen_ = screen;
    display_ = create_bitmap(width, height);
    clear_bitmap(display_);
    screen = display_;
    updater_ = std::make_unique<DirtyRectScreen>(width, height);
    back_buffer_ = updater_->Bitmap();
    // The harness's host is a copy of TheHost with this updater and the update hook; host_ holds
    // it until the destructor resets it.
    Host host = TheHost();
    host.screen_updater = updater_.get();
    host.dialog_update = OnDialogUpdate;
    host_.emplace(host);
    clear_bitmap(back_buffer_);
    gui_set_screen(back_buffer_);
    InitDirtyRects();
    if (colour_depth != 8) InitSprites(colour_depth);
    GameTimer::ResetCounters();

    active = this;
    pending_keys.clear();
    fake_mouse_z = 0;
    library_mouse_x = gui_mouse_x;
    library_mouse_y = gui_mouse_y;
    library_mouse_z = gui_mouse_z;
    library_mouse_b = gui_mouse_b;
    gui_mouse_x = FakeMouseX;
    gui_mouse_y = FakeMouseY;
    gui_mouse_z = FakeMouseZ;
    gui_mouse_b = FakeMouseB;
    // From here on, keyboard reads in the engine come from pending_keys instead of the real
    // buffer.
    install_keyboard_hooks(FakeKeyPressed, FakeReadKey);
    clear_keybuf();
    // As start-up sets it: the keyboard focus does not follow the mouse.
    gui_mouse_focus = 0;
    SetUpdaterPointerShown(true);
}

GuiHarness::~GuiHarness() {
    // Input hooks are undone before the screen. host_ is reset before updater_, because the host
    // names the updater, and `screen` is restored before display_ is destroyed so it never points
    // at a freed bitmap.
    SetMouseCursor(nullptr);
    SetUpdaterPointerShown(false);
    install_keyboard_hooks(nullptr, nullptr);
    clear_keybuf();
    gui_mouse_x = library_mouse_x;
    gui_mouse_y = library_mouse_y;
    gui_mouse_z = library_mouse_z;
    gui_mouse_b = library_mouse_b;
    gui_mouse_focus = TRUE;
    active = nullptr;
    pending_keys.clear();
    gui_set_screen(nullptr);
    screen = headless_screen_;
    host_.reset();
    updater_.reset();
    destroy_bitmap(display_);
    ShutdownDirtyRects();
    GameTimer::ResetCounters();
}

void GuiHarness::MoveMouse(int x, int y) {
    Step step;
    step.x = x;
    step.y = y;
    steps_.push_back(step);
}

// The buttons stay as the steps before left them, like the position.
void GuiHarness::Press(int button) {
    // Buttons accumulate across steps: Press(1) then Press(2) shows 3, and a later Release(1)
    // shows 2.
    scripted_buttons_ |= button;
    Step step;
    step.buttons = scripted_buttons_;
    steps_.push_back(step);
}

void GuiHarness::Release(int button) {
    scripted_buttons_ &= ~button;
    Step step;
    step.buttons = scripted_buttons_;
    steps_.push_back(step);
}

void GuiHarness::Wheel(int steps) {
    Step step;
    step.wheel = steps;
    steps_.push_back(step);
}

void GuiHarness::Key(int scancode, int ascii) {
    Step step;
    // The buffer entry packs the scancode above the low byte: KEY_ENTER with ascii 13 gives
    // KEY_ENTER << 8 | 13, and ascii is masked to one byte.
    step.key = scancode << 8 | (ascii & 0xFF);
    steps_.push_back(step);
}

void GuiHarness::UnicodeKey(int code, int scancode) {
    Step step;
    step.unicode_key = code;
    // Both are always set together, so Apply can read the scancode whenever unicode_key is
    // present.
    step.unicode_scancode = scancode;
    steps_.push_back(step);
}

void GuiHarness::Idle(int updates) {
    for (int i = 0; i < updates; ++i) steps_.push_back(Step{});
}

void GuiHarness::Click(int x, int y, int button) {
    MoveMouse(x, y);
    Press(button);
    Release(button);
    // A click therefore takes 3 + 14 = 17 updates of the script.
    Idle(kDoubleClickWait);
}

void GuiHarness::Retrace(int counts) {
    Step step;
    step.retrace = counts;
    steps_.push_back(step);
}

void GuiHarness::Call(std::function<void()> action) {
    Step step;
    step.action = std::move(action);
    steps_.push_back(std::move(step));
}

int GuiHarness::PendingKeys() const { return static_cast<int>(pending_keys.size()); }

void GuiHarness::OnDialogUpdate() {
    if (active) active->TakeStep();
}

// Position and buttons change only when a step sets them, so other steps leave the last state.
// Wheel and retrace add to their running totals, and the action runs last, after that step's input
// is in place.
void GuiHarness::Apply(const Step& step) {
    if (step.x) mouse_x_ = *step.x;
    if (step.y) mouse_y_ = *step.y;
    if (step.buttons) mouse_b_ = *step.buttons;
    fake_mouse_z += step.wheel;
    if (step.key) pending_keys.push_back(*step.key);
    if (step.unicode_key) simulate_ukeypress(*step.unicode_key, *step.unicode_scancode);
    retrace_count += step.retrace;
    if (step.action) step.action();
}

void GuiHarness::TakeStep() {
    ++updates_run_;
    if (steps_.empty()) {
        // overrun_ is never reset, so updates that found the script empty add up over the
        // harness's life; the 5001st such update aborts.
        if (++overrun_ > kMaxOverrun) {
            std::fprintf(stderr, "harness: dialogs ran %d updates past the end of the script\n", kMaxOverrun);
            std::abort();
        }
    } else {
        // The step leaves the script first: its action may run a dialog
        // that takes the next steps.
        const Step step = std::move(steps_.front());
        steps_.pop_front();
        Apply(step);
    }
    // The timer ticks on every update, whether or not a step was taken.
    StepTimers(1);
}

}  // namespace harness
