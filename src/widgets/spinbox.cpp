#include "widgets/spinbox.h"

#include "widgets/button.h"
#include "widgets/line.h"

namespace {

// The spin box's line and buttons cover all of it, so the engine gives the
// wheel to the line: the line hands it on.
class SpinLine : public NumberLine {
public:
    SpinLine() : NumberLine(0, 0, 100) {}
    int OnWheel(int c) override { return GetParent() ? GetParent()->OnWheel(c) : D_O_K; }
};

}  // namespace

SpinBox::SpinBox()
    : number_line_(new SpinLine),
      up_button_(MakeArrowButton(+1, kSkinArrowUp, kSkinArrowUpPressed)),
      down_button_(MakeArrowButton(-1, kSkinArrowDown, kSkinArrowDownPressed)) {
    number_line_->SetAlignment(kAlignRight);
    AddChild(number_line_);
    AddChild(up_button_);
    AddChild(down_button_);
    SetFocusable(true);
    UpdateLayout();
}

SpinBox::~SpinBox() {
    if (IsAutoDelete()) return;
    delete number_line_;
    delete up_button_;
    delete down_button_;
}

PushButton* SpinBox::MakeArrowButton(int32_t value, SkinSlot normal, SkinSlot pressed) {
    auto* button = new PushButton(GetSkin(normal), GetSkin(pressed));
    button->SetBorderWidth(0);
    button->SetAutoRepeat(value, kArrowDelay, kArrowInterval);
    return button;
}

void SpinBox::SetValue(int32_t value) { number_line_->SetValue(value); }

int32_t SpinBox::GetValue() { return number_line_->GetValue(); }

void SpinBox::UpdateLayout() {
    const int32_t x = GetX(), y = GetY(), w = GetWidth(), h = GetHeight();
    number_line_->SetGeometry(x, y, w - kButtonWidth, h);
    up_button_->SetGeometry(x + w - kButtonWidth, y, kButtonWidth, h / 2);
    down_button_->SetGeometry(x + w - kButtonWidth, y + h / 2 + 1, kButtonWidth, h / 2);
    Widget::UpdateLayout();
}

int SpinBox::OnWheel(int c) {
    number_line_->Add(c);
    return D_O_K;
}

// Its buttons' values are one up and one down; at either end of the range
// a step does nothing.
int SpinBox::OnMessage(int msg, int c) {
    if (msg != kMsgButtonActivated || (c != 1 && c != -1)) return Widget::OnMessage(msg, c);
    number_line_->Add(c);
    return D_O_K;
}
