// A 4-ary min-heap over caller-owned nodes that know their own position, so
// that a node whose key falls can be moved up where it stands.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

// What a node carries for Heap and HotQueue; users derive their node types
// from it. Links are full pointers, never squeezed into 32-bit words.
constexpr uint32_t kNoBucketLevel = UINT32_MAX;

struct QueueNode {
    uint32_t key = 0;         // a Heap orders by key + key_addend (path nodes: g and h)
    int16_t key_addend = 0;
    uint8_t flags = 0;        // the low three bits are the in-heap mark; the rest are the user's
    uint32_t position = 0;    // index in the heap array while in a heap
    uint32_t f = 0;           // a HotQueue orders by this
    // Where a HotQueue keeps the node while it lies in a bucket.
    QueueNode* bucket_next = nullptr;
    QueueNode* bucket_prev = nullptr;
    uint32_t level = kNoBucketLevel;
    uint32_t bucket = 0;
};

constexpr uint8_t kHeapMarkBits = 0x07;
constexpr uint8_t kInHeap = 1;

inline bool IsInHeap(const QueueNode& node) { return (node.flags & kHeapMarkBits) == kInHeap; }
inline int64_t HeapKey(const QueueNode& node) { return int64_t{node.key} + node.key_addend; }
inline int64_t FKey(const QueueNode& node) { return node.f; }

class Heap {
public:
    using KeyFunction = int64_t (*)(const QueueNode&);

    // Room for `capacity` nodes to start with; a full heap doubles its room
    // rather than write past it.
    explicit Heap(uint32_t capacity, KeyFunction key = HeapKey);

    // Appends without sifting (call MoveUp or Heapify after), stores the
    // node's position and marks it in-heap.
    void Insert(QueueNode* node);
    // Sifts a node up after its key fell.
    void MoveUp(QueueNode* node);
    // Restores heap order over the whole array, bottom-up.
    void Heapify();
    // Removes and returns a node of smallest key (null when empty). Of equal
    // children the first in array order moves up.
    QueueNode* ExtractMin();
    // Removes and returns the last node of the array (null when empty).
    QueueNode* RemoveLast();

    QueueNode* Top() const { return nodes_.empty() ? nullptr : nodes_[0]; }
    // The node at a position of the array (index below Count()).
    QueueNode* At(uint32_t index) const { return nodes_[index]; }
    uint32_t Count() const { return static_cast<uint32_t>(nodes_.size()); }
    uint32_t Capacity() const { return capacity_; }
    bool Empty() const { return nodes_.empty(); }

    // Debug listing: the size, then per node its position, key words,
    // stored position and in-heap mark.
    void Dump(FILE* out) const;

private:
    void Place(QueueNode* node, uint32_t index);
    void SiftDown(uint32_t index);
    static void Unmark(QueueNode* node);

    KeyFunction key_;
    uint32_t capacity_;
    std::vector<QueueNode*> nodes_;
};
