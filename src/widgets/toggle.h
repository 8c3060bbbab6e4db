// ToggleButton: a button that keeps a checked state, drawn as a check box
// (look 0: no frame, the skin's check mark while checked) or as a button
// that stays sunken while checked (look 1). RadioButton: toggle buttons
// joined in a group of which at most one is checked.
#pragma once

#include <cstdint>

#include "widgets/button.h"

enum ToggleLook : int32_t {
    kLookCheckBox = 0,
    kLookButton = 1,
};

class ToggleButton : public PushButton {
public:
    ToggleButton(const char* text, bool checked, int32_t look);
    ToggleButton(BITMAP* bitmap, bool checked, int32_t look);

    virtual void Check();
    virtual void Uncheck();
    void SetChecked(bool checked);
    bool IsChecked() const { return checked_; }
    int32_t GetLook() const { return look_; }

    // Toggles, then activates as a push button.
    int Activate() override;
    int OnLPress(int c) override;
    int Draw(int c) override;

protected:
    void ShowUp() override;
    void SetCheckedFlag(bool checked) { checked_ = checked; }

private:
    void SetUp(bool checked, int32_t look);

    bool checked_ = false;
    int32_t look_ = kLookCheckBox;
};

class RadioButton : public ToggleButton {
public:
    // A new group number, never given before.
    static int32_t NewRadioGroup();

    RadioButton(const char* text, int32_t group, bool checked, bool may_uncheck, int32_t look);
    RadioButton(BITMAP* bitmap, int32_t group, bool checked, bool may_uncheck, int32_t look);

    // Unchecks every button of the group in the dialog, hidden ones
    // included, then checks this one.
    void Check() override;
    // Checks an unchecked button; a checked one unchecks only when it may,
    // and otherwise sends nothing.
    int Activate() override;
    int OnRadio(int group) override;
    int32_t GetGroup() const { return group_; }

private:
    int32_t group_;
    bool may_uncheck_;
};
