#include "t2dlgs/gamedlgs.h"

#include <gtest/gtest.h>

#include "harness/gui.h"
#include "host/host.h"
#include "t2dlgs/objchoice.h"
#include "widgets/toggle.h"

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

TEST_F(ScreenDialogsTest, NoTalkIsOpen) { EXPECT_FALSE(GetGameDialogs()->IsTalkOpen()); }

int ChooseObjectsNamed(const std::vector<Entity*>& pile, const std::vector<std::string>& names,
                       std::vector<Entity*>* chosen) {
    const auto answer = TheScreenDialogs().ChooseAmong(pile, names, "Check this line to take it");
    *chosen = answer ? *answer : std::vector<Entity*>();
    return answer ? static_cast<int>(answer->size()) : -1;
}

// Where a click lands on a widget of the chooser the world's question
// builds: the same lines and buttons in the same places.
struct ChooserLayout {
    int line_x[2], line_y[2], ok_x, ok_y, cancel_x, cancel_y;
};
ChooserLayout LayoutOf(const std::vector<std::string>& names) {
    ObjectChoiceDialog dialog(names, "Check this line to take it");
    ChooserLayout at{};
    for (int i = 0; i < 2; ++i) {
        at.line_x[i] = dialog.Line(i)->GetX() + 20;
        at.line_y[i] = dialog.Line(i)->GetY() + 6;
    }
    const Widget* ok = dialog.FindButton("&OK");
    const Widget* cancel = dialog.FindButton("&Cancel");
    at.ok_x = ok->GetX() + 8;
    at.ok_y = ok->GetY() + 8;
    at.cancel_x = cancel->GetX() + 8;
    at.cancel_y = cancel->GetY() + 8;
    return at;
}

// Several objects on a square: the player checks the lines of those to take
// and closes the chooser with OK; Cancel or Escape takes none.
TEST_F(ScreenDialogsTest, AChoiceOfObjectsAnswersTheCheckedOnesInListOrder) {
    const ChooserLayout at = LayoutOf({"", ""});
    int objects[2] = {0, 0};
    Entity* first = reinterpret_cast<Entity*>(&objects[0]);
    Entity* second = reinterpret_cast<Entity*>(&objects[1]);
    const std::vector<Entity*> pile = {first, second};
    std::vector<Entity*> chosen;

    gui_.Click(at.line_x[1], at.line_y[1]);
    gui_.Click(at.ok_x, at.ok_y);
    EXPECT_EQ(ChooseObjectsNamed(pile, {"", ""}, &chosen), 1);
    EXPECT_EQ(chosen, std::vector<Entity*>{second});

    gui_.Click(at.line_x[1], at.line_y[1]);
    gui_.Click(at.line_x[0], at.line_y[0]);
    gui_.Click(at.ok_x, at.ok_y);
    EXPECT_EQ(ChooseObjectsNamed(pile, {"", ""}, &chosen), 2);
    EXPECT_EQ(chosen, pile);

    gui_.Click(at.ok_x, at.ok_y);
    EXPECT_EQ(ChooseObjectsNamed(pile, {"", ""}, &chosen), 0) << "nothing checked";
    gui_.Click(at.line_x[0], at.line_y[0]);
    gui_.Click(at.cancel_x, at.cancel_y);
    EXPECT_EQ(ChooseObjectsNamed(pile, {"", ""}, &chosen), -1) << "Cancel";
    gui_.Key(KEY_ESC, 27);
    EXPECT_EQ(ChooseObjectsNamed(pile, {"", ""}, &chosen), -1) << "Escape";
}

TEST_F(ScreenDialogsTest, TheChooserShowsEachObjectsNameUnderTheHelp) {
    ObjectChoiceDialog dialog({"a dagger", "12 arrows", "R&D notes"}, "Check this line to take it");
    ASSERT_EQ(dialog.LineCount(), 3);
    EXPECT_STREQ(dialog.Line(0)->GetText(), "a dagger");
    EXPECT_STREQ(dialog.Line(2)->GetText(), "R&D notes");
    EXPECT_LT(dialog.Line(0)->GetY() + dialog.Line(0)->GetHeight(), dialog.FindButton("&OK")->GetY());
}

}  // namespace
