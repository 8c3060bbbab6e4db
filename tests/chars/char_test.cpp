/*
 * Exercises character creation from the character database that WorldTest writes: dice rolls for
 * statistics and skills, starting inventories, coins and spells. The random draws are either
 * scripted in order through ScriptedDraws or seeded through RandomSource. CharacterTest writes
 * four object templates in SetUp, and each test writes its own character records before
 * NewCharacter builds one by its index. Later tests cover names, statistic bonuses, equipped
 * bonuses, positions, sprite reference counts, hooks taken from a Lua class function, stop
 * watches, table handles, and the fatal exits for damaged records and oversized starting counts.
 */
#include "chars/char.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "harness/scripteddraws.h"
#include "world/isosprit.h"
#include "world/objectargs.h"
#include "world/sprmngr.h"
#include "support/random.h"
#include "world/swatch.h"
#include "world/calendar.h"
#include "world_records.h"

namespace {

using world_records::Person;
using world_records::Template;

// Template ids in the order SetUp passes the four templates to WriteObjects.
enum TemplateId : int32_t { kSword, kRing, kArrows, kTorch };
// The second money template; the purse tests expect rolled coins to land on it.
constexpr int32_t kSilver = kFirstMoneyTemplate + 1;

// A coin entry, kind 1, whose dice roll the number of coins.
InventoryEntry Coins(int32_t chance, DiceRecord dice) {
    InventoryEntry entry;
    entry.chance = chance;
    entry.kind = 1;
    entry.coins = dice;
    return entry;
}

// An object entry: mode 0 gives every choice and kInventoryPickOne gives one of them, as
// InventoryModesCoinsAndSpells shows. Each choice pairs count dice with a template.
InventoryEntry Objects(int32_t chance, int32_t mode, std::vector<InventoryChoice> choices) {
    InventoryEntry entry;
    entry.chance = chance;
    entry.kind = kInventoryObjects;
    entry.mode = mode;
    entry.choices = std::move(choices);
    return entry;
}

class CharacterTest : public world_records::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // The ring is auto-equipped, adds 5 to statistic 0 and adds 3 hit points; the bonus test
        // depends on these values.
        ObjectRecord ring = Template(13, "ring");
        ring.fixed[kObjFlags] = kObjEquippable | kObjAutoEquip;
        ring.fixed[kObjStatBonus0] = 5;
        ring.fixed[kObjHitPointBonus] = 3;
        ObjectRecord arrows = Template(17, "arrow");
        arrows.fixed[kObjFlags] = kObjStackable;
        ObjectRecord torch = Template(15, "torch", "es");
        torch.fixed[kObjFlags] = kObjEquippable | kObjBurns | kObjStackable;
        WriteObjects({Template(0, "sword"), ring, arrows, torch});
    }

    // The quantity of the carried stack of a template, 0 for none.
    static int32_t Carried(const Character* character, int32_t template_id) {
        // Sums the quantities of every carried object of the template, so two stacks would both
        // count.
        int32_t total = 0;
        for (const Object* object : character->carried())
            if (object->template_id() == template_id) total += object->quantity();
        return total;
    }
};

TEST_F(CharacterTest, SeededCreationStaysWithinTheDice) {
    CharacterRecord record = Person("Bran");
    // 3d6+40 spans 43 to 58 and 2d10-2 spans 0 to 18, which are the bounds checked below.
    for (DiceRecord& stat : record.stats) stat = {3, 6, 40};
    for (DiceRecord& skill : record.skills) skill = {2, 10, -2};
    WriteCharacters({record});
    std::vector<std::vector<int32_t>> seen;
    // Each seed's full list of rolls is kept so that seed 1 can be replayed and compared
    // afterwards.
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        RandomSource::Seed(seed);
        const Character* bran = NewCharacter(0);
        std::vector<int32_t> rolled;
        for (int32_t i = 0; i < kCharStatCount; ++i) {
            EXPECT_GE(bran->stat(i), 43);
            EXPECT_LE(bran->stat(i), 58);
            rolled.push_back(bran->stat(i));
        }
        for (int32_t i = 0; i < kCharSkillCount; ++i) {
            EXPECT_GE(bran->skill(i), 0);
            EXPECT_LE(bran->skill(i), 18);
            rolled.push_back(bran->skill(i));
        }
        seen.push_back(rolled);
    }
    // The same seed rolls the same character; the seeds do not all agree.
    RandomSource::Seed(1);
    const Character* again = NewCharacter(0);
    EXPECT_EQ(again->stat(0), seen[0][0]);
    EXPECT_EQ(again->skill(23), seen[0].back());
    // Not all forty roll lists equal the first one, so the seed does change the outcome.
    EXPECT_NE(std::count(seen.begin(), seen.end(), seen[0]), static_cast<long>(seen.size()));
}

