/*
 * Tests Heap, a binary min-heap of QueueNode pointers ordered by HeapKey, the key plus its signed
 * addend. Insert appends a node at the end of the array; the tests restore order after it with
 * MoveUp per node or one Heapify, except where the inserted keys are already in heap order. The
 * tests cover extraction order including ties, the in-heap flag bit, growth past the initial
 * capacity, and a long random comparison against ReferenceQueue.
 */
#include "support/heap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "queue_test_util.h"

namespace {

using queue_test::DrainKeys;
using queue_test::NodePool;
using queue_test::ReferenceQueue;
using queue_test::TestNode;

TEST(HeapTest, ExtractsInKeyOrder) {
    NodePool pool;
    Heap sifted(8);
    Heap heapified(8);
    for (uint32_t key : {5, 3, 3, 9}) {
        TestNode* node = pool.Make(key);
        sifted.Insert(node);
        // sifted restores order after every Insert, while heapified builds once at the end; both
        // must drain alike.
        sifted.MoveUp(node);
        heapified.Insert(pool.Make(key));
    }
    heapified.Heapify();
    EXPECT_EQ(DrainKeys(sifted, &QueueNode::key), (std::vector<uint32_t>{3, 3, 5, 9}));
    EXPECT_EQ(DrainKeys(heapified, &QueueNode::key), (std::vector<uint32_t>{3, 3, 5, 9}));
    // An empty heap gives null from both ExtractMin and RemoveLast.
    EXPECT_EQ(sifted.ExtractMin(), nullptr);
    EXPECT_EQ(sifted.RemoveLast(), nullptr);
}

TEST(HeapTest, KeyIsTheWordPlusTheSignedAddend) {
    NodePool pool;
    Heap heap(4);
    TestNode* plain = pool.Make(3);
    TestNode* lowered = pool.Make(10);
    // HeapKey is 10 + (-8) = 2, below 3, so the node with the larger key comes out first.
    lowered->key_addend = -8;
    heap.Insert(plain);
    heap.Insert(lowered);
    heap.Heapify();
    EXPECT_EQ(heap.ExtractMin(), lowered);
    EXPECT_EQ(heap.ExtractMin(), plain);
}

TEST(HeapTest, LoweredKeyMovesUp) {
    NodePool pool;
    Heap heap(8);
    for (uint32_t key : {10, 20, 30, 40, 50, 60}) {
        heap.Insert(pool.Make(key));
    }
    heap.Heapify();
    // pool[5] is the node with key 60; lowered to 15, it is put in place by MoveUp alone, with no
    // Heapify.
    pool[5]->key = 15;
    heap.MoveUp(pool[5]);
    EXPECT_EQ(DrainKeys(heap, &QueueNode::key), (std::vector<uint32_t>{10, 15, 20, 30, 40, 50}));
}

// Equal keys: the first equal child moves up, and a node stops as soon as it
// is not greater than its smallest child. The path finder's choice among
// equal routes depends on exactly this order.
TEST(HeapTest, EqualKeysLeaveInAFixedOrder) {
    NodePool pool;
    Heap heap(8);
    for (uint32_t key : {1, 2, 2, 2, 3, 2}) heap.Insert(pool.Make(key));
    // Array by id: [0 1 2 3 4 | 5], 5 a child of 1. Taking 0 moves 5 to the
    // root, where it stops (2 <= 2); taking 5 moves 4 down past 1, the first
    // of three equal children; taking 1 moves 3 to the root, which again stops.
    std::vector<int> order;
    while (QueueNode* node = heap.ExtractMin()) order.push_back(static_cast<TestNode*>(node)->id);
    EXPECT_EQ(order, (std::vector<int>{0, 5, 1, 3, 2, 4}));
}

TEST(HeapTest, MarksNodesWhileTheyAreIn) {
    NodePool pool;
    Heap heap(4);
    TestNode* a = pool.Make(1);
    TestNode* b = pool.Make(2);
    // Insert sets the low bit (0xF8 to 0xF9) and leaving clears it again, with the other bits
    // kept.
    a->flags = 0xF8;  // the user's bits survive
    heap.Insert(a);
    heap.Insert(b);
    EXPECT_TRUE(IsInHeap(*a));
    EXPECT_EQ(a->flags, 0xF9);
    // RemoveLast takes the last array slot, which holds b, the last node inserted.
    EXPECT_EQ(heap.RemoveLast(), b);
    EXPECT_FALSE(IsInHeap(*b));
    EXPECT_EQ(heap.ExtractMin(), a);
    EXPECT_EQ(a->flags, 0xF8);
}

TEST(HeapTest, GrowsInsteadOfWritingPastItsCapacity) {
    NodePool pool;
    Heap heap(2);
    EXPECT_EQ(heap.Capacity(), 2u);
    for (uint32_t i = 0; i < 1000; ++i) {
        // 7919 and 1000 share no factor, so (i * 7919) % 1000 hits each of 0 to 999 exactly once,
        // and the drained keys must be exactly 0 to 999.
        TestNode* node = pool.Make((i * 7919) % 1000);
        heap.Insert(node);
        heap.MoveUp(node);
        ASSERT_LE(heap.Count(), heap.Capacity());
    }
    EXPECT_GE(heap.Capacity(), 1000u);
    const std::vector<uint32_t> keys = DrainKeys(heap, &QueueNode::key);
    ASSERT_EQ(keys.size(), 1000u);
    for (uint32_t i = 0; i < 1000; ++i) EXPECT_EQ(keys[i], i);
}

TEST(HeapTest, MatchesPriorityQueueOnRandomOperations) {
    std::mt19937 random(2024);
    NodePool pool;
    Heap heap(16);
    ReferenceQueue reference;
    std::vector<TestNode*> queued;
    for (int step = 0; step < 100000; ++step) {
        const int op = static_cast<int>(random() % 10);
        if (op < 4 || queued.empty()) {
            TestNode* node = pool.Make(random() % 5000);
            node->key_addend = static_cast<int16_t>(static_cast<int>(random() % 200) - 100);
            heap.Insert(node);
            heap.MoveUp(node);
            reference.Push(node->id, HeapKey(*node));
            queued.push_back(node);
        } else if (op < 7) {
            TestNode* node = queued[random() % queued.size()];
            // Extracted nodes and nodes at key 0 are skipped; the key drops by 1 to key, never
            // below zero.
            if (!IsInHeap(*node) || node->key == 0) continue;
            node->key -= static_cast<uint32_t>(random() % node->key) + 1;
            heap.MoveUp(node);
            // The lowered node is pushed to the reference again with its new HeapKey, keeping both
            // queues in step.
            reference.Push(node->id, HeapKey(*node));
        } else {
            QueueNode* node = heap.ExtractMin();
            // When the heap is empty, its null must meet kNone from the reference.
            ASSERT_EQ(node ? HeapKey(*node) : ReferenceQueue::kNone, reference.MinKey()) << "step " << step;
            if (node) reference.Remove(static_cast<TestNode*>(node)->id);
        }
    }
    while (QueueNode* node = heap.ExtractMin()) {
        ASSERT_EQ(HeapKey(*node), reference.MinKey());
        reference.Remove(static_cast<TestNode*>(node)->id);
    }
    EXPECT_EQ(reference.MinKey(), ReferenceQueue::kNone);
}

TEST(HeapTest, DumpListsEveryNode) {
    NodePool pool;
    Heap heap(4);
    TestNode* node = pool.Make(7);
    node->key_addend = -2;
    heap.Insert(node);
    char* text = nullptr;
    size_t length = 0;
    FILE* out = open_memstream(&text, &length);
    heap.Dump(out);
    std::fclose(out);
    // The header gives the count and the capacity; each position then lists its key after w and
    // its addend after h.
    EXPECT_EQ(std::string(text, length), "\nTHE HEAP: size 1 of 4\nPos 0.  w 7   h -2: 0 1");
    std::free(text);
}

}  // namespace
