/*
 * TextView builds on TextList: each paragraph is sliced into lines added with its id as data, with
 * a separator line between paragraphs, and a pick records the id and tells the parent.
 */
#include "widgets/textview.h"

#include <vector>

#include "support/slicer.h"

void TextView::AddParagraph(const char* text, int32_t id) {
    if (paragraphs_ > 0) AddItem("", kSeparator);
    const int32_t width = GetWidth() - 2 * GetBorderWidth() - kScrollBarWidth;
    for (const SlicedLine& line : SliceText(text ? text : "", width, " ", GetFont())) AddItem(line.text.c_str(), id);
    ++paragraphs_;
}

std::string TextView::GetSelectedParagraph() const {
    std::string paragraph;
    if (selected_ == kSeparator) return paragraph;
    for (int32_t i = 0; i < GetCount(); ++i)
        if (GetData(i) == selected_) paragraph += GetItem(i);
    return paragraph;
}

void TextView::CheckItem(int32_t index) {
    TextList::CheckItem(index);
    // The base check runs even on a separator; only lines that carry an id change selected_ and
    // send the message.
    if (index < 0 || index >= GetCount() || GetData(index) == kSeparator) return;
    selected_ = GetData(index);
    NotifyParent(kMsgParagraphSelected, EntryIndex());
}
