/*
 * Orders path nodes by f with a small heap in front of levels of buckets. Insert sends keys below
 * bound_ to the heap, and the rest to the lowest live level whose span reaches them; each bucket
 * is a linked list appended at its tail. When the heap is empty, ExtractMin takes the lowest
 * nonempty bucket. It either moves that bucket into the heap, or spreads a large bucket above
 * level 0 over the level below, which then spans just that bucket. count_ counts the nodes in the
 * heap and in the buckets together.
 */
#include "support/hotqueue.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>


namespace {

// Caps the bucket size below which nodes enter the heap one at a time; larger buckets are appended
// and heapified once.
constexpr uint32_t kLargestSiftThreshold = 2000;

uint32_t FloorLog2(uint32_t value) {
    uint32_t log = 0;
    for (; value >= 2; value >>= 1) ++log;
    return log;
}

// The fewest bits per level that cover the key range, or fatal.
uint32_t BitsFor(uint32_t max_arc_length, uint32_t key_range, uint32_t lg, uint32_t levels) {
    // Tries 1, 2, ... bits until levels * bits bits above lg cover key_range. For lg 6, key_range
    // 10000 and two levels, 10000 >> 14 is the first shift to give 0, so 4 bits are used.
    for (uint32_t bits = 1;; ++bits) {
        if (lg + 1 + uint64_t{levels} * bits > 32) {
            std::fprintf(stderr, "FATAL ERROR: Maxarclen %ld is too long\n", static_cast<long>(max_arc_length));
            std::exit(1);
        }
        if ((key_range >> (lg + bits * levels)) == 0) return bits;
    }
}

}  // namespace

HotQueue::HotQueue(uint32_t max_arc_length, uint32_t key_range, int levels) : top_(5, FKey) {
    // Without a level there are no buckets (and the sizing would divide by 0).
    const uint32_t level_count = static_cast<uint32_t>(std::max(levels, 1));
    const uint32_t lg = FloorLog2(max_arc_length == 0 ? 1 : max_arc_length);
    bits_ = BitsFor(max_arc_length, key_range, lg, level_count);
    // A quarter of the buckets per level divided by levels * bits, but at least 5: the example
    // above gives 16 / 8 / 4 = 0, so the threshold is 5.
    threshold_ = std::max<uint32_t>(5, ((uint32_t{1} << bits_) / (level_count * bits_)) / 4);
    sift_threshold_ = std::min(kLargestSiftThreshold, threshold_);
    top_ = Heap(threshold_, FKey);
    levels_.resize(level_count);
    for (uint32_t k = 0; k < level_count; ++k) {
        Level& level = levels_[k];
        // Level k's buckets are 2^(lg + k*bits) keys wide, so one bucket of level k spans exactly
        // the 2^bits buckets of level k-1.
        level.shift = lg + k * bits_;
        // Each level starts as the first bucket of the one above it.
        level.next = k == 0 ? 0 : 1;
        level.buckets.resize(size_t{1} << bits_);
    }
}

uint32_t HotQueue::BucketOf(const Level& level, uint32_t key) const {
    const uint64_t index = (key - level.base) >> level.shift;
    // Only the top level meets keys beyond its end; its last bucket takes them.
    return static_cast<uint32_t>(std::min<uint64_t>(index, (uint64_t{1} << bits_) - 1));
}

void HotQueue::PushBack(uint32_t level, uint32_t bucket, QueueNode* node) {
    Bucket& b = levels_[level].buckets[bucket];
    node->level = level;
    node->bucket = bucket;
    node->bucket_next = nullptr;
    // Appending at the tail keeps each bucket in insertion order, which fixes the order in which
    // equal keys leave.
    node->bucket_prev = b.last;
    (b.last ? b.last->bucket_next : b.first) = node;
    b.last = node;
    ++b.count;
}

void HotQueue::Unlink(QueueNode* node) {
    Bucket& b = levels_[node->level].buckets[node->bucket];
    (node->bucket_prev ? node->bucket_prev->bucket_next : b.first) = node->bucket_next;
    (node->bucket_next ? node->bucket_next->bucket_prev : b.last) = node->bucket_prev;
    --b.count;
    node->bucket_next = node->bucket_prev = nullptr;
    node->level = kNoBucketLevel;
}

HotQueue::Bucket HotQueue::TakeBucket(uint32_t level, uint32_t bucket) {
    Bucket taken = levels_[level].buckets[bucket];
    levels_[level].buckets[bucket] = Bucket{};
    for (QueueNode* node = taken.first; node; node = node->bucket_next) node->level = kNoBucketLevel;
    return taken;
}

void HotQueue::Insert(QueueNode* node) {
    ++count_;
    const uint32_t key = node->f;
    if (key < bound_) {
        top_.Insert(node);
        top_.MoveUp(node);
        return;
    }
    const uint32_t top = static_cast<uint32_t>(levels_.size()) - 1;
    for (uint32_t k = 0; k <= top; ++k) {
        const Level& level = levels_[k];
        // A lower live level covers lower keys, so the first level whose end lies past the key
        // holds it; the top level takes whatever is left.
        if (level.live && (key < End(level) || k == top)) {
            PushBack(k, BucketOf(level, key), node);
            return;
        }
    }
}

