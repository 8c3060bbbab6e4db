// Message: a menu whose items are the word-wrapped lines of a text, the
// popup notice of the wait window and the body of every tooltip.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "widgets/menu.h"

class Message : public Menu {
public:
    Message() = default;

    // Joins the texts and wraps them at blanks to the maximum width; each
    // line becomes an item whose message is its line number, from 1.
    void SetText(const std::vector<std::string>& texts);
    void SetText(const char* text) { SetText(std::vector<std::string>{text ? text : ""}); }
    void SetMaxWidth(int32_t width) { max_width_ = width; }
    int32_t GetMaxWidth() const { return max_width_; }

private:
    int32_t max_width_ = 0;
};
