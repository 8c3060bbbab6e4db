// Line: the one-line text editor; NumberLine: a line of digits that keeps
// an integer inside a range. Both edit the label's text, in UTF-8; the
// cursor and the first shown character count characters, not bytes.
#pragma once

#include <cstdint>
#include <functional>

#include "widgets/label.h"

class Line : public Label {
public:
    // Whether a character (a code point) may be typed.
    using Filter = bool (*)(int c);
    using EnterCallback = std::function<void()>;

    explicit Line(const char* text);

    // A new text puts the cursor and the view back at its start.
    void SetText(const char* text) override;

    // Inserts (or, in overwrite mode, replaces) a character at the
    // position; false when the filter rejects it. While the whole text is
    // selected the character replaces it.
    bool InsertChar(int c, int32_t position);
    // False outside the text.
    bool DeleteChar(int32_t position);
    // Moves the cursor (-1: to the end) and ends the selection.
    void SetCursor(int32_t position);
    void SetEnterCallback(EnterCallback callback) { enter_callback_ = std::move(callback); }
    void SetFilter(Filter filter) { filter_ = filter; }
    void SetInsertMode(bool insert) { insert_mode_ = insert; }
    void SetShowCaret(bool show) { show_caret_ = show; }
    // The width text may take between the frame and its margins.
    int32_t InnerWidth() const;

    int32_t GetCursor() const { return cursor_; }
    int32_t GetFirstVisible() const { return first_visible_; }
    bool IsInsertMode() const { return insert_mode_; }
    bool IsAllSelected() const { return replace_all_; }
    // The text's length in characters.
    int32_t Length() const;

    int OnChar(int c) override;
    int OnUChar(int c) override;
    int OnKey(int c) override;
    int OnLostFocus(int c) override;
    int Draw(int c) override;

private:
    bool HandleEditKey(int scancode);
    void ScrollToCursor();
    int32_t TextMargin() const { return GetBorderWidth() + 2; }
    int32_t WidthBetween(int32_t from, int32_t to) const;
    void DrawCaret(BITMAP* s, int32_t x);

    Filter filter_ = nullptr;
    int32_t cursor_ = 0;
    int32_t first_visible_ = 0;
    bool insert_mode_ = true;
    bool replace_all_;
    bool show_caret_ = true;
    EnterCallback enter_callback_;
};

class NumberLine : public Line {
public:
    using ChangeCallback = std::function<void()>;

    NumberLine(int32_t value, int32_t minimum, int32_t maximum);

    // Writes the value as the text (the cursor goes to its start).
    virtual void SetValue(int32_t value);
    // The value plus delta when that stays in the range (else nothing
    // changes); answers the value afterwards.
    int32_t Add(int32_t delta);
    // The text's value, brought into the range first when it lies outside.
    int32_t GetValue();
    void SetChangeCallback(ChangeCallback callback) { change_callback_ = std::move(callback); }
    void SetRange(int32_t minimum, int32_t maximum);
    int32_t GetMinimum() const { return minimum_; }
    int32_t GetMaximum() const { return maximum_; }

    int OnUChar(int c) override;

private:
    int64_t TextValue() const;

    int32_t minimum_;
    int32_t maximum_;
    ChangeCallback change_callback_;
};
