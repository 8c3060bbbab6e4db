// Casting: the "oncast" forms of the four target kinds, what a cast costs,
// and a cast ordered as a quick slot orders it (a scheduled cast) at a
// target out of range, in range, by a worn-out caster and while
// recovering.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chars/char.h"
#include "chars/combat.h"
#include "game/itemmngr.h"
#include "harness/mapworld.h"
#include "items/object.h"
#include "items/spell.h"
#include "magic_records.h"
#include "map/worldmap.h"
#include "support/random.h"

namespace {

using magic_records::SpellOf;
using world_records::Person;
using world_records::Template;

const uint32_t kField = FourCharacterId("FELD");

enum SpellId : int32_t { kLight, kBolt, kFireball, kIdentify, kUnknown };
enum CharacterId : int32_t { kBran, kMira };

class CastTest : public magic_records::MagicWorldTest {
protected:
    void SetUp() override {
        MagicWorldTest::SetUp();
        WriteSpells({SpellOf("Light", kSpellNoTarget, 0, 0), SpellOf("Fire bolt", kSpellCharacterTarget, 3, 20, 2),
                     SpellOf("Fireball", kSpellSquareTarget, 4, 40, 5), SpellOf("Identify", kSpellObjectTarget),
                     SpellOf("Secret", kSpellNoTarget)});
        WriteObjects({Template(15, "scroll")});
        WriteCharacters({Person("Bran"), Person("Mira")});
        ASSERT_TRUE(WriteBytesToFile(directory_ + "maps.tpk", harness::MapsArchive({{"FELD", MakeBlankMap(16, 10)}})));
        written_.push_back("maps.tpk");
        game_->Map()->LoadMap(kField, false);
        game_->MakeSpellsAndPotions();
        bran_ = NewCharacter(kBran);
        bran_->set_party_flag(true);
        bran_->set_player_flag(true);
        bran_->BeamToMap(kField, 1, 1);
        bran_->set_recovery(0);
        bran_->SetWord(kCharMaxExhaustion, 10);
        for (int32_t id : {kLight, kBolt, kFireball, kIdentify}) bran_->LearnSpell(id);
        mira_ = NewCharacter(kMira);
        mira_->BeamToMap(kField, 3, 1);
        Label(bran_, "Bran");
        Label(mira_, "Mira");
        RandomSource::Replace([] { return 0; });
        Messages();
    }
    void TearDown() override {
        RandomSource::Replace(nullptr);
        MagicWorldTest::TearDown();
    }
    Spell* SpellAt(SpellId id) { return Items().Spells().At(id); }
    // What the cast command of a quick slot schedules.
    void OrderCast(SpellId id, Character* at, int32_t x = 0, int32_t y = 0) {
        ActionTarget target;
        target.spell = SpellAt(id);
        target.character = at;
        target.x = x;
        target.y = y;
        bran_->ScheduleAction(ScheduledKind::kCast, target);
    }
    // Thinks, each with its recovery over, until the queue is empty (at
    // most `limit`); answers how many it took.
    int ThinkUntilDone(int limit = 40) {
        int thinks = 0;
        while (!bran_->scheduled_actions().empty() && thinks < limit) {
            bran_->set_recovery(0);
            bran_->PerformScheduledActions();
            ++thinks;
        }
        return thinks;
    }

