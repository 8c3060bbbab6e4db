#include "t2dlgs/infodlg.h"

#include <allegro.h>

#include <algorithm>
#include <functional>
#include <unordered_set>

#include "chars/char.h"
#include "game/itemmngr.h"
#include "items/object.h"
#include "map/isotile.h"
#include "map/worldmap.h"
#include "support/slicer.h"
#include "t2wdgts/itemgrid.h"
#include "widgets/button.h"
#include "widgets/frame.h"
#include "widgets/htmlview.h"
#include "widgets/label.h"
#include "widgets/mousecur.h"
#include "world/isosprit.h"
#include "world/sprmngr.h"

namespace {

// The window's layout, in screen pixels.
constexpr int32_t kFrameX = 8, kFrameY = 8, kFrameWidth = 624, kFrameHeight = 464;
constexpr int32_t kDollX = 24, kDollY = 24;
constexpr int32_t kGridX = 236, kInventoryY = 40, kGroundY = 236;
constexpr int32_t kGridSpacing = 2;
constexpr int32_t kTitleHeight = 14;
constexpr int32_t kMessageY = 300, kMessageHeight = 20;
constexpr int32_t kViewY = 326, kViewHeight = 96;
constexpr int32_t kButtonWidth = 96;

int32_t DollIndex(int32_t race, int32_t sex) {
    return std::clamp(race, 0, kRaceCount - 1) * kSexCount + std::clamp(sex, 0, kSexCount - 1);
}

PlayableMultiAnim* IconOf(Object* object) {
    if (!object) return nullptr;
    if (PlayableMultiAnim* own = object->GetIcon()) return own;
    return ObjectSprites().Get(object->icon_index());
}

std::string Escaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            default: out += c; break;
        }
    }
    return out;
}

// What a character says of itself, when its script says anything.
std::string CharacterText(Character& character) {
    if (!character.HasTrigger(kCharDescription)) return {};
    const HookResult answer = character.CallHook("description");
    return answer.has_text ? answer.text : std::string();
}

bool LiesOn(const IsoTile& square, const Object& object) {
    const std::vector<Entity*>& lying = square.objects();
    return std::find(lying.begin(), lying.end(), &object) != lying.end();
}

}  // namespace

std::string DescriptionPage(const std::string& title, const std::string& text) {
    return "string://<html><body><h1>" + Escaped(title) + "</h1><hr><p>" + Escaped(text) + "</p></body></html>";
}

InfoDialog::InfoDialog(ItemManager& items, Character* character, Object* in_hand)
    : items_(items), character_(character), hand_(in_hand) {
    HoldIconOf(in_hand);
    BuildWidgets();
    Refresh();
}

// A widget that ends with its tooltip shown takes the tooltip out of the
// dialog, which binds the entries left again: none may name a widget
// already gone, so the window's own leave the dialog before any goes.
InfoDialog::~InfoDialog() {
    ReleaseHeldIcon();
    ReleaseHandCursor();
    for (Widget* widget : std::initializer_list<Widget*>{view_.get(), message_.get(), inventory_.get(), ground_.get(),
                                                         inventory_title_.get(), ground_title_.get()})
        RemoveWidget(widget);
    for (auto& cell : equipment_) RemoveWidget(cell.get());
    for (auto& doll : dolls_) RemoveWidget(doll.get());
}

