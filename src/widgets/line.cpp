/*
 * Implements the one-line editor on top of the label's text storage. Typed characters come through
 * OnUChar into InsertChar, and edit keys come through OnChar as scancodes that move the cursor or
 * delete; every change calls Redraw, so Draw repaints from the current state. The cursor and first
 * shown character are character indices, and ByteOffset turns them into byte offsets in the UTF-8
 * string before any insert, replace or erase. A non-empty starting text begins fully selected,
 * drawn inverted and without a caret, and the first typed character replaces it; handled edit
 * keys, typed characters and SetCursor end that selection. NumberLine adds a digit filter and
 * brings the text's value back into its range after each typed character.
 */
#include "widgets/line.h"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>

#include "support/slicer.h"
#include "support/textdraw.h"
#include "widgets/surface.h"

namespace {

constexpr char kUnit[] = "src/widgets/line";

constexpr char kLineHelp[] =
    "Move using left and right arrow keys, as well as Home and End; del and backspace remove current and left "
    "characters respectively, insert toggles between overwrite and insert modes";

// Digits only, and only ASCII ones: the character classes know nothing of
// code points beyond a byte.
bool IsAsciiDigit(int c) { return c >= '0' && c <= '9'; }

// Converts a character index into the byte offset that insert, replace and erase take; two such
// offsets bound one character's bytes.
size_t ByteOffset(const std::string& text, int32_t index) {
    return static_cast<size_t>(uoffset(text.c_str(), index));
}

// usetc returns the number of bytes it wrote, so the string holds just the encoded character and
// none of the zero padding; eight bytes leave room for any encoding.
std::string Encoded(int c) {
    char bytes[8] = {};
    const int size = usetc(bytes, c);
    return std::string(bytes, static_cast<size_t>(size));
}

}  // namespace

// A non-empty text starts fully selected so the first typed character replaces it; a null or empty
// text starts with no selection.
Line::Line(const char* text) : Label(text), replace_all_(text && *text) {
    SetAlignment(kAlignLeft);
    SetStyle(kFrameSunken);
    SetBorderWidth(1);
    SetFocusable(true);
    SetFocusHighlight(true);
    SetHelpText(kLineHelp);
}

void Line::SetText(const char* text) {
    // When text is the label's own buffer, the store is skipped so the string is never assigned
    // from itself; the cursor and view reset either way.
    if (text != GetText()) Label::SetText(text);
    cursor_ = 0;
    first_visible_ = 0;
    Redraw();
}

int32_t Line::Length() const { return GetText() ? ustrlen(GetText()) : 0; }

int32_t Line::InnerWidth() const { return GetWidth() - 2 * TextMargin(); }

bool Line::InsertChar(int c, int32_t position) {
    if (filter_ && !filter_(c)) return false;
    std::optional<std::string>& text = TextStorage();
    // A label made with null text has no string yet, so an empty one is created to insert into.
    if (!text) text.emplace();
    // While selected, the text is emptied and the position forced to 0 whatever was passed, so the
    // character becomes the whole text.
    if (replace_all_) {
        text->clear();
        cursor_ = first_visible_ = position = 0;
        replace_all_ = false;
    }
    // A position past the end is clamped to the end, so the character is appended there.
    position = std::clamp(position, 0, Length());
    const size_t at = ByteOffset(*text, position);
    // At the end there is nothing to overwrite, so overwrite mode appends as well.
    if (insert_mode_ || position == Length()) {
        text->insert(at, Encoded(c));
    } else {
        // In UTF-8 the replaced character may span several bytes, so the string's byte length can
        // change even though its character count does not.
        const size_t next = ByteOffset(*text, position + 1);
        text->replace(at, next - at, Encoded(c));
    }
    Redraw();
    return true;
}

bool Line::DeleteChar(int32_t position) {
    // An absent or empty text has length 0 and fails here, so the dereference below only happens
    // on existing text.
    if (position < 0 || position >= Length()) return false;
    std::string& text = *TextStorage();
    const size_t at = ByteOffset(text, position);
    text.erase(at, ByteOffset(text, position + 1) - at);
    Redraw();
    return true;
}

