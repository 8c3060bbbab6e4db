/*
 * Tests HotQueue, a multi-level bucket queue ordered by f and sized from a maximum arc length, a
 * key range and a level count. Unlike Heap, Insert alone files a node, and DecreaseKey re-files
 * one after its f was lowered. The tests cover extraction order, keys beyond the sized range or
 * below the last extraction, the bits and thresholds chosen by sizing, a fatal over-large range,
 * and long random monotone use checked against ReferenceQueue.
 */
#include "support/hotqueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "queue_test_util.h"

namespace {

using queue_test::DrainKeys;
using queue_test::NodePool;
using queue_test::ReferenceQueue;
using queue_test::TestNode;

// Each key becomes a new pool node, and the keys are drained by f, so the result shows extraction
// order.
std::vector<uint32_t> InsertAndDrain(HotQueue& queue, NodePool& pool, const std::vector<uint32_t>& keys) {
    for (uint32_t key : keys) queue.Insert(pool.Make(key));
    return DrainKeys(queue, &QueueNode::f);
}

TEST(HotQueueTest, ExtractsInKeyOrder) {
    NodePool pool;
    HotQueue queue(0, 100, 2);
    // ExtractMin gives null both before anything is inserted and after everything is drained.
    EXPECT_EQ(queue.ExtractMin(), nullptr);
    EXPECT_EQ(InsertAndDrain(queue, pool, {5, 3, 3, 9}), (std::vector<uint32_t>{3, 3, 5, 9}));
    EXPECT_EQ(queue.ExtractMin(), nullptr);
    EXPECT_TRUE(queue.Empty());
}

TEST(HotQueueTest, LoweredKeyComesOutInItsNewOrder) {
    NodePool pool;
    HotQueue queue(0, 1000, 2);
    for (uint32_t key : {100, 200, 300, 400}) queue.Insert(pool.Make(key));
    EXPECT_EQ(queue.ExtractMin()->f, 100u);
    // Only 100 has left, so pool[3] and pool[2] (keys 400 and 300) are still queued; each f is
    // changed first and DecreaseKey is called after.
    pool[3]->f = 150;
    queue.DecreaseKey(pool[3]);
    pool[2]->f = 250;
    queue.DecreaseKey(pool[2]);
    EXPECT_EQ(DrainKeys(queue, &QueueNode::f), (std::vector<uint32_t>{150, 200, 250}));
}

TEST(HotQueueTest, KeysBeyondTheSizedRangeStayOrdered) {
    NodePool pool;
    HotQueue queue(0, 100, 2);
    // The queue is sized for keys up to 100, yet keys up to 4000000000 still come out sorted, and
    // both 150s are returned.
    EXPECT_EQ(InsertAndDrain(queue, pool, {5000, 200, 150, 4000000000u, 3000, 99, 150}),
              (std::vector<uint32_t>{99, 150, 150, 200, 3000, 5000, 4000000000u}));
}

// Once the last bucket of the top level has been spent, a key beyond the
// sized range must not land in it, where no extraction would look again.
TEST(HotQueueTest, KeysBeyondTheRangeAfterTheLastBucketWasSpentAreNotLost) {
    // Key range 1: one level spans keys 0 and 1, two levels span 0 to 3; the
    // first key lies in the top level's last bucket.
    const struct {
        int levels;
        uint32_t first_key;
    } cases[] = {{1, 1}, {2, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.levels);
        NodePool pool;
        // A key range of 1 with c.levels levels puts c.first_key in the top level's last bucket,
        // so extracting it spends that bucket before 300 and 5 arrive.
        HotQueue queue(0, 1, c.levels);
        queue.Insert(pool.Make(c.first_key));
        EXPECT_EQ(queue.ExtractMin()->f, c.first_key);
        queue.Insert(pool.Make(300));
        queue.Insert(pool.Make(5));
        EXPECT_EQ(DrainKeys(queue, &QueueNode::f), (std::vector<uint32_t>{5, 300}));
    }
}

TEST(HotQueueTest, KeyBelowTheLastExtractionIsNotLost) {
    NodePool pool;
    HotQueue queue(0, 1000, 2);
    for (uint32_t key : {10, 500, 900}) queue.Insert(pool.Make(key));
    EXPECT_EQ(queue.ExtractMin()->f, 10u);
    // 5 lies below the last extracted key, 10, yet it is still the next one out.
    queue.Insert(pool.Make(5));
    EXPECT_EQ(DrainKeys(queue, &QueueNode::f), (std::vector<uint32_t>{5, 500, 900}));
}

struct SizingCase {
    uint32_t max_arc_length;
    uint32_t key_range;
    int levels;
    uint32_t bits;
    uint32_t threshold;
};

TEST(HotQueueTest, SizesItsLevelsFromTheKeyRange) {
    // Each case gives arc length, key range and levels, then the expected bits per level and
    // expand threshold; the sift threshold is the expand threshold capped at 2000.
    const SizingCase cases[] = {
        // A 256 x 256 map: 2^18.3 keys, 10 bits a level; 1024 / 20 / 4 = 12.
        {0, 256 * 256 * 5, 2, 10, 12},
        {0, 100, 2, 4, 5},              // 16 / 8 / 4 = 0, raised to 5
        {1, 0, 1, 1, 5},                // at least one bit
        {0, 100, 0, 7, 5},              // no levels asked: one, not a division by 0
        {16, 1u << 20, 2, 9, 7},        // lg 4, 4 + 2 * 9 > 20; 512 / 18 / 4 = 7
        {0, 1u << 17, 1, 18, 3640},     // 2^18 / 18 / 4; a bucket enters node by node below 2000
    };
    for (const SizingCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.max_arc_length << " " << c.key_range << " " << c.levels);
        // A level count of 0 is also passed in, and must size as one level.
        HotQueue queue(c.max_arc_length, c.key_range, c.levels);
        EXPECT_EQ(queue.BitsPerLevel(), c.bits);
        EXPECT_EQ(queue.ExpandThreshold(), c.threshold);
        EXPECT_EQ(queue.SiftThreshold(), std::min<uint32_t>(c.threshold, 2000));
    }
}

