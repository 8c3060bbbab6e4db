#include "t2dlgs/gamedlgs.h"

#include <gtest/gtest.h>

#include "harness/gui.h"
#include "host/host.h"
#include "t2dlgs/objchoice.h"
#include "t2wdgts/objlists.h"
#include "widgets/button.h"
#include "widgets/frame.h"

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
    int line_x, first_line_y, ok_x, ok_y, cancel_x, cancel_y;
    int LineY(int row) const { return first_line_y + row * ItemListBox::kLineHeight; }
};
ChooserLayout LayoutOf(const std::vector<std::string>& names) {
    ObjectChoiceDialog dialog(names, "Check this line to take it");
    const ItemListBox* list = dialog.GetList();
    const Widget* ok = dialog.FindButton("&OK");
    const Widget* cancel = dialog.FindButton("&Cancel");
    return {list->GetX() + 20, list->GetY() + ItemListBox::kLineHeight / 2, ok->GetX() + 8, ok->GetY() + 8,
            cancel->GetX() + 8, cancel->GetY() + 8};
}

std::vector<Entity*> PileOf(std::vector<int>& things) {
    std::vector<Entity*> pile;
    for (int& thing : things) pile.push_back(reinterpret_cast<Entity*>(&thing));
    return pile;
}

// Several objects on a square: the player checks the lines of those to take
// and closes the chooser with OK; Cancel or Escape takes none.
TEST_F(ScreenDialogsTest, AChoiceOfObjectsAnswersTheCheckedOnesInListOrder) {
    const ChooserLayout at = LayoutOf({"", ""});
    std::vector<int> things(2, 0);
    const std::vector<Entity*> pile = PileOf(things);
    std::vector<Entity*> chosen;

    gui_.Click(at.line_x, at.LineY(1));
    gui_.Click(at.ok_x, at.ok_y);
    EXPECT_EQ(ChooseObjectsNamed(pile, {"", ""}, &chosen), 1);
    EXPECT_EQ(chosen, std::vector<Entity*>{pile[1]});

    gui_.Click(at.line_x, at.LineY(1));
    gui_.Click(at.line_x, at.LineY(0));
    gui_.Click(at.ok_x, at.ok_y);
    EXPECT_EQ(ChooseObjectsNamed(pile, {"", ""}, &chosen), 2);
    EXPECT_EQ(chosen, pile);

    gui_.Click(at.line_x, at.LineY(0));
    gui_.Click(at.line_x, at.LineY(0));
    gui_.Click(at.ok_x, at.ok_y);
    EXPECT_EQ(ChooseObjectsNamed(pile, {"", ""}, &chosen), 0) << "a line checked twice is unchecked";
    gui_.Click(at.line_x, at.LineY(0));
    gui_.Click(at.cancel_x, at.cancel_y);
    EXPECT_EQ(ChooseObjectsNamed(pile, {"", ""}, &chosen), -1) << "Cancel";
    gui_.Key(KEY_ESC, 27);
    EXPECT_EQ(ChooseObjectsNamed(pile, {"", ""}, &chosen), -1) << "Escape";
}

TEST_F(ScreenDialogsTest, TheChooserIsAnObjectListNamingEachObjectUnderTheHelp) {
    ObjectChoiceDialog dialog({"a dagger", "12 arrows", "R&D notes"}, "Check this line to take it");
    const ItemListBox* list = dialog.GetList();
    ASSERT_EQ(list->GetCount(), 3);
    EXPECT_STREQ(list->GetItem(0), "a dagger");
    EXPECT_STREQ(list->GetItem(2), "R&D notes");
    EXPECT_EQ(list->GetCheckMode(), kCheckMultiple);
    EXPECT_FALSE(list->IsScrollBarShown()) << "a short pile shows whole";
    EXPECT_LT(list->GetY() + list->GetHeight(), dialog.FindButton("&OK")->GetY());
}

// A pile longer than the screen holds: every object is in the list, the
// chooser stays on the screen, and the list scrolls to the last ones, by
// the keys (End, then Space checks) or by the wheel and a click.
TEST_F(ScreenDialogsTest, APileLongerThanTheScreenIsChosenFromWholeThroughTheListsScrolling) {
    constexpr int kPile = 60;
    std::vector<int> things(kPile, 0);
    const std::vector<Entity*> pile = PileOf(things);
    std::vector<std::string> names;
    for (int i = 0; i < kPile; ++i) names.push_back("torch " + std::to_string(i + 1));
    std::vector<Entity*> chosen;
    ObjectChoiceDialog layout(names, "Check this line to take it");
    const Widget* ok = layout.FindButton("&OK");

    gui_.Key(KEY_END, 0);
    gui_.Key(KEY_SPACE, ' ');
    gui_.Click(ok->GetX() + 8, ok->GetY() + 8);
    EXPECT_EQ(ChooseObjectsNamed(pile, names, &chosen), 1);
    EXPECT_EQ(chosen, std::vector<Entity*>{pile[kPile - 1]}) << "the last object of the pile was out of reach";

    const ItemListBox* list = layout.GetList();
    EXPECT_EQ(list->GetCount(), kPile);
    EXPECT_TRUE(list->IsScrollBarShown());
    EXPECT_GE(layout.GetFrame()->GetY(), 0);
    EXPECT_LE(layout.GetFrame()->GetY() + layout.GetFrame()->GetHeight(), 480);
    const int shown = list->GetVisibleLines();
    ASSERT_LT(shown, kPile);
    // The wheel moves the selection a line a notch, and the list follows it
    // to the foot: the last line shown is then the pile's last object.
    const ChooserLayout at = LayoutOf(names);
    gui_.MoveMouse(at.line_x, at.LineY(0));
    for (int notch = 0; notch < kPile; ++notch) gui_.Wheel(-1);
    gui_.Click(at.line_x, at.LineY(shown - 1));
    gui_.Click(at.ok_x, at.ok_y);
    EXPECT_EQ(ChooseObjectsNamed(pile, names, &chosen), 1);
    EXPECT_EQ(chosen, std::vector<Entity*>{pile[kPile - 1]});
}

}  // namespace
