/*
 * Tests the party-member slot widget and the HealthImageOf function that picks its health picture.
 * A slot takes a game and a character, which may be null. Presses post selection, information and
 * centring commands. Draw caches the character's hit points and their maximum, and OnIdle compares
 * the live values with that cache to decide whether to mark the dialog entry dirty. The saved
 * record holds a tag, a member word, a party position, the cached health and the checked flag.
 * Loading a damaged record fails and leaves the slot as it was.
 */
#include "t2wdgts/charslot.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "chars/charrec.h"
#include "harness/savebytes.h"
#include "support/byteorder.h"
#include "t2wdgts/slot_fixture.h"
#include "widgets/dialog.h"

namespace {

using slot_fixture::Posted;
using slot_fixture::PostedLog;

// The table expects the share of hit points, scaled to 0..14, to be rounded up, so any living
// character shows at least one step: 1 of 100 gives 1, 50 of 100 gives 7, and 99 of 100 gives
// 13.86, which shows as 14. Values above the maximum are held at 14 and values below zero at 0. A
// maximum of zero or less always shows 0, and the INT32_MAX rows require the product to be formed
// without overflowing.
TEST(HealthImageTest, ShowsTheShareLeftAndClampsWhatLiesOutside) {
    struct Case {
        int32_t hp, max_hp, image;
    };
    const Case cases[] = {
        {1, 100, 1},   {0, 100, 0},  {100, 100, 14}, {50, 100, 7},   {99, 100, 14},
        {150, 100, 14},  // above the maximum: full
        {-5, 100, 0},    // below 0: empty
        {5, 0, 0},       // no maximum: empty, no division by zero
        {5, -3, 0},
        {INT32_MAX, INT32_MAX, 14},  // no overflow on the way
        {1, INT32_MAX, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HealthImageOf(c.hp, c.max_hp), c.image) << c.hp << " of " << c.max_hp;
}

class CharSlotTest : public slot_fixture::SlotTest {
protected:
    // Writes both character words. Tests call this before Draw, because Draw is what copies the
    // values into the slot's cache.
    void SetHealth(Character* character, int32_t hp, int32_t max_hp) {
        character->SetWord(kCharHitPoints, hp);
        character->SetWord(kCharMaxHitPoints, max_hp);
    }
};

// The slot works for the game it was made for, whichever game is current.
TEST_F(CharSlotTest, PressesPostSelectionInformationAndCentring) {
    // Clears the current game for this scope only, so the presses must reach the game that was
    // passed to the constructor.
    const CurrentGameScope none(nullptr);
    CharSlot slot(*game_, members_[1]);
    slot.OnLPress(0);
    slot.OnRPress(0);
    slot.OnDoubleClick(0);
    // The select record's b word of 2 is the mask with bit 1 set, which is the position of
    // members_[1] in the party; the other two records carry the member's object word in c.
    const intptr_t member = ObjectWord(members_[1]);
    EXPECT_EQ(PostedLog(), (std::vector<Posted>{{CommandCode::kSelectByMask, 0, 2, 0},
                                                {CommandCode::kInformation, 0, 0, member},
                                                {CommandCode::kCenterOnCharacter, 0, 0, member}}));
}

TEST_F(CharSlotTest, AnEmptySlotAndOneWhoseMemberWasDeletedPostNothing) {
    CharSlot empty(*game_, nullptr);
    // Built while the member still exists; after the deletion GetCharacter must answer null, and
    // the presses must post nothing.
    CharSlot of_deleted(*game_, members_[0]);
    Items().Delete(members_[0]);
    for (CharSlot* slot : {&empty, &of_deleted}) {
        slot->OnLPress(0);
        slot->OnRPress(0);
        slot->OnDoubleClick(0);
    }
    EXPECT_EQ(PostedLog(), std::vector<Posted>{});
    EXPECT_EQ(of_deleted.GetCharacter(), nullptr);
}

TEST_F(CharSlotTest, DamageRedrawsTheSlotAtTheNextIdleMessage) {
    SetHealth(members_[0], 30, 40);
    CharSlot slot(*game_, members_[0]);
    slot.SetGeometry(0, 0, 50, 50);
    Dialog dialog;
    ASSERT_TRUE(dialog.AddWidget(&slot));
    // Draw fills the cache with 30 of 40. The dirty bit is then cleared, so that only OnIdle can
    // set it again.
    slot.Draw(0);
    EXPECT_EQ(slot.cached_hp(), 30);
    EXPECT_EQ(slot.cached_max_hp(), 40);
    slot.GetEntry()->flags &= ~D_DIRTY;
    slot.OnIdle(0);
    EXPECT_FALSE(slot.GetEntry()->flags & D_DIRTY) << "nothing changed";
    SetHealth(members_[0], 12, 40);
    slot.OnIdle(0);
    EXPECT_TRUE(slot.GetEntry()->flags & D_DIRTY);
    slot.GetEntry()->flags &= ~D_DIRTY;
    // Drawing again recaches 12 of 40, so the next idle sees only a change in the maximum.
    slot.Draw(0);
    SetHealth(members_[0], 12, 45);
    slot.OnIdle(0);
    EXPECT_TRUE(slot.GetEntry()->flags & D_DIRTY) << "a new maximum";
    dialog.RemoveWidget(&slot);
}

TEST_F(CharSlotTest, SavesMemberCachedHealthAndCheckedStateAndLoadsThemBack) {
    SetHealth(members_[1], 7, 20);
    CharSlot slot(*game_, members_[1]);
    slot.Draw(0);
    slot.Check();
    // Saving needs no current game.
    const CurrentGameScope none(nullptr);
    const std::vector<uint8_t> bytes = world_fakes::SaveToBytes(slot);
    std::vector<uint8_t> expected;
    // Words in order are the tag, 0 for a member record, party position 1, cached 7 and 20, and
    // checked 1. The empty record below has no position word: it uses 1 for the member word and
    // saves -1 as 0xFFFFFFFF for both cached values.
    for (uint32_t word : {MakeTag("CSLT"), 0u, 1u, 7u, 20u, 1u}) AppendBE(expected, word);
    EXPECT_EQ(bytes, expected);

    CharSlot loaded(*game_, nullptr);
    ASSERT_TRUE(world_fakes::LoadFromBytes(loaded, bytes));
    EXPECT_EQ(loaded.GetCharacter(), members_[1]);
    EXPECT_EQ(loaded.cached_hp(), 7);
    EXPECT_EQ(loaded.cached_max_hp(), 20);
    EXPECT_TRUE(loaded.IsChecked());

    CharSlot empty(*game_, nullptr);
    std::vector<uint8_t> empty_record;
    for (uint32_t word : {MakeTag("CSLT"), 1u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0u}) AppendBE(empty_record, word);
    EXPECT_EQ(world_fakes::SaveToBytes(empty), empty_record);
    ASSERT_TRUE(world_fakes::LoadFromBytes(loaded, empty_record));
    EXPECT_EQ(loaded.GetCharacter(), nullptr);
    EXPECT_FALSE(loaded.IsChecked());
}

// Each damaged record must leave the slot still showing members_[0], never drawn (cached hp -1),
// and unchecked.
TEST_F(CharSlotTest, RefusesDamagedRecordsAndKeepsWhatItShowed) {
    struct Case {
        const char* name;
        std::vector<uint32_t> words;
        bool truncated;
    };
    const Case cases[] = {
        {"a party position the party lacks", {MakeTag("CSLT"), 0, 2, 7, 20, 1}, false},
        {"a negative position", {MakeTag("CSLT"), 0, 0xFFFFFFFFu, 7, 20, 1}, false},
        {"an unknown member word", {MakeTag("CSLT"), 2, 7, 20, 1}, false},
        {"a checked word that is no flag", {MakeTag("CSLT"), 1, 7, 20, 5}, false},
        {"another tag", {MakeTag("ICEL"), 1, 7, 20, 1}, false},
        {"cut short", {MakeTag("CSLT"), 0, 1, 7, 20, 1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes;
        for (uint32_t word : c.words) AppendBE(bytes, word);
        // Drops the last two bytes, so the final word is incomplete.
        if (c.truncated) bytes.resize(bytes.size() - 2);
        CharSlot slot(*game_, members_[0]);
        EXPECT_FALSE(world_fakes::LoadFromBytes(slot, bytes));
        EXPECT_EQ(slot.GetCharacter(), members_[0]);
        EXPECT_EQ(slot.cached_hp(), -1);
        EXPECT_FALSE(slot.IsChecked());
    }
}

// The stranger has no party position to save, so the save reports failure through ok.
TEST_F(CharSlotTest, ASlotShowingSomeoneOutsideThePartyFailsTheSave) {
    CharSlot slot(*game_, stranger_);
    bool ok = true;
    harness::SaveToBytes(slot, &ok);
    EXPECT_FALSE(ok);
}

}  // namespace
