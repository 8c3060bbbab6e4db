// A list of word-wrapped paragraphs the player picks one of, as the talk
// dialog offers what can be said. Each line carries its paragraph's id; the
// empty line between two paragraphs carries -1 and cannot be picked.
#pragma once

#include <cstdint>
#include <string>

#include "widgets/textlist.h"

class TextView : public TextList {
public:
    static constexpr int32_t kSeparator = -1;

    TextView() = default;

    // Cut to the list's inside width, less the scroll bar's, every line
    // carrying `id`.
    void AddParagraph(const char* text, int32_t id);
    int32_t GetParagraphCount() const { return paragraphs_; }
    // The id of the paragraph picked last, -1 before any.
    int32_t GetSelectedId() const { return selected_; }
    // Its lines joined again, empty when none is picked.
    std::string GetSelectedParagraph() const;

    // Picking a line of a paragraph picks the paragraph and tells the dialog
    // (kMsgParagraphSelected with this view's entry).
    void CheckItem(int32_t index) override;

private:
    int32_t paragraphs_ = 0;
    int32_t selected_ = kSeparator;
};
