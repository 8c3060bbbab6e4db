// Potions and spells: one of each per database record for a new game, their
// fields in each record's order, damaged databases, and the saved game.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/itemmngr.h"
#include "items/potion.h"
#include "items/spell.h"
#include "magic_records.h"
#include "support/wholefile.h"
#include "writers/gamerecords.h"

namespace {

using magic_records::PotionOf;
using magic_records::SpellOf;

// Adds nothing to the magic_records fixture. The tests use its database writers, its game_ and the
// directory_ its files go to.
class SpellTest : public magic_records::MagicWorldTest {};

TEST_F(SpellTest, ANewGameHoldsOneOfEachRecordAndAnEightByteIndexHoldsNone) {
    WriteSpells({SpellOf("Light", kSpellNoTarget), SpellOf("Fire bolt", kSpellCharacterTarget, 8)});
    // An empty potion list is still written, giving a database with no records and a potion count
    // of 0.
    WritePotions({});
    game_->MakeSpellsAndPotions();
    ASSERT_EQ(Items().Spells().Count(), 2);
    EXPECT_EQ(Items().Potions().Count(), 0);
    // The second record is At(1), and it carries id 1.
    const Spell* bolt = Items().Spells().At(1);
    EXPECT_EQ(bolt->id(), 1);
    EXPECT_EQ(bolt->GetName(), "Fire bolt");
    EXPECT_EQ(bolt->target_kind(), kSpellCharacterTarget);
    EXPECT_EQ(bolt->range(), 8);
    EXPECT_EQ(bolt->icon_index(), 1);
    // The description is returned with its terminating NUL included.
    const std::vector<uint8_t> description = bolt->LoadScriptRecord();
    EXPECT_EQ(std::string(description.begin(), description.end()), std::string("Fire bolt described") + '\0');
}

TEST_F(SpellTest, APotionsFieldsAndDescriptionComeFromItsOneDataFile) {
    WritePotions({PotionOf("healing", 7), PotionOf("strength", 8)});
    game_->MakeSpellsAndPotions();
    ASSERT_EQ(Items().Potions().Count(), 2);
    // Potions keep their record order, so At(1) is the second one written.
    const Potion* strength = Items().Potions().At(1);
    EXPECT_EQ(strength->GetName(), "strength");
    EXPECT_EQ(Items().Potions().At(0)->GetName(), "healing");
    const std::vector<uint8_t> description = strength->LoadScriptRecord();
    EXPECT_EQ(std::string(description.begin(), description.end()), std::string("strength described") + '\0');
    // Ingredient 3 is bit 3: a mask of 8 has it, one of 7 has not.
    EXPECT_TRUE(strength->UsesIngredient(3));
    EXPECT_FALSE(Items().Potions().At(0)->UsesIngredient(3));
    EXPECT_TRUE(Items().Potions().At(0)->UsesIngredient(2));
    // Neither potion reports ingredient 32 as used.
    EXPECT_FALSE(strength->UsesIngredient(32));
}

// With neither database written, making spells and potions ends with both lists empty rather than
// failing.
TEST_F(SpellTest, DataWithoutTheDatabasesHasNoSpellsOrPotions) {
    game_->MakeSpellsAndPotions();
    EXPECT_EQ(Items().Spells().Count(), 0);
    EXPECT_EQ(Items().Potions().Count(), 0);
}

// Each damage ends the game's making with one message naming the file.
TEST_F(SpellTest, DamagedSpellDatabasesAreFatalNamingTheFile) {
    // The message is the pattern EXPECT_EXIT matches against the output of the dying child.
    struct Case {
        const char* what;
        std::vector<uint8_t> record;
        std::vector<uint8_t> description;
        const char* message;
    };
    // Each bad record changes one field of an otherwise good record: target kind 4, picture 999 or
    // script chunk 77. Each message names that field's value.
    SpellRecord bad_kind = SpellOf("Odd", 4);
    SpellRecord no_picture = SpellOf("Dim", 0);
    no_picture.icon = 999;
    SpellRecord no_chunk = SpellOf("Lost", 0);
    no_chunk.script.chunk = 77;
    std::vector<uint8_t> cut = SpellRecordBytes(SpellOf("Cut", 0));
    // Dropping the record's last two bytes makes the read itself fail. The message pattern allows
    // any number in the parentheses after "src/spell".
    cut.resize(cut.size() - 2);
    const Case cases[] = {
        {"a record cut short", cut, TextBytes("x"), "src/spell \\([0-9]+\\): Error reading file: spells.dat"},
        {"a fifth target kind", SpellRecordBytes(bad_kind), TextBytes("x"), "spells.dat, record 0: no target kind 4"},
        {"a picture the archive lacks", SpellRecordBytes(no_picture), TextBytes("x"), "spells.dat, record 0: its picture 999 does not exist"},
        {"a chunk the scripts lack", SpellRecordBytes(no_chunk), TextBytes("x"), "spells.dat, record 0: its script chunk 77 does not exist"},
        {"a description without its NUL", SpellRecordBytes(SpellOf("Ok", 0)), {'x'}, "spellsa.dat, record 0"},
    };
    // Every case rewrites the one-record spells database. EXPECT_EXIT runs the making in a child,
    // so one case's death leaves game_ intact for the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordDatabaseWriter writer;
        ASSERT_TRUE(writer.Add(c.record, c.description));
        // The description case's message names spellsa.dat, so descriptions are read from a file
        // apart from spells.dat.
        Write(writer, "spells");
        EXPECT_EXIT(game_->MakeSpellsAndPotions(), ::testing::ExitedWithCode(1), c.message);
    }
}