TEST(HotQueueTest, KeyRangeBeyondThirtyTwoBitsIsFatal) {
    // The fatal message names the maximum arc length, even when that is 0.
    EXPECT_EXIT(HotQueue(0, 0xFFFFFFFFu, 2), ::testing::ExitedWithCode(1),
                "^FATAL ERROR: Maxarclen 0 is too long\n$");
    EXPECT_EXIT(HotQueue(1u << 20, 1u << 30, 2), ::testing::ExitedWithCode(1),
                "^FATAL ERROR: Maxarclen 1048576 is too long\n$");
}

struct PropertyCase {
    const char* name;
    uint32_t max_arc_length;
    uint32_t key_range;
    int levels;
    uint32_t largest_step;  // new keys lie up to this far above the last extraction
};

// Monotone use, as the path finder makes it: new keys and lowered keys never
// fall below the last key extracted.
TEST(HotQueueTest, MatchesPriorityQueueOnRandomMonotoneOperations) {
    const PropertyCase cases[] = {
        {"path finder sizing", 0, 64 * 64 * 5, 2, 70},
        {"one level", 0, 5000, 1, 70},
        {"three levels, wide steps", 0, 1u << 22, 3, 40000},
        {"long arcs", 64, 1u << 16, 2, 500},
        {"range far too small", 0, 50, 2, 300},
        {"many equal keys", 0, 4000, 2, 2},
        {"two buckets, keys far beyond", 0, 1, 1, 3},
    };
    for (const PropertyCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 random(99);
        NodePool pool;
        HotQueue queue(c.max_arc_length, c.key_range, c.levels);
        ReferenceQueue reference;
        std::vector<TestNode*> nodes;
        std::vector<bool> queued;
        // last holds the f of the most recent extraction, the floor for every new or lowered key.
        uint32_t last = 0;
        auto take = [&](QueueNode* node) {
            const int id = static_cast<TestNode*>(node)->id;
            reference.Remove(id);
            queued[id] = false;
            last = node->f;
        };
        for (int step = 0; step < 60000; ++step) {
            const int op = static_cast<int>(random() % 10);
            if (op < 5 || nodes.empty()) {
                // New keys fall between last and last + largest_step inclusive.
                TestNode* node = pool.Make(last + static_cast<uint32_t>(random() % (c.largest_step + 1)));
                queue.Insert(node);
                reference.Push(node->id, node->f);
                nodes.push_back(node);
                queued.push_back(true);
            } else if (op < 7) {
                TestNode* node = nodes[random() % nodes.size()];
                // Extracted nodes and nodes already at last are skipped; the subtraction below
                // leaves f between last and f - 1.
                if (!queued[node->id] || node->f <= last) continue;
                node->f -= static_cast<uint32_t>(random() % (node->f - last)) + 1;
                queue.DecreaseKey(node);
                reference.Push(node->id, node->f);
            } else {
                QueueNode* node = queue.ExtractMin();
                // Widening f to int64_t lets it compare with kNone when both queues are empty.
                ASSERT_EQ(node ? int64_t{node->f} : ReferenceQueue::kNone, reference.MinKey()) << "step " << step;
                if (node) take(node);
            }
        }
        while (QueueNode* node = queue.ExtractMin()) {
            ASSERT_EQ(int64_t{node->f}, reference.MinKey());
            take(node);
        }
        EXPECT_EQ(reference.MinKey(), ReferenceQueue::kNone);
    }
}

}  // namespace
