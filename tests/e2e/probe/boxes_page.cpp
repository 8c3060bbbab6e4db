/*
 * Runs a modal dialog holding one screen-filling widget that opens the standard boxes on keys 1 to
 * 5 and pops up a menu with a submenu on a right press, printing one flushed line for each event a
 * test can check. RunBoxesScreen installs WatchBoxes as the host's dialog-update hook, but only
 * while the dialog runs, so every update checks whether a second dialog stands over the screen.
 * The widget reports its own events: its first draw, menu choices arriving as kMenuChosen
 * messages, the tooltip showing, and left presses.
 */
#include "boxes_page.h"

#include <allegro.h>

#include <cstdio>
#include <string>

#include "dialogs/basedlgs.h"
#include "widgets/dialog.h"
#include "widgets/menu.h"
#include "widgets/tooltip.h"
#include "widgets/widget.h"
#include "support/host.h"

namespace {

// Every menu item is added with this message and its own number, which OnMessage prints as "menu
// <n>"; choosing Heal, for example, gives "menu 11".
constexpr int kMenuChosen = kMsgItemHover + 10;

void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

class BoxesScreen : public Widget {
public:
    BoxesScreen() {
        SetFocusable(true);
        SetTooltip("Keys 1 to 5 show the boxes; a right press opens a menu");
        spells_.AddItem("&Light", kMenuChosen, 10);
        spells_.AddItem("&Heal", kMenuChosen, 11);
        spells_.AddItem("&Fire", kMenuChosen, 12);
        // Index 2, counted from zero, is the third spell, Fire, so the submenu holds one disabled
        // item.
        spells_.SetItemEnabled(2, false);
        menu_.AddItem("&Rest", kMenuChosen, 1);
        menu_.AddItem("&Look about", kMenuChosen, 2);
        menu_.AddSubmenu("&Spells", &spells_, 0);
        menu_.AddItem("&Quit", kMenuChosen, 4);
    }
    // Closes both menus, the submenu first, so neither popup is left open once the widget is gone.
    ~BoxesScreen() override {
        spells_.Close();
        menu_.Close();
    }

    int Draw(int c) override {
        Widget::Draw(c);
        if (BITMAP* s = GetSurface())
            textout_centre_ex(s, GetFont(), "1-5: boxes    right press: menu    Escape: leave", GetWidth() / 2, 460,
                              GetColour(kColourText), -1);
        // drawn_ keeps "ready" to a single line however often the screen is redrawn.
        if (!drawn_) Say("ready");
        drawn_ = true;
        return D_O_K;
    }
    int OnChar(int c) override {
        // Only the low byte of c is matched against the digits. Every other key falls through to
        // the base handler, whose answer is returned in place of D_USED_CHAR.
        switch (c & 0xFF) {
            case '1': Say("yes/no " + std::to_string(YesNo("Leave the town?"))); break;
            case '2': Input(); break;
            case '3': Quantity(); break;
            case '4': Wait(); break;
            case '5': LongMessage(); break;
            default: return Widget::OnChar(c);
        }
        return D_USED_CHAR;
    }
    int OnRPress(int) override {
        // The menu opens at the mouse's current position.
        menu_.PopupRight(gui_mouse_x(), gui_mouse_y());
        return D_O_K;
    }
    int OnLPress(int) override {
        Say("pressed");
        return D_O_K;
    }
    int OnMessage(int msg, int c) override {
        if (msg == kMenuChosen) Say("menu " + std::to_string(c));
        return Widget::OnMessage(msg, c);
    }
    int OnIdle(int c) override {
        const int result = Widget::OnIdle(c);
        // Prints only when the tooltip appears: tooltip_told_ follows IsTooltipShown on each idle
        // call, so a tooltip that stays up prints once, and one hidden and shown again prints
        // again.
        if (IsTooltipShown() && !tooltip_told_) Say("tooltip");
        tooltip_told_ = IsTooltipShown();
        return result;
    }

private:
    static void Input() {
        const std::optional<std::string> name = InputBox("What is thy name, stranger?", "Bob");
        Say("input " + (name ? *name : std::string("none")));
    }
    static void Quantity() {
        QuantityDialog dialog("Take", "of the 12 arrows", 5, 0, 12);
        const int32_t result = dialog.Run();
        Say("quantity " + std::to_string(result) + " " + std::to_string(dialog.GetValue()));
    }
    static void Wait() {
        WaitNotice* window = WaitWindow("Loading the town, please wait...");
        // Holds the wait window up for one second before closing it.
        rest(1000);
        CloseWaitWindow(window);
        Say("waited");
    }
    static void LongMessage() {
        MessageBox("The old well has run dry. Villagers whisper of a cave beyond the waterfall, where the "
                   "water is said to come from; none who went there have come back to tell of it, and the "
                   "elder will pay well for news of what lies within.");
        Say("message");
    }

    Menu menu_;
    Menu spells_;
    bool drawn_ = false;
    bool tooltip_told_ = false;
};

// Before every update of every dialog: whether a box stands over the screen.
bool box_open = false;
void WatchBoxes() {
    // The screen's own dialog counts as one, so a count above one means a box is open; only a
    // change of state is printed.
    const bool open = OpenDialogCount() > 1;
    if (open != box_open) Say(open ? "box open" : "box closed");
    box_open = open;
}

}  // namespace

void RunBoxesScreen() {
    Dialog dialog;
    BoxesScreen screen;
    screen.SetGeometry(0, 0, DialogScreenWidth(), DialogScreenHeight());
    dialog.AddWidget(&screen);
    // Stays null when nothing closes the dialog, which the output reports as "closed by none".
    Widget* closer = nullptr;
    {
        // The probe reads the screen's state before every update.
        HostScope watch(HostWith(&Host::dialog_update, WatchBoxes));
        // Run is called inside the braces so the watch lasts only as long as the dialog runs.
        closer = dialog.Run(&screen);
    }
    Say(closer ? "closed by screen" : "closed by none");
}
