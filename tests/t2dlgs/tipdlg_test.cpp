#include "t2dlgs/tipdlg.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "options_fixture.h"
#include "support/filemngr.h"
#include "support/options.h"
#include "t2wdgts/tipview.h"
#include "widgets/button.h"
#include "widgets/frame.h"
#include "widgets/toggle.h"
#include "writers/dfwriter.h"
#include "writers/tipwriter.h"

namespace {

std::string Page(const std::string& title) {
    return TipPageHtml(title, {"About " + title + "."}, {}, "help");
}

const std::vector<std::string> kThreeTips = {Page("First"), Page("Second"), Page("Third")};

// Three tips, in a data directory of their own, and the options' own
// configuration file.
class TipTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "tips_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        directory_ = pattern + "/";
        FileManager::InitWithBase(nullptr, directory_.c_str());
        WriteTips(BuildTipFiles(kThreeTips));
    }
    void TearDown() override {
        FileManager::Shutdown();
        for (const char* name : {"tips.idx", "tips.dat"}) std::remove((directory_ + name).c_str());
        rmdir(directory_.c_str());
    }
    void WriteTips(const TipFiles& files) {
        ASSERT_TRUE(WriteBytesToFile(directory_ + "tips.idx", files.index));
        ASSERT_TRUE(WriteBytesToFile(directory_ + "tips.dat", files.data));
    }
    // The index with one entry's start word replaced.
    void SetStart(int32_t entry, uint32_t start) {
        TipFiles files = BuildTipFiles(kThreeTips);
        for (int b = 0; b < 4; ++b) files.index[static_cast<size_t>(8 * entry + b)] = (start >> (8 * b)) & 255;
        WriteTips(files);
    }

    options_fixture::ConfigFile config_;
    harness::GuiHarness gui_{16};
    std::string directory_;
};

TEST_F(TipTest, PreviousAndNextWrapRoundTheThreeTips) {
    TipView view;
    ASSERT_EQ(view.GetCount(), 3);
    struct Case {
        int32_t from, button, to;
    };
    for (const Case& c : {Case{0, TipView::kPreviousTip, 2}, Case{2, TipView::kNextTip, 0},
                          Case{1, TipView::kNextTip, 2}, Case{1, TipView::kPreviousTip, 0}}) {
        view.ShowTip(c.from);
        view.OnMessage(kMsgButtonActivated, c.button);
        EXPECT_EQ(view.GetCurrent(), c.to) << "from " << c.from << " by " << c.button;
        EXPECT_EQ(view.GetPageText(), kThreeTips[static_cast<size_t>(c.to)]);
    }
    view.ShowTip(1);
    view.OnMessage(kMsgButtonActivated, 0);
    EXPECT_EQ(view.GetCurrent(), 1) << "another button pages nowhere";
}

TEST_F(TipTest, AnIndexTooShortForTheTipEndsTheProgramNamingIt) {
    TipView view;
    EXPECT_EXIT(view.ShowTip(3), ::testing::ExitedWithCode(1),
                "src/t2wdgts/tipview \\([0-9]+\\): Error reading file: tips.idx");
}

TEST_F(TipTest, AnEndBeforeItsStartIsADamagedIndex) {
    SetStart(2, 1);  // the second tip would end before it starts
    TipView view;
    view.ShowTip(0);
    EXPECT_EXIT(view.ShowTip(1), ::testing::ExitedWithCode(1),
                "src/t2wdgts/tipview \\([0-9]+\\): Error reading file: tips.idx");
}

TEST_F(TipTest, APageBeyondTheDataFileEndsTheProgramNamingIt) {
    TipFiles files = BuildTipFiles(kThreeTips);
    files.data.resize(files.data.size() - 1);
    WriteTips(files);
    TipView view;
    view.ShowTip(1);
    EXPECT_EXIT(view.ShowTip(2), ::testing::ExitedWithCode(1),
                "src/t2wdgts/tipview \\([0-9]+\\): Error reading file: tips.dat");
}

