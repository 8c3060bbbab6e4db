/*
 * Tests the Menu popup and the Message widget inside a dialog whose focused RecordingWidget logs
 * the messages that menus broadcast. A chosen item shows up as a kChosen message carrying the
 * item's argument, which Chosen collects in order. Play drives the dialog through the scripted
 * harness input. The tests check a menu's size and on-screen placement, how closing restores the
 * background, keyboard, wheel and hot-key hovering, and submenus opened and closed by keys or the
 * mouse. They also cover the left-button, no-button and right-button modes and hit testing along
 * the chain of menus.
 */
#include "widgets/menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/gui.h"
#include "widgets/dialog.h"
#include "widgets/message.h"
#include "widgets/recording_widget.h"

namespace {

using widgets_test::RecordingWidget;

// Choices are sent as this message, offset from Allegro's MSG_USER so it cannot collide with the
// engine's own messages.
constexpr int kChosen = MSG_USER + 40;

// A dialog with a focused widget that records what the menus broadcast.
// The built-in font is 8 pixels a character and 8 high, so a menu of
// three-letter items is 2 + 4 + 24 + 4 + 2 = 36 wide and 8 per item + 4 high.
class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The watcher covers the whole 640 by 480 screen and holds the focus, so the focus returns
        // to it when a menu closes.
        watcher_.SetGeometry(0, 0, 640, 480);
        watcher_.SetFocusable(true);
        dialog_.AddWidget(&watcher_);
        dialog_.Open(&watcher_);
        // One update gets the dialog running before any test starts.
        dialog_.Update();
    }
    void TearDown() override {
        // Both menus are closed before the dialog, which is closed only if it still has a player.
        file_.Close();
        menu_.Close();
        if (dialog_.GetPlayer()) dialog_.Close();
    }
    void Play() {
        while (!gui_.ScriptDone()) running_ = dialog_.Update();
        running_ = dialog_.Update();
    }
    void Key(int scancode, int ascii = 0) {
        gui_.Key(scancode, ascii);
        Play();
    }
    // The arguments of the chosen items, in order.
    std::vector<int> Chosen() const {
        std::vector<int> chosen;
        for (const auto& call : watcher_.calls)
            if (call.handler == "OnMessage" && call.msg == kChosen) chosen.push_back(call.c);
        return chosen;
    }
    // The player's focus is an index, which is mapped back to the widget.
    Widget* Focus() const { return dialog_.WidgetAt(dialog_.GetPlayer()->focus_obj); }
    // Items "Aaa", "Bbb" (disabled), "Ccc", "Ddd" (disabled), "Eee"; each
    // item's argument is its index.
    void FillWithDisabled() {
        // Each argument is the item count before adding, which is the new item's index.
        for (const char* text : {"&Aaa", "&Bbb", "&Ccc", "&Ddd", "&Eee"})
            menu_.AddItem(text, kChosen, menu_.GetItemCount());
        menu_.SetItemEnabled(1, false);
        menu_.SetItemEnabled(3, false);
    }

    harness::GuiHarness gui_{16};
    Dialog dialog_;
    RecordingWidget watcher_;
    Menu menu_;
    Menu file_;
    int running_ = 1;
};

TEST_F(MenuTest, ItsSizeFollowsItsItems) {
    EXPECT_EQ(menu_.GetStyle(), kFrameRidge);
    EXPECT_EQ(menu_.GetBorderWidth(), 2);
    menu_.AddItem("&Open", kChosen, 0);   // the marker takes no room
    menu_.AddItem("Save as", kChosen, 1);
    // Two borders of 2, two paddings of 4 and the widest text: "Save as" is 7 characters of 8
    // pixels, 56; "&Open" counts only 4 characters.
    EXPECT_EQ(menu_.GetWidth(), 2 * 2 + 2 * 4 + 56);
    EXPECT_EQ(menu_.GetHeight(), 2 * 8 + 4);
    // A submenu item adds 10 pixels of width for its arrow.
    menu_.AddSubmenu("Recent", &file_, 2);  // and room for the arrow
    EXPECT_EQ(menu_.GetWidth(), 2 * 2 + 2 * 4 + 56 + 10);
    EXPECT_EQ(menu_.GetHeight(), 3 * 8 + 4);
    // A submenu item carries no message, so its message reads -1.
    EXPECT_EQ(menu_.GetItemMessage(2), -1);
    menu_.SetItemText(1, "Save everything");
    // "Save everything" is 15 characters, 120 pixels.
    EXPECT_EQ(menu_.GetWidth(), 2 * 2 + 2 * 4 + 120 + 10);
}

