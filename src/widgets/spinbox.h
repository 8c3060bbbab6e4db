// SpinBox: a number line with two small arrow buttons beside it that add
// and take one, as the wheel does; the value stays inside the line's range.
#pragma once

#include <cstdint>

#include "widgets/widget.h"

class NumberLine;
class PushButton;

class SpinBox : public Widget {
public:
    static constexpr int32_t kButtonWidth = 7;
    static constexpr int32_t kArrowDelay = 30;
    static constexpr int32_t kArrowInterval = 10;

    SpinBox();
    ~SpinBox() override;

    virtual void SetValue(int32_t value);
    int32_t GetValue();
    NumberLine* GetNumberLine() const { return number_line_; }
    PushButton* UpButton() const { return up_button_; }
    PushButton* DownButton() const { return down_button_; }

    void UpdateLayout() override;
    int OnWheel(int c) override;
    int OnMessage(int msg, int c) override;

private:
    PushButton* MakeArrowButton(int32_t value, SkinSlot normal, SkinSlot pressed);

    NumberLine* number_line_;
    PushButton* up_button_;
    PushButton* down_button_;
};