    Character* bran_ = nullptr;
    Character* mira_ = nullptr;
};

TEST_F(CastTest, OnCastGetsTheArgumentsOfItsTargetKind) {
    Object* scroll = NewObject(0);
    Label(scroll, "scroll");
    struct Case {
        SpellId spell;
        ActionTarget target;
        const char* arguments;
    };
    ActionTarget none, at_mira, at_square, at_scroll;
    at_mira.character = mira_;
    at_square.x = 4;
    at_square.y = 2;
    at_scroll.object = scroll;
    const Case cases[] = {
        {kLight, none, "Bran"},
        {kBolt, at_mira, "Bran,Mira"},
        {kFireball, at_square, "Bran,4,2"},
        {kIdentify, at_scroll, "Bran,scroll"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        bran_->set_recovery(0);
        EXPECT_EQ(bran_->PerformCast(SpellAt(c.spell), c.target), kActionDone);
        EXPECT_EQ(Global("cast_args"), c.arguments);
    }
}

// A cast costs recovery time only: the caster tires no more, however many
// spells of whatever effort it casts.
TEST_F(CastTest, ACastCostsItsTimeAloneAndNamesTheSpell) {
    ActionTarget at_mira;
    at_mira.character = mira_;
    bran_->SetWord(kCharExhaustion, 9);
    for (int cast = 0; cast < 3; ++cast) {
        bran_->set_recovery(0);
        EXPECT_EQ(bran_->PerformCast(SpellAt(kBolt), at_mira), kActionDone);
        EXPECT_EQ(Messages(), std::vector<std::string>{"Bran casts Fire bolt"});
        EXPECT_EQ(bran_->Word(kCharExhaustion), 9);
        EXPECT_EQ(bran_->recovery(), -(20 * bran_->speed() / 256));
        EXPECT_LT(bran_->recovery(), 0);
    }
    EXPECT_EQ(Global("casts"), "3");
}

// Light has no recovery cost: it is cast while the caster recovers, and a
// spell with a cost is not.
TEST_F(CastTest, WhileRecoveringOnlyASpellWithoutCostIsCast) {
    ActionTarget none, at_mira;
    at_mira.character = mira_;
    bran_->set_recovery(-12);
    EXPECT_EQ(bran_->PerformCast(SpellAt(kBolt), at_mira), kNotReady);
    EXPECT_EQ(Global("casts"), "");
    EXPECT_EQ(bran_->PerformCast(SpellAt(kLight), none), kActionDone);
    EXPECT_EQ(Global("casts"), "1");
}

TEST_F(CastTest, ASpellNotKnownIsRefused) {
    EXPECT_EQ(bran_->PerformCast(SpellAt(kUnknown), ActionTarget{}), kSpellNotKnown);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Bran does not know this spell"});
    EXPECT_EQ(Global("casts"), "");
}

// A cast ordered as a quick slot orders it: at a character, at a square,
// near or far, by a fresh caster or a worn-out one.
TEST_F(CastTest, AScheduledCastWalksIntoRangeThenCasts) {
    struct Case {
        const char* what;
        SpellId spell;
        int32_t mira_x;  // Mira stands at (mira_x, 1)
        int32_t square_x;  // the square aimed at, (square_x, 8)
        int32_t exhaustion;
        bool casts;
        bool walks;
        const char* message;
    };
    const Case cases[] = {
        {"a bolt in range", kBolt, 3, 0, 0, true, false, "Bran casts Fire bolt"},
        {"a bolt out of range", kBolt, 12, 0, 0, true, true, "Bran casts Fire bolt"},
        {"a fireball out of range", kFireball, 3, 9, 0, true, true, "Bran casts Fireball"},
        {"a bolt by a worn-out caster", kBolt, 12, 0, 10, true, true, "Bran casts Fire bolt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bran_->BeamToMap(kField, 1, 1);
        mira_->BeamToMap(kField, c.mira_x, 1);
        bran_->SetWord(kCharExhaustion, c.exhaustion);
        Run("casts = nil");
        Messages();
        OrderCast(c.spell, mira_, c.square_x, 8);
        ThinkUntilDone();
        EXPECT_TRUE(bran_->scheduled_actions().empty());
        EXPECT_EQ(Global("casts"), c.casts ? "1" : "");
        const std::vector<std::string> messages = Messages();
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.back(), c.message);
        const bool moved = bran_->position().x != 1 || bran_->position().y != 1;
        EXPECT_EQ(moved, c.walks);
        if (!c.casts) continue;
        const int32_t x = c.spell == kBolt ? c.mira_x : c.square_x, y = c.spell == kBolt ? 1 : 8;
        const int32_t squares = RangeDistance(int64_t{x} - bran_->position().x, int64_t{y} - bran_->position().y);
        EXPECT_GE(squares, 1);
        EXPECT_LE(squares, SpellAt(c.spell)->range());
    }
}

TEST_F(CastTest, AScheduledCastWithoutAWayIsCancelled) {
    // Mira on another map: no way to her, and the bolt is not cast.
    mira_->BeamToMap(FourCharacterId("WOOD"), 3, 1);
    OrderCast(kBolt, mira_);
    ThinkUntilDone();
    EXPECT_TRUE(bran_->scheduled_actions().empty());
    EXPECT_EQ(Global("casts"), "");
}

}  // namespace