struct PlacementCase {
    int x, y;
    int expected_x, expected_y;
};

// A 36 x 28 menu of three items keeps one pixel from the right and bottom
// edges.
const PlacementCase kPlacements[] = {
    {100, 50, 100, 50},
    {630, 50, 603, 50},
    {100, 470, 100, 451},
    {639, 479, 603, 451},
    {-20, -5, 0, 0},
};

// With 3 items the menu is 36 by 28. At x 630 it would pass the right edge, so x becomes 640 - 1 -
// 36 = 603; at y 470 it becomes 480 - 1 - 28 = 451. Negative positions clamp to 0.
TEST_F(MenuTest, APopupStaysOnTheScreen) {
    for (const char* text : {"Aaa", "Bbb", "Ccc"}) menu_.AddItem(text, kChosen, 0);
    for (const PlacementCase& c : kPlacements) {
        menu_.Popup(c.x, c.y, nullptr);
        EXPECT_EQ(menu_.GetX(), c.expected_x) << c.x << "," << c.y;
        EXPECT_EQ(menu_.GetY(), c.expected_y) << c.x << "," << c.y;
        EXPECT_EQ(menu_.GetState(), kMenuOpen);
        // An open menu is a widget of the dialog and holds the focus; closing removes it and gives
        // the focus back.
        EXPECT_GE(dialog_.FindWidget(&menu_), 0);
        EXPECT_EQ(Focus(), &menu_);
        menu_.Close();
        EXPECT_EQ(menu_.GetState(), kMenuClosed);
        EXPECT_LT(dialog_.FindWidget(&menu_), 0);
        EXPECT_EQ(Focus(), &watcher_) << "the focus goes back";
    }
}

TEST_F(MenuTest, ClosingPutsBackTheScreenUnderIt) {
    menu_.AddItem("Aaa", kChosen, 0);
    BITMAP* back = gui_.BackBuffer();
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) putpixel(back, 100 + x, 100 + y, makecol(x * 4, y * 6, 90));
    menu_.Popup(110, 110, nullptr);
    Play();
    // Pixel (110, 110) has the pattern colour for offset (10, 10) unless the menu's frame covers
    // it.
    EXPECT_NE(getpixel(back, 110, 110), makecol(40, 60, 90)) << "the frame lies there";
    menu_.Close();
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) ASSERT_EQ(getpixel(back, 100 + x, 100 + y), makecol(x * 4, y * 6, 90));
}

// Up and Down skip disabled items and wrap round.
TEST_F(MenuTest, TheArrowKeysMoveOverTheEnabledItems) {
    // Enabled items are 0, 2 and 4. The first Down with nothing hovered goes to 0. Down then skips
    // 1 and 3 and wraps from 4 to 0, and Up wraps from 0 to 4.
    FillWithDisabled();
    menu_.Popup(100, 100, nullptr);
    Play();
    const struct {
        int key;
        int32_t hovered;
    } steps[] = {
        {KEY_DOWN, 0}, {KEY_DOWN, 2}, {KEY_DOWN, 4}, {KEY_DOWN, 0}, {KEY_UP, 4}, {KEY_UP, 2}, {KEY_UP, 0},
    };
    for (const auto& step : steps) {
        Key(step.key);
        EXPECT_EQ(menu_.GetHovered(), step.hovered) << "key " << step.key;
        EXPECT_EQ(menu_.GetState(), kMenuKeyboard);
    }
    menu_.Close();
    menu_.Popup(100, 100, nullptr);
    Play();
    Key(KEY_UP);
    EXPECT_EQ(menu_.GetHovered(), 4) << "Up with nothing hovered goes to the last enabled item";
}

TEST_F(MenuTest, AMenuWithOneEnabledItemStaysOnIt) {
    FillWithDisabled();
    // Only item 2 stays enabled, so each key returns to it.
    menu_.SetItemEnabled(0, false);
    menu_.SetItemEnabled(4, false);
    menu_.Popup(100, 100, nullptr);
    Play();
    Key(KEY_DOWN);
    EXPECT_EQ(menu_.GetHovered(), 2);
    Key(KEY_DOWN);
    EXPECT_EQ(menu_.GetHovered(), 2);
    Key(KEY_UP);
    EXPECT_EQ(menu_.GetHovered(), 2);
}

