#include "widgets/menu.h"

#include <algorithm>
#include <cctype>

#include "support/dirtyrct.h"
#include "support/slicer.h"
#include "support/textdraw.h"
#include "widgets/dialog.h"
#include "widgets/softlight.h"

namespace {

constexpr char kUnit[] = "src/widgets/menu";
// Room between the frame and the text, on each side.
constexpr int32_t kTextPadding = 4;
// Room at the right for the arrow of a submenu item.
constexpr int32_t kArrowRoom = 10;

bool ButtonDown(int button) { return (gui_mouse_b() & button) != 0; }

// Whether the label marks c as its hot key ("&" before it; "&&" is a
// literal ampersand), compared without case.
bool MarksHotkey(const std::string& text, int c) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return std::tolower(static_cast<unsigned char>(text[i + 1])) == std::tolower(c);
    }
    return false;
}

}  // namespace

Menu::Menu() {
    SetStyle(kFrameRidge);
    SetBorderWidth(2);
    SetFocusable(true);
    SetSize(4, 0);
}

Menu::~Menu() {
    if (state_ != kMenuClosed) Close();
    if (save_under_) destroy_bitmap(save_under_);
}

void Menu::AddItem(const char* text, int message, int argument) {
    items_.push_back(Item{text ? text : "", message, nullptr, true, argument});
    Resize();
}

void Menu::AddSubmenu(const char* text, Menu* submenu, int argument) {
    items_.push_back(Item{text ? text : "", -1, submenu, true, argument});
    Resize();
}

void Menu::SetItemText(int32_t index, const char* text) {
    if (index < 0 || index >= GetItemCount()) return;
    items_[index].text = text ? text : "";
    Resize();
}

void Menu::SetItemSubmenu(int32_t index, Menu* submenu) {
    if (index < 0 || index >= GetItemCount()) return;
    items_[index].submenu = submenu;
    Resize();
}

void Menu::SetItemEnabled(int32_t index, bool enabled) {
    if (index < 0 || index >= GetItemCount()) return;
    items_[index].enabled = enabled;
    Redraw();
}

void Menu::ClearItems() {
    items_.clear();
    hovered_ = -1;
    Resize();
}

void Menu::Resize() {
    FONT* f = GetFont();
    line_height_ = text_height(f);
    int32_t widest = 0;
    bool any_submenu = false;
    for (const Item& item : items_) {
        widest = std::max(widest, DrawHotkeyText(nullptr, f, item.text.c_str(), 0, 0, 0));
        any_submenu = any_submenu || item.submenu;
    }
    const int32_t border = GetBorderWidth();
    SetSize(2 * border + 2 * kTextPadding + widest + (any_submenu ? kArrowRoom : 0),
            GetItemCount() * line_height_ + 2 * border);
}

Menu* Menu::Root() {
    Menu* root = this;
    while (root->parent_menu_) root = root->parent_menu_;
    return root;
}

void Menu::Popup(int32_t x, int32_t y, Menu* parent) {
    if (state_ != kMenuClosed) Close();
    Dialog* dialog = parent ? parent->GetOwner() : GetOwner() ? GetOwner() : TopDialog();
    if (!dialog) return;
    x = std::max(0, std::min(x, DialogScreenWidth() - (GetWidth() + 1)));
    y = std::max(0, std::min(y, DialogScreenHeight() - (GetHeight() + 1)));
    SetPos(x, y);
    parent_menu_ = parent;
    if (parent) mode_ = parent->mode_;
    const DIALOG_PLAYER* player = dialog->GetPlayer();
    focus_before_ = !parent && player ? dialog->WidgetAt(player->focus_obj) : nullptr;
    if (dialog->FindWidget(this) < 0 && !dialog->AddWidget(this)) return;
    dialog->SendMessage(this, MSG_START, 0);
    TakeSaveUnder();
    hovered_ = -1;
    // Only the mouse's moves count: one resting over the parent must not
    // close a submenu the keys opened.
    last_mouse_x_ = gui_mouse_x();
    last_mouse_y_ = gui_mouse_y();
    last_buttons_ = gui_mouse_b();
    state_ = kMenuOpen;
    dialog->SetFocus(this);
}

void Menu::PopupRight(int32_t x, int32_t y) {
    mode_ = kMenuRightButton;
    Popup(x, y, nullptr);
}

void Menu::TakeSaveUnder() {
    BITMAP* target = gui_get_screen();
    if (!target) return;
    save_under_ = create_bitmap_ex(bitmap_color_depth(target), GetWidth(), GetHeight());
    if (!save_under_) Fatal("%s (%d): Not enough memory", kUnit, __LINE__);
    scare_mouse();
    blit(target, save_under_, GetX(), GetY(), 0, 0, GetWidth(), GetHeight());
    unscare_mouse();
}