// The draws in order: six statistics, the skills with dice, then per
// inventory entry its chance, its pick and its counts, per spell entry its
// chance and its pick.
TEST_F(CharacterTest, RollsDrawInTheRecordsOrder) {
    CharacterRecord record = Person("Bran");
    for (DiceRecord& stat : record.stats) stat = {1, 6, 10};
    record.skills[1] = {1, 100, 0};
    record.inventory = {Objects(49, kInventoryPickOne, {{{0, 0, 1}, kSword}, {{1, 3, 0}, kArrows}}),
                        Coins(99, {1, 4, 0})};
    record.spells = {{99, {5, 6, 7}}};
    WriteCharacters({record});
    // Fourteen draws: six statistics (draws 0 to 5, each rolling draw + 1 over the base 10), skill
    // 1 (41 gives 42), the object entry's chance (49 + 1 + 50 = 100 passes), its pick 7, the
    // arrows' count 2, the coins' chance 0 and count 3, and the spell's chance 0 and pick 1.
    // Skills without dice and the unpicked sword take no draw.
    harness::ScriptedDraws draws({0, 1, 2, 3, 4, 5, 41, 50, 7, 2, 0, 3, 0, 1});
    const Character* bran = NewCharacter(0);
    EXPECT_EQ(draws.taken(), 14u);
    for (int32_t i = 0; i < kCharStatCount; ++i) EXPECT_EQ(bran->stat(i), 11 + i);
    EXPECT_EQ(bran->skill(1), 42);
    EXPECT_EQ(bran->skill(0), 0);
    EXPECT_EQ(Carried(bran, kArrows), 1 + 2);           // pick 7 % 2 = 1: 1d3 arrows, drawn 2
    EXPECT_EQ(Carried(bran, kSilver), 1 + 3);  // 1d4 coins, drawn 3
    EXPECT_EQ(bran->known_spells(), std::vector<int32_t>{6});  // 1d3, drawn 1
}

// An entry applies with a chance of (chance + 1) percent: chance + 1 + the
// draw modulo 100 must pass 99.
TEST_F(CharacterTest, EntryChances) {
    struct Case {
        int32_t chance;
        int32_t draw;
        bool applies;
    };
    // Worked cases: chance 49 with draw 50 reaches 100 and passes, while draw 49 reaches 99 and
    // fails. Draw 149 acts as 49 because only the draw is reduced modulo 100. Chance -1 reaches at
    // most 0 + 99 = 99, so it never passes.
    const Case cases[] = {
        {99, 0, true},    {99, 99, true},  {-1, 99, false}, {-1, 0, false},   {0, 99, true},
        {0, 98, false},   {49, 50, true},  {49, 49, false}, {49, 149, false}, {200, 0, true},
        {std::numeric_limits<int32_t>::max(), 0, true},     {std::numeric_limits<int32_t>::min(), 99, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.chance << " drawing " << c.draw);
        CharacterRecord record = Person("Bran");
        // Dice {0,0,5} give exactly 5 without a count draw, so the scripted draws are the coin
        // chance, the spell chance and the pick of the only spell.
        record.inventory = {Coins(c.chance, {0, 0, 5})};
        record.spells = {{c.chance, {4}}};
        WriteCharacters({record});
        harness::ScriptedDraws draws({c.draw, c.draw, 0});
        const Character* bran = NewCharacter(0);
        EXPECT_EQ(Carried(bran, kSilver), c.applies ? 5 : 0);
        EXPECT_EQ(bran->IsSpellKnown(4), c.applies);
        // Removes this case's character before the record is rewritten for the next case.
        Items().Delete(const_cast<Character*>(bran));
    }
}

