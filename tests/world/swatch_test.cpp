/*
 * Tests a queue of stop watches ordered by due round. FireDue(round) takes every watch due at or
 * before that round and calls its owner's event, unless the owner is inactive or the watch was
 * cancelled. It answers a count that includes watches of inactive owners but not cancelled ones.
 * Owners record each event in the global events list, stamped with round_now, and their optional
 * hook lets a test add or cancel watches while firing is under way. RunTo drives FireDue one round
 * at a time.
 */
#include "world/swatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "support/persistent.h"

namespace {

// Every event any owner received, as "<owner>:<identifier>@<round>".
std::vector<std::string> events;
// Read by Owner::CallOnEvent to stamp events; RunTo advances it, and tests may also set it
// directly.
uint32_t round_now = 0;

class Owner final : public StopWatchOwner {
public:
    explicit Owner(std::string name, bool active = true) : name_(std::move(name)), active_(active) {}
    bool IsActive() const override { return active_; }
    // The event is recorded before the hook runs, so anything the hook adds or cancels follows the
    // record.
    void CallOnEvent(const std::string& identifier) override {
        events.push_back(name_ + ":" + identifier + "@" + std::to_string(round_now));
        if (on_event) on_event(identifier);
    }
    std::function<void(const std::string&)> on_event;

private:
    std::string name_;
    bool active_;
};

// Takes four-character literals only, because the array type includes the terminating NUL.
uint32_t Id(const char (&text)[5]) { return MakeTag(text); }

// Builds and initializes a watch; Add receives it as a unique_ptr, so the queue takes ownership.
std::unique_ptr<StopWatch> Watch(uint32_t id, uint32_t time, StopWatchOwner* owner) {
    auto watch = std::make_unique<StopWatch>();
    watch->Init(id, time, owner);
    return watch;
}

class StopWatchesTest : public ::testing::Test {
protected:
    void SetUp() override {
        events.clear();
        round_now = 0;
    }
    // Fires round by round up to `last`, answering the fired counts.
    std::vector<int32_t> RunTo(uint32_t last) {
        std::vector<int32_t> counts;
        // The loop includes `last` and leaves round_now at last + 1, so RunTo(8) starting from 0
        // answers nine counts.
        for (; round_now <= last; ++round_now) counts.push_back(watches_.FireDue(round_now));
        return counts;
    }

