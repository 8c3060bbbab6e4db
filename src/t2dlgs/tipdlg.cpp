#include "t2dlgs/tipdlg.h"

#include "support/options.h"
#include "t2dlgs/writefail.h"
#include "t2wdgts/tipview.h"
#include "widgets/button.h"
#include "widgets/frame.h"
#include "widgets/toggle.h"

namespace {

constexpr int32_t kButtonWidth = 96;
constexpr int32_t kMargin = 16;
// How far the frame around the page lies outside it, and above it, where
// the frame's title, the page's, stands clear of the page.
constexpr int32_t kViewFrameMargin = 4;
constexpr int32_t kTitleRoom = 14;
constexpr int32_t kViewTop = 36;
constexpr int32_t kCheckBoxHeight = 16;
// Below the view: the check box, then the row of buttons.
constexpr int32_t kFootHeight = 76;

constexpr char kViewHelp[] =
    "This window gives thee tips on how to play, and on the subtleties of its behavior.\001 By checking the "
    "'Show at Startup' box, this window will pop up every time the game is run, to provide thee with various "
    "tips and hints that will both inform and help thee.";

}  // namespace

TipDialog::TipDialog()
    : view_frame_(std::make_unique<Frame>(kFrameSunken, 1, true, nullptr)),
      view_(std::make_unique<TipView>()),
      check_box_(std::make_unique<ToggleButton>("Show tips at startup", false, kLookCheckBox)) {
    Frame* frame = GetFrame();
    frame->SetGeometry(DialogScreenWidth() / 2 - kWidth / 2, DialogScreenHeight() / 2 - kHeight / 2, kWidth,
                       kHeight);
    frame->SetHelpText(kViewHelp);
    view_->SetGeometry(frame->GetX() + kMargin, frame->GetY() + kViewTop, kWidth - 2 * kMargin,
                       kHeight - kViewTop - kFootHeight);
    view_->SetHelpText(kViewHelp);
    view_frame_->SetGeometry(view_->GetX() - kViewFrameMargin, view_->GetY() - kTitleRoom,
                             view_->GetWidth() + 2 * kViewFrameMargin, view_->GetHeight() + kTitleRoom + kViewFrameMargin);
    view_frame_->SetHelpText(kViewHelp);
    check_box_->SetGeometry(view_->GetX(), view_->GetY() + view_->GetHeight() + 10, kWidth / 2, kCheckBoxHeight);
    check_box_->SetHelpText("If checked, this tip dialog will pop up every time the game is run");
    AddWidget(view_frame_.get());
    AddWidget(view_.get());
    AddWidget(check_box_.get());
    AddButton("&Previous", "Show previous tip", 0)->SetNotify(TipView::kPreviousTip);
    AddButton("&Next", "Show next tip", 0)->SetNotify(TipView::kNextTip);
    PushButton* close = AddButton("&Close", "Close tip window and return to game", 0);
    if (DIALOG* entry = close->GetEntry()) entry->flags |= D_EXIT;
    LayoutButtons(kButtonsBottomRow, kButtonWidth);
}

TipDialog::~TipDialog() = default;

void TipDialog::Open(Widget* focus) {
    check_box_->SetChecked(Options::show_tips_at_startup != 0);
    view_->ShowTip(FirstTipToShow(Options::current_tip, view_->GetCount()));
    ModalDialog::Open(focus);
}

int32_t TipDialog::Run() {
    const int32_t result = RunModal(view_.get());
    Options::SetShowTipsAtStartup(check_box_->IsChecked() ? 1 : 0);
    // The file keeps the tip it names; only this run goes on from the next.
    Options::current_tip = view_->NextIndex();
    Options::SetCurrentTip();
    return result;
}

int TipDialog::Broadcast(int msg, int c) {
    if (msg == kMsgHtmlTitleChanged && WidgetAt(c) == view_.get()) {
        // The frame drawn again with its new title goes under the page.
        view_frame_->SetTitle(view_->GetTitle());
        view_frame_->Redraw();
        view_->Redraw();
    }
    return ModalDialog::Broadcast(msg, c);
}

void ShowTipWindow() {
    TipDialog dialog;
    dialog.Run();
    ShowOptionsWriteFailure();
}