TEST_F(CharacterTest, InventoryModesCoinsAndSpells) {
    CharacterRecord record = Person("Bran");
    record.inventory = {
        Objects(99, 0, {{{0, 0, 1}, kSword}, {{0, 0, 4}, kArrows}, {{0, 0, 0}, kTorch}}),  // all of them
        Objects(99, kInventoryPickOne, {}),  // nothing to pick
        Objects(99, kInventoryPickOne, {{{0, 0, 2}, kArrows}}),
        Coins(99, {0, 0, 7}),
        Coins(99, {0, 0, 5}),
        Coins(99, {0, 0, -3}),
    };
    // The empty spell entry learns nothing, chance -1 never applies, and the second 9 is already
    // known, so only 9 remains.
    record.spells = {{99, {}}, {99, {9}}, {-1, {10}}, {99, {9}}};
    WriteCharacters({record});
    const Character* bran = NewCharacter(0);
    // Three objects: the torch's count of 0 makes none, the empty pick makes none, and the
    // negative purse adds nothing, so the coins come to 7 + 5 = 12.
    ASSERT_EQ(bran->carried().size(), 3u);
    EXPECT_EQ(bran->carried()[0]->template_id(), kSword);
    EXPECT_EQ(bran->carried()[1]->GetName(), "6 arrows");  // the two entries stack
    // The purses are silver: twelve copper a coin.
    EXPECT_EQ(bran->carried()[2]->GetName(), "12 silver coins");
    EXPECT_EQ(bran->carried()[2]->Word(kObjValue), 12);
    // The 12 coins at a value word of 12 each give 12 × 12 = 144.
    EXPECT_EQ(bran->GetMoney(-1), 12 * 12);
    for (const Object* object : bran->carried()) EXPECT_EQ(object->owner(), bran);
    // The live object count matches the carried ones, so the entries that gave nothing left no
    // objects behind.
    EXPECT_EQ(Items().Objects().Count(), 3);
    EXPECT_EQ(bran->known_spells(), std::vector<int32_t>{9});
}

TEST_F(CharacterTest, MoneyOfEveryDenominationStacksOnItsOwnTemplate) {
    WriteCharacters({Person("Bran")});
    Character* bran = NewCharacter(0);
    bran->AddMoney(2, 3);
    bran->AddMoney(0, 10);
    bran->AddMoney(2, 1);
    bran->AddMoney(1, 0);   // nothing
    bran->AddMoney(3, 10);  // no such coin
    bran->AddMoney(-1, 10);
    // Two stacks remain, in the order first added: denomination 2 with 3 + 1 = 4 coins and
    // denomination 0 with 10. A zero count adds nothing, and so do denominations 3 and -1.
    ASSERT_EQ(bran->carried().size(), 2u);
    EXPECT_EQ(bran->carried()[0]->template_id(), kFirstMoneyTemplate + 2);
    EXPECT_EQ(bran->carried()[0]->quantity(), 4);
    // A denomination-2 coin's value word is 144, twelve times the silver coin's 12.
    EXPECT_EQ(bran->carried()[0]->Word(kObjValue), 144);
    EXPECT_EQ(bran->carried()[1]->quantity(), 10);
}

// Learning or forgetting a spell is a change the quick slots redraw for;
// learning a known one or forgetting an unknown one changes nothing.
TEST_F(CharacterTest, Spells) {
    WriteCharacters({Person("Bran")});
    Character* bran = NewCharacter(0);
    const int32_t before = bran->change_counter();
    // The repeated 4 is not added again and is not counted as a change, so four learnings raise
    // the counter by 4.
    for (int32_t id : {4, 7, 4, 9, 2}) bran->LearnSpell(id);
    EXPECT_EQ(bran->known_spells(), (std::vector<int32_t>{4, 7, 9, 2}));
    EXPECT_EQ(bran->change_counter(), before + 4);
    bran->ForgetSpell(7);
    // Forgetting the unknown 3 leaves the counter alone, and forgetting 7 keeps the order of the
    // rest.
    bran->ForgetSpell(3);
    EXPECT_EQ(bran->known_spells(), (std::vector<int32_t>{4, 9, 2}));
    EXPECT_EQ(bran->change_counter(), before + 5);
    EXPECT_TRUE(bran->IsSpellKnown(9));
    EXPECT_FALSE(bran->IsSpellKnown(7));
}

