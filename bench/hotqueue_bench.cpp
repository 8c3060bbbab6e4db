// Bucket-queue throughput on a path-finder-like load (monotone keys, steps of
// 5 and 7, frontier growing then draining) against std::priority_queue.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <queue>
#include <random>
#include <utility>
#include <vector>

#include "support/hotqueue.h"

namespace {

constexpr int kNodes = 100000;
constexpr uint32_t kKeyRange = 256 * 256 * 5;

// Per node: how far above the last extracted key it is pushed, and how many
// pops follow its push (so the frontier grows, then drains at the end).
struct Load {
    std::vector<uint32_t> steps;
    std::vector<int> pops_after;
};

const Load& PathLoad() {
    static const Load load = [] {
        Load l;
        std::mt19937 random(7);
        for (int i = 0; i < kNodes; ++i) {
            l.steps.push_back(5 * (1 + random() % 8) + 2 * (random() % 4));
            l.pops_after.push_back(random() % 8 < 5 ? 1 : 0);
        }
        return l;
    }();
    return load;
}

void BM_HotQueuePushPop(benchmark::State& state) {
    const Load& load = PathLoad();
    std::vector<QueueNode> nodes(kNodes);
    for (auto _ : state) {
        HotQueue queue(0, kKeyRange, 2);
        uint32_t last = 0;
        for (int i = 0; i < kNodes; ++i) {
            nodes[i].f = last + load.steps[i];
            queue.Insert(&nodes[i]);
            for (int p = 0; p < load.pops_after[i]; ++p) last = queue.ExtractMin()->f;
        }
        while (QueueNode* node = queue.ExtractMin()) last = node->f;
        benchmark::DoNotOptimize(last);
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
}

void BM_PriorityQueuePushPop(benchmark::State& state) {
    const Load& load = PathLoad();
    std::vector<QueueNode> nodes(kNodes);
    using Entry = std::pair<uint32_t, QueueNode*>;
    for (auto _ : state) {
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
        uint32_t last = 0;
        for (int i = 0; i < kNodes; ++i) {
            nodes[i].f = last + load.steps[i];
            queue.push({nodes[i].f, &nodes[i]});
            for (int p = 0; p < load.pops_after[i]; ++p) {
                last = queue.top().first;
                queue.pop();
            }
        }
        while (!queue.empty()) {
            last = queue.top().first;
            queue.pop();
        }
        benchmark::DoNotOptimize(last);
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
}

BENCHMARK(BM_HotQueuePushPop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PriorityQueuePushPop)->Unit(benchmark::kMillisecond);

}  // namespace