void InfoDialog::BuildWidgets() {
    Character* character = character_.Get();
    GetFrame()->SetGeometry(kFrameX, kFrameY, kFrameWidth, kFrameHeight);
    GetFrame()->SetTitle(character ? character->GetName().c_str() : "");

    inventory_title_ = std::make_unique<Label>("Carried");
    ground_title_ = std::make_unique<Label>("On the ground");
    inventory_ = std::make_unique<ItemGrid>(items_, kInventoryColumns, kInventoryRows, kGridSpacing);
    ground_ = std::make_unique<ItemGrid>(items_, kGroundColumns, 1, kGridSpacing);
    inventory_->SetPos(kGridX, kInventoryY);
    ground_->SetPos(kGridX, kGroundY);
    for (auto& [title, grid] : {std::pair{inventory_title_.get(), inventory_.get()},
                                std::pair{ground_title_.get(), ground_.get()}}) {
        title->SetBorderWidth(0);
        title->SetAlignment(kAlignLeft);
        title->SetGeometry(grid->GetX(), grid->GetY() - kTitleHeight - 2, grid->GetWidth(), kTitleHeight);
        AddWidget(title);
        AddWidget(grid);
    }

    const int32_t race = character ? character->Word(kCharRace) : 0;
    const int32_t sex = character ? character->Word(kCharSex) : 0;
    for (int32_t r = 0; r < kRaceCount; ++r)
        for (int32_t s = 0; s < kSexCount; ++s) {
            auto& doll = dolls_[static_cast<size_t>(DollIndex(r, s))];
            doll = std::make_unique<BodyShape>(r, s);
            doll->SetPos(kDollX, kDollY);
            AddWidget(doll.get());
            doll->Hide();
        }
    shown_doll_ = dolls_[static_cast<size_t>(DollIndex(race, sex))].get();
    shown_doll_->Show();
    PlaceDoll();

    message_ = std::make_unique<Label>("");
    message_->SetBorderWidth(0);
    message_->SetAlignment(kAlignLeft);
    message_->SetGeometry(kDollX, kMessageY, kFrameWidth - 2 * (kDollX - kFrameX), kMessageHeight);
    AddWidget(message_.get());

    view_ = std::make_unique<HtmlView>();
    view_->SetGeometry(kDollX, kViewY, kFrameWidth - 2 * (kDollX - kFrameX), kViewHeight);
    AddWidget(view_.get());

    exit_ = AddButton("Exit", "Returns to the game", 0);
    if (DIALOG* entry = exit_->GetEntry()) entry->flags |= D_EXIT;
    LayoutButtons(kButtonsBottomRow, kButtonWidth);
}

// One cell per place of the shown doll, where the place lies on it.
void InfoDialog::PlaceDoll() {
    for (int32_t i = 0; i < BodyShape::PlaceCount(); ++i) {
        const DollPlace& place = BodyShape::Place(i);
        auto cell = std::make_unique<ItemSlot>(items_, static_cast<int32_t>(place.mask));
        cell->SetPos(shown_doll_->GetX() + place.x, shown_doll_->GetY() + place.y);
        AddWidget(cell.get());
        equipment_.push_back(std::move(cell));
    }
}

Character* InfoDialog::GetCharacter() const { return character_.Get(); }

Object* InfoDialog::GetHand() const { return hand_.Get(); }

BodyShape* InfoDialog::GetDoll(int32_t race, int32_t sex) const {
    return dolls_[static_cast<size_t>(DollIndex(race, sex))].get();
}

ItemSlot* InfoDialog::GetEquipmentCell(int32_t index) const {
    if (index < 0 || index >= static_cast<int32_t>(equipment_.size())) return nullptr;
    return equipment_[static_cast<size_t>(index)].get();
}

// ---- Opening and closing -----------------------------------------------------

int32_t InfoDialog::Run() {
    const int32_t result = RunModal(exit_);
    ReleaseHeldIcon();
    ReleaseHandCursor();
    return result;
}

void InfoDialog::Open(Widget* focus) {
    ModalDialog::Open(focus);
    if (!holds_cursor_) {
        WidgetSprites().AddRef(kHandCursor);
        holds_cursor_ = true;
    }
    HoldIconOf(hand_.Get());
    Refresh();
    ShowHandCursor();
}

int32_t InfoDialog::Close() {
    Refresh();
    const int32_t result = ModalDialog::Close();
    ReleaseHeldIcon();
    ReleaseHandCursor();
    return result;
}

int InfoDialog::Update() {
    const int running = ModalDialog::Update();
    if (running) ShowHandCursor();
    return running;
}

// The pointer must not show a picture that is about to go.
void InfoDialog::ReleaseHandCursor() {
    if (!holds_cursor_) return;
    holds_cursor_ = false;
    if (WidgetSprites().GetRefCount(kHandCursor) == 1) WithdrawMouseCursor(WidgetSprites().Get(kHandCursor), nullptr);
    WidgetSprites().Release(kHandCursor);
}

void InfoDialog::ShowHandCursor() {
    if (!GetPlayer()) return;
    Object* held = hand_.Get();
    PlayableMultiAnim* icon = IconOf(held);
    if (!icon && holds_cursor_) icon = WidgetSprites().Get(kHandCursor);
    SetMouseCursor(icon);
}

void InfoDialog::SetHand(Object* object) {
    hand_ = WorldRef<Object>(object);
    HoldIconOf(object);
    ShowHandCursor();
}

