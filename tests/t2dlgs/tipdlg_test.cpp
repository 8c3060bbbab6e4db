#include "t2dlgs/tipdlg.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <functional>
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

    // The library first: a configuration set before it starts is one it
    // cannot reload as it starts.
    harness::GuiHarness gui_{16};
    options_fixture::ConfigFile config_;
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

// Damaged tips end the program as the view opens, before any page shows,
// naming the file that is damaged: an index entry flipped past the pages is
// the index's fault, never the pages', and an index with no tip to show is
// damaged too.
TEST_F(TipTest, DamagedTipsEndTheProgramNamingTheDamagedFile) {
    const struct {
        const char* what;
        std::function<void()> damage;
        const char* message;
    } cases[] = {
        {"an end before its start", [this] { SetStart(2, 1); }, "tips.idx, record 1: its end lies before its start"},
        {"a start flipped past the pages", [this] { SetStart(1, 0xA5A5); },
         "tips.idx, record 1: its end lies before its start"},
        {"every start flipped alike past the pages",
         [this] {
             TipFiles files = BuildTipFiles(kThreeTips);
             for (size_t at = 10; at < files.index.size(); at += 8) files.index[at] ^= 0xA5;
             WriteTips(files);
         },
         "tips.idx: its records end at [0-9]+, far beyond the [0-9]+ bytes of their data"},
        {"pages cut short",
         [this] {
             TipFiles files = BuildTipFiles(kThreeTips);
             files.data.resize(files.data.size() - 1);
             WriteTips(files);
         },
         "tips.dat: cut short"},
        {"an index cut inside an entry",
         [this] {
             TipFiles files = BuildTipFiles(kThreeTips);
             files.index.resize(files.index.size() - 3);
             WriteTips(files);
         },
         "tips.idx: 29 bytes, not whole 8-byte entries"},
        {"an emptied index", [this] { ASSERT_TRUE(WriteBytesToFile(directory_ + "tips.idx", {})); },
         "tips.idx: holds no entry"},
        {"an index of the end mark alone",
         [this] {
             ASSERT_TRUE(WriteBytesToFile(directory_ + "tips.idx", std::vector<uint8_t>(8, 0)));
             ASSERT_TRUE(WriteBytesToFile(directory_ + "tips.dat", {}));
         },
         "tips.idx: holds no record"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.damage();
        EXPECT_EXIT(TipView(), ::testing::ExitedWithCode(1),
                    std::string("^Error: src/indexed \\([0-9]+\\): Error reading file: ") + c.message);
    }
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
        EXPECT_EQ(Options::current_tip, (c.shown + 1) % 3) << "the next showing goes on from the next";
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
