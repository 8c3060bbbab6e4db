// ModalDialog: the frame of every modal window, a dialog whose first widget
// is a Frame and which holds a row or column of buttons. It runs modally
// and reports which button closed it as a small result code.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "support/modal.h"
#include "widgets/dialog.h"

class Frame;
class PushButton;

// How LayoutButtons places the buttons.
enum ButtonLayout : int32_t {
    kButtonsBottomRow = 0,
    kButtonsTopRow = 1,
    kButtonsLeftColumn = 2,
    kButtonsRightColumn = 3,
    kButtonsCentreColumn = 4,
};

class ModalDialog : public Dialog {
public:
    static constexpr int32_t kButtonHeight = 24;
    static constexpr int32_t kDefaultFrameSide = 100;

    // A 100 x 100 frame about the screen's centre, and no buttons.
    ModalDialog();
    ~ModalDialog() override;

    // A button with the label and its help text (null: none). A key of 0
    // takes the letter after the label's first single "&" as the shortcut.
    PushButton* AddButton(const char* label, const char* help, int key);
    // The four standard buttons; each closes the dialog.
    PushButton* AddOK(const char* help = nullptr);
    PushButton* AddCancel(const char* help = nullptr);
    PushButton* AddYes(const char* help = nullptr);
    PushButton* AddNo(const char* help = nullptr);

    // Places every button, 24 high and `button_width` wide, in a row or a
    // column of the area; a value of -1 takes the frame's (its inside 8
    // pixels from each side). The frame keeps its size.
    void LayoutButtons(int32_t mode, int32_t button_width, int32_t x = -1, int32_t y = -1, int32_t w = -1,
                       int32_t h = -1);
    // Runs the dialog with the focus on the widget; without one, on the
    // first "&OK" button, else the first "&Yes" one. Answers Result().
    int32_t RunModal(Widget* focus = nullptr);
    // Closes a dialog that was driven step by step; answers Result().
    int32_t Close();
    // What the widget that closed the dialog means (ModalResult).
    int32_t Result() const;

    Frame* GetFrame() const { return frame_.get(); }
    int32_t ButtonCount() const { return static_cast<int32_t>(buttons_.size()); }
    PushButton* Button(int32_t index) const { return buttons_[index].get(); }
    // The first button with the label, or null.
    PushButton* FindButton(const char* label) const;

private:
    PushButton* AddExitButton(const char* label, const char* help, const char* default_help);

    std::unique_ptr<Frame> frame_;
    std::vector<std::unique_ptr<PushButton>> buttons_;
};

// The shortcut a label marks: the character after its first single "&"
// ("&&" is a literal ampersand), or 0 when it marks none.
int HotkeyOf(const char* label);
