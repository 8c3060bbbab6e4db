// Menu: a popup list of text items drawn over the dialog, with the screen
// under it saved. The item under the mouse is highlighted; an item may open
// a submenu beside it; the arrow keys, the wheel and the items' hot keys
// move the highlight. Choosing an item broadcasts its message to the dialog
// and closes the whole chain of menus.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "widgets/widget.h"

enum MenuState : int32_t {
    kMenuClosed = 0,
    kMenuOpen = 1,      // open, followed by the mouse
    kMenuKeyboard = 2,  // open, moved with the keys
};

// Which button opened the menu, and so which button's release chooses.
enum MenuMode : int32_t {
    kMenuLeftButton = 0,
    kMenuRightButton = 1,
    kMenuNoButton = 2,  // a release of either chooses
};

// Where a point lies, as Menu::HitArea answers.
enum MenuHit : int32_t {
    kMenuHitNone = 0,
    kMenuHitSelf = 1,
    kMenuHitParent = 2,  // on a menu of the chain above this one
};

class Menu : public Widget {
public:
    Menu();
    // A menu still open is closed first, so its dialog must still exist.
    ~Menu() override;

    // An enabled item that broadcasts `message` with `argument` when chosen.
    void AddItem(const char* text, int message, int argument);
    // An enabled item that opens the submenu (not owned).
    void AddSubmenu(const char* text, Menu* submenu, int argument);
    void SetItemText(int32_t index, const char* text);
    void SetItemSubmenu(int32_t index, Menu* submenu);
    void SetItemEnabled(int32_t index, bool enabled);
    void ClearItems();
    // As wide as the widest item with a little room on both sides (and for
    // the submenu arrow when an item has one), an item per font height.
    void Resize();

    // Opens the menu at the point, kept on the screen, in the dialog of its
    // parent menu (a submenu), else in the dialog it was last in, else in
    // the top dialog. A submenu takes its parent's mode.
    void Popup(int32_t x, int32_t y, Menu* parent);
    // Opens a root menu that the right button chooses from.
    void PopupRight(int32_t x, int32_t y);
    // Closes the menu and the submenu it opened, puts back the screen under
    // it and leaves the dialog. The focus goes back where it was.
    void Close();
    // Closes the whole chain from its root menu.
    void CloseAll();
    // Broadcasts the item's message and argument, then closes the chain.
    void ChooseItem(int32_t index);
    int32_t HitArea(int32_t x, int32_t y) const;

    void SetMode(int32_t mode) { mode_ = mode; }
    int32_t GetMode() const { return mode_; }
    int32_t GetState() const { return state_; }
    int32_t GetHovered() const { return hovered_; }
    int32_t GetItemCount() const { return static_cast<int32_t>(items_.size()); }
    const char* GetItemText(int32_t index) const { return items_[index].text.c_str(); }
    int GetItemMessage(int32_t index) const { return items_[index].message; }
    bool IsItemEnabled(int32_t index) const { return items_[index].enabled; }
    Menu* GetParentMenu() const { return parent_menu_; }
    Menu* GetOpenSubmenu() const { return open_submenu_; }
    int32_t GetLineHeight() const { return line_height_; }
    // The item at the screen point, or -1.
    int32_t ItemAt(int32_t x, int32_t y) const;

    // Inside the menu or its parents.
    bool HitTest(int32_t x, int32_t y) const override;
    int Draw(int c) override;
    int OnIdle(int c) override;
    int OnChar(int c) override;
    int OnKey(int c) override;
    int OnWheel(int c) override;
    int OnLostFocus(int c) override;

private:
    struct Item {
        std::string text;
        int message;
        Menu* submenu;
        bool enabled;
        int argument;
    };

    void SetHovered(int32_t index, bool open_submenu);
    void OpenSubmenu(int32_t index);
    // To the next enabled item in the direction, wrapping round.
    void MoveHover(int32_t direction);
    // To the next enabled item after the hovered one whose hot key is c.
    bool HoverByHotkey(int c);
    Menu* Root();
    // Inside any menu from the root of the chain down to its last submenu.
    bool InChain(int32_t x, int32_t y);
    void TakeSaveUnder();
    void RestoreSaveUnder();
    void DrawItem(BITMAP* s, int32_t index);
    void DrawSubmenuArrow(BITMAP* s, int32_t index);

    int32_t state_ = kMenuClosed;
    std::vector<Item> items_;
    BITMAP* save_under_ = nullptr;
    int32_t hovered_ = -1;
    Menu* parent_menu_ = nullptr;
    Menu* open_submenu_ = nullptr;
    int32_t opener_item_ = -1;  // of a submenu: its item in the parent
    int32_t mode_ = kMenuNoButton;
    int32_t last_mouse_x_ = -1, last_mouse_y_ = -1;
    int last_buttons_ = 0;
    int32_t line_height_ = 1;
    Widget* focus_before_ = nullptr;  // of a root menu: the focus to give back
};
