/*
 * Builds the standard boxes. Each box formats its text through FormatBoxText into a fixed buffer,
 * builds the matching dialog, lays its buttons out in a bottom row of 96-wide buttons and runs it
 * once, answering the ModalDialog result code. MessageDialog sizes itself from the line count its
 * wrapped Text reports, and the quantity and input dialogs place their rows from measured label
 * widths. The wait window is the exception: it is allocated, opened and drawn but never run, and
 * it stays until CloseWaitWindow closes it, brings the pointer back and frees it.
 */
#include "dialogs/basedlgs.h"

#include <allegro.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "dialogs/htmldlg.h"
#include "support/textdraw.h"
#include "widgets/button.h"
#include "widgets/frame.h"
#include "widgets/label.h"
#include "widgets/line.h"
#include "widgets/message.h"
#include "widgets/spinbox.h"
#include "widgets/text.h"

namespace {

constexpr int32_t kButtonWidth = 96;

// Where a text cut at `length` bytes ends on a whole character: a character
// of several bytes whose last ones were cut goes altogether.
size_t WholeCharacters(const char* text, size_t length) {
    // Walks back over the continuation bytes (10xxxxxx) at the cut to the byte before them, which
    // is the lead byte of the character the cut may have split.
    size_t start = length;
    while (start > 0 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80) --start;
    // Only continuation bytes back to the start leaves no lead byte to judge, so the cut stays
    // where it was.
    if (start == 0) return length;
    const auto lead = static_cast<unsigned char>(text[start - 1]);
    // The loop stopped on a byte that is no continuation, so a value below 0xC0 here is a
    // single-byte ASCII character and nothing was split.
    if (lead < 0xC0) return length;
    const size_t needed = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    // For example, with a 1999-byte cut and a three-byte lead at 1997, start is 1998 and 1997 + 3
    // = 2000 > 1999, so the cut moves back to 1997.
    return start - 1 + needed <= length ? length : start - 1;
}

bool IsPageAddress(const char* text) {
    return std::strncmp(text, "file://", 7) == 0 || std::strncmp(text, "string://", 9) == 0;
}

// A text without a frame of its own, left to right from the first.
std::unique_ptr<Label> PlainLabel(const char* text) {
    auto label = std::make_unique<Label>(text);
    label->SetBorderWidth(0);
    label->SetAlignment(kAlignLeft);
    return label;
}

int32_t LabelWidth(const Label& label) {
    // Takes the width DrawHotkeyText answers for the label's text with no bitmap to draw on, so
    // the hotkey marking counts as drawn; a label without text measures as an empty one.
    return DrawHotkeyText(nullptr, label.GetFont(), label.GetText() ? label.GetText() : "", 0, 0, 0);
}

// A message dialog with the buttons in a row at its foot, run once.
int32_t RunMessage(const std::string& text, bool ok, bool cancel, bool yes, bool no) {
    MessageDialog dialog(text.c_str());
    if (ok) dialog.AddOK();
    if (cancel) dialog.AddCancel();
    if (yes) dialog.AddYes();
    if (no) dialog.AddNo();
    dialog.LayoutButtons(kButtonsBottomRow, kButtonWidth);
    return dialog.RunModal();
}

}  // namespace

std::string FormatBoxText(const char* format, va_list args) {
    char buffer[kBoxTextBuffer];
    // vsnprintf answers the length the whole text would have had, so a value above the buffer's
    // 1999 usable bytes shows the text was cut.
    const int written = std::vsnprintf(buffer, sizeof buffer, format, args);
    // A formatting error gives an empty text rather than a partial one.
    if (written < 0) return std::string();
    // For example, a 2500-byte text gives written 2500 and length 1999, and because the text was
    // cut, WholeCharacters then moves the end back to a whole character.
    const size_t length = std::min(static_cast<size_t>(written), sizeof buffer - 1);
    return std::string(buffer, written > static_cast<int>(length) ? WholeCharacters(buffer, length) : length);
}

