// Console: the scrolling message log of the in-game screen (and of the talk
// dialog). Every message is added as a coloured text, wrapped to the
// widget's width; the log keeps at most a set number of lines, dropping the
// oldest, and goes into the saved game with every line's text and colour.
//
// The view follows new messages while the last line is in sight; a reader
// who scrolled back stays where they are. Its top line moves only through
// the scrolling operations below (keys and the wheel reach them).
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "playrmsg.h"
#include "support/persistent.h"
#include "widgets/widget.h"

class Console : public Persistent, public Widget, public GameConsole {
public:
    static constexpr int32_t kUnlimitedLines = std::numeric_limits<int32_t>::max();
    // As every list: each line 14 pixels high.
    static constexpr int32_t kLineHeight = 14;
    // What the text gives up at the right for the scroll bar.
    static constexpr int32_t kScrollBarWidth = 11;
    // The widest console a saved game may ask for.
    static constexpr int32_t kMaxSavedWidth = 32767;

    Console();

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

    int32_t GetCount() const { return static_cast<int32_t>(lines_.size()); }
    // The line's text, or null past the end.
    const char* GetItem(int32_t index) const;
    // The line's colour, or -1 past the end.
    int32_t GetLineColour(int32_t index) const;
    int32_t GetTop() const { return top_; }
    // The lines the view shows ("page").
    int32_t GetVisibleLines() const { return visible_lines_; }

    // Each does nothing on an empty log and moves only the top line.
    virtual void LineUp();
    virtual void LineDown();
    virtual void PageUp();
    virtual void PageDown();
    virtual void Home();
    virtual void End();

    // As many lines are shown as fit the height, at least one.
    void SetHeight(int32_t height) override;
    int Draw(int c) override;
    int OnChar(int c) override;
    int OnWheel(int c) override;
    int OnWantFocus(int c) override;

    // The maximum, the count, the width, then each line's text and colour.
    void Save(SaveStream& stream) override;
    // Puts back the saved lines as they were saved, empty ones too, and the
    // saved width; a negative maximum or a width outside 0 to kMaxSavedWidth
    // fails the stream.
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
    void Append(std::vector<Line> added, Follows follows);
    void ScrollTo(int32_t top);
    int32_t MarkerWidth() const;

    std::vector<Line> lines_;
    int32_t max_lines_ = kUnlimitedLines;
    int32_t top_ = 0;
    int32_t visible_lines_ = 10;
};

// The console of a new game (installed with SetConsoleMaker).
std::unique_ptr<GameConsole> MakeConsole();