// The picture the pointer shows of the thing held stays loaded while it is
// held, whatever happens to the thing meanwhile.
void InfoDialog::HoldIconOf(const Object* object) {
    const int32_t index = object ? object->icon_index() : -1;
    if (index == held_icon_) return;
    const bool loaded = index >= 0 && ObjectSprites().Get(index);
    if (loaded) ObjectSprites().AddRef(index);
    ReleaseHeldIcon();
    held_icon_ = loaded ? index : -1;
}

void InfoDialog::ReleaseHeldIcon() {
    if (held_icon_ < 0) return;
    WithdrawMouseCursor(ObjectSprites().Get(held_icon_), holds_cursor_ ? WidgetSprites().Get(kHandCursor) : nullptr);
    ObjectSprites().Release(held_icon_);
    held_icon_ = -1;
}

void InfoDialog::Say(const std::string& text) { message_->SetText(text.c_str()); }

// ---- Filling the cells ---------------------------------------------------------

// Each cell keeps what it shows while that still belongs there, so that
// things stay where the player put them; what has gone from there leaves
// its cell, and what has come takes the first free cell that holds it.
// Whatever a move's hooks did besides, the window shows the world after it.
void InfoDialog::Refresh() {
    if (!hand_.Empty() && !hand_.Get()) SetHand(nullptr);
    Character* character = character_.Get();
    const Object* held = hand_.Get();
    const IsoTile* square = character ? CurrentCellAt(character->position()) : nullptr;
    std::unordered_set<const Entity*> shown;
    const auto keep_if = [&shown, held](ItemSlot* cell, auto&& belongs) {
        const auto* object = dynamic_cast<const Object*>(cell->GetItem());
        if (object && object != held && belongs(*object) && shown.insert(object).second) {
            // Its count or its brass edge may have changed.
            cell->Redraw();
            return;
        }
        cell->SetItem(nullptr, kSlotItem);
    };
    for (int32_t i = 0; i < static_cast<int32_t>(equipment_.size()); ++i) {
        ItemSlot* cell = equipment_[static_cast<size_t>(i)].get();
        cell->SetPlaceholder(shown_doll_->Placeholder(i));
        keep_if(cell, [&](const Object& object) {
            return object.owner() == character && character->IsEquipped(&object) == 1 &&
                   PlaceAccepts(static_cast<uint32_t>(cell->GetPlaceMask()), object.item_class());
        });
    }
    ForEachCell(*inventory_, [&](ItemSlot* cell) {
        keep_if(cell, [&](const Object& object) {
            return object.owner() == character && character->IsEquipped(&object) == 0;
        });
    });
    ForEachCell(*ground_, [&](ItemSlot* cell) {
        keep_if(cell, [square](const Object& object) { return square && LiesOn(*square, object); });
    });
    if (character) ShowCarried(*character, shown);
    if (square) ShowLying(*square, shown);
}

// Row by row, as the player reads them.
void InfoDialog::ForEachCell(const ItemGrid& grid, const std::function<void(ItemSlot*)>& visit) {
    for (int32_t r = 0; r < grid.GetRows(); ++r)
        for (int32_t c = 0; c < grid.GetColumns(); ++c) visit(grid.Cell(c, r));
}

ItemSlot* InfoDialog::FirstEmptyCellOf(const ItemGrid& grid) {
    ItemSlot* empty = nullptr;
    ForEachCell(grid, [&empty](ItemSlot* cell) {
        if (!empty && !cell->GetItem()) empty = cell;
    });
    return empty;
}

// What is equipped goes on the doll, the rest among the carried things;
// an equipped thing the doll has no free place for shows there too, with
// its brass edge.
void InfoDialog::ShowCarried(const Character& character, std::unordered_set<const Entity*>& shown) {
    const std::vector<Object*>& carried = character.carried();
    for (size_t i = 0; i < carried.size(); ++i) {
        Object* object = carried[i];
        if (object == hand_.Get() || shown.count(object)) continue;
        ItemSlot* place = character.equipped(i) ? FirstEmptyCellFor(object) : nullptr;
        if (!place) place = FirstEmptyCellOf(*inventory_);
        if (!place) continue;
        place->SetItem(object, kSlotItem);
        shown.insert(object);
    }
}

// What lies on the character's square, as far as the cells go: the things
// the character could take without a step.
void InfoDialog::ShowLying(const IsoTile& square, std::unordered_set<const Entity*>& shown) {
    for (Entity* lying : square.objects()) {
        auto* object = dynamic_cast<Object*>(lying);
        if (!object || object == hand_.Get() || shown.count(object)) continue;
        ItemSlot* place = FirstEmptyCellOf(*ground_);
        if (!place) return;
        place->SetItem(object, kSlotItem);
        shown.insert(object);
    }
}

