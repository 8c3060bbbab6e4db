// The character information window: moving things between the inventory,
// the doll, the ground and another member by presses on its cells, each a
// character's action; refusals that leave everything as it was; the pages
// of things; and the hand pointer's reference.
#include "t2dlgs/infodlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "chars/char.h"
#include "map/isotile.h"
#include "map/worldmap.h"
#include "messages_world.h"
#include "sprite_archives.h"
#include "t2wdgts/itemgrid.h"
#include "widgets/label.h"
#include "widgets/mousecur.h"
#include "world/isosprit.h"
#include "world/sprmngr.h"
#include "world_records.h"

namespace {

using world_records::Person;
using world_records::Template;

// Each value is the place of its record in the list SetUp writes, sword first and cursed lamp
// last, so NewObject of a value makes that thing; the two lists must keep the same order.
enum TemplateId : int32_t { kSword, kAxe, kShield, kRing, kCursedRing, kStone, kTorch, kCursedLamp };
// Bran is the first record SetUp writes and Mira the second.
enum CharacterId : int32_t { kBran, kMira };

// Places on the doll, as GetEquipmentCell numbers them and the states print them, such as
// "6:sword" and "7:shield". Only the two hands and the two rings are named here.
constexpr int32_t kWeaponHand = 6;
constexpr int32_t kShieldHand = 7;
constexpr int32_t kFirstRing = 3;
constexpr int32_t kSecondRing = 4;

// Any flags the template had are replaced by the equippable one alone. The hand count is 2 for the
// axe, 1 for the sword and the shield, and 0 for the rings, the torch and the lamp. With the
// prefix emptied, a thing's name is the name given here, which is the name the expected states
// spell.
ObjectRecord Equippable(int32_t item_class, const std::string& name, int32_t hands) {
    ObjectRecord record = Template(item_class, name);
    record.fixed[kObjFlags] = kObjEquippable;
    record.fixed[kObjHands] = hands;
    record.names.prefix = "";
    return record;
}

// No flags are set, so a plain thing never goes on the doll.
ObjectRecord Plain(int32_t item_class, const std::string& name) {
    ObjectRecord record = Template(item_class, name);
    record.names.prefix = "";
    return record;
}

// Bran and Mira are both party members, standing side by side on a blank town map. The things and
// their scripts are written before either character is made.
class InfoDialogTest : public world_records::MessagesWorldTest {
protected:
    void SetUp() override {
        MessagesWorldTest::SetUp();
        // Cursed makes taking a thing off answer 0, which refuses it. Hero answers a gift with 0
        // whenever the global refuse_gifts is true, and the refusal tests switch it through Run.
        world_fakes::Chunks()[20] = R"(
            refuse_gifts = false
            function Cursed(self) self.onunequip = function() return 0 end end
            function Hero(self)
                self.ongiven = function() if refuse_gifts then return 0 end return 1 end
            end)";
        // Same class and no hands, like the plain ring, so the two can swap on a ring place.
        ObjectRecord cursed = Equippable(13, "cursed ring", 0);
        cursed.script = {20, "Cursed"};
        // Held in no hand: it burns beside a weapon and a shield.
        ObjectRecord torch = Equippable(15, "torch", 0);
        // Gives "torches" for a stack, as in "2 torches".
        torch.names.plural = "es";
        // The |= keeps the equippable flag Equippable set. Stackable lets the torches on the
        // ground join the carried ones, so 2 and 3 make 5.
        torch.fixed[kObjFlags] |= kObjBurns | kObjStackable;
        torch.fixed[kObjCharges] = 50;
        torch.fixed[kObjMaxCharges] = 50;
        // The same class and hands as the torch but not burning, and it refuses to come off.
        ObjectRecord cursed_lamp = Equippable(15, "cursed lamp", 0);
        cursed_lamp.script = {20, "Cursed"};
        // The second list holds each record's description pieces, in the same order as the
        // records. The sword's two pieces are shown according to its knowledge level, and the
        // markup and the ampersand are there to be escaped on the page.
        WriteObjects({Equippable(0, "sword", 1), Equippable(2, "axe", 2), Equippable(11, "shield", 1),
                      Equippable(13, "ring", 0), cursed, Plain(15, "<Rusty> & stone"), torch, cursed_lamp},
                     {{"A plain blade.", "Forged by <b>dwarves</b>."}, {}, {}, {}, {}, {"Heavy & grey."}, {}, {}});
        CharacterRecord bran = Person("Bran");
        bran.script = {20, "Hero"};
        // Race 2 and sex 1 pick the doll the window shows for Bran; every other doll stays hidden.
        bran.fixed[kCharRace] = 2;
        bran.fixed[kCharSex] = 1;
        WriteCharacters({bran, Person("Mira")});
        LoadBlankMap("TOWN", 8, 8);
        bran_ = NewCharacter(kBran);
        mira_ = NewCharacter(kMira);
        // Both flags make Mira another member of the party, whose things can be given to Bran
        // through his window.
        for (Character* member : {bran_, mira_}) {
            member->set_party_flag(true);
            member->set_player_flag(true);
        }
        // Square (2, 2) is the square whose objects the ground cells show; Lay and State use it
        // too.
        Place(bran_, 2, 2);
        Place(mira_, 3, 2);
    }
    // Setting the map and the square moves no one onto the cell, so the character is also added to
    // the cell's occupants.
    void Place(Character* character, int32_t x, int32_t y) {
        character->SetMap(game_->Map()->map_id());
        character->SetSquare(x, y);
        game_->Map()->Cell(x, y).AddOccupant(character);
    }
    // The quantity is set before the thing is carried, so a stack joins the inventory whole. A
    // failed equip fails the test but still answers the object.
    Object* Carry(Character* character, int32_t template_id, bool equipped = false, int32_t quantity = 1) {
        Object* object = NewObject(template_id);
        object->set_quantity(quantity);
        character->AddToInventory(object, -1, false);
        if (equipped) {
            EXPECT_EQ(character->Equip(object), kInventoryDone);
        }
        return object;
    }
    // Laid on Bran's square, so the thing shows among the ground cells.
    Object* Lay(int32_t template_id) {
        Object* object = NewObject(template_id);
        object->position() = Position(game_->Map()->map_id(), 2, 2);
        game_->Map()->Cell(2, 2).AddObject(object);
        return object;
    }