void Menu::RestoreSaveUnder() {
    if (!save_under_) return;
    scare_mouse();
    if (BITMAP* s = GetSurface()) blit(save_under_, s, 0, 0, 0, 0, save_under_->w, save_under_->h);
    unscare_mouse();
    AddDirtyRect(GetX(), GetY(), save_under_->w, save_under_->h);
    destroy_bitmap(save_under_);
    save_under_ = nullptr;
}

void Menu::Close() {
    if (open_submenu_) open_submenu_->Close();
    if (state_ == kMenuClosed) return;
    state_ = kMenuClosed;
    hovered_ = -1;
    Dialog* dialog = GetOwner();
    if (dialog) dialog->SendMessage(this, MSG_END, 0);
    RestoreSaveUnder();
    if (dialog) dialog->RemoveWidget(this);
    Menu* parent = parent_menu_;
    parent_menu_ = nullptr;
    if (parent && parent->open_submenu_ == this) parent->open_submenu_ = nullptr;
    Widget* back = parent && parent->state_ != kMenuClosed ? parent : focus_before_;
    focus_before_ = nullptr;
    if (dialog && back && dialog->FindWidget(back) >= 0) dialog->SetFocus(back);
}

void Menu::CloseAll() { Root()->Close(); }

void Menu::ChooseItem(int32_t index) {
    if (index < 0 || index >= GetItemCount()) return;
    const Item item = items_[index];
    if (Dialog* dialog = GetOwner()) dialog->SendMessage(nullptr, item.message, item.argument);
    CloseAll();
}

int32_t Menu::HitArea(int32_t x, int32_t y) const {
    if (x >= GetX() && x < GetX() + GetWidth() && y >= GetY() && y < GetY() + GetHeight()) return kMenuHitSelf;
    for (const Menu* m = parent_menu_; m; m = m->parent_menu_)
        if (m->HitArea(x, y) == kMenuHitSelf) return kMenuHitParent;
    return kMenuHitNone;
}

bool Menu::HitTest(int32_t x, int32_t y) const { return HitArea(x, y) != kMenuHitNone; }

bool Menu::InChain(int32_t x, int32_t y) {
    for (Menu* m = Root(); m; m = m->open_submenu_)
        if (m->HitArea(x, y) == kMenuHitSelf) return true;
    return false;
}

int32_t Menu::ItemAt(int32_t x, int32_t y) const {
    const int32_t border = GetBorderWidth();
    if (x < GetX() || x >= GetX() + GetWidth()) return -1;
    const int32_t inside = y - GetY() - border;
    if (inside < 0 || line_height_ <= 0) return -1;
    const int32_t row = inside / line_height_;
    return row < GetItemCount() ? row : -1;
}

void Menu::OpenSubmenu(int32_t index) {
    Menu* submenu = items_[index].submenu;
    if (!submenu || !items_[index].enabled || submenu == open_submenu_) return;
    if (open_submenu_) open_submenu_->Close();
    submenu->Popup(GetX() + GetWidth(), GetY() + index * line_height_, this);
    if (submenu->state_ == kMenuClosed) return;
    open_submenu_ = submenu;
    submenu->opener_item_ = index;
}

// A submenu stays open while its item is hovered. The mouse opens the
// submenu of the item it comes to; the keys leave that to Right.
void Menu::SetHovered(int32_t index, bool open_submenu) {
    if (index == hovered_) return;
    hovered_ = index;
    Redraw();
    if (open_submenu_ && open_submenu_->opener_item_ != index) open_submenu_->Close();
    if (index >= 0 && open_submenu) OpenSubmenu(index);
}

void Menu::MoveHover(int32_t direction) {
    const int32_t count = GetItemCount();
    int32_t i = hovered_;
    for (int32_t step = 0; step < count; ++step) {
        i = i < 0 ? (direction > 0 ? 0 : count - 1) : (i + direction + count) % count;
        if (i == hovered_) return;
        if (items_[i].enabled) {
            SetHovered(i, false);
            return;
        }
    }
}

bool Menu::HoverByHotkey(int c) {
    const int32_t count = GetItemCount();
    for (int32_t step = 1; step <= count; ++step) {
        const int32_t i = ((hovered_ < 0 ? -1 : hovered_) + step + count) % count;
        if (items_[i].enabled && MarksHotkey(items_[i].text, c)) {
            SetHovered(i, false);
            return true;
        }
    }
    return false;
}

