/*
 * Builds the two fixed-size, centred dialogs behind HtmlBox and TextBox. Each sets its frame,
 * places its one view inside it and gives both the same arrow-key help text. The HTML dialog also
 * wraps its view in a sunken frame and watches broadcasts so that its frame takes the page's
 * title.
 */
#include "dialogs/htmldlg.h"

#include "widgets/frame.h"
#include "widgets/htmlview.h"
#include "widgets/text.h"

namespace {

constexpr char kHtmlHelp[] = "Browse the HTML page using the arrow keys, and escape to close";
constexpr char kTextHelp[] = "Browse the text using the arrow keys, and escape to close";
// How far the frame around the page lies outside it.
constexpr int32_t kViewFrameMargin = 4;

}  // namespace

HtmlDialog::HtmlDialog(const char* url)
    : view_frame_(std::make_unique<Frame>(kFrameSunken, 1, true, nullptr)), view_(std::make_unique<HtmlView>()) {
    Frame* frame = GetFrame();
    frame->SetGeometry(DialogScreenWidth() / 2 - kWidth / 2, DialogScreenHeight() / 2 - kHeight / 2, kWidth,
                       kHeight);
    frame->SetHelpText(kHtmlHelp);
    // The view is inset 16 at the sides and 32 at the top, leaving 64 below it for the button row;
    // in the 400 x 280 frame that gives 368 x 184.
    view_->SetGeometry(frame->GetX() + 16, frame->GetY() + 32, frame->GetWidth() - 32, frame->GetHeight() - 96);
    view_->SetHelpText(kHtmlHelp);
    view_->SetURL(url);
    view_frame_->SetGeometry(view_->GetX() - kViewFrameMargin, view_->GetY() - kViewFrameMargin,
                             view_->GetWidth() + 2 * kViewFrameMargin, view_->GetHeight() + 2 * kViewFrameMargin);
    // The sunken frame is added before the view, so the view is drawn over it.
    AddWidget(view_frame_.get());
    AddWidget(view_.get());
}

HtmlDialog::~HtmlDialog() = default;

int HtmlDialog::Broadcast(int msg, int c) {
    // c is the index of the broadcasting widget; only a title change from the page view retitles
    // the frame, and every message still reaches the base handler.
    if (msg == kMsgHtmlTitleChanged && WidgetAt(c) == view_.get()) GetFrame()->SetTitle(view_->GetTitle());
    return ModalDialog::Broadcast(msg, c);
}

// The text list draws its own raised frame, so no second frame goes round
// it.
TextDialog::TextDialog(const char* text) : text_(std::make_unique<Text>()) {
    Frame* frame = GetFrame();
    frame->SetGeometry(DialogScreenWidth() / 2 - kWidth / 2, DialogScreenHeight() / 2 - kHeight / 2, kWidth,
                       kHeight);
    frame->SetHelpText(kTextHelp);
    // 24 in from each side and 140 high, leaving the frame's lower part for the button row.
    text_->SetGeometry(frame->GetX() + 24, frame->GetY() + 32, frame->GetWidth() - 48, kTextHeight);
    text_->SetHelpText(kTextHelp);
    text_->SetText(text);
    AddWidget(text_.get());
}

TextDialog::~TextDialog() = default;