    // Checked first, so that a widget not in the dialog fails the test instead of sending the
    // index -1. The message then carries the widget's index in the dialog, as a press on that cell
    // does.
    static void Press(InfoDialog& dialog, Widget* widget, int msg = kMsgItemLeftPress) {
        ASSERT_GE(dialog.FindWidget(widget), 0);
        dialog.Broadcast(msg, dialog.FindWidget(widget));
    }
    // "-" marks an empty cell or hand.
    static std::string NameIn(const ItemSlot* cell) { return cell->GetItem() ? cell->GetItem()->GetName() : "-"; }

    // Everything a press may change, but the message line.
    std::string State(const InfoDialog& dialog) const {
        // Only non-empty doll places are listed, each as place:name. Only the first row of each
        // grid is read, which is enough for the few things any case uses. For a worn sword and a
        // carried ring, Bran's list reads "sword* ring", where "*" marks an equipped thing.
        std::string state = "hand " + std::string(dialog.GetHand() ? dialog.GetHand()->GetName() : "-") + "; doll";
        for (int32_t i = 0; i < BodyShape::PlaceCount(); ++i)
            if (dialog.GetEquipmentCell(i)->GetItem()) state += " " + std::to_string(i) + ":" + NameIn(dialog.GetEquipmentCell(i));
        state += "; carried";
        for (int32_t c = 0; c < InfoDialog::kInventoryColumns; ++c)
            if (dialog.GetInventory()->Cell(c, 0)->GetItem()) state += " " + NameIn(dialog.GetInventory()->Cell(c, 0));
        state += "; ground";
        for (int32_t c = 0; c < InfoDialog::kGroundColumns; ++c)
            if (dialog.GetGround()->Cell(c, 0)->GetItem()) state += " " + NameIn(dialog.GetGround()->Cell(c, 0));
        state += "; Bran";
        for (size_t i = 0; i < bran_->carried().size(); ++i)
            state += " " + bran_->carried()[i]->GetName() + (bran_->equipped(i) ? "*" : "");
        state += "; Mira";
        for (const Object* object : mira_->carried()) state += " " + object->GetName();
        state += "; lying";
        for (const Entity* lying : game_->Map()->Cell(2, 2).objects()) state += " " + lying->GetName();
        return state;
    }
    // Whether the cells show the world as it is: every thing Bran carries,
    // but the one in the hand, in exactly one cell, on the doll when he has
    // it equipped and among the carried things when not; the ground cells
    // show what lies on his square; no cell shows anything else.
    void ExpectShowsTheWorld(const InfoDialog& dialog) const {
        // Unlike State, every row and column of both grids is read here, so a thing shown twice or
        // left behind in a cell is caught.
        std::vector<const Entity*> on_doll, carried, ground;
        for (int32_t i = 0; i < BodyShape::PlaceCount(); ++i)
            if (const Entity* object = dialog.GetEquipmentCell(i)->GetItem()) on_doll.push_back(object);
        for (const auto& [grid, shown] : {std::pair{dialog.GetInventory(), &carried}, std::pair{dialog.GetGround(), &ground}})
            for (int32_t r = 0; r < grid->GetRows(); ++r)
                for (int32_t c = 0; c < grid->GetColumns(); ++c)
                    if (const Entity* object = grid->Cell(c, r)->GetItem()) shown->push_back(object);
        std::vector<const Entity*> equipped, unequipped, lying;
        for (size_t i = 0; i < bran_->carried().size(); ++i) {
            const Object* object = bran_->carried()[i];
            // The thing in the hand belongs to no cell, so it is left out of both lists even
            // though Bran carries it.
            if (object != dialog.GetHand()) (bran_->equipped(i) ? equipped : unequipped).push_back(object);
        }
        for (const Entity* object : game_->Map()->Cell(2, 2).objects())
            if (object != dialog.GetHand()) lying.push_back(object);
        // Compared as sets of pointers, since the order of the cells and the order of the world's
        // lists need not agree.
        const auto sorted = [](std::vector<const Entity*> v) {
            std::sort(v.begin(), v.end());
            return v;
        };
        EXPECT_EQ(sorted(on_doll), sorted(equipped)) << "the doll";
        EXPECT_EQ(sorted(carried), sorted(unequipped)) << "the things carried";
        EXPECT_EQ(sorted(ground), sorted(lying)) << "the ground";
    }
    // A label with no text counts as an empty message.
    static std::string Message(const InfoDialog& dialog) {
        const char* text = dialog.GetMessageLabel()->GetText();
        return text ? text : "";
    }

