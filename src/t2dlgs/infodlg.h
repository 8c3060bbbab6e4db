// The character information window: a character's paper doll with a cell
// for each equipment place, the things it carries, the things lying on its
// square, a page describing whatever was right-clicked, and a line telling
// why an action was refused.
//
// Things move with the mouse, one click to take a thing into the hand and
// one to put it down, and every move is the character's own action (taking,
// dropping, equipping, taking off, giving), so the world's rules and hooks
// decide; a refused action shows why and leaves the hand and the cells as
// they were. While the window is open the pointer is the hand, or the
// picture of the thing held.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "dialogs/modaldlg.h"
#include "t2wdgts/bodyshape.h"
#include "world/worldref.h"

class Character;
class Entity;
class HtmlView;
class IsoTile;
class ItemGrid;
class ItemManager;
class ItemSlot;
class Label;
class Object;
class PushButton;

class InfoDialog : public ModalDialog {
public:
    static constexpr int32_t kInventoryColumns = 10;
    static constexpr int32_t kInventoryRows = 5;
    static constexpr int32_t kGroundColumns = 10;
    // The pointer while the hand is empty: a picture of the widget archive.
    static constexpr int32_t kHandCursor = 26;

    // The window for `character`, whose things are `items`' (both must
    // outlive it). `in_hand`, when given, is a thing someone carries that
    // the hand holds from the start.
    InfoDialog(ItemManager& items, Character* character, Object* in_hand = nullptr);
    ~InfoDialog() override;

    // Runs it until Exit or Escape.
    int32_t Run();
    // Driven step by step: Open shows it with the hand pointer and the
    // cells filled, Close ends it. The hand pointer is let go of on every
    // way out: Close, Run, or the window's end.
    void Open(Widget* focus) override;
    int32_t Close();
    // Each step keeps the hand pointer, which the page's view would take
    // for its own when the mouse moves over it.
    int Update() override;
    // Makes the cells show the world: the equipped things on the doll, the
    // other carried things in the inventory, what lies on the square on the
    // ground, the thing in the hand in none. A thing that still belongs
    // where it is shown stays in its cell; a thing that came takes the first
    // free cell that holds it. Done after every move.
    void Refresh();

    // Presses on the cells, grids and doll do the moves and show the pages;
    // hover reports go no further.
    int Broadcast(int msg, int c) override;

    Character* GetCharacter() const;
    Object* GetHand() const;
    Label* GetMessageLabel() const { return message_.get(); }
    ItemGrid* GetInventory() const { return inventory_.get(); }
    ItemGrid* GetGround() const { return ground_.get(); }
    HtmlView* GetView() const { return view_.get(); }
    PushButton* GetExitButton() const { return exit_; }
    BodyShape* GetDoll(int32_t race, int32_t sex) const;
    // The doll of the character's race and sex, the only one shown.
    BodyShape* GetShownDoll() const { return shown_doll_; }
    // The cell of doll place `index`.
    ItemSlot* GetEquipmentCell(int32_t index) const;
    // The page last shown (empty for none).
    const std::string& GetPageUrl() const { return page_url_; }
    // Whether the window holds its reference on the hand pointer.
    bool HoldsHandCursor() const { return holds_cursor_; }

private:
    void BuildWidgets();
    void PlaceDoll();
    void ReleaseHandCursor();
    void ShowHandCursor();
    void SetHand(Object* object);
    void HoldIconOf(const Object* object);
    void ReleaseHeldIcon();
    void Say(const std::string& text);
    static void ForEachCell(const ItemGrid& grid, const std::function<void(ItemSlot*)>& visit);
    static ItemSlot* FirstEmptyCellOf(const ItemGrid& grid);
    void ShowCarried(const Character& character, std::unordered_set<const Entity*>& shown);
    void ShowLying(const IsoTile& square, std::unordered_set<const Entity*>& shown);

    void OnLeftPress(Widget* widget);
    void OnRightPress(Widget* widget);
    void PressDoll();
    void PressInventory(ItemSlot* cell);
    void PressGround(ItemSlot* cell);
    void PressEquipment(ItemSlot* cell);
    ItemSlot* CellOfGrid(ItemGrid* grid, Widget* widget) const;
    ItemSlot* EquipmentCellOf(Widget* widget) const;
    ItemSlot* FirstEmptyCellFor(const Object* object) const;
    ItemSlot* MakeRoomFor(Object* object);

    // The actions, each answering whether it happened; a refusal has been
    // told in the message line.
    bool GiveFirst();
    bool Equip(Object* object);
    bool Unequip(Object* object);
    bool Drop(Object* object);
    bool Get(Object* object);

    void ShowPage(const std::string& title, const std::string& text);

    ItemManager& items_;
    WorldRef<Character> character_;
    WorldRef<Object> hand_;
    std::unique_ptr<Label> message_;
    std::unique_ptr<Label> inventory_title_;
    std::unique_ptr<Label> ground_title_;
    std::unique_ptr<ItemGrid> inventory_;
    std::unique_ptr<ItemGrid> ground_;
    std::array<std::unique_ptr<BodyShape>, kRaceCount * kSexCount> dolls_;
    BodyShape* shown_doll_ = nullptr;
    std::vector<std::unique_ptr<ItemSlot>> equipment_;
    std::unique_ptr<HtmlView> view_;
    PushButton* exit_ = nullptr;
    std::string page_url_;
    bool holds_cursor_ = false;
    int32_t held_icon_ = -1;  // referenced in the objects' sprite cache
};

// The page of a thing: its name as the heading and its description, both
// as text (a "<" in either shows as itself).
std::string DescriptionPage(const std::string& title, const std::string& text);
