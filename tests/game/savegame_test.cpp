// The saved-game file: its raw header, the check words made from the names,
// the one packed chunk with exactly one game record and the end tag; a
// failed save leaves no file, and no damage to a save gets past the reader.
#include "game/savegame.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "chars/char.h"
#include "chars/fightmngr.h"
#include "game/game.h"
#include "game/itemmngr.h"
#include "harness/savefile.h"
#include "harness/scratchfile.h"
#include "map/dmi.h"
#include "support/byteorder.h"
#include "support/persistent.h"
#include "support/wholefile.h"
#include "world_records.h"
#include "writers/dfwriter.h"

namespace {

using Bytes = std::vector<uint8_t>;
using world_records::Person;

// Builds one world that exercises each kind of saved cross-reference. It holds a two-member party
// in a fight group, a disabled fixture with a pending order to use it, a ticked light effect, a
// ground effect, and two missiles, one with a shooter and one without. Every case saves into a
// folder named after the process id, which setup empties first and teardown deletes.
class SaveGameTest : public world_records::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        WriteCharacters({Person("Bran"), Person("Wren")});
        // The party in a fight group, after a group that was freed.
        FightManager& fights = *game_->Fights();
        // Two groups are allocated and the first is freed. The round-trip case later expects the
        // party in group 1 and group 0 unused, so the freed slot has to survive saving rather than
        // the groups being renumbered.
        const int32_t freed = fights.AllocateFightGroup();
        const int32_t group = fights.AllocateFightGroup();
        fights.FreeFightGroup(freed);
        for (int32_t record : {0, 1}) {
            Character* member = NewCharacter(record);
            member->JoinParty();
            member->JoinFightGroup(fights, group);
        }
        // A lever that was pulled out of use, which Bran is on his way to use.
        WriteDmis({DmiRecord{kFootprintOwnSquare, {-1, ""}}});
        // The last argument is the layer, which the loaded copy must report as 6.
        Dmi* lever = NewDmi(0, FourCharacterId("TOWN"), 4, 17, 6);
        // The lever is inactive, yet Bran's scheduled order below still points at it. After
        // loading, that order must resolve to the loaded lever, not the original object.
        lever->SetActive(false);
        ActionTarget use;
        use.fixture = lever;
        Items().Party().At(0)->ScheduleAction(ScheduledKind::kUseFixture, use);
        // A lit effect half way through its life and a smear on the ground.
        WriteSprites("misc.tpk", 3);
        // The spark is ticked once before saving. The loaded copy is expected to report a lifetime
        // of 29, so the save keeps the ticked-down value.
        auto* spark = new Effect(0, 130, 70, 0, 5, 1, 0, 200, 30);
        spark->light() = LightSource(255, 200, 40, 1, 0, 1);
        spark->Tick();
        game_->Items()->AddEffect(spark);
        game_->Items()->AddGroundFx(new GroundFx(0, 90, 40, 0, 2, 0, 120, -1));
        // An arrow in flight from the first member, turned to its way, and a
        // lit bolt from no one.
        MissileRecord arrow;
        // Both missile records share speed and collision. The arrow turns with its heading and
        // uses sprite 1. The bolt is copied from it, then made non-rotating, given sprite 2 and a
        // light.
        arrow.speed = 6;
        arrow.rotating = 1;
        arrow.sprite = 1;
        arrow.collision = 1;
        MissileRecord bolt = arrow;
        bolt.rotating = 0;
        bolt.sprite = 2;
        bolt.light = MissileLightRecord{255, 120, 40, 1, 16};
        RecordDatabaseWriter missiles;
        // Each record is asserted as it is added, so a rejected record stops setup before any
        // missile is made.
        for (const MissileRecord& record : {arrow, bolt}) ASSERT_TRUE(missiles.Add(MissileRecordBytes(record)));
        // The table is written under "misls", where the missiles below look up records 0 and 1.
        Write(missiles, "misls");
        // The arrow's shooter is the first party member. After loading, that reference must point
        // at the loaded party's first member.
        new Missile(L(), Items(), 0, 300, 200, 100, 60, Items().Party().At(0));
        // The bolt has no shooter, so the null reference must also survive the round trip.
        new Missile(L(), Items(), 1, 0, 0, 200, 100, nullptr);
        // The process id keeps concurrent test runs from sharing a folder. Removing it first
        // clears anything a crashed run left behind.
        folder_ = std::filesystem::path(::testing::TempDir()) / ("saves" + std::to_string(getpid()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override {
        std::filesystem::remove_all(folder_);
        WorldTest::TearDown();
    }

    std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }
    // Uses EXPECT rather than ASSERT, so a failed read still returns the bytes gathered so far,
    // with the path in the failure message.
    static Bytes Read(const std::string& path) {
        Bytes bytes;
        EXPECT_EQ(ReadWholeFile(path.c_str(), &bytes), WholeFile::kRead) << path;
        return bytes;
    }
    // Saves the running game into a file of that name and answers its bytes.
    Bytes Saved(const std::string& name, Game& game) {
        // The description is fixed so the saved bytes at offset 64 match ExpectedHeader.
        EXPECT_TRUE(SaveGame(game, PathOf(name), "By the well"));
        return Read(PathOf(name));
    }
    // Loads the save at `path` into a fresh game, as a load does; whether the
    // reader took it.
    static bool LoadsIntoAFreshGame(const std::string& path, std::unique_ptr<Game>* loaded = nullptr) {
        // The reader checks the file when constructed. A refusal there returns before any game is
        // built.
        SavedGameReader reader(path);
        if (!reader.ready()) return false;
        auto game = world_fakes::StartGame();
        bool ok = false;
        {
            // The fresh game is current for the whole load. On failure, SuppressHooks is called
            // and the half-loaded game is destroyed while it is still current.
            CurrentGameScope scope(game.get());
            ok = reader.LoadInto(*game);
            if (!ok) {
                game->SuppressHooks();
                game.reset();
            }
        }
        // On failure the caller receives a null game, because the reset above has already emptied
        // the pointer.
        if (loaded) *loaded = std::move(game);
        return ok;
    }
    // Header and chunk of a save, the chunk holding exactly `body` after the
    // check words of the header.
    void WriteSave(const std::string& path, const Bytes& header, const Bytes& body) {
        // Writes a save by hand: the raw header, then one packed chunk holding the header's check
        // words and the given body. Because the check words are valid, only the body's shape
        // decides whether the reader accepts the file.
        PACKFILE* file = pack_fopen(path.c_str(), F_WRITE);
        ASSERT_NE(file, nullptr);
        pack_fwrite(header.data(), static_cast<long>(header.size()), file);
        PACKFILE* chunk = pack_fopen_chunk(file, 1);
        uint32_t a = 0, b = 0;
        SaveCheckWords(header.data(), &a, &b);
        pack_iputl(static_cast<int32_t>(a), chunk);
        pack_iputl(static_cast<int32_t>(b), chunk);
        pack_fwrite(body.data(), static_cast<long>(body.size()), chunk);
        // Closing the chunk hands back its parent file, which is closed in turn.
        pack_fclose(pack_fclose_chunk(chunk));
    }

    std::filesystem::path folder_;
};

// Lays out a zeroed header. The 20 copied magic bytes are 18 letters, the 0x1A and a nul. The
// description starts at 64, and the names start at 128 and 148, 20 bytes apart.
Bytes ExpectedHeader() {
    Bytes header(kSaveHeaderSize, 0);
    std::memcpy(header.data(), "Tamrel 2 Save File\x1A", 20);
    std::memcpy(header.data() + 64, "By the well", 11);
    std::memcpy(header.data() + 128, "Bran", 4);
    std::memcpy(header.data() + 148, "Wren", 4);
    return header;
}

TEST_F(SaveGameTest, APartyOfTwoGivesThisHeaderAndTwoNames) {
    const Bytes saved = Saved("two.sav", *game_);
    ASSERT_GT(saved.size(), kSaveHeaderSize);
    EXPECT_EQ(Bytes(saved.begin(), saved.begin() + kSaveHeaderSize), ExpectedHeader());
    SaveHeader header;
    // ReadSaveHeader answers the number of non-empty names. Unused name slots read back as empty
    // strings.
    EXPECT_EQ(ReadSaveHeader(PathOf("two.sav"), &header), 2);
    EXPECT_EQ(header.description, "By the well");
    EXPECT_EQ(header.names[0], "Bran");
    EXPECT_EQ(header.names[1], "Wren");
    EXPECT_EQ(header.names[2], "");
}

TEST_F(SaveGameTest, LongTextsAreCutToTheirFieldsWithTheirNul) {
    // A 100-character description keeps 63 characters plus its nul. A 30-character name keeps 19
    // plus its nul, which fits the 20-byte name field.
    const auto header = EncodeSaveHeader(std::string(100, 'd'), {std::string(30, 'n')});
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(header.data() + 64)), std::string(63, 'd'));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(header.data() + 128)), std::string(19, 'n'));
}

