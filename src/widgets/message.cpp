#include "widgets/message.h"

#include "support/slicer.h"

// A line keeps no blank at its end, so that the box is no wider than the
// words it shows.
void Message::SetText(const std::vector<std::string>& texts) {
    std::string joined;
    for (const std::string& text : texts) joined += text;
    ClearItems();
    int32_t number = 1;
    for (SlicedLine& line : SliceText(joined.c_str(), max_width_, " ", GetFont())) {
        while (!line.text.empty() && line.text.back() == ' ') line.text.pop_back();
        AddItem(line.text.c_str(), number++, 0);
    }
}
