/*
 * Keeps caller-owned nodes in a 4-ary min-heap array. Every move goes through Place, so each
 * node's stored position always matches its index, and MoveUp can start from the node alone.
 * Insert appends without ordering and leaves that to MoveUp or Heapify. ExtractMin and RemoveLast
 * clear the in-heap mark on the node they return.
 */
#include "support/heap.h"

#include <algorithm>

Heap::Heap(uint32_t capacity, KeyFunction key) : key_(key), capacity_(std::max<uint32_t>(capacity, 1)) {
    nodes_.reserve(capacity_);
}

void Heap::Place(QueueNode* node, uint32_t index) {
    nodes_[index] = node;
    node->position = index;
}

void Heap::Unmark(QueueNode* node) { node->flags = static_cast<uint8_t>(node->flags & ~kHeapMarkBits); }

void Heap::Insert(QueueNode* node) {
    if (nodes_.size() == capacity_) {
        // Doubles the room but saturates at UINT32_MAX instead of wrapping around.
        capacity_ = capacity_ > UINT32_MAX / 2 ? UINT32_MAX : capacity_ * 2;
        nodes_.reserve(capacity_);
    }
    nodes_.push_back(node);
    node->position = Count() - 1;
    node->flags = static_cast<uint8_t>((node->flags & ~kHeapMarkBits) | kInHeap);
}

void Heap::MoveUp(QueueNode* node) {
    uint32_t index = node->position;
    const int64_t key = key_(*node);
    while (index > 0) {
        // The children of i are 4i+1 to 4i+4, so the parent of 5 is 1 and the parent of 4 is 0.
        const uint32_t parent = (index - 1) / 4;
        if (key >= key_(*nodes_[parent])) break;
        Place(nodes_[parent], index);
        index = parent;
    }
    Place(node, index);
}

void Heap::SiftDown(uint32_t index) {
    QueueNode* node = nodes_[index];
    const int64_t key = key_(*node);
    const uint64_t count = nodes_.size();
    for (;;) {
        // Computed in 64 bits, so that four times a large index cannot wrap around.
        const uint64_t first = uint64_t{index} * 4 + 1;
        if (first >= count) break;
        const uint64_t last = std::min(first + 4, count);
        uint64_t smallest = first;
        for (uint64_t child = first + 1; child < last; ++child) {
            if (key_(*nodes_[child]) < key_(*nodes_[smallest])) smallest = child;
        }
        // Stopping on equality leaves equal keys where they stand, which saves needless moves.
        if (key <= key_(*nodes_[smallest])) break;
        Place(nodes_[smallest], index);
        index = static_cast<uint32_t>(smallest);
    }
    Place(node, index);
}

void Heap::Heapify() {
    if (nodes_.size() < 2) return;
    // Starts at the parent of the last node: with six nodes, (6-2)/4+1 = 2, so indices 1 and then
    // 0 are sifted down.
    for (uint32_t index = (Count() - 2) / 4 + 1; index-- > 0;) SiftDown(index);
}

QueueNode* Heap::ExtractMin() {
    if (nodes_.empty()) return nullptr;
    QueueNode* top = nodes_[0];
    QueueNode* last = nodes_.back();
    nodes_.pop_back();
    if (!nodes_.empty()) {
        Place(last, 0);
        SiftDown(0);
    }
    Unmark(top);
    return top;
}

QueueNode* Heap::RemoveLast() {
    if (nodes_.empty()) return nullptr;
    QueueNode* last = nodes_.back();
    nodes_.pop_back();
    Unmark(last);
    return last;
}

void Heap::Dump(FILE* out) const {
    std::fprintf(out, "\nTHE HEAP: size %li of %li", static_cast<long>(Count()), static_cast<long>(capacity_));
    for (uint32_t i = 0; i < Count(); ++i) {
        const QueueNode& node = *nodes_[i];
        std::fprintf(out, "\nPos %li.  w %d   h %d: ", static_cast<long>(i), static_cast<int>(node.key),
                     node.key_addend);
        std::fprintf(out, "%d %d", static_cast<int>(node.position), node.flags & kHeapMarkBits);
    }
}
