/*
 * Hosts one borrowed widget in a frame inset kMargin from every screen edge, with OK and Cancel
 * laid out along its bottom row. The widget is marked as an exit entry and stretched between the
 * frame's top and the buttons, so Run can count its activation as OK.
 */
#include "t2dlgs/widgetdlg.h"

#include "widgets/button.h"
#include "widgets/dialog.h"
#include "widgets/frame.h"

namespace {

// Between the widget and the frame's edges, and above the buttons.
constexpr int32_t kInsideX = 8;
constexpr int32_t kInsideTop = 16;
constexpr int32_t kAboveButtons = 16;

}  // namespace

WidgetDialog::WidgetDialog(Widget* widget) : widget_(widget) {
    Frame* frame = GetFrame();
    frame->SetGeometry(kMargin, kMargin, DialogScreenWidth() - 2 * kMargin, DialogScreenHeight() - 2 * kMargin);
    AddOK();
    AddCancel();
    AddWidget(widget_);
    if (DIALOG* entry = widget_->GetEntry()) entry->flags |= D_EXIT;
    LayoutButtons(kButtonsBottomRow, kButtonWidth);
    // The buttons are laid out first so the first one's top bounds the widget; with no buttons it
    // reaches the frame's bottom edge.
    const int32_t buttons_top = ButtonCount() > 0 ? Button(0)->GetY() : frame->GetY() + frame->GetHeight();
    const int32_t top = frame->GetY() + kInsideTop;
    widget_->SetGeometry(frame->GetX() + kInsideX, top, frame->GetWidth() - 2 * kInsideX,
                         buttons_top - kAboveButtons - top);
}

WidgetDialog::~WidgetDialog() { RemoveWidget(widget_); }

int32_t WidgetDialog::Run() {
    RunModal(widget_);
    return GetClosedBy() == widget_ ? kModalOk : Result();
}
