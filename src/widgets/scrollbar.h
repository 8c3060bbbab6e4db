// ScrollBar: a position in an integer range, chosen with a draggable thumb,
// jumps on the track, keys, the wheel and optional arrow buttons. Every
// change goes to the parent as kMsgScrollBarMoved. The bar is vertical
// when it is narrower than it is high.
//
// Positions run from the minimum to maximum - page + 1: the thumb covers
// `page` units of the range.
#pragma once

#include <cstdint>

#include "widgets/widget.h"

class PushButton;

// Where the thumb lies on the track, both ends included, in pixels from
// the track's start.
struct ThumbSpan {
    int32_t start;
    int32_t end;
};

class ScrollBar : public Widget {
public:
    static constexpr int32_t kArrowSize = 7;
    static constexpr int32_t kMinimumThumb = 8;
    static constexpr int32_t kArrowDelay = 30;
    static constexpr int32_t kArrowInterval = 10;

    ScrollBar(bool no_arrows, bool translucent_thumb);
    ~ScrollBar() override;

    // Stores the position as given, redraws and tells the parent.
    void SetPosition(int32_t position);
    int32_t GetPosition() const { return position_; }
    void SetRange(int32_t minimum, int32_t maximum);
    void SetPage(int32_t page);
    int32_t GetMinimum() const { return minimum_; }
    int32_t GetMaximum() const { return maximum_; }
    int32_t GetPage() const { return page_; }
    // The last position that still shows a whole page.
    int32_t LastPosition() const;
    void SetInverted(bool inverted);
    // One step toward the maximum (toward the minimum when inverted), when
    // the result is a valid position.
    void StepForward();
    void StepBack();

    bool IsVertical() const { return GetWidth() < GetHeight(); }
    bool IsDragging() const { return dragging_; }
    int32_t TrackLength() const;
    // Not mirrored, whether or not the bar is inverted.
    ThumbSpan Thumb() const;
    PushButton* IncrementButton() const { return increment_button_; }
    PushButton* DecrementButton() const { return decrement_button_; }

    void UpdateLayout() override;
    int Draw(int c) override;
    int OnLPress(int c) override;
    int OnLRelease(int c) override;
    int OnIdle(int c) override;
    int OnChar(int c) override;
    int OnWheel(int c) override;
    int OnMessage(int msg, int c) override;

private:
    PushButton* MakeArrowButton(int32_t value);
    void PlaceArrowButtons();
    // The mouse's distance from the bar's start: the top or left edge, the
    // bottom or right one when inverted.
    int32_t MouseOffset() const;
    int32_t ClampToValid(int64_t position) const;
    // Moves to the position when it differs: redraw and message.
    void MoveTo(int32_t position);
    void Drag();
    void DrawThumb(BITMAP* s);
    void DrawGrip(BITMAP* s, int32_t x, int32_t y);

    bool dragging_ = false;
    int32_t position_ = 0;
    int32_t minimum_ = 0;
    int32_t maximum_ = 0;
    int32_t page_ = 1;
    int32_t drag_start_offset_ = 0;
    int32_t drag_start_position_ = 0;
    bool inverted_ = false;
    PushButton* increment_button_ = nullptr;
    PushButton* decrement_button_ = nullptr;
    bool translucent_thumb_;
    int32_t arrow_size_;
};
