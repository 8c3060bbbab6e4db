// The region graph of a map: the map's author numbers its rooms and areas
// (regions) in the tiles and joins them by links, door tiles that each name
// the two regions they join. The graph keeps, for every two links, which
// link comes next on the cheapest way from one to the other and what that
// way costs, so that a long search can first choose the doors to go through.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

class Path;

struct RegionLink {
    int32_t x;
    int32_t y;
    int32_t region_a;
    int32_t region_b;
};

// One entry of the route table: the first link after the route's start on
// the way to its end, and the cost of the way.
struct LinkRoute {
    int32_t next;
    int32_t cost;
    bool reachable() const { return next >= 0; }
};

// The entry of two links that no way joins.
constexpr LinkRoute kNoLinkRoute = {-1, std::numeric_limits<int32_t>::max()};

// What the route computation asks of the map.
class LinkRouteSearch {
public:
    virtual ~LinkRouteSearch() = default;
    // A path from (x0, y0) that ends exactly on (x1, y1); null when there is
    // none. (Two links on one tile need no path: they are never searched.)
    virtual std::unique_ptr<Path> SearchLinkRoute(int32_t x0, int32_t y0, int32_t x1, int32_t y1) = 0;
    // The movement cost byte of a tile.
    virtual int32_t StepCostAt(int32_t x, int32_t y) const = 0;
};

class RegionGraph {
public:
    // Every region without links; no route table.
    explicit RegionGraph(int32_t region_count);
    virtual ~RegionGraph() = default;
    RegionGraph(const RegionGraph&) = delete;
    RegionGraph& operator=(const RegionGraph&) = delete;

    // Appends the link and adds it to both regions' link lists. Refuses
    // (false, nothing added) a region outside 0 to region count - 1.
    bool AddLink(int32_t region_a, int32_t region_b, int32_t x, int32_t y);

    // (Re)builds the route table, one search for every two links. Pairs that
    // no way joins get kNoLinkRoute in both directions.
    void ComputeRoutes(LinkRouteSearch& search);

    int32_t region_count() const { return static_cast<int32_t>(region_links_.size()); }
    int32_t link_count() const { return static_cast<int32_t>(links_.size()); }
    const RegionLink& link(int32_t index) const { return links_[static_cast<size_t>(index)]; }
    // The region's links in the order they were added.
    const std::vector<int32_t>& LinksOf(int32_t region) const { return region_links_[static_cast<size_t>(region)]; }
    bool HasRoutes() const { return !routes_.empty(); }
    // The way from link `from` to link `to`; only once the routes exist.
    const LinkRoute& Route(int32_t from, int32_t to) const {
        return routes_[static_cast<size_t>(from) * links_.size() + static_cast<size_t>(to)];
    }

private:
    LinkRoute& RouteAt(int32_t from, int32_t to) {
        return routes_[static_cast<size_t>(from) * links_.size() + static_cast<size_t>(to)];
    }
    void RoutePair(LinkRouteSearch& search, int32_t i, int32_t j);
    // The first link whose tile this is, or -1.
    int32_t LinkAt(int32_t x, int32_t y) const;

    std::vector<std::vector<int32_t>> region_links_;
    std::unordered_map<uint64_t, int32_t> first_link_at_;  // by tile
    std::vector<RegionLink> links_;
    std::vector<LinkRoute> routes_;  // link count rows of link count entries
};