ItemSlot* InfoDialog::FirstEmptyCellFor(const Object* object) const {
    for (const auto& cell : equipment_)
        if (!cell->GetItem() && PlaceAccepts(static_cast<uint32_t>(cell->GetPlaceMask()), object->item_class()))
            return cell.get();
    return nullptr;
}

// ---- Presses -----------------------------------------------------------------

int InfoDialog::Broadcast(int msg, int c) {
    switch (msg) {
        case kMsgItemLeftPress: OnLeftPress(WidgetAt(c)); return D_O_K;
        case kMsgItemRightPress: OnRightPress(WidgetAt(c)); return D_O_K;
        case kMsgItemHover: return D_O_K;
        default: return ModalDialog::Broadcast(msg, c);
    }
}

ItemSlot* InfoDialog::CellOfGrid(ItemGrid* grid, Widget* widget) const {
    if (widget == grid) {
        int32_t column = 0, row = 0;
        return grid->CellAt(gui_mouse_x(), gui_mouse_y(), &column, &row);
    }
    for (int32_t c = 0; c < grid->GetColumns(); ++c)
        for (int32_t r = 0; r < grid->GetRows(); ++r)
            if (grid->Cell(c, r) == widget) return grid->Cell(c, r);
    return nullptr;
}

ItemSlot* InfoDialog::EquipmentCellOf(Widget* widget) const {
    for (const auto& cell : equipment_)
        if (cell.get() == widget) return cell.get();
    return nullptr;
}

// Every move ends with the cells showing the world as the move left it.
void InfoDialog::OnLeftPress(Widget* widget) {
    if (!widget || !character_.Get()) return;
    Say("");
    if (widget == shown_doll_) {
        PressDoll();
    } else if (ItemSlot* cell = CellOfGrid(inventory_.get(), widget)) {
        PressInventory(cell);
    } else if (ItemSlot* cell = CellOfGrid(ground_.get(), widget)) {
        PressGround(cell);
    } else if (ItemSlot* cell = EquipmentCellOf(widget)) {
        PressEquipment(cell);
    } else {
        return;
    }
    Refresh();
}

// The thing in the hand goes on the body, in the first free place that
// takes it.
void InfoDialog::PressDoll() {
    if (!hand_.Get() || !GiveFirst()) return;
    Object* held = hand_.Get();
    if (!Equip(held)) return;
    ItemSlot* place = FirstEmptyCellFor(held);
    if (!place) place = MakeRoomFor(held);
    if (!place) return;
    place->SetItem(held, kSlotItem);
    SetHand(nullptr);
}

// Every place that takes the thing just equipped is full (a hand-less torch
// beside a weapon and a shield): the last of them is cleared, and what it
// held is taken off and goes among the carried things, as taking it off by
// hand would. When that is refused the thing comes off again, back into the
// hand. Answers the place cleared, or null.
ItemSlot* InfoDialog::MakeRoomFor(Object* object) {
    ItemSlot* last = nullptr;
    for (const auto& cell : equipment_)
        if (PlaceAccepts(static_cast<uint32_t>(cell->GetPlaceMask()), object->item_class())) last = cell.get();
    if (!last) return nullptr;
    auto* occupant = dynamic_cast<Object*>(last->GetItem());
    if (occupant && !Unequip(occupant)) {
        const std::string refusal = GetMessageLabel()->GetText() ? GetMessageLabel()->GetText() : "";
        Unequip(object);
        Say(refusal);
        return nullptr;
    }
    last->SetItem(nullptr, kSlotItem);
    return last;
}

// Put down, pick up, or both at once. What is put among the carried things
// is no longer worn or held.
void InfoDialog::PressInventory(ItemSlot* cell) {
    if (hand_.Get() && !GiveFirst()) return;
    Object* held = hand_.Get();
    if (held && character_.Get()->IsEquipped(held) == 1 && !Unequip(held)) return;
    auto* former = dynamic_cast<Object*>(cell->GetItem());
    cell->SetItem(hand_.Get(), kSlotItem);
    SetHand(former);
}

void InfoDialog::PressGround(ItemSlot* cell) {
    Object* held = hand_.Get();
    auto* former = dynamic_cast<Object*>(cell->GetItem());
    if (held) {
        if (!Drop(held)) return;
        cell->SetItem(held, kSlotItem);
        SetHand(nullptr);
    }
    if (!former || !Get(former)) return;
    if (cell->GetItem() == former) cell->SetItem(nullptr, kSlotItem);
    SetHand(former);
}