// The dialog is closed by Escape once the step has looked at it.
TEST_F(TipTest, AStaleTipNumberStartsAgainFromTheFirst) {
    struct Case {
        int32_t wanted, shown;
    };
    for (const Case& c : {Case{1, 1}, Case{2, 2}, Case{3, 0}, Case{70, 0}}) {
        Options::current_tip = c.wanted;
        int32_t shown = -1;
        gui_.Call([&shown] {
            auto* dialog = dynamic_cast<TipDialog*>(TopDialog());
            shown = dialog ? dialog->GetView()->GetCurrent() : -2;
        });
        gui_.Key(KEY_ESC, 27);
        ShowTipWindow();
        EXPECT_EQ(shown, c.shown) << c.wanted;
        EXPECT_EQ(Options::current_tip, (c.shown + 1) % 3) << "the next start goes on from the next";
    }
}

TEST_F(TipTest, WithoutTipsNoDialogShows) {
    for (const std::vector<uint8_t>& index : {std::vector<uint8_t>{}, std::vector<uint8_t>(8, 0)}) {
        ASSERT_TRUE(WriteBytesToFile(directory_ + "tips.idx", index));
        const int updates = gui_.UpdatesRun();
        ShowTipWindow();
        EXPECT_EQ(gui_.UpdatesRun(), updates) << index.size() << "-byte index";
    }
}

// The player unchecks the box and pages on: the check box is written when
// the dialog closes (paging writes nothing), this run goes on from the tip
// after the last one shown while the file keeps the tip it names, and the
// frame's title follows the page.
TEST_F(TipTest, TheCheckBoxDecidesTheNextStartAndNextPagesOn) {
    Options::current_tip = 0;
    Options::SetShowTipsAtStartup(1);
    int click_box_x = 0, click_box_y = 0, next_x = 0, next_y = 0, close_x = 0, close_y = 0;
    {
        TipDialog layout;
        const Widget* box = layout.GetCheckBox();
        click_box_x = box->GetX() + 6;
        click_box_y = box->GetY() + box->GetHeight() / 2;
        next_x = layout.FindButton("&Next")->GetX() + 10;
        next_y = layout.FindButton("&Next")->GetY() + 10;
        close_x = layout.FindButton("&Close")->GetX() + 10;
        close_y = layout.FindButton("&Close")->GetY() + 10;
    }
    std::string first_title, second_title;
    int32_t second = -1;
    bool written_while_paging = true;
    gui_.Idle(2);
    gui_.Call([&first_title] {
        const char* title = dynamic_cast<TipDialog*>(TopDialog())->GetViewFrame()->GetTitle();
        first_title = title ? title : "";
    });
    gui_.Click(click_box_x, click_box_y);
    gui_.Click(next_x, next_y);
    gui_.Idle(2);
    gui_.Call([this, &second_title, &second, &written_while_paging] {
        auto* dialog = dynamic_cast<TipDialog*>(TopDialog());
        const char* title = dialog->GetViewFrame()->GetTitle();
        second_title = title ? title : "";
        second = dialog->GetView()->GetCurrent();
        written_while_paging = config_.Text().find("current_tip") != std::string::npos;
    });
    gui_.Click(close_x, close_y);
    ShowTipWindow();
    EXPECT_EQ(first_title, "First");
    EXPECT_EQ(second, 1);
    EXPECT_EQ(second_title, "Second");
    EXPECT_EQ(Options::show_tips_at_startup, 0);
    EXPECT_TRUE(config_.Holds("show_tips_at_startup = 0")) << config_.Text();
    EXPECT_FALSE(written_while_paging) << "paging wrote the tip shown";
    EXPECT_EQ(Options::current_tip, 2);
    EXPECT_FALSE(config_.Holds("current_tip")) << "the file keeps the tip it names";
}

}  // namespace