MessageDialog::MessageDialog(const char* text) : text_(std::make_unique<Text>()) {
    const int32_t sw = DialogScreenWidth(), sh = DialogScreenHeight();
    text_->SetStyle(kFrameNone);
    // Wrapped with room for every line it may show, the text tells how many
    // lines it takes.
    text_->SetGeometry(80, sh / 2 - 8, sw - 160, kMaxShownLines * kLineHeight);
    text_->SetText(text);
    const int32_t lines = text_->GetCount();
    // A single line becomes a centred strip 16 high, as wide as the text plus 8 on each side but
    // at least 256; a text 300 wide, for example, gives 316 at (sw - 316) / 2.
    if (lines <= 1) {
        const int32_t width = std::max(text_length(text_->GetFont(), text ? text : "") + 16, kMinOneLineWidth);
        text_->SetGeometry((sw - width) / 2, (sh - 16) / 2, width, 16);
        text_->SetAlignment(kAlignCentre);
    } else {
        // Capped at 16 lines of 14 pixels, that is 224 high, however many lines the text holds.
        const int32_t height = std::min(lines, kMaxShownLines) * kLineHeight;
        text_->SetGeometry(80, (sh - height) / 2, sw - 160, height);
    }
    // The frame reaches 16 past the text on the top and sides and 56 below it, which leaves room
    // for the button row that LayoutButtons puts 48 above the frame's foot.
    GetFrame()->SetGeometry(text_->GetX() - 16, text_->GetY() - 16, text_->GetWidth() + 32,
                            text_->GetHeight() + 72);
    AddWidget(text_.get());
}

MessageDialog::~MessageDialog() = default;

QuantityDialog::QuantityDialog(const char* before, const char* after, int32_t value, int32_t minimum,
                               int32_t maximum)
    : before_(PlainLabel(before)), spin_box_(std::make_unique<SpinBox>()), after_(PlainLabel(after)) {
    const int32_t before_width = LabelWidth(*before_), after_width = LabelWidth(*after_);
    // The frame is 72 wider than both labels together, but never under 256.
    const int32_t width = std::max(before_width + after_width + 72, 256), height = 88;
    Frame* frame = GetFrame();
    frame->SetGeometry(DialogScreenWidth() / 2 - width / 2, DialogScreenHeight() / 2 - height / 2, width, height);
    // One row of label, number and label, centred above the buttons.
    const int32_t row_width = before_width + 8 + 32 + 8 + after_width;
    const int32_t x = frame->GetX() + (width - row_width) / 2, y = frame->GetY() + 16;
    before_->SetGeometry(x, y, before_width, 16);
    spin_box_->SetGeometry(x + before_width + 8, y, 32, 16);
    after_->SetGeometry(x + before_width + 48, y, after_width, 16);
    spin_box_->GetNumberLine()->SetRange(minimum, maximum);
    spin_box_->SetValue(value);
    AddWidget(before_.get());
    AddWidget(spin_box_.get());
    AddWidget(after_.get());
    AddOK();
    AddCancel();
    LayoutButtons(kButtonsBottomRow, kButtonWidth);
}

QuantityDialog::~QuantityDialog() = default;

int32_t QuantityDialog::Run() { return RunModal(spin_box_.get()); }

int32_t QuantityDialog::GetValue() { return spin_box_->GetValue(); }

