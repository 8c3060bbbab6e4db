// The standard boxes the whole program uses: the message box (also every
// widget's F1 help), the OK/Cancel and Yes/No questions, the text and HTML
// boxes, the quantity and text input questions, and the wait window shown
// while the program works. Each box but the wait window runs modally for
// one call, with game time stopped.
//
// Formatted texts are cut at 1999 bytes (at a whole character), never
// overflowing.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "dialogs/modaldlg.h"

class Label;
class Line;
class Message;
class SpinBox;
class Text;

// The longest formatted text of a box, its terminator included.
constexpr size_t kBoxTextBuffer = 2000;

// The text as the boxes format it.
std::string FormatBoxText(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

// A text in a box of its own size, centred on the screen: one line in a
// box at least 256 wide, several lines (up to 16 shown, the rest scrolled)
// across the screen less 80 on each side. The buttons go into the bottom
// 48 pixels of the frame.
class MessageDialog : public ModalDialog {
public:
    static constexpr int32_t kMaxShownLines = 16;
    static constexpr int32_t kLineHeight = 14;
    static constexpr int32_t kMinOneLineWidth = 256;

    explicit MessageDialog(const char* text);
    ~MessageDialog() override;

    Text* GetTextWidget() const { return text_.get(); }

private:
    std::unique_ptr<Text> text_;
};

// "How many": a number between two texts, kept in its range.
class QuantityDialog : public ModalDialog {
public:
    QuantityDialog(const char* before, const char* after, int32_t value, int32_t minimum, int32_t maximum);
    ~QuantityDialog() override;

    // Runs with the focus on the spin box; answers the result code.
    int32_t Run();
    int32_t GetValue();
    SpinBox* GetSpinBox() const { return spin_box_.get(); }

private:
    std::unique_ptr<Label> before_;
    std::unique_ptr<SpinBox> spin_box_;
    std::unique_ptr<Label> after_;
};

// A prompt and an edit line; Enter in the line closes the dialog.
class InputDialog : public ModalDialog {
public:
    static constexpr int32_t kMinWidth = 300;
    static constexpr int32_t kHeight = 144;

    InputDialog(const char* prompt, const char* text);
    ~InputDialog() override;

    // Runs with the line focused; answers the result code.
    int32_t Run();
    Line* GetLine() const { return line_.get(); }

private:
    std::unique_ptr<Label> prompt_;
    std::unique_ptr<Line> line_;
};

void MessageBox(const char* format, ...) __attribute__((format(printf, 1, 2)));
// kModalOk, or kModalCancel for Cancel and Escape.
int32_t OkCancel(const char* format, ...) __attribute__((format(printf, 1, 2)));
// kModalYes, kModalNo, or kModalCancel for Escape.
int32_t YesNo(const char* format, ...) __attribute__((format(printf, 1, 2)));
void TextBox(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The page at the address ("file://..." or "string://...").
void HtmlBox(const char* url);
// The entered text, or none when cancelled.
std::optional<std::string> InputBox(const char* prompt, const char* text);

// The notice shown while the program works: it stays on the screen, the
// pointer hidden, until it is closed. Game time goes on meanwhile.
struct WaitNotice;
WaitNotice* WaitWindow(const char* format, ...) __attribute__((format(printf, 1, 2)));
void CloseWaitWindow(WaitNotice* window);

// F1 help: the help text in the message box; a help text that is a page's
// address ("file://..." or "string://...") shows the page in the HTML box.
void ShowHelp(const char* text);
