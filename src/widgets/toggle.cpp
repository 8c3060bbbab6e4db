/*
 * Keeps a checked state on a push button and links radio buttons by group number. Check and
 * Uncheck set the flag, sink or raise the frame for the button look, and mark the widget for
 * drawing. Activate toggles before the push button's own activation runs, so that activation
 * already sees the new state.
 */
#include "widgets/toggle.h"

#include "support/textdraw.h"
#include "widgets/dialog.h"

ToggleButton::ToggleButton(const char* text, bool checked, int32_t look) : PushButton(text) { SetUp(checked, look); }

ToggleButton::ToggleButton(BITMAP* bitmap, bool checked, int32_t look) : PushButton(bitmap) {
    SetUp(checked, look);
}

// The check box look draws no frame border. SetChecked comes last so that the button look starts
// with the frame style that matches its state.
void ToggleButton::SetUp(bool checked, int32_t look) {
    look_ = look;
    if (look == kLookCheckBox) SetBorderWidth(0);
    SetNotify(0);
    SetChecked(checked);
}

void ToggleButton::Check() {
    checked_ = true;
    if (look_ == kLookButton) SetStyle(kFrameSunken);
    Redraw();
}

void ToggleButton::Uncheck() {
    checked_ = false;
    if (look_ == kLookButton) SetStyle(kFrameRaised);
    Redraw();
}

void ToggleButton::SetChecked(bool checked) {
    if (checked) Check();
    else Uncheck();
}

int ToggleButton::Activate() {
    if (checked_) Uncheck();
    else Check();
    return PushButton::Activate();
}

// A disabled toggle never passes the press on to the push button.
int ToggleButton::OnLPress(int c) { return IsEnabled() ? PushButton::OnLPress(c) : D_O_K; }

// A checked button that stays sunken comes back up sunken when a press
// that did not activate it ends.
void ToggleButton::ShowUp() {
    PushButton::ShowUp();
    if (look_ == kLookButton && checked_) SetStyle(kFrameSunken);
}

int ToggleButton::Draw(int c) {
    if (look_ == kLookButton) return PushButton::Draw(c);
    const int32_t colour = TextColour();
    Widget::Draw(c);
    BITMAP* s = GetSurface();
    if (!s) return D_O_K;
    // The text starts at x 8, beside the mark drawn at 0,0; a checked box that is disabled shows
    // no mark.
    if (GetText()) DrawHotkeyText(s, GetFont(), GetText(), 8, 0, colour);
    BITMAP* mark = GetSkin(kSkinCheckMark);
    if (look_ == kLookCheckBox && checked_ && IsEnabled() && mark) draw_sprite(s, mark, 0, 0);
    return D_O_K;
}

int32_t RadioButton::NewRadioGroup() {
    static int32_t last_group = 0;
    // Increments before returning, so the first group given is 1.
    return ++last_group;
}

RadioButton::RadioButton(const char* text, int32_t group, bool checked, bool may_uncheck, int32_t look)
    : ToggleButton(text, checked, look), group_(group), may_uncheck_(may_uncheck) {}

RadioButton::RadioButton(BITMAP* bitmap, int32_t group, bool checked, bool may_uncheck, int32_t look)
    : ToggleButton(bitmap, checked, look), group_(group), may_uncheck_(may_uncheck) {}

// The library's own broadcast leaves hidden entries out, and a hidden
// button of the group (on a page not shown) would stay checked: every
// entry hears it.
void RadioButton::Check() {
    if (Dialog* owner = GetOwner()) {
        DIALOG* entries = owner->GetEntries();
        for (int32_t i = 0; i < owner->GetCount(); ++i) object_message(&entries[i], MSG_RADIO, group_);
    }
    // Comes after the broadcast, which also reaches this button through OnRadio and unchecks it.
    ToggleButton::Check();
}

int RadioButton::Activate() {
    if (!IsChecked()) Check();
    else if (may_uncheck_) Uncheck();
    else return D_O_K;
    return PushButton::Activate();
}

int RadioButton::OnRadio(int group) {
    if (group == group_) Uncheck();
    return D_O_K;
}