InputDialog::InputDialog(const char* prompt, const char* text)
    : prompt_(PlainLabel(prompt)), line_(std::make_unique<Line>(text ? text : "")) {
    // At least 300 wide, or the prompt plus 16 on each side; the prompt and the line sit 32 and 56
    // below the frame's top, above the button row.
    const int32_t width = std::max(kMinWidth, LabelWidth(*prompt_) + 32);
    Frame* frame = GetFrame();
    frame->SetGeometry(DialogScreenWidth() / 2 - width / 2, DialogScreenHeight() / 2 - kHeight / 2, width, kHeight);
    prompt_->SetGeometry(frame->GetX() + 16, frame->GetY() + 32, width - 32, 16);
    line_->SetGeometry(frame->GetX() + 16, frame->GetY() + 56, width - 32, 16);
    AddWidget(prompt_.get());
    AddWidget(line_.get());
    // Marking the line's entry as an exit lets Enter in it close the dialog; Result then answers
    // kModalOther, which InputBox accepts like OK.
    if (DIALOG* entry = line_->GetEntry()) entry->flags |= D_EXIT;
    AddOK();
    AddCancel();
    LayoutButtons(kButtonsBottomRow, kButtonWidth);
}

InputDialog::~InputDialog() = default;

int32_t InputDialog::Run() { return RunModal(line_.get()); }

void MessageBox(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = FormatBoxText(format, args);
    va_end(args);
    RunMessage(text, true, false, false, false);
}

// With only OK and Cancel added, RunModal's default focus is the OK button.
int32_t OkCancel(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = FormatBoxText(format, args);
    va_end(args);
    return RunMessage(text, true, true, false, false);
}

// There is no OK button here, so RunModal's default focus falls to the first "&Yes" button.
int32_t YesNo(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = FormatBoxText(format, args);
    va_end(args);
    return RunMessage(text, false, false, true, true);
}

void TextBox(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = FormatBoxText(format, args);
    va_end(args);
    TextDialog dialog(text.c_str());
    dialog.AddOK();
    dialog.LayoutButtons(kButtonsBottomRow, kButtonWidth);
    dialog.RunModal();
}

void HtmlBox(const char* url) {
    HtmlDialog dialog(url);
    dialog.AddOK();
    dialog.LayoutButtons(kButtonsBottomRow, kButtonWidth);
    dialog.RunModal();
}

std::optional<std::string> InputBox(const char* prompt, const char* text) {
    InputDialog dialog(prompt, text);
    // Any result but kModalCancel, including Enter in the line, answers the line's text; a line
    // holding no text answers an empty string.
    if (dialog.Run() == kModalCancel) return std::nullopt;
    const char* entered = dialog.GetLine()->GetText();
    return std::string(entered ? entered : "");
}

// Holds the dialog together with the message it shows, so one heap allocation keeps both alive
// until CloseWaitWindow deletes it.
struct WaitNotice {
    Dialog dialog;
    Message message;
};

// Opened and drawn once, not run: the program goes on working under it.
WaitNotice* WaitWindow(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = FormatBoxText(format, args);
    va_end(args);
    auto* window = new WaitNotice;
    Message& message = window->message;
    const int32_t sw = DialogScreenWidth(), sh = DialogScreenHeight();
    // The message wraps within half the screen's width and is then centred by the size it ends up
    // with.
    message.SetMaxWidth(sw / 2);
    message.SetText(text.c_str());
    message.SetPos((sw - message.GetWidth()) / 2, (sh - message.GetHeight()) / 2);
    window->dialog.AddWidget(&message);
    // The pointer stays hidden until CloseWaitWindow unhides it, so every WaitWindow must be
    // paired with one CloseWaitWindow.
    scare_mouse();
    // Opened with no focus and updated once; no loop runs it, so it stays as drawn while the
    // caller goes on working.
    window->dialog.Open(nullptr);
    window->dialog.Update();
    return window;
}

void CloseWaitWindow(WaitNotice* window) {
    // A null window closes nothing and leaves the pointer as it is.
    if (!window) return;
    window->dialog.Close();
    unscare_mouse();
    delete window;
}

void ShowHelp(const char* text) {
    // A null help text shows an empty message box.
    if (!text) text = "";
    if (IsPageAddress(text)) HtmlBox(text);
    else MessageBox("%s", text);
}