void Line::SetCursor(int32_t position) {
    replace_all_ = false;
    const int32_t length = Length();
    // Any negative position means the end; for a 5-character text, -1 gives 5, 9 gives 5 and 2
    // stays 2.
    position = position < 0 ? length : std::min(position, length);
    // Only a move to the right can take the cursor past the view; a move left just pulls the first
    // shown character back to the cursor.
    const bool right = position > cursor_;
    cursor_ = position;
    if (right) ScrollToCursor();
    first_visible_ = std::min(first_visible_, cursor_);
    Redraw();
}

int32_t Line::WidthBetween(int32_t from, int32_t to) const {
    const char* text = GetText() ? GetText() : "";
    // from and to are character indices: the text is measured from from's byte offset for to -
    // from characters.
    return TextWidthN(GetFont(), text + uoffset(text, from), to - from);
}

// The first character shown moves right until the cursor's character fits.
void Line::ScrollToCursor() {
    const int32_t margins = 2 * TextMargin();
    const int32_t length = Length();
    int32_t end = first_visible_;
    while (end <= length && WidthBetween(first_visible_, end) + margins < GetWidth() - margins) ++end;
    // The first shown character moves on by how far the cursor lies past the last index that fit,
    // plus one; with end 8 and cursor 10 it moves on by 3.
    if (cursor_ > end) first_visible_ += cursor_ - end + 1;
}

int Line::OnChar(int c) {
    // The high byte of c is the scancode; keys not handled here go on to the label.
    if (!HandleEditKey(c >> 8)) return Label::OnChar(c);
    replace_all_ = false;
    Redraw();
    return D_USED_CHAR;
}

bool Line::HandleEditKey(int scancode) {
    switch (scancode) {
        case KEY_BACKSPACE:
            // The cursor moves back only when a character was actually removed, and the view
            // follows it.
            if (cursor_ > 0 && DeleteChar(cursor_ - 1)) --cursor_;
            first_visible_ = std::min(first_visible_, cursor_);
            return true;
        case KEY_INSERT: insert_mode_ = !insert_mode_; return true;
        case KEY_DEL:
            DeleteChar(cursor_);
            // DeleteChar fails at the end of the text, and the cursor is clamped to the length
            // either way.
            cursor_ = std::min(cursor_, Length());
            return true;
        case KEY_HOME: cursor_ = first_visible_ = 0; return true;
        case KEY_END:
            cursor_ = Length();
            ScrollToCursor();
            return true;
        case KEY_LEFT:
            if (cursor_ > 0) --cursor_;
            first_visible_ = std::min(first_visible_, cursor_);
            return true;
        case KEY_RIGHT:
            if (cursor_ < Length()) ++cursor_;
            ScrollToCursor();
            return true;
        default: return false;
    }
}

int Line::OnUChar(int c) {
    // Control codes below space are not used, leaving them to the dialog.
    if (c < 32) return D_O_K;
    // A rejected character leaves the cursor in place; after a selection is replaced InsertChar
    // has put the cursor at 0, so it ends at 1.
    if (InsertChar(c, cursor_)) ++cursor_;
    ScrollToCursor();
    replace_all_ = false;
    Redraw();
    return D_USED_CHAR;
}

int Line::OnKey(int c) {
    // The callback runs before the label handles the key.
    if (enter_callback_) enter_callback_();
    return Label::OnKey(c);
}

// The line keeps the focus unless another widget takes it.
int Line::OnLostFocus(int c) {
    Label::OnLostFocus(c);
    return OnWantFocus(c);
}

