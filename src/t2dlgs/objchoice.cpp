#include "t2dlgs/objchoice.h"

#include <algorithm>

#include "widgets/dialog.h"
#include "widgets/frame.h"
#include "widgets/label.h"
#include "widgets/toggle.h"

namespace {

constexpr int32_t kButtonWidth = 96;
constexpr int32_t kMargin = 12;
constexpr int32_t kHelpHeight = 16;
constexpr int32_t kButtonRoom = 40;

}  // namespace

ObjectChoiceDialog::ObjectChoiceDialog(const std::vector<std::string>& names, const std::string& help)
    : help_(std::make_unique<Label>(help.c_str())) {
    // More lines than the screen holds are left out at the foot.
    const int32_t room = (DialogScreenHeight() - 2 * kMargin - kHelpHeight - kButtonRoom - 16) / kLinePitch;
    const int32_t shown = std::min(static_cast<int32_t>(names.size()), std::max(room, 1));
    const int32_t height = kMargin + kHelpHeight + 8 + shown * kLinePitch + kButtonRoom;
    Frame* frame = GetFrame();
    frame->SetGeometry(DialogScreenWidth() / 2 - kWidth / 2, DialogScreenHeight() / 2 - height / 2, kWidth, height);
    const int32_t x = frame->GetX() + kMargin, width = kWidth - 2 * kMargin;
    help_->SetBorderWidth(0);
    help_->SetAlignment(kAlignLeft);
    help_->SetGeometry(x, frame->GetY() + kMargin, width, kHelpHeight);
    AddWidget(help_.get());
    for (int32_t i = 0; i < shown; ++i) {
        // A name is shown as it is, never as a shortcut.
        auto line = std::make_unique<ToggleButton>("", false, kLookCheckBox);
        line->SetText(names[static_cast<size_t>(i)].c_str());
        line->SetGeometry(x, frame->GetY() + kMargin + kHelpHeight + 8 + i * kLinePitch, width, kLinePitch - 2);
        AddWidget(line.get());
        lines_.push_back(std::move(line));
    }
    AddOK();
    AddCancel();
    LayoutButtons(kButtonsBottomRow, kButtonWidth);
}

ObjectChoiceDialog::~ObjectChoiceDialog() = default;

int32_t ObjectChoiceDialog::Run() { return RunModal(lines_.empty() ? nullptr : lines_.front().get()); }

std::vector<int32_t> ObjectChoiceDialog::Checked() const {
    std::vector<int32_t> checked;
    for (int32_t i = 0; i < LineCount(); ++i)
        if (lines_[static_cast<size_t>(i)]->IsChecked()) checked.push_back(i);
    return checked;
}
