// TipView: the HTML view of the tip of the day. The tips are pages kept one
// after another in "tips.dat"; "tips.idx" holds 8-byte entries of two
// little-endian words, the first the start of a page in "tips.dat" (the
// second is not used), and one more entry than there are tips, whose start
// ends the last page.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "widgets/htmlview.h"

// How reading one tip went: which of the two files failed, if any.
enum class TipRead {
    kRead,
    kIndexFault,
    kDataFault,
};

// The number of tips an open index holds: (size / 8) - 1, which is 0 or
// less for an index too short to hold one.
int32_t CountTips(FILE* index_file);
// Reads page `tip` into *page: its start and end from the index (an end
// below the start is an index fault), then those bytes of the data file.
TipRead ReadTipPage(FILE* index_file, FILE* data_file, int32_t tip, std::string* page);

class TipView : public HtmlView {
public:
    // The button values the tip dialog's Previous and Next buttons send.
    static constexpr int32_t kPreviousTip = 19;
    static constexpr int32_t kNextTip = 20;

    // Counts the tips of "tips.idx"; no page is shown yet.
    TipView();

    // Shows tip n. A file that cannot be read, or a damaged one, ends the
    // program naming it.
    void ShowTip(int32_t tip);
    // The tip after the current one, 0 after the last.
    int32_t NextIndex() const;
    // The tip before the current one, the last before 0.
    int32_t PreviousIndex() const;

    int32_t GetCount() const { return count_; }
    int32_t GetCurrent() const { return current_; }
    const std::string& GetPageText() const { return page_; }

    // The Previous and Next buttons page through the tips, wrapping round.
    int OnMessage(int msg, int c) override;

private:
    int32_t count_ = 0;
    int32_t current_ = 0;
    std::string page_;
};

// The tip to show first when the options name `wanted`: a tip number at or
// beyond the count (a setting left from other tips) starts again at 0.
int32_t FirstTipToShow(int32_t wanted, int32_t count);