TEST_F(SpellTest, AnIndexThatDoesNotEndItsDataFileIsFatal) {
    WriteSpells({SpellOf("Light", 0), SpellOf("Spark", 0)});
    // The index loses its last record's entry: whole entries, but the data
    // file goes on past the new end.
    std::vector<uint8_t> index;
    // The index is read whole, then shortened in place on disk.
    ASSERT_EQ(ReadWholeFile((directory_ + "spells.idx").c_str(), &index), WholeFile::kRead);
    // Eight bytes is one whole entry. Dropping it leaves a valid index whose records stop short of
    // the data file's end.
    index.resize(index.size() - 8);
    ASSERT_TRUE(WriteWholeFile((directory_ + "spells.idx").c_str(), index));
    EXPECT_EXIT(game_->MakeSpellsAndPotions(), ::testing::ExitedWithCode(1), "Error reading file: spells.idx: its records end at");
    // Three more bytes leave a partial entry. Only the file name is required in this message,
    // since the failure comes from the index itself.
    index.resize(index.size() - 3);
    ASSERT_TRUE(WriteWholeFile((directory_ + "spells.idx").c_str(), index));
    EXPECT_EXIT(game_->MakeSpellsAndPotions(), ::testing::ExitedWithCode(1), "Error reading file: spells.idx");
}

TEST_F(SpellTest, SpellsAndPotionsLoadAsSavedWithTheirClassBeforeTheirScriptsData) {
    WriteSpells({SpellOf("Light", 0), SpellOf("Fireball", kSpellSquareTarget, 6, 30, 4)});
    WritePotions({PotionOf("healing", 3)});
    // The script data a spell saves is read back by its class's "onload".
    world_fakes::Chunks()[21] = std::string(magic_records::kMagicChunk) + R"(
        local plain = Caster
        function Caster(self)
            plain(self)
            self.onsave = function(self, stream) end
            self.onload = function(self, stream) loaded_with_class = (loaded_with_class or 0) + 1 end
        end)";
    game_->MakeSpellsAndPotions();
    // Save returns the bytes, and Load reads them back into the same item manager.
    const std::vector<uint8_t> saved = Save(Items());
    ASSERT_TRUE(Load(Items(), saved));
    ASSERT_EQ(Items().Spells().Count(), 2);
    const Spell* fireball = Items().Spells().At(1);
    EXPECT_EQ(fireball->GetName(), "Fireball");
    EXPECT_EQ(fireball->effort(), 4);
    EXPECT_EQ(fireball->time(), 30);
    EXPECT_EQ(fireball->range(), 6);
    EXPECT_TRUE(fireball->HasTrigger(kSpellOnCast));
    EXPECT_EQ(Items().Potions().At(0)->GetName(), "healing");
    EXPECT_TRUE(Items().Potions().At(0)->HasTrigger(kPotionOnGulp));
    // The global comes back as text, so the count is compared as "2".
    EXPECT_EQ(Global("loaded_with_class"), "2");
    // Saving again after the load gives the same bytes, so the load restored everything the save
    // wrote.
    EXPECT_EQ(Save(Items()), saved);
}

TEST_F(SpellTest, ASavedSpellOfARecordTheDatabaseLacksFailsTheLoad) {
    WriteSpells({SpellOf("Light", 0), SpellOf("Spark", 0)});
    game_->MakeSpellsAndPotions();
    const std::vector<uint8_t> saved = Save(Items());
    // The database is rewritten with a single record after saving, so the saved second spell names
    // a record that no longer exists.
    WriteSpells({SpellOf("Light", 0)});
    EXPECT_FALSE(Load(Items(), saved));
}

}  // namespace
