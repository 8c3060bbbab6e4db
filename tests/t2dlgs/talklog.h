// Reading a talk dialog's conversation log in tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "t2dlgs/talkdlg.h"
#include "t2wdgts/console.h"
#include "widgets/textlist.h"

inline std::vector<std::string> LogOf(const TalkDialog& talk) {
    std::vector<std::string> lines;
    for (int32_t i = 0; i < talk.GetLog()->GetCount(); ++i) lines.emplace_back(talk.GetLog()->GetItem(i));
    return lines;
}

// Whether a line of the log starts with the text.
inline bool Logged(const std::vector<std::string>& log, const std::string& start) {
    for (const std::string& line : log)
        if (line.rfind(start, 0) == 0) return true;
    return false;
}
