/*
 * Tests the item grids: ItemGrid's cell layout and point lookup, ItemSlot cells with their kinds,
 * hover columns and drawn counts, the QuickSlots grid filled from a character's spells and items,
 * the saved "ICEL" and "IGRD" records, and SelectedQuickSlots used by the command queue. The
 * fixture builds on SlotTest, whose Items(), members_, NewSpell, NewPotion and MakeFakeObject
 * supply the game objects, and keeps a names_ map so shown cells can be compared as readable
 * strings. Save cases compare exact word sequences and then load them back, while refusal cases
 * check that a failed load changes nothing.
 */
#include "t2wdgts/itemgrid.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "harness/programfont.h"
#include "harness/savebytes.h"
#include "support/byteorder.h"
#include "t2wdgts/cmds.h"
#include "t2wdgts/quickcells.h"
#include "t2wdgts/slot_fixture.h"
#include "widgets/dialog.h"

namespace {

using world_fakes::FakeObject;

// Packs each value as four big-endian bytes, so Words({MakeTag("ICEL"), 1, 2}) is a 12-byte
// record.
std::vector<uint8_t> Words(std::initializer_list<uint32_t> words) {
    std::vector<uint8_t> bytes;
    for (uint32_t word : words) AppendBE(bytes, word);
    return bytes;
}

// The position word an empty cell saves, -1 as an unsigned 32-bit word.
constexpr uint32_t kNone = 0xFFFFFFFFu;

class ItemGridTest : public slot_fixture::SlotTest {
protected:
    FakeObject* NewObject(int32_t quantity = 1) {
        FakeObject* object = MakeFakeObject();
        object->set_quantity(quantity);
        return object;
    }
    // What the cells show, in QuickSlots order, by kind and name.
    std::vector<std::string> Shown(const QuickSlots& grid) {
        std::vector<std::string> shown;
        for (int32_t i = 0; i < QuickSlots::kCellCount; ++i) {
            const ItemSlot* cell = grid.CellNumber(i);
            shown.push_back(std::to_string(cell->GetKind()) + ":" + (cell->GetItem() ? Name(cell->GetItem()) : "-"));
        }
        return shown;
    }
    // Entities named by a test show that name; anything else falls back to its own GetName.
    std::string Name(const Entity* entity) {
        const auto found = names_.find(entity);
        return found == names_.end() ? entity->GetName() : found->second;
    }
    std::map<const Entity*, std::string> names_;
};

// ---- Where the cells are ---------------------------------------------------------

TEST_F(ItemGridTest, CellAtClampsPointsOutsideToTheNearestEdgeCell) {
    // Three columns, two rows and spacing 2: each cell is 32 pixels and the spacing follows every
    // cell, so the pitch is 34 and the width 3 * 34 = 102.
    ItemGrid grid(Items(), 3, 2, 2);  // 34 pixels a cell
    grid.SetPos(100, 200);
    EXPECT_EQ(grid.GetWidth(), 102);
    EXPECT_EQ(grid.GetHeight(), 68);
    struct Case {
        const char* name;
        int32_t x, y, column, row;
    };
    // Pixels 132 and 133 after the first cell are spacing and still count as column 0, while 134
    // starts column 1; 201, 267 is the last pixel of cell 2, 1.
    const Case cases[] = {
        {"left of the grid", 50, 210, 0, 0},     {"far left and below", -9999, 9999, 0, 1},
        {"right of the grid", 1000, 210, 2, 0},  {"above", 170, 0, 2, 0},
        {"below", 110, 1000, 0, 1},              {"the second cell's first pixel", 134, 200, 1, 0},
        {"the spacing after the first cell", 133, 233, 0, 0}, {"the grid's last pixel", 201, 267, 2, 1},
    };
    for (const Case& c : cases) {
        int32_t column = -1, row = -1;
        // CellAt writes the clamped column and row and returns that same cell, so the cell is
        // checked against Cell(column, row).
        ItemSlot* cell = grid.CellAt(c.x, c.y, &column, &row);
        EXPECT_EQ(column, c.column) << c.name;
        EXPECT_EQ(row, c.row) << c.name;
        EXPECT_EQ(cell, grid.Cell(c.column, c.row)) << c.name;
    }
}

TEST_F(ItemGridTest, EveryPixelOfACellNamesThatCell) {
    ItemGrid grid(Items(), 3, 2, 2);
    grid.SetPos(100, 200);
    for (int32_t c = 0; c < 3; ++c)
        for (int32_t r = 0; r < 2; ++r) {
            const ItemSlot* cell = grid.Cell(c, r);
            // Cell c, r sits at the origin plus 34 pixels per column and row.
            EXPECT_EQ(cell->GetX(), 100 + 34 * c);
            EXPECT_EQ(cell->GetY(), 200 + 34 * r);
            int32_t column = -1, row = -1;
            // Corners are offsets 0 or 31 on each axis, the first and last pixels of a 32-pixel
            // cell.
            for (int32_t corner = 0; corner < 4; ++corner) {
                grid.CellAt(cell->GetX() + (corner & 1) * 31, cell->GetY() + (corner >> 1) * 31, &column, &row);
                EXPECT_EQ(column, c);
                EXPECT_EQ(row, r);
            }
        }
}

// ---- The quick slots ---------------------------------------------------------------

TEST_F(ItemGridTest, QuickSlotsShowSpellsFirstThenCarriedItems) {
    Character* hero = members_[0];
    for (int i = 0; i < 4; ++i) names_[NewSpell("spell" + std::to_string(i))] = "spell" + std::to_string(i);
    for (int i = 0; i < 5; ++i) {
        FakeObject* object = NewObject();
        names_[object] = "item" + std::to_string(i);
        hero->AddToInventory(object, -1, false);
    }
    // Known in this order; id 40 names no spell and takes no cell.
    for (int32_t id : {2, 40, 0, 3, 1}) hero->LearnSpell(id);
    QuickSlots grid(Items());
    grid.SetCharacter(hero);
    grid.Update();
    // Spells come first in the order learned, then carried items; with six cells only item0 and
    // item1 of the five items fit.
    EXPECT_EQ(Shown(grid), (std::vector<std::string>{"2:spell2", "2:spell0", "2:spell3", "2:spell1", "1:item0",
                                                      "1:item1"}));
    // QuickSlots numbers its 2 columns by 3 rows row by row, so column 1, row 0 is number 1 and
    // column 0, row 2 is number 4.
    EXPECT_EQ(grid.Cell(1, 0), grid.CellNumber(1));
    EXPECT_EQ(grid.Cell(0, 2), grid.CellNumber(4));
}

TEST_F(ItemGridTest, QuickSlotsFillAgainOnlyWhenTheCharactersThingsChanged) {
    Character* hero = members_[0];
    FakeObject* sword = NewObject();
    names_[sword] = "sword";
    hero->AddToInventory(sword, -1, false);
    QuickSlots grid(Items());
    grid.SetCharacter(hero);
    grid.Update();
    // Emptying a cell by hand and updating with nothing changed leaves it empty, so Update does
    // not refill every time.
    grid.CellNumber(0)->SetItem(nullptr, kSlotEmpty);
    grid.Update();
    EXPECT_EQ(grid.CellNumber(0)->GetItem(), nullptr) << "nothing changed: the cells stay";
    FakeObject* shield = NewObject();
    names_[shield] = "shield";
    // A new item changes the character's things, so the next Update refills every cell from
    // scratch.
    hero->AddToInventory(shield, -1, false);
    grid.Update();
    EXPECT_EQ(Shown(grid), (std::vector<std::string>{"1:sword", "1:shield", "0:-", "0:-", "0:-", "0:-"}));

    // Switching to another member refills even if that member's things are not newer; its empty
    // inventory leaves all six cells empty.
    grid.SetCharacter(members_[1]);
    grid.Update();
    EXPECT_EQ(Shown(grid), std::vector<std::string>(6, "0:-")) << "another member, whatever its stamp";
}

TEST_F(ItemGridTest, HiddenOrUnboundQuickSlotsStayAsTheyAre) {
    QuickSlots unbound(Items());
    // A grid with no character keeps whatever its cells were given.
    unbound.CellNumber(0)->SetItem(NewObject(), kSlotItem);
    unbound.Update();
    EXPECT_NE(unbound.CellNumber(0)->GetItem(), nullptr);

    QuickSlots hidden(Items());
    Dialog dialog;
    ASSERT_TRUE(dialog.AddWidget(&hidden));
    hidden.SetCharacter(members_[0]);
    // A hidden grid skips refilling even after its character gains an item; once shown, the next
    // Update fills it.
    hidden.Hide();
    members_[0]->AddToInventory(NewObject(), -1, false);
    hidden.Update();
    EXPECT_EQ(hidden.CellNumber(0)->GetItem(), nullptr);
    hidden.Show();
    hidden.Update();
    EXPECT_NE(hidden.CellNumber(0)->GetItem(), nullptr);
    dialog.RemoveWidget(&hidden);
}

TEST_F(ItemGridTest, ACellWhoseObjectWasDeletedShowsNothing) {
    ItemSlot cell(Items());
    FakeObject* object = NewObject();
    // SetItem returns what the cell held before, nothing for a new cell.
    EXPECT_EQ(cell.SetItem(object, kSlotItem), nullptr);
    EXPECT_EQ(cell.GetKind(), kSlotItem);
    // After the object is deleted the cell reports no item, the empty kind and the empty-cell
    // hover column, and a later SetItem has no previous item to return.
    Items().Delete(object);
    EXPECT_EQ(cell.GetItem(), nullptr);
    EXPECT_EQ(cell.GetKind(), kSlotEmpty);
    EXPECT_EQ(cell.HoverColumn(), kHoverEmptyCell);
    EXPECT_EQ(cell.SetItem(NewObject(), kSlotItem), nullptr) << "what it showed has gone";
}

// ---- Hover columns and counts -------------------------------------------------------

class FixedTargets : public SpellTargets {
public:
    // Spells with no entry report -1.
    int32_t TargetKind(const Entity* spell) override {
        const auto found = kinds.find(spell);
        return found == kinds.end() ? -1 : found->second;
    }
    std::map<const Entity*, int32_t> kinds;
};

TEST_F(ItemGridTest, EachCellReportsItsHoverColumn) {
    FixedTargets targets;
    struct Case {
        const char* name;
        Entity* object;
        int32_t kind;
        int32_t target_kind;  // for spells; -2: none known
        int32_t column;
    };
    // Target kinds 0 to 3 choose the instant, character, square and object spell columns; a potion
    // or a spell reporting -1 gives column -1.
    const Case cases[] = {
        {"empty", nullptr, kSlotEmpty, -2, kHoverEmptyCell},
        {"item", NewObject(), kSlotItem, -2, kHoverItemCell},
        {"potion", NewPotion("potion"), kSlotPotion, -2, -1},
        {"spell at a character", NewSpell("a"), kSlotSpell, 1, kHoverCharacterSpellCell},
        {"spell at an object", NewSpell("b"), kSlotSpell, 3, kHoverObjectSpellCell},
        {"spell at a square", NewSpell("c"), kSlotSpell, 2, kHoverSquareSpellCell},
        {"spell without target", NewSpell("d"), kSlotSpell, 0, kHoverInstantSpellCell},
        {"spell of no known kind", NewSpell("e"), kSlotSpell, -2, -1},
    };
    for (const Case& c : cases) {
        // The map keeps entries from earlier cases, but each case uses a new spell, so they do not
        // interfere.
        if (c.target_kind != -2) targets.kinds[c.object] = c.target_kind;
        // Each case builds its cell with this targets object, so the spell cases read their kinds
        // from it.
        ItemSlot cell(Items(), kAnyPlace, &targets);
        cell.SetItem(c.object, c.kind);
        EXPECT_EQ(cell.HoverColumn(), c.column) << c.name;
    }
}

// Pixels of the text colour where the count goes: right-aligned 4 pixels
// from the right edge, from y 4 (the program's font is 8 x 8).
int32_t CountPixels(const ItemSlot& cell) {
    BITMAP* s = cell.GetSurface();
    const int text = cell.GetColour(kColourText);
    int32_t found = 0;
    for (int32_t y = 0; y < s->h; ++y)
        for (int32_t x = 0; x < s->w; ++x) {
            const int pixel = getpixel(s, x, y);
            // Only red, green and blue are compared.
            if (getr(pixel) != getr(text) || getg(pixel) != getg(text) || getb(pixel) != getb(text)) continue;
            EXPECT_TRUE(x >= s->w - 4 - 16 && x < s->w - 4 && y >= 4 && y < 12) << x << ", " << y;
            ++found;
        }
    return found;
}

TEST_F(ItemGridTest, AStackShowsItsCountAtTheTopRightAndASingleItemNone) {
    // For this test the host's small font is the program's font, whose 8 x 8 glyphs the count box
    // is measured in.
    HostScope small_font(HostWith(&Host::small_font, harness::ProgramFont()));
    ItemSlot cell(Items());
    cell.SetPos(40, 60);
    cell.SetItem(NewObject(12), kSlotItem);
    cell.Draw(0);
    EXPECT_GT(CountPixels(cell), 0) << "\"12\"";
    cell.SetItem(NewObject(1), kSlotItem);
    cell.Draw(0);
    EXPECT_EQ(CountPixels(cell), 0);
}

// ---- Saving ------------------------------------------------------------------------

TEST_F(ItemGridTest, CellsSaveTheirObjectsListPositionAndKind) {
    // A spell and a potion named "first" take position 0 of their own lists, so the "second" ones
    // save as position 1.
    NewSpell("first");
    NewPotion("first");
    struct Case {
        const char* name;
        Entity* object;
        int32_t kind;
        std::vector<uint8_t> record;
    };
    // The comma operator keeps the second new object, which is at position 1 of the objects list.
    FakeObject* second = (NewObject(), NewObject());
    // Each record is the tag, the object's list position and the kind word: 0 empty, 1 item, 2
    // spell, 3 potion.
    const Case cases[] = {
        {"empty", nullptr, kSlotEmpty, Words({MakeTag("ICEL"), kNone, 0})},
        {"item", second, kSlotItem, Words({MakeTag("ICEL"), 1, 1})},
        {"spell", NewSpell("second"), kSlotSpell, Words({MakeTag("ICEL"), 1, 2})},
        {"potion", NewPotion("second"), kSlotPotion, Words({MakeTag("ICEL"), 1, 3})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ItemSlot cell(Items());
        cell.SetItem(c.object, c.kind);
        EXPECT_EQ(world_fakes::SaveToBytes(cell), c.record);
        ItemSlot loaded(Items());
        // The loading cell already holds another object, so a match shows the record replaced it.
        loaded.SetItem(NewObject(), kSlotItem);
        ASSERT_TRUE(world_fakes::LoadFromBytes(loaded, c.record));
        EXPECT_EQ(loaded.GetItem(), c.object);
        EXPECT_EQ(loaded.GetKind(), c.kind);
    }
}

TEST_F(ItemGridTest, ACellRefusesReferencesToNothing) {
    FakeObject* object = NewObject();
    // Each record must be refused and leave the cell holding its object.
    const std::vector<uint8_t> bad[] = {
        Words({MakeTag("ICEL"), 5, 1}),      // no such object
        Words({MakeTag("ICEL"), kNone, 1}),  // an item at no position
        Words({MakeTag("ICEL"), 0, 2}),      // no spells at all
        Words({MakeTag("ICEL"), 0, 7}),      // no such kind
        Words({MakeTag("IGRD"), 0, 1}),      // another record
        std::vector<uint8_t>{'I', 'C', 'E', 'L', 0, 0, 0},  // cut short
    };
    for (const std::vector<uint8_t>& record : bad) {
        ItemSlot cell(Items());
        cell.SetItem(object, kSlotItem);
        EXPECT_FALSE(world_fakes::LoadFromBytes(cell, record));
        EXPECT_EQ(cell.GetItem(), object) << "unchanged";
    }

    // A cell whose object was deleted cannot save a reference, so SaveToBytes reports failure
    // through ok.
    ItemSlot cell(Items());
    cell.SetItem(NewObject(), kSlotItem);
    Items().Delete(cell.GetItem());
    bool ok = true;
    harness::SaveToBytes(cell, &ok);
    EXPECT_FALSE(ok) << "saving a cell whose object was deleted fails";
}

// The references are read in the grid's own game, whichever is current.
TEST_F(ItemGridTest, AGridSavesItsShapeItsCellsRowByRowAndItsCharacter) {
    FakeObject* a = NewObject();
    FakeObject* b = NewObject();
    // With no game current, saving and loading below must work through the grid's own objects
    // list.
    const CurrentGameScope none(nullptr);
    ItemGrid grid(Items(), 2, 2, 3);
    grid.Cell(1, 0)->SetItem(a, kSlotItem);
    grid.Cell(0, 1)->SetItem(b, kSlotItem);
    grid.SetCharacter(members_[1]);
    const std::vector<uint8_t> bytes = world_fakes::SaveToBytes(grid);
    // The grid record is the tag, columns, rows and spacing, then the cells row by row: (0,0)
    // empty, (1,0) a at 0, (0,1) b at 1, (1,1) empty, then the character's index.
    std::vector<uint8_t> expected = Words({MakeTag("IGRD"), 2, 2, 3});
    for (const auto& cell : {Words({MakeTag("ICEL"), kNone, 0}), Words({MakeTag("ICEL"), 0, 1}),
                             Words({MakeTag("ICEL"), 1, 1}), Words({MakeTag("ICEL"), kNone, 0})})
        expected.insert(expected.end(), cell.begin(), cell.end());
    AppendBE(expected, 1);  // the second of the all-characters list
    EXPECT_EQ(bytes, expected);

    // Made with spacing 0, the grid takes the saved 3, and its width becomes 2 * (32 + 3) = 70.
    ItemGrid loaded(Items(), 2, 2, 0);
    ASSERT_TRUE(world_fakes::LoadFromBytes(loaded, bytes));
    EXPECT_EQ(loaded.Cell(1, 0)->GetItem(), a);
    EXPECT_EQ(loaded.Cell(0, 1)->GetItem(), b);
    EXPECT_EQ(loaded.Cell(0, 0)->GetItem(), nullptr);
    EXPECT_EQ(loaded.GetCharacter(), members_[1]);
    EXPECT_EQ(loaded.GetSpacing(), 3);
    EXPECT_EQ(loaded.GetWidth(), 70);
    // Saving the loaded grid gives the same bytes back.
    EXPECT_EQ(world_fakes::SaveToBytes(loaded), bytes);
}

TEST_F(ItemGridTest, AGridRefusesAnotherShapeAndDamagedRecords) {
    ItemGrid two_by_two(Items(), 2, 2, 3);
    const std::vector<uint8_t> good = world_fakes::SaveToBytes(two_by_two);
    ASSERT_GE(good.size(), 16u);
    // The record with its last word, the character's, made 40.
    std::vector<uint8_t> no_such_character(good.begin(), good.end() - 4);
    AppendBE(no_such_character, 40);
    std::vector<uint8_t> wild_spacing = good;
    // The fourth word is the spacing; -32 added to a 32-pixel cell leaves cells no width, so the
    // record is refused.
    WriteBE32(&wild_spacing[12], 0xFFFFFFE0u);  // -32: cells of no width
    const std::vector<uint8_t> cut(good.begin(), good.end() - 1);
    const std::vector<uint8_t> bad[] = {no_such_character, wild_spacing, cut};
    for (const auto& record : bad) {
        ItemGrid grid(Items(), 2, 2, 3);
        grid.SetCharacter(members_[0]);
        // Each refused load must leave the character and spacing as set before it.
        EXPECT_FALSE(world_fakes::LoadFromBytes(grid, record));
        EXPECT_EQ(grid.GetCharacter(), members_[0]);
        EXPECT_EQ(grid.GetSpacing(), 3);
    }
    // A QuickSlots grid is 2 x 3 and refuses a 2 x 2 record.
    QuickSlots quick(Items());  // 2 x 3: the cells would be read out of step
    EXPECT_FALSE(world_fakes::LoadFromBytes(quick, good));
}

// ---- The command queue's cells ----------------------------------------------------------

int mouse_x = 0, mouse_y = 0;
// The GUI reads the pointer through these functions once installed below, so the test sets mouse_x
// and mouse_y to place it.
int MouseX() { return mouse_x; }
int MouseY() { return mouse_y; }

// Two members, no member matched by IndexOf, and the selection the test sets; 0 selects nobody,
// and 2 makes the queue use the grid set at index 1.
class FakeParty : public PartySelection {
public:
    int32_t Size() override { return 2; }
    int32_t IndexOf(const Entity*) override { return -1; }
    uint32_t GetSelection() override { return selection; }
    uint32_t selection = 0;
};

TEST_F(ItemGridTest, TheQueueTakesAndPutsItemsInTheFirstSelectedMembersQuickSlots) {
    // The GUI's pointer functions are saved here and put back at the end of the test.
    int (*saved_x)() = gui_mouse_x;
    int (*saved_y)() = gui_mouse_y;
    gui_mouse_x = MouseX;
    gui_mouse_y = MouseY;
    FakeParty party;
    QuickSlots first(Items()), second(Items());
    // Both grids share one position, so only the selection decides which grid the pointer is over.
    first.SetPos(0, 300);
    second.SetPos(0, 300);
    SelectedQuickSlots cells(party);
    cells.SetGrid(0, &first);
    cells.SetGrid(1, &second);
    FakeObject* sword = NewObject();
    second.Cell(1, 2)->SetItem(sword, kSlotItem);
    // x 39 is in column 1 (34 to 65) and y 373 in row 2 (368 to 399), cell number 2 * 2 + 1 = 5,
    // where the sword is.
    mouse_x = 34 + 5;
    mouse_y = 300 + 2 * 34 + 5;

    // A copy of the current host with this party and these cells is made current for the rest of
    // the test.
    Host with_cells = TheHost();
    with_cells.party = &party;
    with_cells.quick_slots = &cells;
    HostScope scope(with_cells);
    Commands commands;
    EXPECT_EQ(cells.CellUnderMouse(), -1) << "nobody selected";
    // With nobody selected there is no cell under the pointer, so the default action on an item
    // cell leaves the mode at select and the sword where it was.
    commands.SetSubMode(kHoverItemCell);
    commands.Post(CommandCode::kDefaultAction, 0, 0, 0);
    EXPECT_EQ(commands.GetMode(), kModeSelect);
    EXPECT_EQ(second.Cell(1, 2)->GetItem(), sword);

    party.selection = 2;
    EXPECT_EQ(cells.CellUnderMouse(), 5);
    // With the second member selected the same action picks the sword up: it becomes the context
    // of the item-in-hand mode and leaves its cell.
    commands.Post(CommandCode::kDefaultAction, 0, 0, 0);
    EXPECT_EQ(commands.GetMode(), kModeItemInHand);
    EXPECT_EQ(commands.GetContext(), sword);
    EXPECT_EQ(second.Cell(1, 2)->GetItem(), nullptr);

    // Point 2, 301 is cell 0, and the default action on an empty cell puts the sword down there as
    // an item in the selected member's grid only, ending back in select mode.
    mouse_x = 2;  // the first cell
    mouse_y = 301;
    commands.SetSubMode(kHoverEmptyCell);
    commands.Post(CommandCode::kDefaultAction, 0, 0, 0);
    EXPECT_EQ(second.Cell(0, 0)->GetItem(), sword);
    EXPECT_EQ(second.Cell(0, 0)->GetKind(), kSlotItem);
    EXPECT_EQ(first.Cell(0, 0)->GetItem(), nullptr);
    EXPECT_EQ(commands.GetMode(), kModeSelect);
    gui_mouse_x = saved_x;
    gui_mouse_y = saved_y;
}

}  // namespace
