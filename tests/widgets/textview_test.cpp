/*
 * Tests TextView, a list box that word-wraps each added paragraph into lines, each tagged with the
 * paragraph's id. A separator line goes between consecutive paragraphs. Clicking any line selects
 * its whole paragraph and sends kMsgParagraphSelected to the dialog, while clicking a separator
 * changes nothing. A watcher widget in the same dialog records the messages, and Told counts them.
 */
#include "widgets/textview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/gui.h"
#include "widgets/dialog.h"
#include "widgets/recording_widget.h"

namespace {

constexpr int kX = 10, kY = 10, kW = 150, kLines = 8;
constexpr char kLong[] = "Tell me of the well that the old miller dug beyond the gate";

class TextViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        dialog_.AddWidget(&watcher_);
        // The view is exactly eight list lines high, so rows can be clicked by their index times
        // kLineHeight.
        view_.SetGeometry(kX, kY, kW, kLines * ListBox::kLineHeight);
        dialog_.AddWidget(&view_);
    }
    std::vector<int32_t> Ids() const {
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < view_.GetCount(); ++i) ids.push_back(view_.GetData(i));
        return ids;
    }
    // Clicks the list's line `row` and lets the dialog handle it.
    void ClickLine(int row) {
        dialog_.Open(nullptr);
        // Twenty pixels in from the left and five down into the line, well inside the row's text
        // and away from the scroll bar.
        gui_.Click(kX + 20, kY + row * ListBox::kLineHeight + 5);
        while (!gui_.ScriptDone()) dialog_.Update();
        dialog_.Close();
    }
    // Counts the paragraph-selected messages and checks that each one names the view's index in
    // the dialog as its sender.
    int Told() const {
        int told = 0;
        for (const auto& call : watcher_.calls)
            if (call.handler == "OnMessage" && call.msg == kMsgParagraphSelected) {
                // The message's c carries the sender's dialog index.
                EXPECT_EQ(call.c, dialog_.FindWidget(&view_));
                ++told;
            }
        return told;
    }

    harness::GuiHarness gui_{16};
    Dialog dialog_;
    widgets_test::RecordingWidget watcher_;
    TextView view_;
};

TEST_F(TextViewTest, ParagraphsAreWrappedToTheInsideLessTheScrollBarAndSeparatedAfterTheFirst) {
    view_.AddParagraph("Farewell", 7);
    view_.AddParagraph(kLong, 3);
    const std::vector<int32_t> ids = Ids();
    ASSERT_GE(ids.size(), 4u) << "the long paragraph takes several lines";
    EXPECT_EQ(ids[0], 7);
    // The separator comes only between paragraphs, never before the first.
    EXPECT_EQ(ids[1], TextView::kSeparator);
    for (size_t i = 2; i < ids.size(); ++i) EXPECT_EQ(ids[i], 3) << i;
    // The wrapping width is the inside of the border minus the scroll bar.
    const int room = kW - 2 * view_.GetBorderWidth() - ListBox::kScrollBarWidth;
    // A line may go over by one space's width, because a wrapped line keeps its trailing blank.
    for (int32_t i = 0; i < view_.GetCount(); ++i)
        EXPECT_LE(text_length(view_.GetFont(), view_.GetItem(i)), room + text_length(view_.GetFont(), " "))
            << view_.GetItem(i);
    EXPECT_EQ(view_.GetParagraphCount(), 2);
}

TEST_F(TextViewTest, PickingALinePicksItsWholeParagraphAndTellsTheDialog) {
    view_.AddParagraph("Farewell", 7);
    view_.AddParagraph(kLong, 3);
    EXPECT_EQ(view_.GetSelectedId(), -1);
    EXPECT_EQ(view_.GetSelectedParagraph(), "");
    // Row 0 is "Farewell", row 1 is the separator, and rows 2 onwards hold the long paragraph.
    ClickLine(3);  // the long paragraph's second line
    EXPECT_EQ(view_.GetSelectedId(), 3);
    // Joined lines carry the trailing blanks of the wrapped lines, so those are trimmed before
    // comparing with the source text.
    std::string joined = view_.GetSelectedParagraph();
    while (!joined.empty() && joined.back() == ' ') joined.pop_back();
    EXPECT_EQ(joined, kLong);
    EXPECT_EQ(Told(), 1);
}

TEST_F(TextViewTest, PickingTheSeparatorChangesNothing) {
    view_.AddParagraph("Farewell", 7);
    view_.AddParagraph("Trade", 9);
    // Selects paragraph 7 first, so the test can show that clicking row 1, the separator, leaves
    // the selection alone.
    ClickLine(0);
    ASSERT_EQ(view_.GetSelectedId(), 7);
    watcher_.calls.clear();
    ClickLine(1);
    EXPECT_EQ(view_.GetSelectedId(), 7);
    EXPECT_EQ(view_.GetSelectedParagraph(), "Farewell ");  // a sliced line keeps its blank
    EXPECT_EQ(Told(), 0);
}

}  // namespace
