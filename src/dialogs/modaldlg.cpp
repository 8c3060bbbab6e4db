/*
 * Builds modal dialogs on top of Dialog. The constructor adds a DialogFrame as the first widget,
 * and the Add methods append owned push buttons after it. LayoutButtons places only the buttons
 * added so far, so it must run after the last Add call. RunModal runs the dialog and turns the
 * button that closed it into a result code by matching that button's label against the known
 * labels.
 */
#include "dialogs/modaldlg.h"

#include <allegro.h>

#include <cstring>

#include "widgets/button.h"
#include "widgets/frame.h"

namespace {

constexpr char kAcceptHelp[] = "Accepts the settings in this dialog";
constexpr char kRejectHelp[] = "Rejects the settings in this dialog";

// The labels Result knows, in the order it compares them.
struct KnownLabel {
    const char* label;
    int32_t result;
};
constexpr KnownLabel kKnownLabels[] = {
    {"&OK", kModalOk},
    {"&Cancel", kModalCancel},
    {"&Yes", kModalYes},
    {"&No", kModalNo},
};

// The frame lies under every other widget of the dialog: drawn again (for a
// new title, say), it covers them, so they are drawn again after it.
class DialogFrame : public Frame {
public:
    DialogFrame() : Frame(kFrameRaised, 2, true, nullptr) {}
    int Draw(int c) override {
        Frame::Draw(c);
        // Each widget added after the frame is redrawn, in order, over the freshly drawn frame.
        if (const Dialog* owner = GetOwner())
            for (int32_t i = owner->FindWidget(this) + 1; i < owner->GetCount(); ++i) owner->WidgetAt(i)->Redraw();
        return D_O_K;
    }
};

}  // namespace

// For example, "Save && &Quit" skips the "&&" pair and answers 'Q', while a label that ends in a
// lone "&" answers 0; ugetc reads the whole character after the mark.
int HotkeyOf(const char* label) {
    if (!label) return 0;
    for (const char* p = label; *p; ++p) {
        if (*p != '&') continue;
        if (p[1] == '&') {
            ++p;
            continue;
        }
        return p[1] ? ugetc(p + 1) : 0;
    }
    return 0;
}

ModalDialog::ModalDialog() : frame_(std::make_unique<DialogFrame>()) {
    frame_->SetGeometry(DialogScreenWidth() / 2 - kDefaultFrameSide, DialogScreenHeight() / 2 - kDefaultFrameSide,
                        kDefaultFrameSide, kDefaultFrameSide);
    AddWidget(frame_.get());
}

ModalDialog::~ModalDialog() = default;

PushButton* ModalDialog::AddButton(const char* label, const char* help, int key) {
    buttons_.push_back(std::make_unique<PushButton>(label));
    PushButton* button = buttons_.back().get();
    AddWidget(button);
    if (help) button->SetHelpText(help);
    // With no key given, the label's own "&" marking supplies the shortcut.
    button->SetKey(key ? key : HotkeyOf(label));
    return button;
}

PushButton* ModalDialog::AddExitButton(const char* label, const char* help, const char* default_help) {
    PushButton* button = AddButton(label, help ? help : default_help, 0);
    // D_EXIT on the button's entry makes pressing it end the dialog's run, which lets Result see
    // which button closed it.
    if (DIALOG* entry = button->GetEntry()) entry->flags |= D_EXIT;
    return button;
}

PushButton* ModalDialog::AddOK(const char* help) { return AddExitButton("&OK", help, kAcceptHelp); }
PushButton* ModalDialog::AddCancel(const char* help) { return AddExitButton("&Cancel", help, kRejectHelp); }
PushButton* ModalDialog::AddYes(const char* help) { return AddExitButton("&Yes", help, kAcceptHelp); }
PushButton* ModalDialog::AddNo(const char* help) { return AddExitButton("&No", help, kRejectHelp); }

PushButton* ModalDialog::FindButton(const char* label) const {
    for (const auto& button : buttons_) {
        const char* text = button->GetText();
        if (text && std::strcmp(text, label) == 0) return button.get();
    }
    return nullptr;
}

// Rows share the free width out as equal gaps before, between and after
// the buttons; columns share the free height the same way.
void ModalDialog::LayoutButtons(int32_t mode, int32_t button_width, int32_t x, int32_t y, int32_t w, int32_t h) {
    // A value of -1 takes the frame's area, inset 8 pixels at the left and right; the top and
    // height are the frame's own.
    if (x == -1) x = frame_->GetX() + 8;
    if (y == -1) y = frame_->GetY();
    if (w == -1) w = frame_->GetWidth() - 16;
    if (h == -1) h = frame_->GetHeight();
    const int32_t n = ButtonCount();
    if (n == 0) return;
    if (mode == kButtonsBottomRow || mode == kButtonsTopRow) {
        // For example, two 96-wide buttons in a 384-wide area give a gap of (384 - 192) / 3 = 64,
        // so the buttons start at x + 64 and x + 224.
        const int32_t gap = (w - n * button_width) / (n + 1);
        // A bottom row sits 48 above the area's foot, a top row 24 below its top.
        const int32_t row_y = mode == kButtonsBottomRow ? y + h - 48 : y + 24;
        for (int32_t i = 0; i < n; ++i)
            buttons_[i]->SetGeometry(x + gap + i * (button_width + gap), row_y, button_width, kButtonHeight);
        return;
    }
    int32_t column_x;
    switch (mode) {
        case kButtonsLeftColumn: column_x = x + 16; break;
        case kButtonsRightColumn: column_x = x + w - button_width - 16; break;
        case kButtonsCentreColumn: column_x = x + w / 2 - button_width / 2; break;
        // An unknown mode leaves the buttons where they are.
        default: return;
    }
    // For example, three buttons in a 200-high area give gaps of (200 - 72) / 4 = 32 and a pitch
    // of 56, so the buttons' bottoms fall at 56, 112 and 168.
    const int32_t pitch = (h - kButtonHeight * n) / (n + 1) + kButtonHeight;
    for (int32_t i = 0; i < n; ++i)
        buttons_[i]->SetGeometry(column_x, y + (i + 1) * pitch - kButtonHeight, button_width, kButtonHeight);
}

int32_t ModalDialog::RunModal(Widget* focus) {
    if (!focus) focus = FindButton("&OK");
    if (!focus) focus = FindButton("&Yes");
    Run(focus);
    return Result();
}

int32_t ModalDialog::Close() {
    Dialog::Close();
    return Result();
}

// Only the dialog's own buttons count: an edit line that closes the dialog
// when Enter is pressed in it is no button, whatever text it holds.
int32_t ModalDialog::Result() const {
    const Widget* closer = GetClosedBy();
    // A dialog closed by no widget, as by Escape, counts as cancelled.
    if (!closer) return kModalCancel;
    for (const auto& button : buttons_) {
        if (button.get() != closer) continue;
        const char* text = button->GetText();
        for (const KnownLabel& known : kKnownLabels)
            if (text && std::strcmp(text, known.label) == 0) return known.result;
        // One of this dialog's buttons, but with a label outside the known four.
        return kModalOther;
    }
    // A closing widget that is none of this dialog's buttons, such as an edit line flagged D_EXIT.
    return kModalOther;
}
