#include "t2dlgs/objchoice.h"

#include <algorithm>

#include "t2wdgts/objlists.h"
#include "widgets/dialog.h"
#include "widgets/frame.h"
#include "widgets/label.h"

namespace {

constexpr int32_t kButtonWidth = 96;
constexpr int32_t kMargin = 12;
constexpr int32_t kHelpHeight = 16;
constexpr int32_t kListTop = kMargin + kHelpHeight + 8;
// Below the list: a gap, then the row of buttons, which LayoutButtons puts
// 48 pixels above the frame's foot.
constexpr int32_t kBelowList = 8 + 48;
// The frame keeps this far from the screen's top and foot.
constexpr int32_t kScreenMargin = 16;

// As many lines as the pile has, while the frame fits on the screen.
int32_t ShownLines(int32_t count) {
    const int32_t room = DialogScreenHeight() - 2 * kScreenMargin - kListTop - kBelowList - 2;
    return std::clamp(count, 1, std::max(room / ItemListBox::kLineHeight, 1));
}

}  // namespace

ObjectChoiceDialog::ObjectChoiceDialog(const std::vector<std::string>& names, const std::string& help)
    : help_(std::make_unique<Label>(help.c_str())), list_(std::make_unique<ItemListBox>()) {
    list_->SetCheckMode(kCheckMultiple);
    for (size_t i = 0; i < names.size(); ++i) list_->AddItem(names[i].c_str(), static_cast<int32_t>(i));
    const int32_t list_height = ShownLines(static_cast<int32_t>(names.size())) * ItemListBox::kLineHeight +
                                2 * list_->GetBorderWidth();
    const int32_t height = kListTop + list_height + kBelowList;
    Frame* frame = GetFrame();
    frame->SetGeometry(DialogScreenWidth() / 2 - kWidth / 2, DialogScreenHeight() / 2 - height / 2, kWidth, height);
    const int32_t x = frame->GetX() + kMargin, width = kWidth - 2 * kMargin;
    help_->SetBorderWidth(0);
    help_->SetAlignment(kAlignLeft);
    help_->SetGeometry(x, frame->GetY() + kMargin, width, kHelpHeight);
    AddWidget(help_.get());
    list_->SetGeometry(x, frame->GetY() + kListTop, width, list_height);
    AddWidget(list_.get());
    AddOK();
    AddCancel();
    LayoutButtons(kButtonsBottomRow, kButtonWidth);
}

ObjectChoiceDialog::~ObjectChoiceDialog() = default;

int32_t ObjectChoiceDialog::Run() { return RunModal(list_->GetCount() > 0 ? list_.get() : nullptr); }

std::vector<int32_t> ObjectChoiceDialog::Checked() const { return list_->GetCheckedData(); }
