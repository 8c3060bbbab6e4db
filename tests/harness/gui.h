// Headless dialogs for widget tests.
//
// On top of InstallHeadless: as in the program, a screen updater whose back
// buffer is the GUI target and whose frames go to `screen`, here a memory
// bitmap that stands for the display; a fake mouse and keyboard that the library's
// dialog engine reads through its hooks (gui_mouse_x/y/z/b and the keyboard
// hooks). Input is a script: every update of every dialog, modal ones
// included, takes the next step and then advances the hand-stepped timer by
// one tick. The screen updater draws the pointer into the frames it
// presents, as the library would on a real display.
#pragma once

#include <allegro.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "support/host.h"

namespace harness {

class GuiHarness {
public:
    explicit GuiHarness(int colour_depth = 16, int width = 640, int height = 480);
    ~GuiHarness();
    GuiHarness(const GuiHarness&) = delete;
    GuiHarness& operator=(const GuiHarness&) = delete;

    BITMAP* BackBuffer() const { return back_buffer_; }
    // The library's `screen`: what the screen updater has presented.
    BITMAP* Display() const { return display_; }

    // Script steps; each is one dialog update.
    void MoveMouse(int x, int y);
    void Press(int button = 1);
    void Release(int button = 1);
    void Wheel(int steps);
    // A key for the keyboard buffer; the engine reads it at its next
    // keyboard read (not while it waits to tell a click from a double click).
    void Key(int scancode, int ascii = 0);
    // A key that types any character, beyond the byte the keyboard hooks
    // carry: it goes into the library's own key buffer, which the engine
    // reads first.
    void UnicodeKey(int code, int scancode = 0);
    // Updates with nothing new.
    void Idle(int updates = 1);
    // Advances the library's retrace counter, which widget timings read and
    // nothing else advances here, by that many counts.
    void Retrace(int counts);
    // Runs the action at this step, inside whatever dialog is running then
    // (a modal one included), to look at it or change it.
    void Call(std::function<void()> action);
    // Move, press, release, and the updates the engine then waits for a
    // second click. (A press in the same update as the move would reach the
    // widget as a click without press and release.)
    void Click(int x, int y, int button = 1);

    // The updates run so far, and those that found the script used up (a
    // modal dialog still open after thousands of those stops the run).
    int UpdatesRun() const { return updates_run_; }
    int Overrun() const { return overrun_; }
    bool ScriptDone() const { return steps_.empty(); }
    int PendingKeys() const;

    // The state the fake mouse shows now.
    int MouseX() const { return mouse_x_; }
    int MouseY() const { return mouse_y_; }
    int MouseButtons() const { return mouse_b_; }

private:
    struct Step {
        std::optional<int> x, y, buttons;
        int wheel = 0;
        std::optional<int> key;  // scancode << 8 | ascii
        std::optional<int> unicode_key, unicode_scancode;
        int retrace = 0;
        std::function<void()> action;
    };
    static void OnDialogUpdate();
    void TakeStep();
    void Apply(const Step& step);

    BITMAP* display_ = nullptr;
    // The back buffer's owner, which the harness's host names with its
    // dialog update hook.
    std::unique_ptr<Screen> updater_;
    std::optional<HostScope> host_;
    BITMAP* back_buffer_ = nullptr;
    BITMAP* headless_screen_ = nullptr;
    std::deque<Step> steps_;
    int mouse_x_ = 0, mouse_y_ = 0, mouse_b_ = 0;
    int scripted_buttons_ = 0;  // as the script leaves them
    int updates_run_ = 0;
    int overrun_ = 0;
};

}  // namespace harness
