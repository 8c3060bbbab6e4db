// PushButton: a label pressed with the mouse or its shortcut key. When
// activated it calls its callback, or sends kMsgButtonActivated with its
// value to its parent (to the whole dialog without a parent); in the
// auto-repeat mode it activates at the press and again while held.
//
// Timings count the library's retrace counter (70 a second).
#pragma once

#include <cstdint>
#include <functional>

#include "widgets/label.h"

class PushButton : public Label {
public:
    using Callback = std::function<void(int32_t value)>;

    static constexpr int32_t kRepeatDelay = 35;
    static constexpr int32_t kRepeatInterval = 10;
    // How long a press by the shortcut key shows before it activates.
    static constexpr int32_t kKeyReleaseDelay = 10;

    explicit PushButton(const char* text);
    // The bitmap both up and down.
    explicit PushButton(BITMAP* bitmap);
    PushButton(BITMAP* normal, BITMAP* pressed);

    // Calls the callback or sends the message; D_CLOSE for an exit entry.
    virtual int Activate();
    // Activates on release with the value.
    virtual void SetNotify(int32_t value);
    // Activates at the press, after `delay` counts held and then every
    // `interval` counts.
    virtual void SetAutoRepeat(int32_t value, int32_t delay, int32_t interval);
    // Activates on release by calling the function with the value.
    virtual void SetCallback(Callback callback, int32_t value);
    // Pressing shows, and does nothing else.
    virtual void SetNoAction();

    void SetImages(BITMAP* normal, BITMAP* pressed, bool stretch);
    int32_t GetValue() const { return value_; }
    bool IsDown() const { return down_; }
    bool IsHeld() const { return held_ != 0; }

    int OnLPress(int c) override;
    int OnLRelease(int c) override;
    int OnKey(int c) override;
    int OnGotMouse(int c) override;
    int OnLostMouse(int c) override;
    int OnIdle(int c) override;

protected:
    void ShowDown();
    virtual void ShowUp();

private:
    bool IsAutoRepeat() const { return !notify_ && !no_action_; }
    int RepeatWhileHeld();
    int ReleaseKeyPress();

    int32_t held_ = 0;  // -1 while a press holds the button
    bool down_ = false;
    int32_t last_time_ = 0;
    int32_t value_ = 0;
    bool notify_ = true;
    bool no_action_ = false;
    int32_t repeat_count_ = 0;
    int32_t repeat_delay_ = kRepeatDelay;
    int32_t repeat_interval_ = kRepeatInterval;
    Callback callback_;
    bool key_pressed_ = false;
    int32_t key_release_delay_ = kKeyReleaseDelay;
    BITMAP* normal_image_ = nullptr;
    BITMAP* pressed_image_ = nullptr;
};
