/*
 * Tests the options menu: the labels, help texts, width and centring of its four buttons, and that
 * each button opens its dialog over the menu while nothing reaches the configuration file. Clicks
 * and keys are queued on the harness before the menu runs, and they play once its modal loop
 * starts. The ConfigFile member gives each test an empty file of its own with the options at their
 * defaults.
 */
#include "t2dlgs/optsmenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "options_fixture.h"
#include "t2dlgs/soundopts.h"
#include "t2dlgs/techopts.h"
#include "widgets/frame.h"

namespace {

using options_fixture::Player;
using Strings = std::vector<std::string>;

class OptionsMenuTest : public ::testing::Test {
protected:
    // Declared before player_, which keeps a reference to it, because members are built in
    // declaration order.
    harness::GuiHarness gui_{16};
    options_fixture::ConfigFile config_;
    Player player_{gui_};
};

TEST_F(OptionsMenuTest, FourButtonsInACentredColumn) {
    OptionsMenuDialog menu(nullptr);
    EXPECT_STREQ(menu.GetFrame()->GetTitle(), "Make thy choice");
    const Strings labels = {"&Game behavior", "&Technical settings", "Music/&Sound", "&Previous menu"};
    const Strings helps = {"Customize various game behaviors", "Customize various speed vs quality settings",
                           "Set sound configuration", "Return to previous menu"};
    ASSERT_EQ(menu.ButtonCount(), 4);
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(menu.Button(i)->GetText(), labels[i]);
        EXPECT_EQ(menu.Button(i)->GetHelpText(), helps[i]);
        EXPECT_EQ(menu.Button(i)->GetWidth(), 146);
        // 73 is half of the 146-pixel width, so this puts each button's centre at x 320.
        EXPECT_EQ(menu.Button(i)->GetX() + 73, 320) << "centred";
    }
    EXPECT_LT(menu.Button(0)->GetY(), menu.Button(3)->GetY());
}

// Each button runs its dialog on top of the menu, which stays; the game
// behaviour dialog is only refused.
TEST_F(OptionsMenuTest, EachButtonRunsItsDialogAndTheMenuStays) {
    OptionsMenuDialog menu(nullptr);
    Strings seen;
    // Queues a look at the top dialog, then Escape to close it and two idle frames, so the next
    // click lands on the menu again. "over 1" means the box sits on one dialog, the menu.
    const auto note = [&] {
        gui_.Call([&seen] {
            Dialog* top = TopDialog();
            if (auto* box = dynamic_cast<MessageDialog*>(top))
                seen.push_back(std::string("box ") + box->GetTextWidget()->GetText() + " over " +
                               std::to_string(OpenDialogCount() - 1));
            else if (dynamic_cast<TechOptionsDialog*>(top)) seen.push_back("technical");
            else if (dynamic_cast<SoundOptionsDialog*>(top)) seen.push_back("sound");
            else seen.push_back("other");
        });
        gui_.Key(KEY_ESC, 27);
        gui_.Idle(2);
    };
    // Nothing runs yet: each click and note is a queued step, played in order by menu.Run() below.
    player_.ClickButton(menu, "&Game behavior");
    note();
    player_.ClickButton(menu, "&Technical settings");
    note();
    player_.ClickButton(menu, "Music/&Sound");
    note();
    player_.ClickButton(menu, "&Previous menu");
    // Previous menu ends the menu's loop with kModalOther, after the three queued dialogs have
    // each been opened and escaped.
    EXPECT_EQ(menu.Run(), kModalOther);
    EXPECT_EQ(seen, (Strings{"box Disabled over 1", "technical", "sound"}));
    EXPECT_EQ(config_.Text(), "") << "nothing was stored";
}

}  // namespace
