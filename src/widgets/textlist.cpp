/*
 * TextList stores each item's text, user data, check flag and value in items_, and marked_ names
 * the item checked last. Insert, move, remove and clear all shift or reset marked_ so it keeps
 * naming the same item. Checks come from CheckItem, which a mouse press or a key calls on the
 * selection; Draw then paints the check mark and text for each visible row inside the clip.
 */
#include "widgets/textlist.h"

#include <algorithm>

#include "widgets/scrollbar.h"
#include "widgets/surface.h"

void TextList::AddItem(const char* text, int32_t data) { InsertItem(GetCount(), text, data); }

// The marked item is the one whose flag a single check clears: it follows
// its item wherever the item goes.
void TextList::InsertItem(int32_t index, const char* text, int32_t data) {
    // An index below 0 inserts at the front and one past the count appends.
    index = std::clamp(index, 0, GetCount());
    items_.insert(items_.begin() + index, Item{text ? text : "", data, false, default_item_value_});
    // A marked item at or after the insertion point moves down one, e.g. marked 2 with an insert
    // at 2 becomes 3; -1 stays, since index is never negative here.
    if (marked_ >= index) ++marked_;
    ItemsChanged();
    Redraw();
}

void TextList::MoveItem(int32_t from, int32_t to) {
    if (!Exists(from) || !Exists(to) || from == to) return;
    const auto first = items_.begin();
    // With A B C D, moving 1 to 3 gives A C D B and moving 3 to 1 gives A D B C.
    if (from < to) std::rotate(first + from, first + from + 1, first + to + 1);
    else std::rotate(first + to, first + from, first + from + 1);
    // The moved item keeps its mark, and a mark between the two positions shifts one step against
    // the move.
    if (marked_ == from) marked_ = to;
    else if (from < marked_ && marked_ <= to) --marked_;
    else if (to <= marked_ && marked_ < from) ++marked_;
    Redraw();
}

void TextList::RemoveItem(int32_t index) {
    if (!Exists(index)) return;
    items_.erase(items_.begin() + index);
    const int32_t count = GetCount();
    // The range ends at the last index, or at 0 once the list is empty.
    GetScrollBar()->SetRange(0, std::max(0, count - 1));
    // A selection on the removed last item moves back one; emptying the list sets it to -1.
    if (GetSelection() == count) SetSelectionIndex(count - 1);
    if (marked_ == index) marked_ = -1;
    else if (marked_ > index) --marked_;
    // The top line moves up one whenever it is past 0, wherever the removed item was.
    if (GetTop() > 0) SetTopLine(GetTop() - 1);
    ItemsChanged();
    Redraw();
}

void TextList::Clear() {
    items_.clear();
    SetSelectionIndex(0);
    SetTopLine(0);
    marked_ = -1;
    GetScrollBar()->SetRange(0, 0);
    ItemsChanged();
    Redraw();
}

void TextList::CheckItem(int32_t index) {
    if (!Exists(index)) return;
    switch (check_mode_) {
        case kCheckSingle:
            // Only the marked item is cleared, so single mode relies on marked_ naming the one
            // checked item.
            if (Exists(marked_)) items_[marked_].checked = false;
            items_[index].checked = true;
            break;
        case kCheckMultiple: items_[index].checked = !items_[index].checked; break;
        // With no check mode, marked_ and the picture stay as they were.
        default: return;
    }
    // Set even when multiple mode has just unchecked the item.
    marked_ = index;
    Redraw();
}

bool TextList::IsChecked(int32_t index) const { return Exists(index) && items_[index].checked; }
int32_t TextList::GetData(int32_t index) const { return Exists(index) ? items_[index].data : 0; }
int32_t TextList::GetItemValue(int32_t index) const { return Exists(index) ? items_[index].value : 0; }

void TextList::SetItemValue(int32_t index, int32_t value) {
    if (Exists(index)) items_[index].value = value;
}

const char* TextList::GetItem(int32_t index) const { return Exists(index) ? items_[index].text.c_str() : nullptr; }

std::vector<int32_t> TextList::GetCheckedData() const {
    std::vector<int32_t> data;
    for (const Item& item : items_)
        if (item.checked) data.push_back(item.data);
    return data;
}

std::vector<int32_t> TextList::GetCheckedIndices() const {
    std::vector<int32_t> indices;
    for (int32_t i = 0; i < GetCount(); ++i)
        if (items_[i].checked) indices.push_back(i);
    return indices;
}

int TextList::OnLPress(int) {
    if (!IsEnabled()) return D_O_K;
    const int32_t below_top = gui_mouse_y() - GetY();
    if (below_top < 0) return D_O_K;
    // Rows count from the widget's top edge, e.g. line height 10 and 25 pixels down gives row 2,
    // the item at top + 2.
    const int32_t row = below_top / GetLineHeight();
    // Presses below the last visible row or past the last item are ignored.
    if (row >= GetVisibleLines() || !Exists(GetTop() + row)) return D_O_K;
    SetSelectionIndex(GetTop() + row);
    CheckItem(GetSelection());
    Redraw();
    return D_O_K;
}

int TextList::OnKey(int c) {
    // The check goes to the item selected before the base class handles the key.
    CheckItem(GetSelection());
    return ListBox::OnKey(c);
}

// A skin without the check mark leaves no room for it.
int TextList::Draw(int c) {
    ListBox::Draw(c);
    BITMAP* s = GetSurface();
    if (!s) return D_O_K;
    const BITMAP* mark = GetSkin(kSkinCheckMark);
    const int32_t border = GetBorderWidth();
    SetSurfaceClip(s, border, border, TextRight() - 1, GetHeight() - border - 1);
    const bool focused = HasFocus();
    for (int32_t row = 0; row < GetVisibleLines() && Exists(GetTop() + row); ++row)
        DrawRow(s, row, mark ? mark->w : 0, focused);
    ResetSurfaceClip(s);
    return D_O_K;
}

void TextList::DrawRow(BITMAP* s, int32_t row, int32_t mark_width, bool focused) {
    const int32_t index = GetTop() + row;
    const int32_t line_height = GetLineHeight();
    const int32_t y = line_height * row + GetBorderWidth();
    // The focused text colour is used only for the selected row while the widget has focus.
    const int32_t colour = index == GetSelection() && focused ? GetColour(kColourFocusedText) : GetColour(kColourText);
    BITMAP* mark = GetSkin(kSkinCheckMark);
    if (items_[index].checked && mark) draw_sprite(s, mark, GetBorderWidth() + 2, y + (line_height - mark->h) / 2);
    FONT* f = GetFont();
    // The text starts mark_width + 2 from the surface's left edge, so with no mark skin it sits at
    // 2.
    textout_ex(s, f, items_[index].text.c_str(), mark_width + 2, y + (line_height - text_height(f)) / 2, colour, -1);
}