TEST_F(CharacterTest, NamesForOneAndForMany) {
    struct Case {
        RecordNames names;
        int32_t count;
        const char* expected;
    };
    // For a count of one the name is article, stem and singular ending. For any other count, 0
    // included, it is the count, a space, the stem and the plural ending, so an empty plural
    // ending leaves the bare stem, as in "3 Hal".
    const Case cases[] = {
        {{"wol", "f", "ves", "a ", "it"}, 1, "a wolf"},
        {{"wol", "f", "ves", "a ", "it"}, 2, "2 wolves"},
        {{"Bran", "", "", "", "he"}, 1, "Bran"},
        {{"Hal", " the farmer", "", "", "he"}, 1, "Hal the farmer"},
        {{"Hal", " the farmer", "", "", "he"}, 3, "3 Hal"},
        {{"guard", "", "s", "", "he"}, 0, "0 guards"},
    };
    for (const Case& c : cases) {
        CharacterRecord record = Person("x");
        record.names = c.names;
        WriteCharacters({record});
        const Character* character = NewCharacter(0);
        EXPECT_EQ(character->FormatCountedName(c.count), c.expected);
        EXPECT_EQ(character->name_length(), static_cast<int32_t>(character->GetName().size()));
        EXPECT_EQ(character->gender(), c.names.gender);
    }
}

TEST(StatBonusTest, FirstRowAtOrBelowTheValue) {
    // Between listed points the bonus keeps the row at or below the value: 3 gives -9 like 2, 69
    // gives 0 like 31, and every value from 102 up gives 14.
    const std::pair<int32_t, int32_t> cases[] = {
        {-5, -10}, {0, -10}, {1, -10}, {2, -9}, {3, -9},  {10, -5}, {11, -4}, {30, -1}, {31, 0},  {69, 0},
        {70, 1},   {89, 4},  {90, 5},  {99, 9}, {100, 10}, {101, 12}, {102, 14}, {500, 14},
    };
    for (const auto& [value, bonus] : cases) EXPECT_EQ(StatBonusOf(value), bonus) << value;
}

TEST_F(CharacterTest, StatisticsAndHitPointsCountEquippedBonuses) {
    WriteCharacters({Person("Bran")});
    Character* bran = NewCharacter(0);
    EXPECT_EQ(bran->GetStat(0), 50);
    EXPECT_EQ(bran->GetStatBonus(0), 0);
    bran->AddToInventory(NewObject(kRing), -1, true);  // equipped when added
    // The sword template has no equippable flag, so it stays unequipped even though equipping was
    // asked for.
    bran->AddToInventory(NewObject(kSword), -1, true);
    EXPECT_TRUE(bran->equipped(0));
    EXPECT_FALSE(bran->equipped(1));
    EXPECT_EQ(bran->GetStat(0), 55);
    EXPECT_EQ(bran->GetStat(1), 50);
    // Both hit point values include the ring's 3 bonus hit points.
    EXPECT_EQ(bran->GetHP(), 23);
    EXPECT_EQ(bran->GetMaxHP(), 23);
    EXPECT_EQ(bran->GetStat(6), 1);
    Object* cursed = NewObject(kRing);
    cursed->SetWord(kObjStatBonus0, -500);
    bran->AddToInventory(cursed, -1, false);
    // The third argument is false, yet the -500 still counts because the ring auto-equips. The
    // statistic 50 + 5 - 500 is floored at 1, and 1 gives the bonus -10 from the table above.
    EXPECT_EQ(bran->GetStat(0), 1);
    EXPECT_EQ(bran->GetStatBonus(0), -10);
    // Neither ring takes a hand, and the sword was never equipped.
    EXPECT_EQ(bran->hands_in_use(), 0);
}

