// The queue of scheduled actions on its own: what each kind of record keeps,
// the queue's own operations, and the saved form of the records and the walk.
#include "chars/schedule.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "chars/char.h"
#include "game/itemmngr.h"
#include "harness/memstream.h"
#include "items/object.h"
#include "map/path.h"
#include "support/persistent.h"
#include "world_fakes.h"

namespace {

using world_fakes::FakeList;

// target_ fills every field of an ActionTarget, so whatever a kind of record leaves empty shows
// that it does not keep that field.
class ScheduleTest : public world_fakes::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        target_.x = 4;
        target_.y = 7;
        target_.character = MakeFakeCharacter();
        target_.object = MakeFakeObject();
        target_.spell = static_cast<world_fakes::FakeSpell*>(Make(FakeList::kSpells));
        target_.fixture = MakeFakeDmi();
    }
    // Writes through the callback into a memory buffer. The stream's scope ends before pack_fclose
    // closes the file.
    template <class Write>
    std::vector<uint8_t> Saved(Write&& write) {
        std::vector<uint8_t> bytes;
        PACKFILE* file = harness::OpenMemoryWriter(&bytes);
        {
            SaveStream stream(file);
            write(stream);
        }
        pack_fclose(file);
        return bytes;
    }
    // Reads the buffer through the callback and reports whether the stream was still ok when the
    // callback returned.
    template <class Read>
    bool Loaded(const std::vector<uint8_t>& bytes, Read&& read) {
        PACKFILE* file = harness::OpenMemoryReader(bytes);
        bool ok = false;
        {
            LoadStream stream(file);
            read(stream);
            ok = stream.ok();
        }
        pack_fclose(file);
        return ok;
    }

    ActionTarget target_;
};

TEST_F(ScheduleTest, EachKindKeepsWhatItReads) {
    struct Row {
        ScheduledKind kind;
        bool square, character, object, spell, fixture;
    };
    // Each row lists what one kind keeps: a square, a character, an object, a spell, a fixture.
    // kCast keeps all of them but the fixture, and kNothing keeps none.
    const Row rows[] = {
        {ScheduledKind::kGoTo, true, false, false, false, false},
        {ScheduledKind::kAttack, false, true, false, false, false},
        {ScheduledKind::kTalk, false, true, false, false, false},
        {ScheduledKind::kGive, false, true, true, false, false},
        {ScheduledKind::kCast, true, true, true, true, false},
        {ScheduledKind::kUseFixture, false, false, false, false, true},
        {ScheduledKind::kNothing, false, false, false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.kind));
        ScheduledActions schedule;
        schedule.Add(row.kind, target_);
        const ScheduledAction& action = schedule.head();
        EXPECT_EQ(action.kind, row.kind);
        // A field the kind does not keep stays at zero or null, not at the target's value.
        EXPECT_EQ(action.x, row.square ? 4 : 0);
        EXPECT_EQ(action.y, row.square ? 7 : 0);
        EXPECT_EQ(action.target.Get(), row.character ? target_.character : nullptr);
        EXPECT_EQ(action.object.Get(), row.object ? target_.object : nullptr);
        EXPECT_EQ(action.spell.Get(), row.spell ? target_.spell : nullptr);
        EXPECT_EQ(action.fixture.Get(), row.fixture ? target_.fixture : nullptr);
        // A walk's delay budget is only checked against a range, 6 to 25, since its exact value is
        // not fixed here. Every other kind has kNoDelayBudget.
        if (row.kind == ScheduledKind::kGoTo) {
            EXPECT_GE(action.delay_budget, 6);
            EXPECT_LE(action.delay_budget, 25);
        } else {
            EXPECT_EQ(action.delay_budget, kNoDelayBudget);
        }
    }
}

TEST_F(ScheduleTest, TheQueuesOwnOperations) {
    ScheduledActions schedule;
    schedule.Add(ScheduledKind::kGoTo, target_);
    schedule.Add(ScheduledKind::kAttack, target_);
    schedule.Add(ScheduledKind::kGoTo, target_);
    // The queue holds GoTo, Attack, GoTo, and retargeting changes only the walk at the head.
    schedule.RetargetWalk(9, 1);
    EXPECT_EQ(schedule.head().x, 9);
    EXPECT_EQ(schedule.head().y, 1);
    // Dropping stops at the first record that is not finished, so only the leading GoTo goes and
    // the trailing GoTo stays.
    schedule.DropFinished([](const ScheduledAction& action) { return action.kind == ScheduledKind::kGoTo; });
    ASSERT_EQ(schedule.records().size(), 2u) << "only from the head";
    EXPECT_EQ(schedule.head().kind, ScheduledKind::kAttack);
    schedule.RetargetWalk(2, 2);
    // The head is now an attack, which keeps no square, so its x is still 0.
    EXPECT_EQ(schedule.head().x, 0) << "no walk at the head: nothing to retarget";
    schedule.Pop();
    EXPECT_EQ(schedule.head().kind, ScheduledKind::kGoTo);
    schedule.SetWalk(std::make_unique<Path>(std::vector<PathStep>{{5, 5}, {4, 4}}));
    ASSERT_NE(schedule.walk(), nullptr);
    // Cancel empties the records and drops the walk too; a Pop on the empty queue then leaves it
    // empty.
    schedule.Cancel();
    EXPECT_TRUE(schedule.empty());
    EXPECT_EQ(schedule.walk(), nullptr);
    schedule.Pop();
    EXPECT_TRUE(schedule.empty());
}

TEST_F(ScheduleTest, RecordsAndWalkLoadAsSaved) {
    ScheduledActions schedule;
    schedule.Add(ScheduledKind::kCast, target_);
    schedule.Add(ScheduledKind::kUseFixture, target_);
    schedule.SetWalk(std::make_unique<Path>(std::vector<PathStep>{{5, 5}, {4, 4}}));
    const std::vector<uint8_t> bytes = Saved([&](SaveStream& stream) {
        // Character, object, spell and fixture references are saved and loaded through Items(),
        // the same manager on both sides, so the loaded references match the originals.
        schedule.SaveRecords(stream, Items());
        schedule.SaveWalk(stream);
    });
    ScheduledActions loaded;
    ASSERT_TRUE(Loaded(bytes, [&](LoadStream& stream) {
        loaded.LoadRecords(stream, Items());
        loaded.LoadWalk(stream);
    }));
    ASSERT_EQ(loaded.records().size(), 2u);
    const ScheduledAction& cast = loaded.records()[0];
    EXPECT_EQ(cast.kind, ScheduledKind::kCast);
    EXPECT_EQ(cast.x, 4);
    EXPECT_EQ(cast.y, 7);
    EXPECT_EQ(cast.target.Get(), target_.character);
    EXPECT_EQ(cast.object.Get(), target_.object);
    EXPECT_EQ(cast.spell.Get(), target_.spell);
    EXPECT_EQ(loaded.records()[1].fixture.Get(), target_.fixture);
    ASSERT_NE(loaded.walk(), nullptr);
    // The loaded walk has the same steps, in the same order, as the saved one.
    EXPECT_EQ(loaded.walk()->steps(), schedule.walk()->steps());

    // A kind past the known ones; a character, object or fixture position
    // naming nothing.
    for (const size_t spoilt : {size_t{7}, size_t{23}, size_t{27}, size_t{71}}) {
        std::vector<uint8_t> bad = bytes;
        bad[spoilt] = 40;
        ScheduledActions refused;
        EXPECT_FALSE(Loaded(bad, [&](LoadStream& stream) { refused.LoadRecords(stream, Items()); })) << spoilt;
    }
}

}  // namespace
