#include "t2dlgs/gamedlgs.h"

#include <gtest/gtest.h>

#include "harness/gui.h"
#include "host/host.h"

namespace {

// The world's questions reach the standard boxes. With the built-in font,
// a box of one short line has its Yes and No buttons at 210 and 332 on the
// row at 256; the quantity box for "Get" and "arrows" has OK at 216 and
// Cancel at 328 on the row at 236, and the spin box's up arrow at (317, 212).
class ScreenDialogsTest : public ::testing::Test {
protected:
    HostScope dialogs_host_{HostWith<GameDialogs*>(&Host::dialogs, &TheScreenDialogs())};

    harness::GuiHarness gui_{16};
};

TEST_F(ScreenDialogsTest, TheWorldsYesNoQuestionIsAYesNoBox) {
    gui_.Click(215, 260);
    EXPECT_EQ(AskYesNo("Go %s?", "home"), kModalYes);
    gui_.Click(337, 260);
    EXPECT_EQ(AskYesNo("Go %s?", "home"), kModalNo);
    gui_.Key(KEY_ESC, 27);
    EXPECT_EQ(AskYesNo("Go %s?", "home"), kModalCancel);
    gui_.Key(KEY_ESC, 27);
    EXPECT_EQ(GetGameDialogs()->YesNo("100% sure?"), kModalCancel) << "the question is no format";
}

TEST_F(ScreenDialogsTest, TheQuantityQuestionAnswersTheNumberOrNone) {
    GameDialogs* dialogs = GetGameDialogs();
    gui_.Click(220, 240);
    EXPECT_EQ(dialogs->AskQuantity("Get", "arrows", 7, 0, 12), std::optional<int32_t>(7));
    gui_.Click(319, 214);  // one more
    gui_.Click(220, 240);
    EXPECT_EQ(dialogs->AskQuantity("Get", "arrows", 7, 0, 12), std::optional<int32_t>(8));
    gui_.Click(319, 214);  // not beyond the most there is
    gui_.Click(220, 240);
    EXPECT_EQ(dialogs->AskQuantity("Get", "arrows", 12, 0, 12), std::optional<int32_t>(12));
    gui_.Click(332, 240);
    EXPECT_EQ(dialogs->AskQuantity("Get", "arrows", 7, 0, 12), std::nullopt) << "Cancel";
    gui_.Key(KEY_ESC, 27);
    EXPECT_EQ(dialogs->AskQuantity("Get", "arrows", 7, 0, 12), std::nullopt) << "Escape";
}

TEST_F(ScreenDialogsTest, NoTalkIsOpenAndAChoiceOfObjectsIsCancelled) {
    EXPECT_FALSE(GetGameDialogs()->IsTalkOpen());
    std::vector<Entity*> chosen;
    EXPECT_EQ(ChooseObjects({}, "Check this line to take it", &chosen), -1);
}

}  // namespace