TEST_F(CharacterTest, CarriedObjectsMoveWithTheCharacter) {
    WriteCharacters({Person("Bran")});
    Character* bran = NewCharacter(0);
    bran->AddToInventory(NewObject(kSword), -1, true);
    bran->AddToInventory(NewObject(kArrows), -1, true);
    bran->SetMap(0x54574E31);
    bran->SetSquare(12, -3);
    EXPECT_EQ(bran->position().map, 0x54574E31u);
    EXPECT_EQ(bran->position().x, 12);
    // Each carried object takes the character's map and square, including the negative y.
    for (const Object* object : bran->carried()) {
        EXPECT_EQ(object->position().map, 0x54574E31u);
        EXPECT_EQ(object->position().x, 12);
        EXPECT_EQ(object->position().y, -3);
    }
}

// The fixed words the map view reads: sight radius, light flag, distortion.
TEST_F(CharacterTest, FieldsForTheMapViewComeFromTheRecord) {
    CharacterRecord record = Person("wolf");
    record.fixed[kCharSightRadius] = 10;
    record.fixed[kCharLightFlag] = 1;
    record.fixed[kCharDistortion] = 4;
    record.fixed[kCharSpriteKind] = 2;
    WriteCharacters({record, Person("Bran")});
    Character* wolf = NewCharacter(0);
    EXPECT_EQ(wolf->sight_radius(), 10);
    EXPECT_TRUE(wolf->light_flag());
    EXPECT_EQ(wolf->distortion(), 4);
    EXPECT_EQ(wolf->GetSprite(), CharSprites().Get(2));
    EXPECT_NE(wolf->GetSprite(), nullptr);
    // Only the wolf holds picture 2 at this point.
    EXPECT_EQ(CharSprites().GetRefCount(2), 1);
    EXPECT_EQ(ObjectSprites().GetRefCount(0), 1);  // the icon every character holds
    EXPECT_FALSE(NewCharacter(1)->light_flag());
    Items().Delete(wolf);
    EXPECT_EQ(CharSprites().GetRefCount(2), 0);
    // Picture 2 drops to 0 when the wolf is deleted, but the icon stays at 1 because Bran, made
    // just before, holds it.
    EXPECT_EQ(ObjectSprites().GetRefCount(0), 1);
}

TEST_F(CharacterTest, HookBitsComeFromTheClassFunction) {
    world_fakes::Chunks()[20] = R"(
        runs = (runs or 0) + 1
        created = 0
        function Wolf(self)
            self.think = function(self) return 1 end
            self.ondeath = function(self) return 5 end
            self.ongiven = function(self, giver, object) return 0 end
            self.onenterscope = function(self, id, mover) end
            self.onunequip = function(self, object) return 1 end
            self.oncreate = function(self) created = created + 1 end
        end)";
    CharacterRecord wolf = Person("wolf");
    wolf.script = {20, "Wolf"};
    WriteCharacters({wolf, Person("Bran")});
    // Five of the class's functions each set one hook bit. Oncreate sets none of them, and the
    // mask keeps only the hook bits.
    constexpr uint32_t kAllHooks = 0xFFFFF;
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(NewCharacter(0)->trigger_bits() & kAllHooks,
                  kCharThink | kCharOnDeath | kCharOnGiven | kCharOnEnterScope | kCharOnUnequip);
    // Bran has no script and so no hook bits.
    EXPECT_EQ(NewCharacter(1)->trigger_bits() & kAllHooks, 0u);
    // The chunk ran once for both wolves, while oncreate ran once for each wolf.
    Run("assert(runs == 1 and created == 2)");
}

TEST_F(CharacterTest, SayHearsPlainLowerCaseText) {
    world_fakes::Chunks()[20] = R"(
        function Listener(self)
            self.say = function(self, other, text) heard = text; speaker = other end
        end)";
    CharacterRecord listener = Person("listener");
    listener.script = {20, "Listener"};
    WriteCharacters({listener, Person("Bran")});
    Character* ear = NewCharacter(0);
    Character* bran = NewCharacter(1);
    // The listener's say hook receives the text in lower case, with its punctuation kept.
    ear->Say(bran, "Hello THERE, Friend!");
    Run("assert(heard == 'hello there, friend!', heard)");
    bran->PushTable(L());
    lua_getglobal(L(), "speaker");
    // The speaker argument must be the very table bran pushes, compared by raw identity.
    EXPECT_TRUE(lua_rawequal(L(), -1, -2));
    lua_pop(L(), 2);
    bran->Say(ear, "Nobody listens");  // no hook: nothing happens
}

