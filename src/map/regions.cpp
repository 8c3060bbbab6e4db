/*
 * Holds the links between regions, each lying on a tile and joining two regions. AddLink files a
 * link in both regions' lists and by its tile. ComputeRoutes then fills a table indexed by pairs
 * of links with the next link and the cost, using one search per pair, so it must run after every
 * link has been added.
 */
#include "map/regions.h"

#include "map/path.h"

namespace {

// x goes into the high 32 bits and y into the low 32, so different coordinate pairs give different
// keys, negative values included.
uint64_t TileKey(int32_t x, int32_t y) {
    return (uint64_t{static_cast<uint32_t>(x)} << 32) | static_cast<uint32_t>(y);
}

}  // namespace

RegionGraph::RegionGraph(int32_t region_count)
    : region_links_(static_cast<size_t>(region_count > 0 ? region_count : 0)) {}

bool RegionGraph::AddLink(int32_t region_a, int32_t region_b, int32_t x, int32_t y) {
    // A link naming an unknown region is not added; a link's index is its position in links_.
    if (region_a < 0 || region_a >= region_count() || region_b < 0 || region_b >= region_count()) return false;
    const int32_t index = link_count();
    links_.push_back({x, y, region_a, region_b});
    region_links_[static_cast<size_t>(region_a)].push_back(index);
    region_links_[static_cast<size_t>(region_b)].push_back(index);
    // emplace leaves an existing key alone, so LinkAt names the first link added on a tile.
    first_link_at_.emplace(TileKey(x, y), index);
    return true;
}

int32_t RegionGraph::LinkAt(int32_t x, int32_t y) const {
    const auto found = first_link_at_.find(TileKey(x, y));
    return found == first_link_at_.end() ? -1 : found->second;
}

void RegionGraph::ComputeRoutes(LinkRouteSearch& search) {
    routes_.clear();
    if (region_links_.empty() || links_.empty()) return;
    // Pairs that no search connects keep kNoLinkRoute.
    routes_.assign(links_.size() * links_.size(), kNoLinkRoute);
    for (int32_t i = 0; i < link_count(); ++i) {
        // Each pair is searched once, with j above i, and fills both directions.
        RouteAt(i, i) = {i, 0};
        for (int32_t j = i + 1; j < link_count(); ++j) RoutePair(search, i, j);
    }
}

// One search from link j to link i gives both directions: the links met on
// the way name the next link from either end.
void RegionGraph::RoutePair(LinkRouteSearch& search, int32_t i, int32_t j) {
    const RegionLink& from = links_[static_cast<size_t>(j)];
    const RegionLink& to = links_[static_cast<size_t>(i)];
    // Links on the same tile reach each other at cost 0.
    if (from.x == to.x && from.y == to.y) {
        RouteAt(j, i) = {i, 0};
        RouteAt(i, j) = {j, 0};
        return;
    }
    const std::unique_ptr<Path> path = search.SearchLinkRoute(from.x, from.y, to.x, to.y);
    if (!path) return;

    int64_t cost = 0;
    PathStep previous{from.x, from.y};
    int32_t first_met = -1;
    int32_t before_last_met = j;  // the link met before the last one (link i's tile)
    int32_t last_met = -1;
    // Walks the steps from the last stored step back to the first, starting next to link j's tile.
    // Each step costs the entered tile's step cost times 5, or times 7 for a diagonal: a diagonal
    // onto a cost 2 tile adds 14.
    for (int32_t k = path->count() - 1; k >= 0; --k) {
        const PathStep& step = path->step(k);
        const bool diagonal = step.x != previous.x && step.y != previous.y;
        cost += int64_t{search.StepCostAt(step.x, step.y)} * (diagonal ? 7 : 5);
        previous = step;
        // For a path j, a, b, i, the first link met is a, the next link from j, and the one before
        // the last is b, the next link from i. When only i's tile is met, i's next link stays j.
        const int32_t met = LinkAt(step.x, step.y);
        if (met < 0) continue;
        if (first_met < 0) first_met = met;
        if (last_met >= 0) before_last_met = last_met;
        last_met = met;
    }
    // The path finder's maps are small enough that no way's cost reaches 2^31.
    RouteAt(j, i) = {first_met, static_cast<int32_t>(cost)};
    // The reverse direction is given the same cost.
    RouteAt(i, j) = {before_last_met, static_cast<int32_t>(cost)};
}