    Character* bran_ = nullptr;
    Character* mira_ = nullptr;
};

// Checks every race and sex: each has its own doll, and only Bran's is shown. Every place cell
// sits at the shown doll's corner plus that place's offset, and takes that place's mask.
TEST_F(InfoDialogTest, ShowsTheDollOfTheCharactersRaceAndSexAndItsThingsWhereTheyAre) {
    Carry(bran_, kSword, true);
    Carry(bran_, kRing);
    Lay(kStone);
    InfoDialog dialog(Items(), bran_);
    for (int32_t race = 0; race < kRaceCount; ++race)
        for (int32_t sex = 0; sex < kSexCount; ++sex) {
            const BodyShape* doll = dialog.GetDoll(race, sex);
            ASSERT_NE(doll, nullptr);
            EXPECT_EQ(doll->race(), race);
            EXPECT_EQ(doll->sex(), sex);
            // The hidden flag is clear only on the doll for race 2 and sex 1.
            EXPECT_EQ(!(doll->GetEntry()->flags & D_HIDDEN), race == 2 && sex == 1) << race << " " << sex;
        }
    EXPECT_EQ(dialog.GetShownDoll(), dialog.GetDoll(2, 1));
    for (int32_t i = 0; i < BodyShape::PlaceCount(); ++i) {
        const ItemSlot* cell = dialog.GetEquipmentCell(i);
        EXPECT_EQ(cell->GetX(), dialog.GetShownDoll()->GetX() + BodyShape::Place(i).x);
        EXPECT_EQ(cell->GetY(), dialog.GetShownDoll()->GetY() + BodyShape::Place(i).y);
        EXPECT_EQ(static_cast<uint32_t>(cell->GetPlaceMask()), BodyShape::Place(i).mask);
    }
    EXPECT_EQ(State(dialog), "hand -; doll 6:sword; carried ring; ground <Rusty> & stone; Bran sword* ring; Mira; "
                             "lying <Rusty> & stone");
}