TEST_F(MenuTest, TheWheelMovesLikeTheArrowKeys) {
    FillWithDisabled();
    menu_.Popup(100, 100, nullptr);
    // A negative wheel value moves down, like Down.
    menu_.OnWheel(-1);
    EXPECT_EQ(menu_.GetHovered(), 0);
    menu_.OnWheel(-1);
    EXPECT_EQ(menu_.GetHovered(), 2);
    menu_.OnWheel(1);
    EXPECT_EQ(menu_.GetHovered(), 0);
}

TEST_F(MenuTest, ATypedLetterHoversTheNextItemWithThatHotKey) {
    // "&&Other" is an escaped ampersand and has no hot key.
    for (const char* text : {"&Open", "Cl&ose", "&Quit", "&Options", "&&Other"}) menu_.AddItem(text, kChosen, 0);
    menu_.SetItemEnabled(2, false);
    menu_.Popup(100, 100, nullptr);
    Play();
    const struct {
        int ascii;
        int32_t hovered;
    } steps[] = {
        {'o', 0}, {'o', 1}, {'O', 3}, {'o', 0},
        {'q', 0},  // the only "Q" item is disabled
        {'&', 0},  // an ampersand marks nothing
        {'x', 0},
    };
    for (const auto& step : steps) {
        // The scancode is the same every time, so the ASCII byte is what is matched, ignoring
        // case. From each hovered item the next match is taken: Open 0, Cl&ose 1, &Options 3, then
        // back to 0.
        Key(KEY_O, step.ascii);
        EXPECT_EQ(menu_.GetHovered(), step.hovered) << static_cast<char>(step.ascii);
    }
    EXPECT_TRUE(Chosen().empty()) << "hovering chooses nothing";
}

TEST_F(MenuTest, EnterChoosesTheHoveredItem) {
    FillWithDisabled();
    menu_.Popup(100, 100, nullptr);
    Play();
    Key(KEY_DOWN);
    Key(KEY_DOWN);
    // Enter with ASCII 13 chooses the hovered item 2, whose argument is 2.
    Key(KEY_ENTER, 13);
    EXPECT_EQ(Chosen(), std::vector<int>{2});
    EXPECT_EQ(menu_.GetState(), kMenuClosed);
    EXPECT_LT(dialog_.FindWidget(&menu_), 0);
    EXPECT_EQ(Focus(), &watcher_);
}

// Escape is the menu's: the dialog it stands in stays open.
TEST_F(MenuTest, EscapeClosesTheMenuAndNotTheDialog) {
    FillWithDisabled();
    menu_.Popup(100, 100, nullptr);
    Play();
    Key(KEY_ESC, 27);
    EXPECT_EQ(menu_.GetState(), kMenuClosed);
    // running_ nonzero: the dialog kept running.
    EXPECT_NE(running_, 0);
    EXPECT_TRUE(Chosen().empty());
}

class SubmenuTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        file_.AddItem("New", kChosen, 10);
        file_.AddItem("Old", kChosen, 11);
        menu_.AddItem("Aaa", kChosen, 0);
        // The submenu item is index 1; adding it makes the menu 46 wide.
        menu_.AddSubmenu("Fil", &file_, 0);  // 36 + 10 wide
        menu_.AddItem("Ccc", kChosen, 2);
        menu_.Popup(100, 100, nullptr);
        Play();
    }
};

TEST_F(SubmenuTest, RightOpensTheSubmenuBesideItsItemAndLeftClosesIt) {
    Key(KEY_DOWN);
    Key(KEY_RIGHT);
    // Right on an item without a submenu opens nothing.
    EXPECT_EQ(menu_.GetOpenSubmenu(), nullptr) << "the first item has none";
    Key(KEY_DOWN);
    Key(KEY_RIGHT);
    ASSERT_EQ(menu_.GetOpenSubmenu(), &file_);
    EXPECT_EQ(file_.GetParentMenu(), &menu_);
    // The submenu opens at the parent's right edge, 36 + 10 pixels across, and one 8-pixel item
    // down, beside its item.
    EXPECT_EQ(file_.GetX(), 100 + 46);
    EXPECT_EQ(file_.GetY(), 100 + 8);
    EXPECT_EQ(Focus(), &file_);
    Key(KEY_DOWN);
    EXPECT_EQ(file_.GetHovered(), 0);
    Key(KEY_LEFT);
    EXPECT_EQ(file_.GetState(), kMenuClosed);
    EXPECT_EQ(menu_.GetOpenSubmenu(), nullptr);
    EXPECT_EQ(menu_.GetState(), kMenuKeyboard);
    EXPECT_EQ(Focus(), &menu_);
    Key(KEY_LEFT);
    // Left in a menu without a parent leaves it open.
    EXPECT_EQ(menu_.GetState(), kMenuKeyboard) << "Left in the root menu does nothing";
}