void HotQueue::DecreaseKey(QueueNode* node) {
    if (IsInHeap(*node)) {
        top_.MoveUp(node);
        return;
    }
    if (node->level < levels_.size()) {
        Unlink(node);
        --count_;
    }
    Insert(node);
}

bool HotQueue::FindLowestBucket(uint32_t* level, uint32_t* bucket) const {
    for (uint32_t k = 0; k < levels_.size(); ++k) {
        const Level& l = levels_[k];
        if (!l.live) continue;
        // Buckets below next are spent. Scanning from next, and from the lowest level upwards,
        // finds the smallest keys first.
        for (uint32_t j = l.next; j < l.buckets.size(); ++j) {
            if (l.buckets[j].count > 0) {
                *level = k;
                *bucket = j;
                return true;
            }
        }
    }
    return false;
}

bool HotQueue::HoldsKeysBeyondRange(uint32_t level, uint32_t bucket) const {
    const Level& l = levels_[level];
    if (level + 1 != levels_.size() || bucket + 1 != l.buckets.size()) return false;
    for (const QueueNode* node = l.buckets[bucket].first; node; node = node->bucket_next) {
        if (node->f >= End(l)) return true;
    }
    return false;
}

void HotQueue::KillLevelsBelow(uint32_t level) {
    for (uint32_t k = 0; k < level; ++k) levels_[k].live = false;
}

// Once the top level's last bucket is taken every bucket of it is spent, and
// the keys that come next lie beyond its end: the level moves on to the span
// that follows, or those keys would land in the spent last bucket and never
// come out.
void HotQueue::AdvanceTopLevelIfSpent() {
    Level& top = levels_.back();
    if (top.next < top.buckets.size()) return;
    // For example, with base 0, shift 6 and 4 bits, the level spans 0 to 1024 and moves on to 1024
    // to 2048.
    top.base = End(top);
    top.next = 0;
}

void HotQueue::MoveToTopHeap(uint32_t level, uint32_t bucket) {
    Level& l = levels_[level];
    l.next = bucket + 1;
    KillLevelsBelow(level);
    // From here on the heap serves every key below this bucket's end: base 0, width 64 and bucket
    // 2 set bound_ to 192.
    bound_ = l.base + Width(l) * (uint64_t{bucket} + 1);
    AdvanceTopLevelIfSpent();
    const Bucket taken = TakeBucket(level, bucket);
    // A few nodes are sifted in one by one; many nodes are appended and heapified once, which
    // costs linear time.
    const bool one_by_one = taken.count < sift_threshold_;
    for (QueueNode* node = taken.first; node;) {
        QueueNode* next = node->bucket_next;
        top_.Insert(node);
        if (one_by_one) top_.MoveUp(node);
        node = next;
    }
    if (!one_by_one) top_.Heapify();
}

void HotQueue::Expand(uint32_t level, uint32_t bucket) {
    Level& upper = levels_[level];
    Level& lower = levels_[level - 1];
    upper.next = bucket + 1;
    // The lower level now spans exactly the taken bucket: base 0, width 1024 and bucket 3 give a
    // lower base of 3072, with buckets 64 keys wide.
    lower.base = upper.base + Width(upper) * bucket;
    lower.next = 0;
    lower.live = true;
    KillLevelsBelow(level - 1);
    bound_ = lower.base;
    AdvanceTopLevelIfSpent();
    const Bucket taken = TakeBucket(level, bucket);
    for (QueueNode* node = taken.first; node;) {
        QueueNode* next = node->bucket_next;
        PushBack(level - 1, BucketOf(lower, node->f), node);
        node = next;
    }
}

// The top level's last bucket holds keys beyond the sized range and nothing
// else is queued: move the top level up to the smallest of them.
void HotQueue::RebaseTopLevel() {
    const uint32_t top = static_cast<uint32_t>(levels_.size()) - 1;
    Level& l = levels_[top];
    const Bucket taken = TakeBucket(top, static_cast<uint32_t>(l.buckets.size()) - 1);
    uint32_t smallest = UINT32_MAX;
    for (QueueNode* node = taken.first; node; node = node->bucket_next) smallest = std::min(smallest, node->f);
    // Rounds the smallest key down to a bucket boundary: shift 6 and a smallest key of 5000 give
    // base 4992.
    l.base = (uint64_t{smallest} >> l.shift) << l.shift;
    l.next = 0;
    KillLevelsBelow(top);
    bound_ = l.base;
    for (QueueNode* node = taken.first; node;) {
        QueueNode* next = node->bucket_next;
        PushBack(top, BucketOf(l, node->f), node);
        node = next;
    }
}

QueueNode* HotQueue::ExtractMin() {
    if (count_ == 0) return nullptr;
    uint32_t level = 0;
    uint32_t bucket = 0;
    while (top_.Empty() && FindLowestBucket(&level, &bucket)) {
        if (HoldsKeysBeyondRange(level, bucket)) {
            // Level 0 buckets and small buckets go to the heap. A large bucket above level 0 is
            // first spread over the level below, so the heap takes fewer nodes at once.
            RebaseTopLevel();
        } else if (level == 0 || levels_[level].buckets[bucket].count < threshold_) {
            MoveToTopHeap(level, bucket);
        } else {
            Expand(level, bucket);
        }
    }
    QueueNode* node = top_.ExtractMin();
    if (node) --count_;
    return node;
}