// A race of 40 lies above every race and comes to the last one, 5; a sex of -3 lies below every
// sex and comes to 0.
TEST_F(InfoDialogTest, ARaceOrSexOutsideItsTableShowsTheNearestDoll) {
    bran_->SetWord(kCharRace, 40);
    bran_->SetWord(kCharSex, -3);
    InfoDialog dialog(Items(), bran_);
    EXPECT_EQ(dialog.GetShownDoll(), dialog.GetDoll(5, 0));
}

// Each flow: what the world holds first, the presses in order, and what
// the window and the world show after. After every move the cells show the
// world as the move left it, whatever else the move changed; and a thing
// moved out of a hand, or put among the things carried, is no longer
// equipped.
TEST_F(InfoDialogTest, PressesMoveThingsByTheCharactersActions) {
    using Presses = std::function<void(InfoDialog&)>;
    // prepare builds the world for the case and answers what the hand holds when the window opens,
    // or nullptr for an empty hand.
    struct Case {
        const char* name;
        std::function<Object*()> prepare;  // answers what the hand holds from the start
        Presses presses;
        const char* state;
    };
    // These press only first-row cells, the same cells State reads.
    const auto inventory = [](InfoDialog& d, int32_t c) { Press(d, d.GetInventory()->Cell(c, 0)); };
    const auto equipment = [](InfoDialog& d, int32_t i) { Press(d, d.GetEquipmentCell(i)); };
    const auto ground = [](InfoDialog& d, int32_t c) { Press(d, d.GetGround()->Cell(c, 0)); };
    // In the swap case the cursed ring ends up on the doll. That is no refusal, since only taking
    // a cursed thing off is refused.
    const Case cases[] = {
        {"take into the hand", [&] { Carry(bran_, kSword); return nullptr; },
         [&](InfoDialog& d) { inventory(d, 0); },
         "hand sword; doll; carried; ground; Bran sword; Mira; lying"},
        {"equip from the inventory onto the doll", [&] { Carry(bran_, kSword); return nullptr; },
         [&](InfoDialog& d) { inventory(d, 0); Press(d, d.GetShownDoll()); },
         "hand -; doll 6:sword; carried; ground; Bran sword*; Mira; lying"},
        {"equip onto a place's own cell", [&] { Carry(bran_, kShield); return nullptr; },
         [&](InfoDialog& d) { inventory(d, 0); equipment(d, kShieldHand); },
         "hand -; doll 7:shield; carried; ground; Bran shield*; Mira; lying"},
        {"a place that does not take it does nothing", [&] { Carry(bran_, kShield); return nullptr; },
         [&](InfoDialog& d) { inventory(d, 0); equipment(d, kFirstRing); },
         "hand shield; doll; carried; ground; Bran shield; Mira; lying"},
        {"unequip back into the inventory", [&] { Carry(bran_, kSword, true); return nullptr; },
         [&](InfoDialog& d) { equipment(d, kWeaponHand); inventory(d, 3); },
         "hand -; doll; carried sword; ground; Bran sword; Mira; lying"},
        {"swap the thing on a place for the one in the hand",
         [&] { Carry(bran_, kRing, true); Carry(bran_, kCursedRing); return nullptr; },
         [&](InfoDialog& d) { inventory(d, 0); equipment(d, kFirstRing); },
         "hand ring; doll 3:cursed ring; carried; ground; Bran ring cursed ring*; Mira; lying"},
        {"drop onto the ground", [&] { Carry(bran_, kStone); return nullptr; },
         [&](InfoDialog& d) { inventory(d, 0); ground(d, 0); },
         "hand -; doll; carried; ground <Rusty> & stone; Bran; Mira; lying <Rusty> & stone"},
        {"get from the ground", [&] { Lay(kStone); return nullptr; },
         [&](InfoDialog& d) { ground(d, 0); inventory(d, 0); },
         "hand -; doll; carried <Rusty> & stone; ground; Bran <Rusty> & stone; Mira; lying"},
        {"give from another member, then equip", [&] { return Carry(mira_, kSword); },
         [&](InfoDialog& d) { Press(d, d.GetShownDoll()); },
         "hand -; doll 6:sword; carried; ground; Bran sword*; Mira; lying"},
        {"give from another member into the inventory", [&] { return Carry(mira_, kRing); },
         [&](InfoDialog& d) { inventory(d, 1); },
         "hand -; doll; carried ring; ground; Bran ring; Mira; lying"},
        {"a shield put on the doll pushes the torch beside the sword out of the hand",
         [&] { Carry(bran_, kSword, true); Carry(bran_, kTorch, true); Carry(bran_, kShield); return nullptr; },
         [&](InfoDialog& d) { inventory(d, 0); Press(d, d.GetShownDoll()); },
         "hand -; doll 6:sword 7:shield; carried torch; ground; Bran sword* torch shield*; Mira; lying"},
        {"a two-handed axe put on the doll beside a torch held alone: both stay held",
         [&] { Carry(bran_, kTorch, true); Carry(bran_, kAxe); return nullptr; },
         [&](InfoDialog& d) { inventory(d, 0); Press(d, d.GetShownDoll()); },
         "hand -; doll 6:torch 7:axe; carried; ground; Bran torch* axe*; Mira; lying"},
        {"a stack of torches put on a hand: one burns there, the rest stays carried",
         [&] { Carry(bran_, kTorch, false, 3); return nullptr; },
         [&](InfoDialog& d) { inventory(d, 0); Press(d, d.GetEquipmentCell(kShieldHand)); },
         "hand -; doll 7:torch; carried 2 torches; ground; Bran torch* 2 torches; Mira; lying"},
        {"a worn sword held from the start put among the carried things",
         [&] { return Carry(bran_, kSword, true); },
         [&](InfoDialog& d) { inventory(d, 2); },
         "hand -; doll; carried sword; ground; Bran sword; Mira; lying"},
        {"a thing got from the ground onto the stack carried",
         [&] {
             // Two torches are carried and three lie on the ground. Pressing the ground stack puts
             // it onto the carried one, and the hand holds the merged stack of 2 + 3 = 5.
             Carry(bran_, kTorch, false, 2);
             Object* more = Lay(kTorch);
             more->set_quantity(3);
             return nullptr;
         },
         [&](InfoDialog& d) { Press(d, d.GetGround()->Cell(0, 0)); },
         "hand 5 torches; doll; carried; ground; Bran 5 torches; Mira; lying"},
    };
    // The cases share one fixture, so both members' things and the square's objects are deleted
    // before each case, last first, until the lists are empty.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (Character* member : {bran_, mira_})
            while (!member->carried().empty()) Items().Delete(member->carried().back());
        while (!game_->Map()->Cell(2, 2).objects().empty()) Items().Delete(game_->Map()->Cell(2, 2).objects().back());
        // prepare runs before the window is built because its answer is the window's starting
        // hand.
        Object* in_hand = c.prepare();
        InfoDialog dialog(Items(), bran_, in_hand);
        c.presses(dialog);
        EXPECT_EQ(State(dialog), c.state);
        // None of these moves is refused, so no message is shown.
        EXPECT_EQ(Message(dialog), "");
        ExpectShowsTheWorld(dialog);
    }
}