TEST_F(SubmenuTest, ASubmenuTheKeysOpenedStaysWhileTheMouseRestsOnItsParent) {
    // The mouse rests over the parent's frame but on no item, so it hovers nothing.
    gui_.MoveMouse(101, 101);  // the parent's corner, on no item
    Play();
    Key(KEY_DOWN);
    Key(KEY_DOWN);
    Key(KEY_RIGHT);
    gui_.Idle(5);
    Play();
    EXPECT_EQ(file_.GetState(), kMenuOpen);
    EXPECT_EQ(menu_.GetHovered(), 1);
    // y 103 is over "Aaa", another item of the parent, so the submenu closes.
    gui_.MoveMouse(110, 103);  // now the mouse moves to another item: it goes
    Play();
    EXPECT_EQ(file_.GetState(), kMenuClosed);
}

TEST_F(SubmenuTest, EscapeInASubmenuClosesTheChain) {
    Key(KEY_DOWN);
    Key(KEY_DOWN);
    Key(KEY_RIGHT);
    ASSERT_EQ(file_.GetState(), kMenuOpen);
    // Escape closes the submenu and its parent, gives the focus back to the watcher and leaves the
    // dialog running.
    Key(KEY_ESC, 27);
    EXPECT_EQ(file_.GetState(), kMenuClosed);
    EXPECT_EQ(menu_.GetState(), kMenuClosed);
    EXPECT_EQ(Focus(), &watcher_);
    EXPECT_NE(running_, 0);
}

TEST_F(SubmenuTest, ChoosingInASubmenuClosesTheChain) {
    Key(KEY_DOWN);
    Key(KEY_DOWN);
    Key(KEY_RIGHT);
    Key(KEY_DOWN);
    Key(KEY_DOWN);
    Key(KEY_ENTER, 13);
    // Two Downs in the submenu reach "Old", whose argument is 11.
    EXPECT_EQ(Chosen(), std::vector<int>{11});
    EXPECT_EQ(file_.GetState(), kMenuClosed);
    EXPECT_EQ(menu_.GetState(), kMenuClosed);
}

// The mouse: hovering opens the submenu; back over another item of the
// parent, it closes; a left release over an item chooses it.
TEST_F(SubmenuTest, TheMouseHoversOpensAndChooses) {
    // In left-button mode the menu acts as if the left button is held: hovering opens and a
    // release chooses.
    menu_.SetMode(kMenuLeftButton);
    gui_.Press(1);
    gui_.MoveMouse(110, 103);  // "Aaa"
    Play();
    EXPECT_EQ(menu_.GetHovered(), 0);
    gui_.MoveMouse(110, 111);  // "Fil"
    Play();
    EXPECT_EQ(menu_.GetHovered(), 1);
    ASSERT_EQ(menu_.GetOpenSubmenu(), &file_);
    // The submenu takes its parent's mode.
    EXPECT_EQ(file_.GetMode(), kMenuLeftButton);
    gui_.MoveMouse(150, 112);  // "New", in the submenu: the parent keeps its item
    // x 150 lies inside the submenu at x 146 onward, so the parent keeps "Fil" hovered.
    Play();
    EXPECT_EQ(file_.GetHovered(), 0);
    EXPECT_EQ(menu_.GetHovered(), 1);
    gui_.MoveMouse(110, 119);  // "Ccc": the submenu goes
    Play();
    EXPECT_EQ(file_.GetState(), kMenuClosed);
    EXPECT_EQ(menu_.GetHovered(), 2);
    gui_.Release(1);
    Play();
    // The release over "Ccc" chooses its argument, 2.
    EXPECT_EQ(Chosen(), std::vector<int>{2});
    EXPECT_EQ(menu_.GetState(), kMenuClosed);
}

TEST_F(SubmenuTest, AReleaseOnASubmenuItemLeavesTheChoiceToAClick) {
    // The press that opened the menu went to another widget, which the
    // engine then gives the release.
    menu_.SetMode(kMenuLeftButton);
    gui_.Press(1);
    gui_.MoveMouse(110, 111);  // "Fil"
    // Press, move and release come in one script, so the release lands on the submenu item.
    gui_.Release(1);
    Play();
    EXPECT_EQ(menu_.GetState(), kMenuOpen);
    // The release over a submenu item chooses nothing and switches to no-button mode, so a later
    // click does the choosing.
    EXPECT_EQ(menu_.GetMode(), kMenuNoButton);
    ASSERT_EQ(file_.GetState(), kMenuOpen);
    gui_.Click(150, 120);  // "Old"
    Play();
    EXPECT_EQ(Chosen(), std::vector<int>{11});
}

