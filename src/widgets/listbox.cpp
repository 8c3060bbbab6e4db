/*
 * Keeps the list's selection, top line and scroll bar in step. Selection and top line change
 * through Select, the navigation methods and scroll-bar messages, and each change redraws.
 * ItemsChanged re-reads the item count: it shows or hides the bar, sets its range, clamps the top
 * line and repairs the selection. FollowTop moves the bar to the top line, while OnMessage moves
 * the top line to the bar when the bar itself is dragged.
 */
#include "widgets/listbox.h"

#include <algorithm>

#include "widgets/dialog.h"
#include "widgets/scrollbar.h"

namespace {

constexpr char kScrollBarHelp[] = "Use this scrollbar to navigate in the list";

}  // namespace

// The bar starts with an empty range and hidden; scroll_bar_shown_ records whether the list wants
// it, apart from the child's own hidden flag.
ListBox::ListBox() : scroll_bar_(new ScrollBar(true, true)) {
    SetStyle(kFrameRaised);
    SetBorderWidth(1);
    SetFill(true);
    SetFocusable(true);
    scroll_bar_->SetHelpText(kScrollBarHelp);
    scroll_bar_->SetPage(1);
    scroll_bar_->SetRange(0, 0);
    scroll_bar_->SetPosition(0);
    AddChild(scroll_bar_);
    scroll_bar_->Hide();
    UpdateLayout();
}

ListBox::~ListBox() {
    // When auto-delete is not set, the list deletes the bar itself.
    if (!IsAutoDelete()) delete scroll_bar_;
}

void ListBox::ShowScrollBar() {
    if (IsScrollBarShown()) return;
    // Layout is refreshed first so the bar appears at the current right edge and height.
    UpdateLayout();
    scroll_bar_shown_ = true;
    scroll_bar_->Show();
    Redraw();
}

void ListBox::HideScrollBar() {
    if (!IsScrollBarShown()) return;
    scroll_bar_shown_ = false;
    scroll_bar_->Hide();
    Redraw();
}

void ListBox::FollowTop() {
    if (scroll_bar_->GetPosition() != top_) scroll_bar_->SetPosition(top_);
}

void ListBox::KeepTopValid() {
    // With 25 items and 10 visible, top stays within 0..15; with 5 items the upper bound is 0.
    top_ = std::clamp(top_, 0, std::max(0, GetCount() - visible_lines_));
    FollowTop();
}

void ListBox::ItemsChanged() {
    const int32_t count = GetCount();
    if (count <= visible_lines_) HideScrollBar();
    else ShowScrollBar();
    // The range covers the item indices; the page is set to the visible line count in
    // UpdateLayout.
    scroll_bar_->SetRange(0, std::max(0, count - 1));
    KeepTopValid();
    // An empty list has no selection, and a selection lost to removals goes back to the first
    // item.
    if (count == 0) selection_ = -1;
    else if (selection_ < 0 || selection_ >= count) selection_ = 0;
    Redraw();
}

// More or fewer lines shown may call for the scroll bar or not, and move
// the last top line.
void ListBox::SetHeight(int32_t height) {
    // A height of 100 with lines of 14 shows 7 lines; any height under 14 still shows 1.
    visible_lines_ = std::max(1, height / line_height_);
    Widget::SetHeight(height);
    ItemsChanged();
}

void ListBox::UpdateLayout() {
    const int32_t border = GetBorderWidth();
    // The bar sits inside the right border in the reserved room, inset 2 pixels at top and bottom.
    scroll_bar_->SetGeometry(GetX() + GetWidth() - border - kScrollBarRoom, GetY() + border + 2, kScrollBarWidth,
                             GetHeight() - 2 * border - 4);
    scroll_bar_->SetPage(visible_lines_);
    Widget::UpdateLayout();
}

int32_t ListBox::TextRight() const {
    return GetWidth() - GetBorderWidth() - (IsScrollBarShown() ? kScrollBarRoom : 0);
}

void ListBox::Select(int32_t index) {
    const int32_t count = GetCount();
    // Every caller checks the count first, so the range 0..count-1 is never empty here.
    selection_ = std::clamp(index, 0, count - 1);
    top_ = std::min(top_, selection_);
    // With top 0, 10 visible and selection 12, top becomes 3 so the selection is the last line
    // shown.
    if (selection_ >= top_ + visible_lines_) top_ = selection_ - visible_lines_ + 1;
    FollowTop();
    Redraw();
}

void ListBox::Up() {
    if (GetCount() > 0) Select(selection_ - 1);
}

void ListBox::Down() {
    if (GetCount() > 0) Select(selection_ + 1);
}

void ListBox::PageUp() {
    if (GetCount() > 0) Select(selection_ - visible_lines_);
}

void ListBox::PageDown() {
    if (GetCount() > 0) Select(selection_ + visible_lines_);
}

void ListBox::Home() {
    if (GetCount() == 0) return;
    top_ = 0;
    Select(0);
}

void ListBox::End() {
    const int32_t last = GetCount() - 1;
    if (last < 0) return;
    // With 25 items and 10 visible, top becomes 15 and the selection 24.
    top_ = std::max(0, last - visible_lines_ + 1);
    Select(last);
}

// Showing the list shows all its children, the scroll bar too: a bar the
// list does not need goes again before anything draws it.
int ListBox::Draw(int c) {
    const DIALOG* bar_entry = scroll_bar_->GetEntry();
    if (!scroll_bar_shown_ && bar_entry && !(bar_entry->flags & D_HIDDEN)) scroll_bar_->Hide();
    Widget::Draw(c);
    // The bar is drawn after the frame so it lies over the list.
    if (scroll_bar_shown_) scroll_bar_->Draw(0);
    return D_O_K;
}

bool ListBox::HandleNavigationKey(int scancode) {
    switch (scancode) {
        case KEY_HOME: Home(); return true;
        case KEY_END: End(); return true;
        case KEY_PGUP: PageUp(); return true;
        case KEY_PGDN: PageDown(); return true;
        case KEY_UP: Up(); return true;
        case KEY_DOWN: Down(); return true;
        default: return false;
    }
}

int ListBox::OnChar(int c) { return HandleNavigationKey(c >> 8) ? D_USED_CHAR : Widget::OnChar(c); }

// One line per message, whatever the amount.
int ListBox::OnWheel(int c) {
    // A positive c moves up and any other value moves down.
    if (c > 0) Up();
    else Down();
    return D_O_K;
}

// An empty list refuses the focus.
int ListBox::OnWantFocus(int c) { return GetCount() > 0 ? Widget::OnWantFocus(c) : D_O_K; }

// The list keeps the focus unless another widget takes it.
int ListBox::OnLostFocus(int c) {
    Widget::OnLostFocus(c);
    return OnWantFocus(c);
}

int ListBox::OnMessage(int msg, int c) {
    const Dialog* owner = GetOwner();
    // Only scroll-bar-moved messages from this list's own bar are taken; all others go to the
    // widget.
    if (msg != kMsgScrollBarMoved || !owner || owner->WidgetAt(c) != scroll_bar_) return Widget::OnMessage(msg, c);
    // The top line follows the bar directly, and the selection does not move.
    top_ = scroll_bar_->GetPosition();
    Redraw();
    return D_O_K;
}