int Line::Draw(int c) {
    int32_t text_colour = TextColour(), back = GetColour(kColourBackground);
    // A selected text draws inverted: the text in the background colour on a box of the text
    // colour.
    if (replace_all_) std::swap(text_colour, back);
    Widget::Draw(c);
    BITMAP* s = GetSurface();
    if (!s) return D_O_K;
    FONT* f = GetFont();
    const char* text = GetText() ? GetText() : "";
    // Only the text from the first shown character on is drawn; earlier characters are scrolled
    // off to the left.
    const char* visible = text + uoffset(text, first_visible_);
    const int32_t w = GetWidth(), h = GetHeight(), margin = TextMargin(), border = GetBorderWidth();
    const int32_t visible_width = text_length(f, visible);
    int32_t x = 0;
    switch (GetAlignment()) {
        case kAlignCentre: x = (w - visible_width) / 2; break;
        case kAlignLeft: x = margin; break;
        case kAlignRight: x = w - visible_width - margin; break;
        default: Fatal("%s (%d): Unexpected error", kUnit, __LINE__);
    }
    // The right edge stops inside the margin, so the clip keeps long text within the frame.
    const int32_t end = std::min(x + visible_width, w - margin - 1);
    if (replace_all_ && *text)
        DrawBevelBox(s, x, 1, end, h - 1, back, GetColour(kColourLightEdge), GetColour(kColourDarkEdge), 1);
    SetSurfaceClip(s, x, border, end, h - border);
    textout_ex(s, f, visible, x, (h - text_height(f)) / 2, text_colour, -1);
    // No caret is drawn over a selection.
    if (show_caret_ && HasFocus() && !replace_all_) DrawCaret(s, x);
    ResetSurfaceClip(s);
    return D_O_K;
}

// A line in insert mode, a block in overwrite mode.
void Line::DrawCaret(BITMAP* s, int32_t x) {
    // The cursor is clamped to the length before its x is measured from the first shown character.
    const int32_t cx = x + WidthBetween(first_visible_, std::min(cursor_, Length()));
    const int32_t fh = text_height(GetFont()), h = GetHeight();
    // The caret spans the font's height, centred as textout_ex centres the text.
    const int32_t top = (h - fh) / 2, bottom = (h + fh) / 2;
    const int32_t ink = GetColour(kColourText);
    if (insert_mode_) vline(s, cx, top, bottom, ink);
    else DrawBevelBox(s, cx - 1, top, cx + 1, bottom, ink, GetColour(kColourLightEdge), GetColour(kColourDarkEdge), 1);
}

NumberLine::NumberLine(int32_t value, int32_t minimum, int32_t maximum)
    : Line(""), minimum_(minimum), maximum_(maximum) {
    // SetValue writes through SetText before the filter is set, so the filter never checks it and
    // a negative value keeps its minus sign.
    SetValue(value);
    SetFilter(IsAsciiDigit);
}

void NumberLine::SetRange(int32_t minimum, int32_t maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
}

void NumberLine::SetValue(int32_t value) {
    SetText(FormatString("%d", value).c_str());
    // The callback fires on every SetValue, including the writes that GetValue makes to bring the
    // value into range.
    if (change_callback_) change_callback_();
}

// Wider than the values it is compared with, so that a long run of digits
// is never narrowed before it is brought into the range.
int64_t NumberLine::TextValue() const {
    const char* text = GetText();
    // ustrtol reads leading digits in base 10; an absent text counts as 0.
    return text ? static_cast<int64_t>(ustrtol(text, nullptr, 10)) : 0;
}

int32_t NumberLine::Add(int32_t delta) {
    const int64_t old = TextValue();
    const int64_t sum = old + delta;
    // With range 0..10, text 9 and delta 3, the sum 12 is out of range, so the text stays and 9 is
    // returned.
    if (sum < minimum_ || sum > maximum_) {
        // Typed digits can exceed int32, so the old value is clamped before it is narrowed.
        return static_cast<int32_t>(
            std::clamp<int64_t>(old, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    }
    SetValue(static_cast<int32_t>(sum));
    return static_cast<int32_t>(sum);
}

int32_t NumberLine::GetValue() {
    const int64_t value = TextValue();
    // An out-of-range value is written back as the nearer bound; with range 1..99, a typed 150
    // becomes 99.
    if (value >= minimum_ && value <= maximum_) return static_cast<int32_t>(value);
    SetValue(value < minimum_ ? minimum_ : maximum_);
    return value < minimum_ ? minimum_ : maximum_;
}

int NumberLine::OnUChar(int c) {
    const int result = Line::OnUChar(c);
    // Each typed character is checked at once, so typing never leaves the text outside the range.
    if (result == D_USED_CHAR) GetValue();
    return result;
}