TEST_F(SubmenuTest, LettingGoAwayFromTheChainClosesIt) {
    menu_.SetMode(kMenuLeftButton);
    gui_.Press(1);
    gui_.MoveMouse(110, 111);
    Play();
    ASSERT_EQ(file_.GetState(), kMenuOpen);
    gui_.MoveMouse(400, 300);
    Play();
    // Away from every menu nothing closes while the button is held.
    EXPECT_EQ(menu_.GetState(), kMenuOpen) << "still held";
    gui_.Release(1);
    Play();
    // Released away from the chain, both menus close with no choice.
    EXPECT_EQ(menu_.GetState(), kMenuClosed);
    EXPECT_EQ(file_.GetState(), kMenuClosed);
    EXPECT_TRUE(Chosen().empty());
}

TEST_F(MenuTest, ARightButtonMenuChoosesOnTheRightRelease) {
    FillWithDisabled();
    gui_.MoveMouse(200, 200);
    gui_.Press(2);
    Play();
    // PopupRight opens the menu in right-button mode while the right button is down.
    menu_.PopupRight(200, 200);
    EXPECT_EQ(menu_.GetMode(), kMenuRightButton);
    gui_.MoveMouse(210, 220);  // "Ccc"
    gui_.Press(1);
    gui_.Release(1);  // the left button chooses nothing here
    Play();
    EXPECT_TRUE(Chosen().empty());
    // The left button only moves the hover, to "Ccc".
    EXPECT_EQ(menu_.GetHovered(), 2);
    gui_.MoveMouse(210, 211);  // "Bbb", disabled: nothing
    gui_.Release(2);
    Play();
    EXPECT_TRUE(Chosen().empty());
    // A right release over a disabled item chooses nothing and leaves the menu open.
    EXPECT_EQ(menu_.GetState(), kMenuOpen);
    gui_.MoveMouse(210, 203);  // "Aaa"
    gui_.Press(2);
    gui_.Release(2);
    Play();
    // A right release over "Aaa" chooses its argument, 0.
    EXPECT_EQ(Chosen(), std::vector<int>{0});
}

TEST_F(MenuTest, HitTestCoversTheMenuAndItsParents) {
    file_.AddItem("New", kChosen, 10);
    menu_.AddSubmenu("Fil", &file_, 0);
    menu_.Popup(100, 100, nullptr);
    Play();
    Key(KEY_DOWN);
    Key(KEY_RIGHT);
    ASSERT_EQ(file_.GetState(), kMenuOpen);
    // A submenu reports its own area as self, its parent's area as parent and anything else as
    // none.
    EXPECT_EQ(file_.HitArea(file_.GetX() + 1, file_.GetY() + 1), kMenuHitSelf);
    EXPECT_EQ(file_.HitArea(101, 101), kMenuHitParent);
    EXPECT_EQ(file_.HitArea(400, 400), kMenuHitNone);
    // The parent does not count its child's area as its own.
    EXPECT_EQ(menu_.HitArea(file_.GetX() + 1, file_.GetY() + 1), kMenuHitNone) << "a child is not a parent";
}

TEST(MessageTest, WrapsItsTextsIntoNumberedLines) {
    // Runs on its own harness, without the menu fixture.
    harness::GuiHarness gui;
    Message message;
    message.SetMaxWidth(80);  // ten characters
    // The strings are wrapped as one run of words: "three" from the first string and "four" from
    // the second share a line.
    message.SetText(std::vector<std::string>{"one two three ", "four five"});
    ASSERT_EQ(message.GetItemCount(), 3);
    EXPECT_STREQ(message.GetItemText(0), "one two");
    EXPECT_STREQ(message.GetItemText(1), "three four");
    EXPECT_STREQ(message.GetItemText(2), "five");
    // The item messages are numbered from 1.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(message.GetItemMessage(i), i + 1);
    // The width is the frame and padding around the 80-pixel limit.
    EXPECT_EQ(message.GetWidth(), 2 * 2 + 2 * 4 + 80);
    // A single string replaces all earlier lines.
    message.SetText("again");
    EXPECT_EQ(message.GetItemCount(), 1);
}

}  // namespace