    StopWatches watches_;
    Owner guard_{"guard"}, smith_{"smith"};
};

TEST(StopWatchIdTest, TextIsTheCharactersUpToTheFirstNul) {
    EXPECT_EQ(StopWatchIdText(MakeTag("WAKE")), "WAKE");
    // The most significant byte is the first character, and the text ends at the first zero byte;
    // bytes outside ASCII pass through unchanged.
    EXPECT_EQ(StopWatchIdText(0x61620000u), "ab");
    EXPECT_EQ(StopWatchIdText(0), "");
    EXPECT_EQ(StopWatchIdText(0xE9410000u), "\xE9" "A");
}

TEST_F(StopWatchesTest, WatchesFireOnTheirRoundInTimeOrder) {
    watches_.Add(Watch(Id("LATE"), 7, &guard_));
    watches_.Add(Watch(Id("SOON"), 2, &smith_));
    watches_.Add(Watch(Id("PAST"), 0, &guard_));
    watches_.Add(Watch(Id("MID "), 4, &guard_));
    // The PAST watch, due at round 0, fires in round 0, and every round with no due watch answers
    // 0.
    EXPECT_EQ(RunTo(8), (std::vector<int32_t>{1, 0, 1, 0, 1, 0, 0, 1, 0}));
    EXPECT_EQ(events, (std::vector<std::string>{"guard:PAST@0", "smith:SOON@2", "guard:MID @4", "guard:LATE@7"}));
    EXPECT_EQ(watches_.Count(), 0u);
}

TEST_F(StopWatchesTest, WatchesOfOneRoundFireInTheSameTickInHeapOrder) {
    watches_.Add(Watch(Id("ONE "), 3, &guard_));
    watches_.Add(Watch(Id("TWO "), 3, &smith_));
    watches_.Add(Watch(Id("EARL"), 1, &guard_));
    round_now = 5;
    // Firing late at round 5 takes all three watches at once, with EARL, due earliest, first.
    EXPECT_EQ(watches_.FireDue(5), 3);
    EXPECT_EQ(events, (std::vector<std::string>{"guard:EARL@5", "guard:ONE @5", "smith:TWO @5"}));
}

// Identifiers "AAA" and a fourth character, none of them NUL, for numbered watches.
constexpr uint32_t kNumbered = 0x41414141u;

TEST_F(StopWatchesTest, TheHundredAndTwentyNinthWatchDoublesTheHeapKeepingEveryDueTime) {
    std::vector<uint32_t> times(300);
    std::iota(times.begin(), times.end(), 1u);
    // A fixed seed keeps the insertion order of due times 1 to 300 shuffled but repeatable.
    std::shuffle(times.begin(), times.end(), std::mt19937(7));
    for (size_t i = 0; i < times.size(); ++i) {
        watches_.Add(Watch(kNumbered + times[i], times[i], &guard_));
        if (i + 1 == 128) {
            EXPECT_EQ(watches_.Capacity(), 128u);
        }
        if (i + 1 == 129) {
            // The 129th add doubles the capacity, and the later watches need a second doubling to
            // 512.
            EXPECT_EQ(watches_.Capacity(), 256u);
        }
    }
    EXPECT_EQ(watches_.Capacity(), 512u);
    EXPECT_EQ(watches_.Count(), 300u);
    std::vector<int32_t> counts = RunTo(301);
    EXPECT_EQ(std::count(counts.begin(), counts.end(), 1), 300);
    // Nothing is due at round 0, and each of rounds 1 to 300 fires its one watch in time order,
    // whatever the insertion order.
    EXPECT_EQ(counts.front(), 0);
    ASSERT_EQ(events.size(), 300u);
    for (uint32_t t = 1; t <= 300; ++t)
        EXPECT_EQ(events[t - 1], "guard:" + StopWatchIdText(kNumbered + t) + "@" + std::to_string(t));
}

TEST_F(StopWatchesTest, CancellingByIdentifierReachesEveryOwner) {
    watches_.Add(Watch(Id("BELL"), 2, &guard_));
    watches_.Add(Watch(Id("BELL"), 3, &smith_));
    watches_.Add(Watch(Id("MEAL"), 3, &smith_));
    // CancelId marks both BELL watches, the guard's and the smith's.
    watches_.CancelId(Id("BELL"));
    // Cancelled watches stay until due, and fire nothing then.
    EXPECT_EQ(watches_.Count(), 3u);
    // Cancelled watches are dropped when due without being counted, so round 2 answers 0.
    EXPECT_EQ(RunTo(4), (std::vector<int32_t>{0, 0, 0, 1, 0}));
    EXPECT_EQ(events, (std::vector<std::string>{"smith:MEAL@3"}));
    EXPECT_EQ(watches_.Count(), 0u);
}

TEST_F(StopWatchesTest, CancellingWithAnOwnerReachesOnlyItsWatchesOfThatIdentifier) {
    watches_.Add(Watch(Id("BELL"), 2, &guard_));
    watches_.Add(Watch(Id("BELL"), 2, &smith_));
    watches_.Add(Watch(Id("MEAL"), 2, &smith_));
    // Only the smith's BELL is cancelled, so the guard's BELL and the smith's MEAL still fire.
    watches_.Cancel(&smith_, Id("BELL"));
    RunTo(2);
    EXPECT_EQ(events, (std::vector<std::string>{"guard:BELL@2", "smith:MEAL@2"}));
}

TEST_F(StopWatchesTest, AnOwnerDeletedBeforeItsWatchIsDueHearsNothing) {
    auto doomed = std::make_unique<Owner>("doomed");
    watches_.Add(Watch(Id("BELL"), 2, doomed.get()));
    watches_.Add(Watch(Id("MEAL"), 4, doomed.get()));
    watches_.Add(Watch(Id("BELL"), 3, &guard_));
    // Cancelling the owner's watches before deleting it keeps FireDue from calling into a
    // destroyed owner at rounds 2 and 4.
    watches_.CancelCharacter(doomed.get());
    doomed.reset();
    EXPECT_EQ(RunTo(5), (std::vector<int32_t>{0, 0, 0, 1, 0, 0}));
    EXPECT_EQ(events, (std::vector<std::string>{"guard:BELL@3"}));
}

TEST_F(StopWatchesTest, AWatchOfAnInactiveOwnerIsUsedUpWithoutItsEvent) {
    Owner sleeper("sleeper", false);
    watches_.Add(Watch(Id("WAKE"), 1, &sleeper));
    // The sleeper's watch counts as fired at round 1 and is removed, yet no event is recorded.
    EXPECT_EQ(RunTo(2), (std::vector<int32_t>{0, 1, 0}));
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(watches_.Count(), 0u);
}

// An event that sets its own watch again for the same round must not keep
// the tick from ending: the new watch fires in the next tick.
TEST_F(StopWatchesTest, AWatchSetDuringFiringWaitsForTheNextTick) {
    guard_.on_event = [&](const std::string& id) {
        // Each BELL event adds a BELL for the current round; at round 3 the hook cancels it again,
        // so round 4 fires nothing.
        if (id == "BELL") watches_.Add(Watch(Id("BELL"), round_now, &guard_));
        if (id == "BELL" && round_now == 3) watches_.CancelId(Id("BELL"));
    };
    watches_.Add(Watch(Id("BELL"), 1, &guard_));
    // One watch fires per round, because a watch added for the round being fired waits until the
    // next call.
    EXPECT_EQ(RunTo(4), (std::vector<int32_t>{0, 1, 1, 1, 0}));
    EXPECT_EQ(events, (std::vector<std::string>{"guard:BELL@1", "guard:BELL@2", "guard:BELL@3"}));
}

TEST_F(StopWatchesTest, AnEventMayCancelAndAddOthersWhileWatchesFire) {
    smith_.on_event = [&](const std::string&) {
        // During firing, the hook cancels the guard's BELLs, including one due in the same round,
        // and adds 200 watches for round 10, more than the 128 slots.
        watches_.CancelCharacter(&guard_);
        for (uint32_t i = 0; i < 200; ++i) watches_.Add(Watch(Id("MORE"), 10, &smith_));
    };
    watches_.Add(Watch(Id("HAMR"), 1, &smith_));
    watches_.Add(Watch(Id("BELL"), 1, &guard_));
    watches_.Add(Watch(Id("BELL"), 2, &guard_));
    // Round 1 counts only HAMR, because the guard's BELL there was cancelled. Round 10 fires the
    // 200 added watches, and the watches their hooks add wait for a later call.
    EXPECT_EQ(RunTo(10), (std::vector<int32_t>{0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 200}));
    EXPECT_EQ(events.front(), "smith:HAMR@1");
    EXPECT_EQ(events.size(), 201u);
}

}  // namespace
