// A monotone integer priority queue for the path finder: levels of buckets
// with a heap on top, sized from the largest key a search can produce.
//
// Keys are the nodes' f words. Under monotone use (no key below the last one
// extracted) every extraction gives a smallest key. A key below that still
// goes to the top heap and comes out next, never lost; a key above the range
// the queue was sized for is still ordered correctly.
//
// Equal keys leave in a fixed order: a bucket keeps its nodes in insertion
// order and hands them to the top heap in that order, so the same sequence of
// operations always gives the same results.
#pragma once

#include <cstdint>
#include <vector>

#include "support/heap.h"

class HotQueue {
public:
    // Ends the program with "FATAL ERROR: Maxarclen ... is too long" when
    // `key_range` cannot be covered by `levels` levels of at most 32 bits.
    HotQueue(uint32_t max_arc_length, uint32_t key_range, int levels);

    void Insert(QueueNode* node);
    // Moves a queued node after its f was lowered.
    void DecreaseKey(QueueNode* node);
    // A node of smallest key, or null when the queue is empty.
    QueueNode* ExtractMin();

    bool Empty() const { return count_ == 0; }
    uint32_t Count() const { return count_; }
    // The sizing: bits per level, the expansion threshold (also the first
    // capacity of the top heap) and the size below which a bucket enters the
    // top heap node by node.
    uint32_t BitsPerLevel() const { return bits_; }
    uint32_t ExpandThreshold() const { return threshold_; }
    uint32_t SiftThreshold() const { return sift_threshold_; }

private:
    struct Bucket {
        QueueNode* first = nullptr;
        QueueNode* last = nullptr;
        uint32_t count = 0;
    };
    // A level's buckets each cover 2^shift keys from base; buckets below
    // `next` are spent. Only the levels from the lowest live one up hold nodes.
    struct Level {
        uint64_t base = 0;
        uint32_t shift = 0;
        uint32_t next = 0;
        bool live = true;
        std::vector<Bucket> buckets;
    };

    uint64_t Width(const Level& level) const { return uint64_t{1} << level.shift; }
    uint64_t End(const Level& level) const { return level.base + (Width(level) << bits_); }
    uint32_t BucketOf(const Level& level, uint32_t key) const;

    void PushBack(uint32_t level, uint32_t bucket, QueueNode* node);
    void Unlink(QueueNode* node);
    Bucket TakeBucket(uint32_t level, uint32_t bucket);
    bool FindLowestBucket(uint32_t* level, uint32_t* bucket) const;
    bool HoldsKeysBeyondRange(uint32_t level, uint32_t bucket) const;
    void KillLevelsBelow(uint32_t level);
    void MoveToTopHeap(uint32_t level, uint32_t bucket);
    void Expand(uint32_t level, uint32_t bucket);
    void RebaseTopLevel();
    void AdvanceTopLevelIfSpent();

    uint32_t bits_ = 1;
    uint32_t threshold_ = 5;
    uint32_t sift_threshold_ = 5;
    std::vector<Level> levels_;
    Heap top_;
    uint64_t bound_ = 0;  // the top heap holds keys below it, the buckets keys from it up
    uint32_t count_ = 0;
};