// Pushed out of the hand, the torch goes out and is no longer equipped, so
// another torch may be lit.
TEST_F(InfoDialogTest, ATorchPushedOutOfTheHandGoesOutAndLetsAnotherBeLit) {
    // The sword and the lit torch fill both hands. The shield, the first thing not worn, is in
    // inventory cell 0, and the spare torch is in cell 1.
    Carry(bran_, kSword, true);
    Object* torch = Carry(bran_, kTorch, true);
    Carry(bran_, kShield);
    Object* spare = Carry(bran_, kTorch);
    // The torch must burn to begin with, or going out would prove nothing.
    ASSERT_TRUE(torch->active());
    InfoDialog dialog(Items(), bran_);
    Press(dialog, dialog.GetInventory()->Cell(0, 0));
    Press(dialog, dialog.GetShownDoll());
    // Equipping the shield through the doll must push the torch out of its hand.
    EXPECT_EQ(bran_->IsEquipped(torch), 0);
    EXPECT_FALSE(torch->active());
    // Only after the first torch is no longer equipped may the spare be lit.
    EXPECT_EQ(bran_->PerformEquip(spare), kActionDone);
    EXPECT_EQ(bran_->IsEquipped(spare), 1);
}

// A refused action shows why and changes nothing: not the hand, not the
// cells, not the world.
TEST_F(InfoDialogTest, ARefusedActionShowsWhyAndChangesNothing) {
    // take puts something in the hand. The state is read after it, so only the refused press is
    // judged.
    struct Case {
        const char* name;
        std::function<Object*()> prepare;
        std::function<void(InfoDialog&)> take;    // presses before the refused one
        std::function<void(InfoDialog&)> refused;
        const char* message;
    };
    const Case cases[] = {
        {"a two-handed weapon beside a shield",
         [&] { Carry(bran_, kShield, true); Carry(bran_, kAxe); return nullptr; },
         [&](InfoDialog& d) { Press(d, d.GetInventory()->Cell(0, 0)); },
         // The shield took the first place that holds things.
         [&](InfoDialog& d) { Press(d, d.GetEquipmentCell(kShieldHand)); }, "Bran does not have that many hands"},
        {"a third ring",
         [&] { Carry(bran_, kRing, true); Carry(bran_, kRing, true); Carry(bran_, kRing); return nullptr; },
         [&](InfoDialog& d) { Press(d, d.GetInventory()->Cell(0, 0)); },
         [&](InfoDialog& d) { Press(d, d.GetShownDoll()); },
         "You can't have more than 2 rings equipped at the same time"},
        {"a cursed ring that will not come off", [&] { Carry(bran_, kCursedRing, true); return nullptr; },
         [](InfoDialog&) {}, [&](InfoDialog& d) { Press(d, d.GetEquipmentCell(kFirstRing)); },
         "cursed ring cannot be taken off"},
        {"a ring swapped for the cursed one",
         [&] { Carry(bran_, kCursedRing, true); Carry(bran_, kRing); return nullptr; },
         [&](InfoDialog& d) { Press(d, d.GetInventory()->Cell(0, 0)); },
         [&](InfoDialog& d) { Press(d, d.GetEquipmentCell(kFirstRing)); }, "cursed ring cannot be taken off"},
        {"a shield on the doll where a cursed lamp holds the other hand",
         [&] { Carry(bran_, kSword, true); Carry(bran_, kCursedLamp, true); Carry(bran_, kShield); return nullptr; },
         [&](InfoDialog& d) { Press(d, d.GetInventory()->Cell(0, 0)); },
         [&](InfoDialog& d) { Press(d, d.GetShownDoll()); }, "cursed lamp cannot be taken off"},
        {"a gift the receiver refuses",
         [&] { Run("refuse_gifts = true"); return Carry(mira_, kSword); },
         [](InfoDialog&) {}, [&](InfoDialog& d) { Press(d, d.GetInventory()->Cell(2, 0)); },
         "Bran does not take sword"},
    };
    // Each case starts with gifts accepted and nothing carried. The ground is not cleared, as none
    // of these cases lays anything.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Run("refuse_gifts = false");
        for (Character* member : {bran_, mira_})
            while (!member->carried().empty()) Items().Delete(member->carried().back());
        Object* in_hand = c.prepare();
        InfoDialog dialog(Items(), bran_, in_hand);
        c.take(dialog);
        const std::string before = State(dialog);
        c.refused(dialog);
        EXPECT_EQ(State(dialog), before);
        EXPECT_EQ(Message(dialog), c.message);
        // The next press clears the line.
        Press(dialog, dialog.GetEquipmentCell(kSecondRing), kMsgItemLeftPress);
        EXPECT_EQ(Message(dialog).find(c.message), std::string::npos);
    }
}

