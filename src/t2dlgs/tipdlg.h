// The tip of the day: one page of advice at a time with Previous, Next and
// Close, and the check box that decides whether it comes back at the next
// start.
#pragma once

#include <cstdint>
#include <memory>

#include "dialogs/modaldlg.h"

class Frame;
class TipView;
class ToggleButton;

class TipDialog : public ModalDialog {
public:
    static constexpr int32_t kWidth = 480;
    static constexpr int32_t kHeight = 360;

    TipDialog();
    ~TipDialog() override;

    // The check box as the options say, and the tip they name (from the
    // first when the options name one past the last).
    void Open(Widget* focus) override;
    // Runs it; then the options keep the check box and, for this run of the
    // program, the tip after the one shown last.
    int32_t Run();
    // The view's new title becomes its frame's.
    int Broadcast(int msg, int c) override;

    TipView* GetView() const { return view_.get(); }
    Frame* GetViewFrame() const { return view_frame_.get(); }
    ToggleButton* GetCheckBox() const { return check_box_.get(); }

private:
    std::unique_ptr<Frame> view_frame_;
    std::unique_ptr<TipView> view_;
    std::unique_ptr<ToggleButton> check_box_;
};

// Shows the tip dialog, unless there are no tips to show.
void ShowTipWindow();
