#include "support/textdraw.h"

#include <string>

namespace {

constexpr size_t kHotkeyBufferSize = 1024;

struct HotkeyLabel {
    std::string text;
    size_t marked = std::string::npos;  // byte position of the hot-key letter
};

// ASCII letters, and any character beyond ASCII, can be hot keys.
bool IsHotkeyLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80; }

// The bytes of the character at `at`. A character cut short by the end of
// the text ends where its bytes stop, never past the terminating NUL.
size_t CharacterBytes(const char* at) {
    const char* next = at;
    ugetxc(&next);
    return static_cast<size_t>(next - at);
}

// Drops the markers; whole characters only, so a long text is never cut in
// the middle of one.
HotkeyLabel StripHotkeyMarkers(const char* text) {
    HotkeyLabel label;
    const char* at = text;
    while (ugetc(at) != 0) {
        const char* next = at + CharacterBytes(at);
        if (ugetc(at) == '&' && ugetc(next) == '&') {
            at = next;
        } else if (ugetc(at) == '&' && IsHotkeyLetter(ugetc(next))) {
            at = next;
            label.marked = label.text.size();
        }
        const size_t bytes = CharacterBytes(at);
        if (label.text.size() + bytes > kHotkeyBufferSize - 1) break;
        label.text.append(at, bytes);
        at += bytes;
    }
    if (label.marked >= label.text.size()) label.marked = std::string::npos;
    return label;
}

int32_t WidthOf(const FONT* font, const std::string& text) {
    return text_length(font, text.c_str());
}

}  // namespace

int32_t TextWidthN(const FONT* font, const char* text, int32_t n) {
    const char* end = text;
    for (int32_t i = 0; i < n && ugetc(end) != 0; ++i) end += CharacterBytes(end);
    return WidthOf(font, std::string(text, static_cast<size_t>(end - text)));
}

int32_t DrawHotkeyText(BITMAP* bitmap, const FONT* font, const char* text, int32_t x, int32_t y,
                       int32_t colour) {
    const HotkeyLabel label = StripHotkeyMarkers(text);
    const int32_t width = WidthOf(font, label.text);
    if (!bitmap) return width;
    textout_ex(bitmap, font, label.text.c_str(), x, y, colour, -1);
    if (label.marked != std::string::npos) {
        const int32_t before = WidthOf(font, label.text.substr(0, label.marked));
        const std::string letter = label.text.substr(label.marked, CharacterBytes(label.text.c_str() + label.marked));
        const int32_t letter_width = WidthOf(font, letter);
        const int32_t line_y = y + text_height(font) - gui_font_baseline;
        hline(bitmap, x + before, line_y, x + before + letter_width - 1, colour);
    }
    return width;
}

void DrawBevelBox(BITMAP* bitmap, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t fill, int32_t light,
                  int32_t dark, int32_t thickness) {
    if (fill != -1) rectfill(bitmap, x1 + thickness, y1 + thickness, x2 - thickness, y2 - thickness, fill);
    for (int32_t k = thickness - 1; k >= 0; --k) {
        hline(bitmap, x1 + k, y1 + k, x2 - k, light);
        vline(bitmap, x1 + k, y1 + k, y2 - k, light);
        hline(bitmap, x1 + k, y2 - k, x2 - k, dark);
        vline(bitmap, x2 - k, y1 + k, y2 - k, dark);
    }
}