// Only an active character hears its stop watches; a deleted one's watches
// go unheard.
TEST_F(CharacterTest, StopWatchesTellTheActiveCharacter) {
    world_fakes::Chunks()[20] = R"(
        function Guard(self)
            self.onevent = function(self, id) heard = (heard or "") .. id end
            self.onactivate = function(self) activations = (activations or 0) + 1 end
        end)";
    CharacterRecord guard = Person("guard");
    guard.script = {20, "Guard"};
    WriteCharacters({guard});
    Character* sentry = NewCharacter(0);
    // Adds a stop watch tagged with the id, starting at the current elapsed round and owned by the
    // given character.
    const auto watch = [this](Character* owner, const char (&id)[5]) {
        auto record = std::make_unique<StopWatch>();
        record->Init(MakeTag(id), static_cast<uint32_t>(game_->GetCalendar()->GetElapsedRounds()), owner);
        game_->Watches()->Add(std::move(record));
    };
    EXPECT_FALSE(sentry->IsActive());
    watch(sentry, "LOST");
    // LOST comes due while the sentry is inactive, so it is never heard; only BELL is heard.
    game_->Tick();
    sentry->CallOnActivate();
    EXPECT_TRUE(sentry->IsActive());
    watch(sentry, "BELL");
    game_->Tick();
    Run("assert(heard == 'BELL' and activations == 1, heard)");
    sentry->CallOnDeactivate();
    EXPECT_FALSE(sentry->IsActive());
    sentry->CallOnActivate();
    watch(sentry, "GONE");
    // The sentry is deleted before its GONE watch comes due, so heard stays "BELL".
    Items().Delete(sentry);
    game_->Tick();
    Run("assert(heard == 'BELL')");
}

// Scripts hand characters and objects to the engine as their tables: the
// kind is checked, and a deleted one's table leads nowhere.
TEST_F(CharacterTest, TablesLeadBackToTheirCharactersAndObjects) {
    WriteCharacters({Person("Bran")});
    // CharName accepts only a table that leads to a live Character and errors otherwise.
    lua_register(L(), "CharName", [](lua_State* L) {
        lua_pushstring(L, ArgObject<Character>(L, 1)->GetName().c_str());
        return 1;
    });
    Character* bran = NewCharacter(0);
    Object* sword = NewObject(kSword);
    bran->PushTable(L());
    lua_setglobal(L(), "bran");
    sword->PushTable(L());
    lua_setglobal(L(), "sword");
    Run("assert(CharName(bran) == 'Bran')");
    std::string error;
    EXPECT_FALSE(RunScriptText(L(), "CharName(sword)", "=test", &error));
    // A table that leads to an object of the wrong class is refused with this message.
    EXPECT_NE(error.find("wrong kind of engine object"), std::string::npos) << error;
    Items().Delete(bran);
    EXPECT_FALSE(RunScriptText(L(), "CharName(bran)", "=test", &error));
    // The deleted character's table is still set in the global, but it now leads nowhere.
    EXPECT_NE(error.find("no longer exists"), std::string::npos) << error;
}

TEST_F(CharacterTest, BlankCharacterForLoading) {
    // A character built without a database record, as loading needs: index -1, the player flag
    // set, recovery -1 and no sprite.
    Character blank(L(), Items());
    EXPECT_EQ(blank.database_index(), -1);
    EXPECT_TRUE(blank.player_flag());
    EXPECT_EQ(blank.CharacterFlags(), kWorldPlayerFlag);
    EXPECT_EQ(blank.recovery(), -1);
    EXPECT_EQ(blank.GetSprite(), nullptr);
}

// A record that ends inside its fields is the fatal error of its file, not a
// read past its end.
TEST_F(CharacterTest, TruncatedRecordIsFatal) {
    CharacterRecord record = Person("Bran");
    record.inventory = {Coins(99, {1, 6, 0})};
    std::vector<uint8_t> bytes = CharacterRecordBytes(record);
    // Dropping the last 30 bytes leaves a record that stops inside its fields.
    bytes.resize(bytes.size() - 30);
    RecordDatabaseWriter writer;
    ASSERT_TRUE(writer.Add(bytes, {0}));
    Write(writer, "chars");
    EXPECT_EXIT(NewCharacter(0), ::testing::ExitedWithCode(1), "src/char \\([0-9]+\\): Error reading file: chars.dat");
}