// Each name field's first four bytes enter the check words, empty or not.
TEST_F(SaveGameTest, CheckWordsFoldTheFirstFourBytesOfEachName) {
    // The middle slot is empty, so its first four bytes are zero and add nothing to either the sum
    // or the xor. Only Bran and Wren change the shared starting constant.
    const auto header = EncodeSaveHeader("", {"Bran", "", "Wren"});
    uint32_t a = 0, b = 0;
    SaveCheckWords(header.data(), &a, &b);
    const uint32_t bran = ReadLE32(reinterpret_cast<const uint8_t*>("Bran"));
    const uint32_t wren = ReadLE32(reinterpret_cast<const uint8_t*>("Wren"));
    EXPECT_EQ(a, 0x23B0Cu + bran + wren);
    EXPECT_EQ(b, 0x23B0Cu ^ bran ^ wren);
}

TEST_F(SaveGameTest, ADamagedHeaderIsNoSaveAndADamagedNameFailsTheCheckWords) {
    const Bytes saved = Saved("good.sav", *game_);
    const struct {
        const char* name;
        size_t byte;
        // The header reader answers 0 when the magic is damaged. It still answers 2 when only a
        // name is damaged, since those bytes are read as text.
        int32_t names_read;  // what ReadSaveHeader answers then
    } cases[] = {
        {"the 0x1A of the magic", 18, 0},
        {"the magic's first letter", 0, 0},
        {"a name's first byte", 128, 2},
        {"a name's fourth byte", 151, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes damaged = saved;
        // Flipping one low bit is enough. A name byte changes the check words the reader
        // recomputes, so they no longer match the ones stored in the chunk.
        damaged[c.byte] ^= 0x01;
        ASSERT_TRUE(WriteBytesToFile(PathOf("bad.sav"), damaged));
        SaveHeader header;
        EXPECT_EQ(ReadSaveHeader(PathOf("bad.sav"), &header), c.names_read);
        EXPECT_FALSE(SavedGameReader(PathOf("bad.sav")).ready());
    }
    SaveHeader header;
    // A file that does not exist reads as no save.
    EXPECT_EQ(ReadSaveHeader(PathOf("missing.sav"), &header), 0);
    // A file cut to its first 255 bytes also reads as no save.
    ASSERT_TRUE(WriteBytesToFile(PathOf("short.sav"), Bytes(saved.begin(), saved.begin() + 255)));
    EXPECT_EQ(ReadSaveHeader(PathOf("short.sav"), &header), 0);
}

TEST_F(SaveGameTest, SaveLoadSaveGivesTheSameBytes) {
    const Bytes first = Saved("first.sav", *game_);
    std::unique_ptr<Game> loaded;
    ASSERT_TRUE(LoadsIntoAFreshGame(PathOf("first.sav"), &loaded));
    CurrentGameScope scope(loaded.get());
    // Both loaded party members must be back in group 1, in party order.
    EXPECT_EQ(loaded->Fights()->Members(1), (std::vector<Character*>{loaded->Items()->Party().At(0),
                                                                     loaded->Items()->Party().At(1)}));
    EXPECT_FALSE(loaded->Fights()->IsInUse(0));
    ASSERT_EQ(loaded->Items()->Effects().Count(), 1);
    ASSERT_EQ(loaded->Items()->GroundEffects().Count(), 1);
    const Effect* spark = loaded->Items()->Effects().At(0);
    EXPECT_EQ(spark->lifetime(), 29);
    EXPECT_TRUE(spark->light().IsOn());
    EXPECT_EQ(loaded->Items()->GroundEffects().At(0)->sprite(), 2);
    ASSERT_EQ(loaded->Items()->Dmis().Count(), 1);
    const Dmi* lever = loaded->Items()->Dmis().At(0);
    EXPECT_EQ(lever->layer(), 6);
    EXPECT_FALSE(lever->active());
    EXPECT_EQ(lever->footprint(), kFootprintOwnSquare);
    const auto& orders = loaded->Items()->Party().At(0)->scheduled_actions();
    ASSERT_EQ(orders.size(), 1u);
    // The handle must resolve to the loaded lever found above, proving the reference was rebuilt
    // by position.
    EXPECT_EQ(orders.front().fixture.Get(), lever) << "the order keeps its fixture";
    ASSERT_EQ(loaded->Items()->Missiles().Count(), 2);
    const Missile* arrow = loaded->Items()->Missiles().At(0);
    EXPECT_TRUE(arrow->rotating());
    EXPECT_EQ(arrow->shooter(), loaded->Items()->Party().At(0));
    // The loaded arrow's angle is compared against the missile still running in the original game.
    EXPECT_EQ(arrow->angle(), game_->Items()->Missiles().At(0)->angle());
    EXPECT_TRUE(loaded->Items()->Missiles().At(1)->light().IsOn());
    // Re-saving the loaded game must give the first save's bytes exactly, so nothing is lost,
    // added or reordered in between.
    EXPECT_EQ(Saved("second.sav", *loaded), first);
}

// The character the view follows comes back followed.
TEST_F(SaveGameTest, TheFollowedCharacterIsSavedAndLoaded) {
    Character* second = game_->Items()->Party().At(1);
    game_->Follow(second);
    const Bytes first = Saved("f1.sav", *game_);
    std::unique_ptr<Game> loaded;
    ASSERT_TRUE(LoadsIntoAFreshGame(PathOf("f1.sav"), &loaded));
    CurrentGameScope scope(loaded.get());
    // The index is taken from the original game and used in the loaded one, because loading keeps
    // characters in the same order.
    const int32_t index = game_->Items()->IndexOfCharacter(second);
    EXPECT_EQ(loaded->followed(), loaded->Items()->Characters().At(index));
    EXPECT_EQ(Saved("f2.sav", *loaded), first);
    // Clearing the follow must change the saved bytes. This shows the followed character really is
    // written to the file.
    game_->Follow(nullptr);
    EXPECT_NE(Saved("f3.sav", *game_), first);
}

// Every cut of a save and random flipped bits end in a refusal or a clean
// load, never more; the running game is as it was, byte for byte.
TEST_F(SaveGameTest, NoDamageGetsPastTheReader) {
    const Bytes saved = Saved("good.sav", *game_);
    // Every proper prefix, from the empty file up to one byte short, must be refused.
    for (size_t length = 0; length < saved.size(); ++length) {
        ASSERT_TRUE(WriteBytesToFile(PathOf("cut.sav"), Bytes(saved.begin(), saved.begin() + length)));
        EXPECT_FALSE(LoadsIntoAFreshGame(PathOf("cut.sav"))) << "cut at " << length;
    }
    // A fixed seed makes any failing flip pattern reproducible.
    std::mt19937 random(20261213);
    for (int run = 0; run < 300; ++run) {
        Bytes damaged = saved;
        // Each run flips one to three single bits.
        for (int flips = 1 + static_cast<int>(random() % 3); flips > 0; --flips) {
            // Flips land only past the header, so the header check passes and the packed chunk
            // gets parsed.
            const size_t at = kSaveHeaderSize + random() % (saved.size() - kSaveHeaderSize);
            damaged[at] ^= static_cast<uint8_t>(1u << (random() % 8));
        }
        ASSERT_TRUE(WriteBytesToFile(PathOf("flipped.sav"), damaged));
        // The outcome is ignored. Either a refusal or a load is acceptable, as long as the call
        // returns.
        LoadsIntoAFreshGame(PathOf("flipped.sav"));
    }
    // The running game must save the same bytes as before all those failed loads.
    EXPECT_EQ(Saved("again.sav", *game_), saved);
}

// After the check words comes exactly one game record and then the end tag.
TEST_F(SaveGameTest, TheChunkHoldsOneGameRecordAndThenTheEnd) {
    const Bytes header = ExpectedHeader();
    bool record_ok = false;
    // These are the bytes of one game record alone, saved through a file by the harness.
    const Bytes record = harness::SaveThroughFile(*game_, PathOf("record"), &record_ok);
    ASSERT_TRUE(record_ok);
    Bytes end(4);
    // The end tag is written big-endian.
    WriteBE32(end.data(), kEndTag);
    const auto join = [](std::initializer_list<Bytes> parts) {
        Bytes all;
        for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    const Bytes foreign = {'X', 'X', 'X', 'X'};
    const struct {
        const char* name;
        Bytes body;
        bool loads;
    } cases[] = {
        {"one record and the end", join({record, end}), true},
        {"the end alone", end, false},
        {"two records", join({record, record, end}), false},
        {"no end", record, false},
        {"a foreign tag before the end", join({record, foreign, end}), false},
        {"nothing", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case reuses valid header check words, so only the body differs between cases.
        WriteSave(PathOf("made.sav"), header, c.body);
        EXPECT_EQ(LoadsIntoAFreshGame(PathOf("made.sav")), c.loads);
    }
}

TEST_F(SaveGameTest, AFailedSaveLeavesNoFile) {
    // The folder does not exist, so opening the file fails.
    const std::string path = PathOf("no such folder/game.sav");
    EXPECT_FALSE(SaveGame(*game_, path, ""));
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(SaveGameTest, WithoutANameTheFirstFreeNumberIsTaken) {
    char previous[4096] = {};
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    // A save with an empty name goes into the working directory, so the case moves into its own
    // folder.
    ASSERT_EQ(chdir(folder_.c_str()), 0);
    for (const char* taken : {"save0000.sav", "save0001.sav", "save0003.sav"})
        ASSERT_TRUE(WriteBytesToFile(taken, Bytes{1}));
    EXPECT_EQ(NextFreeSaveName(), "save0002.sav");
    EXPECT_TRUE(SaveGame(*game_, "", "auto"));
    SaveHeader header;
    EXPECT_EQ(ReadSaveHeader("save0002.sav", &header), 2);
    EXPECT_EQ(header.description, "auto");
    // Restores the working directory the case started in.
    ASSERT_EQ(chdir(previous), 0);
}

}  // namespace
