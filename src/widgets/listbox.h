// ListBox: a framed list of lines of equal height with a selection and a
// top line, and a vertical scroll bar child that shows only when the lines
// do not all fit. Subclasses say what the lines are.
//
// Kept at all times: -1 <= selection < count (-1 only for an empty list)
// and 0 <= top, with the scroll bar at the top line.
#pragma once

#include <cstdint>

#include "widgets/widget.h"

class ScrollBar;

class ListBox : public Widget {
public:
    static constexpr int32_t kLineHeight = 14;
    // Room the scroll bar takes at the right, and its width.
    static constexpr int32_t kScrollBarRoom = 13;
    static constexpr int32_t kScrollBarWidth = 11;

    ListBox();
    ~ListBox() override;

    // After items came or went: the scroll bar shows as needed and the
    // selection stays on an item.
    virtual void ItemsChanged();
    virtual int32_t GetCount() const = 0;
    virtual const char* GetItem(int32_t index) const = 0;
    virtual int32_t GetSelection() const { return selection_; }
    virtual int32_t GetTop() const { return top_; }
    virtual int32_t GetVisibleLines() const { return visible_lines_; }
    virtual void Up();
    virtual void Down();
    virtual void PageUp();
    virtual void PageDown();
    virtual void Home();
    virtual void End();

    // As many lines are shown as fit the height, at least one; the scroll
    // bar and the top line follow.
    void SetHeight(int32_t height) override;
    void UpdateLayout() override;
    int32_t GetLineHeight() const { return line_height_; }
    ScrollBar* GetScrollBar() const { return scroll_bar_; }
    bool IsScrollBarShown() const { return scroll_bar_shown_; }

    int Draw(int c) override;
    int OnChar(int c) override;
    int OnWheel(int c) override;
    int OnWantFocus(int c) override;
    int OnLostFocus(int c) override;
    int OnMessage(int msg, int c) override;

protected:
    void ShowScrollBar();
    void HideScrollBar();
    void SetTopLine(int32_t top) { top_ = top; }
    void SetSelectionIndex(int32_t selection) { selection_ = selection; }
    // Puts the scroll bar at the top line.
    void FollowTop();
    // The inside of the frame, less the scroll bar's room when it shows.
    int32_t TextRight() const;

private:
    // Moves the selection to the index (kept on the list) and the top line
    // so that the selection shows.
    void Select(int32_t index);
    bool HandleNavigationKey(int scancode);
    // Keeps the top line within the list and the scroll bar with it.
    void KeepTopValid();

    int32_t visible_lines_ = 10;
    int32_t top_ = 0;
    int32_t selection_ = -1;
    ScrollBar* scroll_bar_;
    int32_t line_height_ = kLineHeight;
    bool scroll_bar_shown_ = false;
};