// Off the body and into the hand, and what the hand held onto the body in
// its place.
void InfoDialog::PressEquipment(ItemSlot* cell) {
    Object* held = hand_.Get();
    if (held && !PlaceAccepts(static_cast<uint32_t>(cell->GetPlaceMask()), held->item_class())) return;
    if (held && !GiveFirst()) return;
    held = hand_.Get();
    auto* former = dynamic_cast<Object*>(cell->GetItem());
    if (former) {
        if (!Unequip(former)) return;
        cell->SetItem(nullptr, kSlotItem);
    }
    if (held) {
        if (!Equip(held)) {
            // Back as it was: the former thing on again, the hand still full.
            if (former && Equip(former)) cell->SetItem(former, kSlotItem);
            return;
        }
        cell->SetItem(held, kSlotItem);
    }
    SetHand(former);
}

// ---- The actions -------------------------------------------------------------

// The thing in the hand goes to the character shown first when someone
// else carries it.
bool InfoDialog::GiveFirst() {
    Character* character = character_.Get();
    Object* held = hand_.Get();
    if (!held || !character) return false;
    Character* owner = held->owner();
    if (!owner || owner == character) return true;
    const int32_t result = owner->PerformGive(held, character);
    Object* after = hand_.Get();
    if (result == kActionDone && after && after->owner() == character) return true;
    // The giving's hooks did away with it.
    if (result == kActionDone && !after) return false;
    std::string text = owner->InventoryResultText(result, after);
    if (text.empty())
        text = FormatString("%s does not take %s", character->GetName().c_str(), after ? after->GetName().c_str() : "it");
    Say(text);
    return false;
}

bool InfoDialog::Equip(Object* object) {
    Character* character = character_.Get();
    const WorldRef<Object> ref(object);
    const int32_t result = character->PerformEquip(object);
    if (!character_.Get() || !ref.Get()) return false;
    if (result == kActionDone && character->IsEquipped(object) == 1) return true;
    std::string text = character->InventoryResultText(result, object);
    if (text.empty()) text = FormatString("%s cannot be equipped", object->GetName().c_str());
    Say(text);
    return false;
}

bool InfoDialog::Unequip(Object* object) {
    Character* character = character_.Get();
    const WorldRef<Object> ref(object);
    const int32_t result = character->PerformUnequip(object);
    if (!character_.Get() || !ref.Get()) return false;
    if (result == kActionDone && character->IsEquipped(object) == 0) return true;
    Say(FormatString("%s cannot be taken off", object->GetName().c_str()));
    return false;
}

bool InfoDialog::Drop(Object* object) {
    Character* owner = object->owner();
    if (!owner) return false;
    const WorldRef<Object> ref(object);
    const int32_t result = owner->PerformDrop(object, -1);
    if (!character_.Get() || !ref.Get()) return false;
    if (result == kActionDone && !object->owner()) return true;
    std::string text = owner->InventoryResultText(result, object);
    if (text.empty()) text = FormatString("%s cannot be dropped", object->GetName().c_str());
    Say(text);
    return false;
}

bool InfoDialog::Get(Object* object) {
    Character* character = character_.Get();
    const WorldRef<Object> ref(object);
    const int32_t result = character->PerformGet(object, -1);
    if (!character_.Get()) return false;
    if (result == kActionDone && ref.Get() && object->owner() == character) return true;
    Say(FormatString("%s cannot be taken", ref.Get() ? object->GetName().c_str() : "It"));
    return false;
}

// ---- Pages -------------------------------------------------------------------

void InfoDialog::OnRightPress(Widget* widget) {
    Character* character = character_.Get();
    if (!widget || !character) return;
    if (widget == shown_doll_) {
        ShowPage(character->GetName(), CharacterText(*character));
        return;
    }
    ItemSlot* cell = EquipmentCellOf(widget);
    if (!cell) cell = CellOfGrid(inventory_.get(), widget);
    if (!cell) cell = CellOfGrid(ground_.get(), widget);
    auto* object = cell ? dynamic_cast<Object*>(cell->GetItem()) : nullptr;
    if (object) ShowPage(object->GetName(), object->DescriptionFor(character));
}

void InfoDialog::ShowPage(const std::string& title, const std::string& text) {
    page_url_ = DescriptionPage(title, text);
    view_->SetURL(page_url_.c_str());
    view_->Redraw();
}