// The stone's name and text have their markup characters escaped, so "<Rusty> & stone" becomes
// "&lt;Rusty&gt; &amp; stone".
TEST_F(InfoDialogTest, ARightPressShowsTheThingsPageWithItsTextEscaped) {
    Carry(bran_, kStone);
    Object* sword = Carry(bran_, kSword, true);
    InfoDialog dialog(Items(), bran_);
    Press(dialog, dialog.GetInventory()->Cell(0, 0), kMsgItemRightPress);
    EXPECT_EQ(dialog.GetPageUrl(), "string://<html><body><h1>&lt;Rusty&gt; &amp; stone</h1><hr><p>Heavy &amp; grey."
                                   "</p></body></html>");
    // What is known of the sword so far: its first piece.
    Press(dialog, dialog.GetEquipmentCell(kWeaponHand), kMsgItemRightPress);
    // At knowledge level 0 only the first piece is shown; level 1 adds the second, joined by a
    // space.
    EXPECT_EQ(dialog.GetPageUrl(), DescriptionPage("sword", "A plain blade."));
    sword->SetKnowledgeLevel(1);
    Press(dialog, dialog.GetEquipmentCell(kWeaponHand), kMsgItemRightPress);
    EXPECT_EQ(dialog.GetPageUrl(), DescriptionPage("sword", "A plain blade. Forged by <b>dwarves</b>."));
    // The sword's own tags reach the page escaped, not as markup.
    EXPECT_NE(dialog.GetPageUrl().find("&lt;b&gt;dwarves&lt;/b&gt;"), std::string::npos);
    // An empty cell shows nothing new; the doll shows the character.
    Press(dialog, dialog.GetInventory()->Cell(4, 0), kMsgItemRightPress);
    Press(dialog, dialog.GetEquipmentCell(kFirstRing), kMsgItemRightPress);
    EXPECT_EQ(dialog.GetPageUrl(), DescriptionPage("sword", "A plain blade. Forged by <b>dwarves</b>."));
    Press(dialog, dialog.GetShownDoll(), kMsgItemRightPress);
    // The doll shows the character's page, which here has no text.
    EXPECT_EQ(dialog.GetPageUrl(), DescriptionPage("Bran", ""));
    // Nothing moved.
    EXPECT_EQ(dialog.GetHand(), nullptr);
}

