// Label: a text, a bitmap or both inside a widget frame. The text may mark
// a hot key with "&" (drawn underlined; "&&" is one ampersand).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "widgets/widget.h"

enum LabelAlignment : int32_t {
    kAlignCentre = 0,
    kAlignLeft = 1,
    kAlignRight = 2,
    kAlignJustify = 3,
};

class Label : public Widget {
public:
    explicit Label(const char* text);
    explicit Label(BITMAP* bitmap);
    Label(BITMAP* bitmap, const char* text);

    // The bitmap is not owned; stretched, it fills the inside of the frame,
    // else it is centred.
    virtual void SetBitmap(BITMAP* bitmap, bool stretch);
    virtual BITMAP* GetBitmap() const { return bitmap_; }
    virtual void SetText(const char* text);  // null: none
    virtual const char* GetText() const { return text_ ? text_->c_str() : nullptr; }
    virtual void SetAlignment(int32_t alignment);
    virtual int32_t GetAlignment() const { return alignment_; }

    int Draw(int c) override;

protected:
    // The text as subclasses edit it in place.
    std::optional<std::string>& TextStorage() { return text_; }
    bool IsStretched() const { return stretch_; }
    // The bitmap and then the text, over a background already drawn.
    void DrawContent(int32_t colour);

private:
    void DrawBitmap(BITMAP* s, int32_t border);
    void DrawText(BITMAP* s, int32_t border, int32_t colour);

    std::optional<std::string> text_;
    BITMAP* bitmap_ = nullptr;
    int32_t alignment_ = kAlignCentre;
    bool stretch_ = false;
};
