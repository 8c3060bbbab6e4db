// Text: a read-only, word-wrapped text of many lines that scrolls, without
// a selection. When the lines do not fit, the text is wrapped again
// narrower, leaving room for the scroll bar.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/slicer.h"
#include "widgets/label.h"
#include "widgets/listbox.h"

class Text : public ListBox {
public:
    static constexpr int32_t kMargin = 4;

    Text();

    // Shows the text from its first line.
    void SetText(const char* text);
    // Adds to the end and keeps the top line.
    void AppendText(const char* text);
    const std::string& GetText() const { return text_; }
    void SetAlignment(int32_t alignment);
    int32_t GetAlignment() const { return alignment_; }
    // The width the lines were wrapped to.
    int32_t WrapWidth() const { return wrap_width_; }

    int32_t GetCount() const override { return static_cast<int32_t>(lines_.size()); }
    const char* GetItem(int32_t index) const override;
    // Only the top line moves.
    void Up() override;
    void Down() override;
    void PageUp() override;
    void PageDown() override;
    void Home() override;
    void End() override;

    void SetWidth(int32_t width) override;
    void SetHeight(int32_t height) override;
    int Draw(int c) override;

private:
    void Rewrap(bool from_top);
    void ScrollTo(int32_t top);
    int32_t LastTop() const;
    void DrawLine(BITMAP* s, int32_t row, int32_t colour);

    std::vector<SlicedLine> lines_{SlicedLine{"", 0}};
    std::string text_;
    int32_t alignment_ = kAlignLeft;
    int32_t draw_line_height_ = kLineHeight;
    int32_t margin_ = kMargin;
    int32_t wrap_width_ = 0;
};