// A record that names what is not there, or holds bytes no text or class
// name has, is the damage of its own file and record: never a script error
// about a class that does not exist, nor the fault of the archive it points
// into.
TEST_F(CharacterTest, ARecordNamingWhatIsNotThereIsFatalNamingTheRecord) {
    const struct {
        const char* what;
        std::function<void(CharacterRecord&)> damage;
        const char* message;
    } cases[] = {
        {"a class name with a flipped byte", [](CharacterRecord& r) { r.script = {7, "Vill\xC4ger"}; },
         "its fields do not fit it"},
        {"a class name that is no identifier", [](CharacterRecord& r) { r.script = {7, "2 wolves"}; },
         "its fields do not fit it"},
        {"a name that is not text", [](CharacterRecord& r) { r.names.name = "Br\xE4n"; }, "its fields do not fit it"},
        {"a script chunk the scripts lack", [](CharacterRecord& r) { r.script = {9, "Hero"}; },
         "its script chunk 9 does not exist"},
        {"a figure the archive lacks",
         [](CharacterRecord& r) { r.fixed[kCharSpriteKind] = world_records::kCharacterSprites; },
         "its picture 5 does not exist"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CharacterRecord damaged = Person("Cade");
        c.damage(damaged);
        WriteCharacters({Person("Bran"), damaged});
        // The damaged record is index 1 behind Bran, and the message must name it as record 1 with
        // the case's reason.
        EXPECT_EXIT(NewCharacter(1), ::testing::ExitedWithCode(1),
                    std::string("^Error: src/char \\([0-9]+\\): Error reading file: chars.dat, record 1: ") +
                        c.message + "\n");
    }
}

// A starting count is the roll of the record's dice, and one damaged byte
// makes it millions: a count beyond what anyone carries is the fatal error
// of the file and the record, before a single object is made.
struct StartingCountCase {
    const char* name;
    DiceRecord count;
    bool refused;
};
// Lets the test output show a case by its name instead of by its bytes.
void PrintTo(const StartingCountCase& c, std::ostream* os) { *os << c.name; }

class StartingCountTest : public CharacterTest, public ::testing::WithParamInterface<StartingCountCase> {};

TEST_P(StartingCountTest, ACountBeyondWhatAnyoneCarriesIsRefused) {
    const StartingCountCase& c = GetParam();
    CharacterRecord damaged = Person("Cade");
    // The sword comes first and the arrows' count takes the case's dice, so a refusal happens
    // before the sword is made.
    damaged.inventory = {Objects(99, 0, {{{0, 0, 1}, kSword}, {c.count, kArrows}})};
    WriteCharacters({Person("Bran"), damaged});
    if (c.refused) {
        EXPECT_EXIT(NewCharacter(1), ::testing::ExitedWithCode(1),
                    "src/char \\([0-9]+\\): Error reading file: chars.dat, record 1: more starting objects");
        return;
    }
    const Character* cade = NewCharacter(1);
    int32_t arrows = 0;
    for (const Object* object : cade->carried())
        if (object->template_id() == kArrows) arrows += object->quantity();
    EXPECT_GE(arrows, 0);
    EXPECT_LE(arrows, 1000);
    // Even with a large allowed count, the sword stays in the first carried slot.
    EXPECT_EQ(cade->carried()[0]->template_id(), kSword);
}

// Refusal goes by the dice, not the roll. 1d1000+1 can reach 1001 and is refused whatever it
// rolls. 2d500 tops out at 1000 and is allowed. 2000d1-1999 always rolls 1, yet it is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartingCountTest,
    ::testing::Values(
        StartingCountCase{"the damaged byte's count", {0, 0, 9568257}, true},
        StartingCountCase{"the most anyone carries", {0, 0, 1000}, false},
        StartingCountCase{"one more", {0, 0, 1001}, true},
        StartingCountCase{"dice that may roll one more", {1, 1000, 1}, true},
        StartingCountCase{"dice whose highest roll is carried", {2, 500, 0}, false},
        StartingCountCase{"more dice than objects anyone carries", {2000, 1, -1999}, true},
        StartingCountCase{"a negative count wrapping round to billions", {std::numeric_limits<int32_t>::min(), 0, -1},
                          true},
        StartingCountCase{"dice of negative sides roll 1 to their size", {1, -6, 0}, false},
        StartingCountCase{"a negative count gives nothing", {0, 0, -5}, false}),
    [](const ::testing::TestParamInfo<StartingCountCase>& info) {
        std::string name;
        // Test parameter names may hold only letters, digits and underscores, so every other
        // character becomes an underscore.
        for (const char* p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

// The demonstration records, as the data build makes them, with their
// script chunks: every character loads and carries what its record gives.
TEST_F(CharacterTest, DemonstrationCharactersLoad) {
    // Runs the record converter over the source data records into the test directory; any non-zero
    // exit fails the test.
    const std::string command = std::string(TAMREL_RECORDCONV_BINARY) + " " + TAMREL_SOURCE_DIR + "/data/records " +
                                directory_ + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // Adds the converter's output files to written_, next to the files the fixture writes itself.
    for (const char* base : {"objs", "chars"})
        for (const char* suffix : {".idx", ".dat", "a.dat"}) written_.push_back(std::string(base) + suffix);
    for (int32_t chunk : {20, 21}) {
        // Chunk 20 is the characters' script and chunk 21 the objects' script, each read whole
        // from the source tree.
        std::ifstream in(std::string(TAMREL_SOURCE_DIR) + "/data/scripts/" + (chunk == 20 ? "chars.lua" : "objs.lua"));
        std::stringstream text;
        text << in.rdbuf();
        world_fakes::Chunks()[chunk] = text.str();
    }
    // A fixed seed makes the rolled inventories, and so the checks below, repeat from run to run.
    RandomSource::Seed(7);
    std::vector<Character*> cast;
    for (int32_t i = 0; i < 6; ++i) cast.push_back(NewCharacter(i));
    EXPECT_EQ(cast[0]->GetName(), "Bran");
    EXPECT_EQ(cast[0]->carried()[0]->GetName(), "a sword");
    EXPECT_GE(cast[0]->carried().size(), 6u);
    // Only the name's last six characters are checked, so any rolled arrow count passes.
    EXPECT_EQ(cast[1]->carried()[1]->GetName().substr(cast[1]->carried()[1]->GetName().size() - 6), "arrows");
    EXPECT_EQ(cast[2]->known_spells().size(), 3u);
    EXPECT_EQ(cast[5]->GetName(), "a wolf");
    EXPECT_EQ(cast[5]->FormatCountedName(3), "3 wolves");
    EXPECT_EQ(cast[5]->carried()[0]->GetName(), "a wolf pelt");
    EXPECT_EQ(cast[5]->resistance(2), 50);
    // Starting affects are in force; everyone starts rested.
    EXPECT_EQ(cast[0]->FindAffect(kAffectFastReflexes), 0);
    EXPECT_EQ(cast[5]->FindAffect(kAffectHemophilia), 0);
    for (const Character* character : cast) EXPECT_EQ(character->GetExhaustionMod(), 0) << character->GetName();
    EXPECT_TRUE(cast[5]->HasTrigger(kCharThink));
    EXPECT_TRUE(cast[5]->HasTrigger(kCharOnDeath));
    // A wolf has no words, but answers a talk with a growl.
    EXPECT_TRUE(cast[5]->HasTrigger(kCharSay));
    EXPECT_TRUE(cast[3]->HasTrigger(kCharDescription));
    EXPECT_TRUE(cast[0]->HasTrigger(kCharOnGet));
    EXPECT_GT(Carried(cast[4], kFirstMoneyTemplate + 1), 0);
    // Built straight from object template 11 instead of through a character record.
    Object* chest = new Object(L(), Items(), 11);
    EXPECT_TRUE(chest->HasTrigger(kObjectOnTaken));
    EXPECT_EQ(chest->GetDescription(), "An oak chest bound with iron.");
}

}  // namespace
