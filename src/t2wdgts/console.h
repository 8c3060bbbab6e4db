// Console: the scrolling message log of the in-game screen (and of the talk
// dialog). Every message is added as a coloured text, wrapped to the
// widget's width; the log keeps at most a set number of lines, dropping the
// oldest, and goes into the saved game with every line's text and colour.
//
// The view follows new messages while the last line is in sight; a reader
// who scrolled back stays where they are. Scrolling moves only the top line
// (the keys, the wheel and the scroll bar reach it as in every list).
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "world/playrmsg.h"
#include "support/persistent.h"
#include "widgets/textlist.h"

class Console : public Persistent, public TextList, public GameConsole {
public:
    static constexpr int32_t kUnlimitedLines = std::numeric_limits<int32_t>::max();
    // The widest console a saved game may ask for.
    static constexpr int32_t kMaxSavedWidth = 32767;

    Console() = default;

    // Wraps the text to the usable width and appends its lines in the colour
    // (-1: the widget's text colour). An empty text adds nothing.
    void AddText(const char* text, int32_t colour) override;
    // One empty line in white.
    void AddEmptyLine() override;
    // Keeps at most n lines (n below 0 counts as 0), dropping the oldest now.
    void SetMaxLines(int32_t n);
    int32_t GetMaxLines() const { return max_lines_; }
    void TrimToMaxLines();
    // The wrapping width: the widget's width less the marker's and the
    // scroll bar's room and the margins.
    int32_t UsableWidth() const;
    // The line's colour, or -1 past the end.
    int32_t GetLineColour(int32_t index) const;

    // Each does nothing on an empty log and moves only the top line, the
    // scroll bar with it.
    void Up() override;
    void Down() override;
    void PageUp() override;
    void PageDown() override;
    void Home() override;
    void End() override;

    int Draw(int c) override;

    // The maximum, the count, the width, then each line's text and colour.
    void Save(SaveStream& stream) override;
    // Puts back the saved lines as they were saved, empty ones too, and the
    // saved width; a negative maximum or a width outside 0 to kMaxSavedWidth
    // fails the stream and changes nothing.
    void Load(LoadStream& stream) override;
    uint32_t GetTag() const override { return MakeTag("CON "); }

private:
    struct Line {
        std::string text;
        int32_t colour;
    };

    // Appends the lines and scrolls to the end when `follows` says so of
    // the positions after appending and trimming.
    template <class Follows>
    void Append(const std::vector<Line>& added, Follows follows);
    void ScrollTo(int32_t top);
    int32_t MarkerWidth() const;

    int32_t max_lines_ = kUnlimitedLines;
    // One per line of the list, in its order.
    std::vector<int32_t> colours_;
};

// The console of a new game (the maker start-up installs in the host).
std::unique_ptr<GameConsole> MakeConsole();