// The pictures the open window uses: the hand pointer, the bodies and the
// empty places' pictures.
class InfoDialogPicturesTest : public InfoDialogTest {
protected:
    // Fills the widgets archive and the misc archive with plain pictures. The widgets one holds
    // two kinds, so the open window finds every picture it loads.
    void SetUp() override {
        InfoDialogTest::SetUp();
        std::vector<DatafileObject> widgets, misc;
        for (int i = 0; i < 48; ++i)
            widgets.push_back(i >= 37 ? sprite_archives::ImageObject("BMP ", sprite_archives::Plain(16, 28, 28, 200, 200, 200))
                                      : sprite_archives::ImageObject("RLE ", sprite_archives::Plain(16, 8, 8, i, 0, 0)));
        for (int i = 0; i < 47; ++i)
            misc.push_back(sprite_archives::ImageObject("RLE ", sprite_archives::Plain(16, 90, 170, 100, 80, i)));
        WriteArchive("widgets.tpk", widgets);
        WriteArchive("misc.tpk", misc);
    }
};

TEST_F(InfoDialogPicturesTest, ClosingLetsGoOfEveryPictureWhateverTheHandHolds) {
    Carry(bran_, kSword);
    // One reference is held before any window opens, so each check below counts from one.
    WidgetSprites().AddRef(InfoDialog::kHandCursor);  // as start-up keeps it
    for (const bool holding : {false, true}) {
        SCOPED_TRACE(holding ? "a sword in the hand" : "an empty hand");
        InfoDialog dialog(Items(), bran_);
        dialog.Open(nullptr);
        // Opening adds one reference to the hand pointer, makes it the mouse pointer, and takes
        // one reference to every race's and sex's body.
        EXPECT_EQ(WidgetSprites().GetRefCount(InfoDialog::kHandCursor), 2);
        EXPECT_EQ(GetMouseCursor(), static_cast<PlayableMultiAnim*>(WidgetSprites().Get(InfoDialog::kHandCursor)));
        for (int32_t race = 0; race < kRaceCount; ++race)
            for (int32_t sex = 0; sex < kSexCount; ++sex)
                EXPECT_EQ(MiscSprites().GetRefCount(BodyShape::BodyItem(race, sex)), 1);
        EXPECT_NE(dialog.GetEquipmentCell(kWeaponHand)->GetPlaceMask(), 0);
        EXPECT_NE(dialog.GetShownDoll()->Placeholder(kWeaponHand), nullptr);
        const int32_t icon = bran_->carried().front()->icon_index();
        const int32_t icon_references = ObjectSprites().GetRefCount(icon);
        // A thing taken into the hand becomes the pointer, and its icon gains one reference.
        if (holding) {
            Press(dialog, dialog.GetInventory()->Cell(0, 0));
            EXPECT_NE(GetMouseCursor(), static_cast<PlayableMultiAnim*>(WidgetSprites().Get(InfoDialog::kHandCursor)));
            EXPECT_EQ(GetMouseCursor(), static_cast<PlayableMultiAnim*>(ObjectSprites().Get(icon)));
            EXPECT_EQ(ObjectSprites().GetRefCount(icon), icon_references + 1);
        }
        // Closing must give back every reference taken since the opening, whatever the hand holds:
        // the pointer goes back to one reference, the icon to its count, and the bodies to none.
        dialog.Close();
        EXPECT_FALSE(dialog.HoldsHandCursor());
        EXPECT_EQ(WidgetSprites().GetRefCount(InfoDialog::kHandCursor), 1);
        EXPECT_EQ(ObjectSprites().GetRefCount(icon), icon_references);
        for (int32_t race = 0; race < kRaceCount; ++race)
            for (int32_t sex = 0; sex < kSexCount; ++sex)
                EXPECT_EQ(MiscSprites().GetRefCount(BodyShape::BodyItem(race, sex)), 0);
        EXPECT_NE(GetMouseCursor(), static_cast<PlayableMultiAnim*>(WidgetSprites().Get(InfoDialog::kHandCursor)));
    }
    // Closed as the modal run closes it, it lets go when it ends.
    {
        InfoDialog dialog(Items(), bran_);
        dialog.Open(nullptr);
        static_cast<ModalDialog&>(dialog).Close();
        EXPECT_TRUE(dialog.HoldsHandCursor());
    }
    EXPECT_EQ(WidgetSprites().GetRefCount(InfoDialog::kHandCursor), 1);
    // Gives back the reference taken at the start, so the counts are left as the test found them.
    WidgetSprites().Release(InfoDialog::kHandCursor);
}

}  // namespace
