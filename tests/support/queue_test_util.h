// Node pools and a reference queue shared by the heap and bucket-queue tests.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <queue>
#include <vector>

#include "support/heap.h"

namespace queue_test {

struct TestNode : QueueNode {
    int id = 0;
};

// Nodes that stay where they are while the test runs.
class NodePool {
public:
    TestNode* Make(uint32_t key) {
        TestNode& node = nodes_.emplace_back();
        node.id = static_cast<int>(nodes_.size()) - 1;
        node.key = key;
        node.f = key;
        return &node;
    }
    TestNode* operator[](size_t i) { return &nodes_[i]; }
    size_t size() const { return nodes_.size(); }

private:
    std::deque<TestNode> nodes_;
};

// Extracts every node and answers their keys (the word a queue orders by:
// `key` for a Heap, `f` for a HotQueue), in the order they came out.
template <class Queue>
std::vector<uint32_t> DrainKeys(Queue& queue, uint32_t QueueNode::*key) {
    std::vector<uint32_t> keys;
    while (QueueNode* node = queue.ExtractMin()) keys.push_back(node->*key);
    return keys;
}

// std::priority_queue with lazy deletion stands in for decrease-key: a
// lowered node is pushed again and its old entry skipped when it surfaces.
// The queue under test may take any of several equal keys, so the test
// removes the very node that came out.
class ReferenceQueue {
public:
    static constexpr int64_t kNone = INT64_MIN;

    void Push(int id, int64_t key) {
        if (static_cast<size_t>(id) >= current_.size()) current_.resize(id + 1, kNone);
        current_[id] = key;
        queue_.push({key, id});
    }
    // The smallest queued key, or kNone when empty.
    int64_t MinKey() {
        while (!queue_.empty() && current_[queue_.top().second] != queue_.top().first) queue_.pop();
        return queue_.empty() ? kNone : queue_.top().first;
    }
    void Remove(int id) { current_[id] = kNone; }

private:
    using Entry = std::pair<int64_t, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue_;
    std::vector<int64_t> current_;
};

}  // namespace queue_test