// The mouse hovers the item it is over; over the parent, off the item that
// opened it, a submenu closes. A button let go over an item chooses it; a
// menu whose opener's button came up away from every menu of the chain
// closes with the chain.
//
// The release is watched here rather than taken as a message: the dialog
// engine sends it to the widget that had the press, which is often the one
// that opened the menu.
int Menu::OnIdle(int c) {
    if (state_ == kMenuClosed) return Widget::OnIdle(c);
    const int32_t mx = gui_mouse_x(), my = gui_mouse_y();
    const int buttons = gui_mouse_b();
    const int released = last_buttons_ & ~buttons;
    last_buttons_ = buttons;
    if (mx != last_mouse_x_ || my != last_mouse_y_) {
        last_mouse_x_ = mx;
        last_mouse_y_ = my;
        if (parent_menu_ && HitArea(mx, my) == kMenuHitParent && parent_menu_->ItemAt(mx, my) != opener_item_) {
            Close();
            return D_O_K;
        }
        const bool in_submenu = open_submenu_ && !HitArea(mx, my) && InChain(mx, my);
        if (!in_submenu) SetHovered(ItemAt(mx, my), true);
    }
    if (((released & 1) && mode_ != kMenuRightButton) || ((released & 2) && mode_ != kMenuLeftButton)) {
        const int32_t item = ItemAt(mx, my);
        if (item >= 0 && items_[item].enabled && !items_[item].submenu) {
            ChooseItem(item);
            return D_O_K;
        }
        if (item >= 0 && items_[item].enabled) mode_ = kMenuNoButton;
    }
    if (!InChain(mx, my) && ((mode_ == kMenuLeftButton && !ButtonDown(1)) ||
                             (mode_ == kMenuRightButton && !ButtonDown(2)))) {
        CloseAll();
        return D_O_K;
    }
    return Widget::OnIdle(c);
}

// Escape closes the chain from any menu of it: left to the dialog, it
// would close the dialog the menu stands in.
int Menu::OnChar(int c) {
    if (state_ == kMenuClosed) return Widget::OnChar(c);
    state_ = kMenuKeyboard;
    switch (c >> 8) {
        case KEY_ESC: CloseAll(); return D_USED_CHAR;
        case KEY_UP: MoveHover(-1); return D_USED_CHAR;
        case KEY_DOWN: MoveHover(+1); return D_USED_CHAR;
        case KEY_LEFT:
            if (!parent_menu_) break;
            Close();
            return D_USED_CHAR;
        case KEY_RIGHT:
            if (hovered_ < 0) break;
            OpenSubmenu(hovered_);
            return D_USED_CHAR;
        default: {
            const int ascii = c & 0xFF;
            if (ascii > ' ' && ascii != '&' && HoverByHotkey(ascii)) return D_USED_CHAR;
            break;
        }
    }
    return Widget::OnChar(c);
}

// Enter or Space: the hovered item is chosen, or its submenu opens.
int Menu::OnKey(int c) {
    if (state_ == kMenuClosed || hovered_ < 0) return Widget::OnKey(c);
    if (items_[hovered_].submenu) OpenSubmenu(hovered_);
    else if (items_[hovered_].enabled) ChooseItem(hovered_);
    return D_USED_CHAR;
}

int Menu::OnWheel(int c) {
    if (state_ == kMenuClosed) return Widget::OnWheel(c);
    MoveHover(c > 0 ? -1 : +1);
    return D_O_K;
}

// The menu keeps the focus unless another widget takes it.
int Menu::OnLostFocus(int c) {
    Widget::OnLostFocus(c);
    return OnWantFocus(c);
}

int Menu::Draw(int c) {
    Widget::Draw(c);
    BITMAP* s = GetSurface();
    if (!s) return D_O_K;
    for (int32_t i = 0; i < GetItemCount(); ++i) DrawItem(s, i);
    return D_O_K;
}

void Menu::DrawItem(BITMAP* s, int32_t index) {
    const Item& item = items_[index];
    const int32_t border = GetBorderWidth();
    const int32_t top = border + index * line_height_;
    int32_t colour = GetColour(item.enabled ? kColourText : kColourDisabledText);
    if (index == hovered_ && item.enabled) {
        const bool translucent = BeginSoftLight(s);
        rectfill(s, border, top, GetWidth() - border - 1, top + line_height_ - 1,
                 makecol_depth(bitmap_color_depth(s), 128, 64, 32));
        if (translucent) solid_mode();
        colour = GetColour(kColourFocusedText);
    }
    DrawHotkeyText(s, GetFont(), item.text.c_str(), border + kTextPadding, top, colour);
    if (item.submenu) DrawSubmenuArrow(s, index);
}

// A small arrow pointing right: a black upright edge and two slanted edges,
// the upper one lit and the lower one shaded.
void Menu::DrawSubmenuArrow(BITMAP* s, int32_t index) {
    const int depth = bitmap_color_depth(s);
    const int32_t black = makecol_depth(depth, 0, 0, 0), white = makecol_depth(depth, 255, 255, 255);
    const int32_t x = GetWidth() - GetBorderWidth() - kTextPadding - 6;
    const int32_t middle = GetBorderWidth() + index * line_height_ + line_height_ / 2;
    const bool translucent = BeginSoftLight(s);
    line(s, x, middle - 2, x + 5, middle, white);
    line(s, x + 5, middle, x, middle + 2, black);
    if (translucent) solid_mode();
    vline(s, x, middle - 2, middle + 2, black);
}
