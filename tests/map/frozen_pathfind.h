// The path finder as it was before its step masks were kept up to date with
// the map: frozen here, word for word, as the reference the identity test
// holds the present finder to. Do not change it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "map/location.h"
#include "map/pathfind.h"

namespace frozen_paths {
namespace {

class PathFinder : private LinkRouteSearch {
public:
    // How many rings around an unreached goal the fall-back looks at.
    static constexpr int32_t kFallbackRings = 6;
    // The largest map side the finder takes: every cost fits 31 bits.
    static constexpr int32_t kMaxMapSide = 1024;

    explicit PathFinder(PathMap& map);
    ~PathFinder() override;
    PathFinder(const PathFinder&) = delete;
    PathFinder& operator=(const PathFinder&) = delete;

    // Makes the grid from the map and the region graph from the links,
    // computing its routes while every link tile's movement flags are
    // cleared (and puts them back after). A map with a side outside 1 to
    // kMaxMapSide gets no grid: every search finds nothing.
    void InitPathFinding(int32_t region_count, const std::vector<RegionLink>& links);
    // Deletes the region graph and the grid; searches then find nothing.
    void FreePathFinding();

    PathResult FindPath(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const Character* mover,
                        bool ignore_occupants);
    PathResult FindPathAround(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t min, int32_t max,
                              const Character* mover, bool ignore_occupants);
    // To (x1, y1). A goal off the map or on a blocked tile searches around
    // it instead (0 to 6, region routing on).
    PathResult SearchPath(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const Character* mover,
                          bool ignore_occupants, bool use_regions);
    // To any tile t with min * 5 <= distance(t, goal) <= max * 5.
    PathResult SearchPathAround(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t min, int32_t max,
                                const Character* mover, bool ignore_occupants, bool use_regions);
    // To any tile the location contains; the search aims at its centre and
    // falls back around it.
    PathResult FindPathToLocation(int32_t x, int32_t y, const Location& location, const Character* mover,
                                  bool ignore_occupants);
    // To any tile that the fixture standing on (fixture_x, fixture_y) covers:
    // from which it is reached.
    PathResult FindPathToDmi(int32_t x, int32_t y, const TileTest& covers, int32_t fixture_x, int32_t fixture_y,
                             const Character* mover, bool ignore_occupants);
    // Through the pair of doors, one of the start's region and one of the
    // goal's, with the least estimated cost: one search to the first door,
    // one to the second and one to the goal, joined. Only doors whose tile
    // the mover may enter are used, and a search to a door counts only when
    // it ends on the door, so the joined path has no gap.
    PathResult FindPathViaRegions(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const Character* mover,
                                  bool ignore_occupants);
    PathResult FindPathAroundViaRegions(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t min, int32_t max,
                                        const Character* mover, bool ignore_occupants);

    // Null until the map's path finding is made.
    const RegionGraph* region_graph() const { return regions_.get(); }
    // Nodes taken off the open list since the finder was made, over every
    // search (for measuring).
    uint64_t expansions() const { return expansions_; }

private:
    struct Node;
    class OpenList;
    struct Goal;
    struct Searching;
    class LiveSteps;
    class FrozenSteps;

    void MakeGrid(int32_t width, int32_t height, int32_t region_count);
    void MakeRegionGraph(int32_t region_count, const std::vector<RegionLink>& links);
    std::unique_ptr<Path> SearchLinkRoute(int32_t x0, int32_t y0, int32_t x1, int32_t y1) override;
    int32_t StepCostAt(int32_t x, int32_t y) const override;

    bool OnMap(int32_t x, int32_t y) const {
        return static_cast<uint32_t>(x) < static_cast<uint32_t>(width_) &&
               static_cast<uint32_t>(y) < static_cast<uint32_t>(height_);
    }
    int32_t IndexOf(int32_t x, int32_t y) const { return x * height_ + y; }
    int32_t RegionAt(int32_t x, int32_t y) const;
    bool RoutesBetween(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const;

    PathResult SearchToArea(int32_t x, int32_t y, const TileTest& contains, int32_t aim_x, int32_t aim_y,
                            const Character* mover, bool ignore_occupants);
    PathResult Search(int32_t x0, int32_t y0, const Goal& goal, const Character* mover, bool ignore_occupants);
    void BeginSearch();
    template <typename Steps>
    int32_t Run(const Searching& searching, const Steps& steps);
    template <typename Steps>
    void Expand(uint32_t index, int32_t x, int32_t y, bool forward, const Searching& searching, const Steps& steps);
    uint32_t Heuristic(const Goal& goal, int32_t x, int32_t y) const;
    bool IsGoal(const Goal& goal, int32_t x, int32_t y) const;
    // Whether the exit tile leads where the goal's exit does.
    bool LeadsToGoal(int32_t x, int32_t y, const ExitKey* goal_key) const;
    // Marks the node as touched by the current search, with these flags;
    // whether the current search touched it.
    void Mark(Node& node, uint8_t flags) const;
    bool Touched(const Node& node) const;
    int32_t RingFallback(int32_t cx, int32_t cy) const;
    std::unique_ptr<Path> BuildPath(int32_t target, int32_t start) const;

    struct LinkPair {
        int32_t first;
        int32_t second;
    };
    PathResult ViaLinks(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const Character* mover, bool ignore_occupants,
                        const std::function<PathResult(int32_t, int32_t)>& last_leg);
    bool ChooseLinks(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const Character* mover, bool ignore_occupants,
                     LinkPair* pair) const;
    bool LinkUsable(const RegionLink& link, const Character* mover, bool ignore_occupants) const;
    bool SearchToLink(int32_t x0, int32_t y0, const RegionLink& link, const Character* mover, bool ignore_occupants,
                      std::unique_ptr<Path>* joined);

    PathMap& map_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t weight_ = 1;
    uint32_t step_offsets_[kDirectionCount] = {};  // from a node's index to its neighbours' (wrapping)
    std::vector<Node> nodes_;
    std::vector<int16_t> tile_regions_;  // -1 none
    std::unique_ptr<OpenList> open_;
    uint32_t stamp_ = 0;  // the current search; a node of another stamp is new
    std::unique_ptr<RegionGraph> regions_;
    std::unique_ptr<FrozenSteps> frozen_;  // while the route table is computed
    uint64_t expansions_ = 0;
};

namespace detail {

constexpr uint8_t kStateMask = 0x18;
constexpr uint8_t kStateOpen = 0x08;
constexpr uint8_t kStateClosed = 0x10;
// No step of this search may enter the tile, whatever its direction: the
// tile is blocked, taken, or an exit the search must not cross.
constexpr uint8_t kStateBarred = 0x18;
constexpr int kDirectionShift = 5;
constexpr uint32_t kLastStamp = 0xFFFF;

// W beyond this would only spread the open list's keys: the weight is taken
// from 0 (no heuristic) to this.
constexpr int32_t kMaxWeight = 16;
// Heuristics are capped so that g + h always fits 32 bits, even towards a
// goal far off the map.
constexpr int64_t kMaxHeuristic = int64_t{1} << 30;

constexpr uint32_t kUnreachedCost = 0x7FFFFFFF;

// A tile of the grid (sides below 2^16) as one word.
uint32_t PackTile(int32_t x, int32_t y) { return (static_cast<uint32_t>(x) << 16) | static_cast<uint32_t>(y); }

// The 5/7 distance (StepDistance), inline for the search loop.
int64_t Distance64(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    const int64_t dx = x1 > x0 ? x1 - x0 : x0 - x1;
    const int64_t dy = y1 > y0 ? y1 - y0 : y0 - y1;
    return dx > dy ? 5 * dx + 2 * dy : 5 * dy + 2 * dx;
}

void Join(std::unique_ptr<Path>* joined, std::unique_ptr<Path> leg) {
    if (!leg) return;
    if (*joined) {
        (*joined)->Append(*leg);
    } else {
        *joined = std::move(leg);
    }
}

bool EndsOn(const PathResult& result, int32_t x, int32_t y) {
    return result.code == kPathFound && result.path && result.path->step(0) == PathStep{x, y};
}

}  // namespace detail
using namespace detail;

// One search record per tile: g, the stamp of the search that last touched
// the record, its flags (bits 3-4 the search state, bits 5-7 the direction
// of the step that reached it) and the tile's movement cost byte. A record
// of another stamp is new, whatever else it holds, so no search has to reset
// the records it touched. f is never kept: it is g plus the tile's
// heuristic. Records are small because a search's time goes mostly into
// fetching them.
struct PathFinder::Node {
    uint32_t g;
    uint16_t stamp;
    uint8_t flags;
    uint8_t cost;
};

void PathFinder::Mark(Node& node, uint8_t flags) const {
    node.stamp = static_cast<uint16_t>(stamp_);
    node.flags = flags;
}
bool PathFinder::Touched(const Node& node) const { return node.stamp == stamp_; }

// The open list: a ring of buckets, one per key, each a stack, so that of
// equal keys the node queued last comes out first (on open ground that is the
// deepest, which keeps the search on one of the many equally short routes).
// Entries are never moved when a node's key falls: the node is queued again
// under its new key and the caller passes over the outdated entry.
//
// Queued keys lie in [low_, high_], which is kept narrower than the ring, so
// each bucket holds one key. A* keys rise slowly (by at most one step cost
// plus what the heuristic can change in a step), so the ring stays small; it
// doubles when a key would not fit.
class PathFinder::OpenList {
public:
    OpenList() : heads_(64, kNone) {}

    void Clear() {
        if (queued_ > 0) std::fill(heads_.begin(), heads_.end(), kNone);
        entries_.clear();
        queued_ = 0;
    }

    // `tile` is the caller's, handed back by Pop.
    void Push(uint32_t node, uint32_t key, uint32_t tile) {
        if (queued_ == 0) {
            low_ = high_ = key;
        } else {
            const uint32_t low = std::min(low_, key);
            const uint32_t high = std::max(high_, key);
            if (uint64_t{high - low} >= heads_.size()) Grow(uint64_t{high - low} + 1);
            low_ = low;
            high_ = high;
        }
        uint32_t& head = heads_[key & Mask()];
        entries_.push_back({node, key, tile, head});
        head = static_cast<uint32_t>(entries_.size() - 1);
        ++queued_;
    }

    // The entry of least key, of those the one queued last.
    bool Pop(uint32_t* node, uint32_t* key, uint32_t* tile) {
        if (queued_ == 0) return false;
        uint32_t* head = &heads_[low_ & Mask()];
        while (*head == kNone) head = &heads_[++low_ & Mask()];
        const Entry& entry = entries_[*head];
        *head = entry.next;
        --queued_;
        *node = entry.node;
        *key = entry.key;
        *tile = entry.tile;
        return true;
    }

private:
    static constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();
    struct Entry {
        uint32_t node;
        uint32_t key;
        uint32_t tile;
        uint32_t next;  // the entry queued before it under the same key
    };

    uint32_t Mask() const { return static_cast<uint32_t>(heads_.size() - 1); }

    // Each bucket holds one key, so its stack moves whole.
    void Grow(uint64_t span) {
        size_t size = heads_.size();
        while (size < span) size *= 2;
        std::vector<uint32_t> grown(size, kNone);
        const uint32_t mask = static_cast<uint32_t>(size - 1);
        for (uint32_t head : heads_) {
            if (head != kNone) grown[entries_[head].key & mask] = head;
        }
        heads_ = std::move(grown);
    }

    std::vector<uint32_t> heads_;
    std::vector<Entry> entries_;
    uint32_t low_ = 0;
    uint32_t high_ = 0;
    uint32_t queued_ = 0;
};

// What ends a search, and where it aims: the heuristic, the exit key and the
// ring fall-back use the tile (x, y).
struct PathFinder::Goal {
    enum class Kind { kTile, kBand, kArea };
    Kind kind;
    int32_t x;
    int32_t y;
    int64_t near = 0;  // the band, in 5/7 units
    int64_t far = 0;
    const TileTest* area = nullptr;
};

// What one search asks of every step.
struct PathFinder::Searching {
    const Goal& goal;
    const ExitKey* goal_key;  // where the goal's exit leads; null when it is none
    const Character* mover;
    bool ignore_occupants;
};

// What the map lets a search do, asked of the map as the search goes.
class PathFinder::LiveSteps {
public:
    LiveSteps(const PathMap& map, const Searching& searching) : map_(map), searching_(searching) {}

    // Whether the mover may take the step, by direction `code`, onto the
    // tile of index `n`.
    bool MayStep(int32_t x, int32_t y, int32_t nx, int32_t ny, int32_t /*code*/, uint32_t /*n*/) const {
        const int32_t blocked = map_.IsBlockedFor(searching_.mover, x, y, nx, ny);
        return blocked == 0 || (blocked == 2 && searching_.ignore_occupants);
    }
    // Whether the tile refuses the mover from every side: blocked, or
    // (unless ignored) another character stands there.
    bool Barred(int32_t nx, int32_t ny, uint32_t /*n*/) const {
        const int32_t own = map_.BlocksMove(searching_.mover, nx, ny);
        return own == 1 || (own == 2 && !searching_.ignore_occupants);
    }
    bool IsExit(int32_t nx, int32_t ny, uint32_t /*n*/) const { return map_.IsExit(nx, ny); }

private:
    const PathMap& map_;
    const Searching& searching_;
};

// The same answers for nobody with occupants ignored, read from the map once
// for many searches while the map cannot change: the route table's searches
// at map load.
class PathFinder::FrozenSteps {
public:
    FrozenSteps(const PathMap& map, int32_t width, int32_t height) {
        const size_t cells = static_cast<size_t>(width) * static_cast<size_t>(height);
        refused_.assign(cells, 0);
        tiles_.assign(cells, 0);
        for (int32_t x = 0; x < width; ++x) {
            for (int32_t y = 0; y < height; ++y) Freeze(map, x, y, width, height);
        }
    }

    bool MayStep(int32_t, int32_t, int32_t, int32_t, int32_t code, uint32_t n) const {
        return !(refused_[n] & (1u << code));
    }
    bool Barred(int32_t, int32_t, uint32_t n) const { return tiles_[n] & kBarredTile; }
    bool IsExit(int32_t, int32_t, uint32_t n) const { return tiles_[n] & kExitTile; }

private:
    static constexpr uint8_t kBarredTile = 1;
    static constexpr uint8_t kExitTile = 2;

    void Freeze(const PathMap& map, int32_t x, int32_t y, int32_t width, int32_t height) {
        const size_t n = static_cast<size_t>(x) * static_cast<size_t>(height) + static_cast<size_t>(y);
        for (int32_t code = 0; code < kDirectionCount; ++code) {
            const int32_t from_x = x - kStepDirections[code].dx;
            const int32_t from_y = y - kStepDirections[code].dy;
            if (from_x < 0 || from_y < 0 || from_x >= width || from_y >= height) continue;
            if (map.IsBlockedFor(nullptr, from_x, from_y, x, y) == 1) refused_[n] |= static_cast<uint8_t>(1u << code);
        }
        if (map.BlocksMove(nullptr, x, y) == 1) tiles_[n] |= kBarredTile;
        if (map.IsExit(x, y)) tiles_[n] |= kExitTile;
    }

    std::vector<uint8_t> refused_;  // per tile: bit `code` = the step into it by that direction is refused
    std::vector<uint8_t> tiles_;
};

PathFinder::PathFinder(PathMap& map) : map_(map), open_(std::make_unique<OpenList>()) {}

PathFinder::~PathFinder() = default;

void PathFinder::InitPathFinding(int32_t region_count, const std::vector<RegionLink>& links) {
    FreePathFinding();
    const int32_t width = map_.Width();
    const int32_t height = map_.Height();
    if (width < 1 || height < 1 || width > kMaxMapSide || height > kMaxMapSide) return;
    MakeGrid(width, height, region_count);
    MakeRegionGraph(region_count, links);
}

void PathFinder::MakeGrid(int32_t width, int32_t height, int32_t region_count) {
    width_ = width;
    height_ = height;
    for (int32_t code = 0; code < kDirectionCount; ++code) {
        step_offsets_[code] = static_cast<uint32_t>(kStepDirections[code].dx * height + kStepDirections[code].dy);
    }
    const size_t cells = static_cast<size_t>(width) * static_cast<size_t>(height);
    nodes_.assign(cells, Node{0, 0, 0, 0});
    tile_regions_.resize(cells);
    for (int32_t x = 0; x < width; ++x) {
        for (int32_t y = 0; y < height; ++y) {
            const size_t index = static_cast<size_t>(IndexOf(x, y));
            const int32_t region = map_.Region(x, y);
            tile_regions_[index] = static_cast<int16_t>(region >= 0 && region < region_count ? region : -1);
            nodes_[index].cost = map_.MoveCost(x, y);
        }
    }
    stamp_ = 0;
}

// The routes are searched as if every door stood open.
void PathFinder::MakeRegionGraph(int32_t region_count, const std::vector<RegionLink>& links) {
    regions_ = std::make_unique<RegionGraph>(region_count);
    std::vector<std::pair<const RegionLink*, uint32_t>> shut;
    for (const RegionLink& link : links) {
        if (OnMap(link.x, link.y)) {
            shut.emplace_back(&link, map_.MoveFlags(link.x, link.y));
            map_.SetMoveFlags(link.x, link.y, 0);
        }
        regions_->AddLink(link.region_a, link.region_b, link.x, link.y);
    }
    if (links.size() > 1) frozen_ = std::make_unique<FrozenSteps>(map_, width_, height_);
    regions_->ComputeRoutes(*this);
    frozen_.reset();
    // Backwards, so that a tile with two links gets its first flags back.
    for (auto it = shut.rbegin(); it != shut.rend(); ++it) map_.SetMoveFlags(it->first->x, it->first->y, it->second);
}

void PathFinder::FreePathFinding() {
    regions_.reset();
    nodes_ = {};
    tile_regions_ = {};
    width_ = height_ = 0;
}

int32_t PathFinder::RegionAt(int32_t x, int32_t y) const {
    return OnMap(x, y) ? tile_regions_[static_cast<size_t>(IndexOf(x, y))] : -1;
}

bool PathFinder::RoutesBetween(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
    const int32_t a = RegionAt(x0, y0);
    const int32_t b = RegionAt(x1, y1);
    return regions_ && regions_->HasRoutes() && a >= 0 && b >= 0 && a != b;
}

PathResult PathFinder::FindPath(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const Character* mover,
                                bool ignore_occupants) {
    return SearchPath(x0, y0, x1, y1, mover, ignore_occupants, true);
}

PathResult PathFinder::FindPathAround(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t min, int32_t max,
                                      const Character* mover, bool ignore_occupants) {
    return SearchPathAround(x0, y0, x1, y1, min, max, mover, ignore_occupants, true);
}

PathResult PathFinder::SearchPath(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const Character* mover,
                                  bool ignore_occupants, bool use_regions) {
    if (x0 == x1 && y0 == y1) return {kPathFound, nullptr};
    if (!OnMap(x1, y1) || map_.BlocksMove(mover, x1, y1) == 1) {
        return SearchPathAround(x0, y0, x1, y1, 0, kFallbackRings, mover, ignore_occupants, true);
    }
    if (use_regions && RoutesBetween(x0, y0, x1, y1)) {
        return FindPathViaRegions(x0, y0, x1, y1, mover, ignore_occupants);
    }
    Goal goal{Goal::Kind::kTile, x1, y1};
    return Search(x0, y0, goal, mover, ignore_occupants);
}

PathResult PathFinder::SearchPathAround(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t min, int32_t max,
                                        const Character* mover, bool ignore_occupants, bool use_regions) {
    Goal goal{Goal::Kind::kBand, x1, y1, int64_t{min} * 5, int64_t{max} * 5};
    const int64_t distance = Distance64(x0, y0, x1, y1);
    if (distance >= goal.near && distance <= goal.far) return {kPathFound, nullptr};
    if (use_regions && RoutesBetween(x0, y0, x1, y1)) {
        return FindPathAroundViaRegions(x0, y0, x1, y1, min, max, mover, ignore_occupants);
    }
    return Search(x0, y0, goal, mover, ignore_occupants);
}

PathResult PathFinder::FindPathToLocation(int32_t x, int32_t y, const Location& location, const Character* mover,
                                          bool ignore_occupants) {
    const TileTest contains = [&location](int32_t tx, int32_t ty) { return location.Contains(tx, ty); };
    return SearchToArea(x, y, contains, location.position().x, location.position().y, mover, ignore_occupants);
}

PathResult PathFinder::FindPathToDmi(int32_t x, int32_t y, const TileTest& covers, int32_t fixture_x,
                                     int32_t fixture_y, const Character* mover, bool ignore_occupants) {
    return SearchToArea(x, y, covers, fixture_x, fixture_y, mover, ignore_occupants);
}

PathResult PathFinder::SearchToArea(int32_t x, int32_t y, const TileTest& contains, int32_t aim_x, int32_t aim_y,
                                    const Character* mover, bool ignore_occupants) {
    if (contains(x, y)) return {kPathFound, nullptr};
    Goal goal{Goal::Kind::kArea, aim_x, aim_y};
    goal.area = &contains;
    return Search(x, y, goal, mover, ignore_occupants);
}

void PathFinder::BeginSearch() {
    if (++stamp_ > kLastStamp) {
        for (Node& node : nodes_) node.stamp = 0;
        stamp_ = 1;
    }
    weight_ = std::clamp(map_.PathWeight(), 0, kMaxWeight);
    open_->Clear();
}

bool PathFinder::IsGoal(const Goal& goal, int32_t x, int32_t y) const {
    switch (goal.kind) {
        case Goal::Kind::kTile:
            return x == goal.x && y == goal.y;
        case Goal::Kind::kBand: {
            const int64_t distance = Distance64(x, y, goal.x, goal.y);
            return distance >= goal.near && distance <= goal.far;
        }
        case Goal::Kind::kArea:
            return (*goal.area)(x, y);
    }
    return false;
}

uint32_t PathFinder::Heuristic(const Goal& goal, int32_t x, int32_t y) const {
    return static_cast<uint32_t>(std::min(Distance64(x, y, goal.x, goal.y) * weight_, kMaxHeuristic));
}

PathResult PathFinder::Search(int32_t x0, int32_t y0, const Goal& goal, const Character* mover,
                              bool ignore_occupants) {
    if (!OnMap(x0, y0)) return {kNoPath, nullptr};
    BeginSearch();
    ExitKey goal_key{};
    const bool has_goal_key =
        OnMap(goal.x, goal.y) && map_.IsExit(goal.x, goal.y) && map_.FindExitKey(goal.x, goal.y, &goal_key);
    const Searching searching{goal, has_goal_key ? &goal_key : nullptr, mover, ignore_occupants};

    const int32_t start = IndexOf(x0, y0);
    nodes_[static_cast<size_t>(start)].g = 0;
    Mark(nodes_[static_cast<size_t>(start)], kStateOpen);
    open_->Push(static_cast<uint32_t>(start), Heuristic(goal, x0, y0), PackTile(x0, y0));
    int32_t target = frozen_ && !mover && ignore_occupants ? Run(searching, *frozen_)
                                                           : Run(searching, LiveSteps(map_, searching));
    bool fell_back = false;
    if (target < 0) {
        target = RingFallback(goal.x, goal.y);
        fell_back = target >= 0;
    }
    PathResult result;
    if (target >= 0 && target != start && nodes_[static_cast<size_t>(target)].g != kUnreachedCost) {
        result.path = BuildPath(target, start);
    }
    result.code = fell_back ? kPartialPath : result.path ? kPathFound : kNoPath;
    open_->Clear();
    return result;
}

// Expands nodes until one is a goal (its index) or the open list runs dry
// (-1).
template <typename Steps>
int32_t PathFinder::Run(const Searching& searching, const Steps& steps) {
    bool forward = true;
    uint32_t index = 0;
    uint32_t key = 0;
    uint32_t tile = 0;
    while (open_->Pop(&index, &key, &tile)) {
        Node& node = nodes_[index];
        if ((node.flags & kStateMask) != kStateOpen) continue;  // closed since it was queued
        const int32_t x = static_cast<int32_t>(tile >> 16);
        const int32_t y = static_cast<int32_t>(tile & 0xFFFF);
        if (node.g + Heuristic(searching.goal, x, y) != key) continue;  // queued again, cheaper, since
        node.flags = static_cast<uint8_t>((node.flags & ~kStateMask) | kStateClosed);
        ++expansions_;
        if (IsGoal(searching.goal, x, y)) return static_cast<int32_t>(index);
        Expand(index, x, y, forward, searching, steps);
        forward = !forward;
    }
    return -1;
}

template <typename Steps>
void PathFinder::Expand(uint32_t index, int32_t x, int32_t y, bool forward, const Searching& searching,
                        const Steps& steps) {
    const uint32_t g = nodes_[index].g;
    for (int32_t i = 0; i < kDirectionCount; ++i) {
        const int32_t code = forward ? i : kDirectionCount - 1 - i;
        const StepDirection& d = kStepDirections[code];
        const int32_t nx = x + d.dx;
        const int32_t ny = y + d.dy;
        if (!OnMap(nx, ny)) continue;
        const uint32_t n_index = index + step_offsets_[code];
        Node& n = nodes_[n_index];
        const uint32_t n_g = g + uint32_t{n.cost} * static_cast<uint32_t>(d.factor);
        // A closed or barred node, or an open one reached no cheaper, stays
        // as it is whatever the map says about the step: ask the map only
        // when the answer matters, and what it says about the tile itself
        // only once a search.
        if (Touched(n)) {
            if ((n.flags & kStateMask) != kStateOpen || n_g >= n.g) continue;
            if (!steps.MayStep(x, y, nx, ny, code, n_index)) continue;
        } else if (!steps.MayStep(x, y, nx, ny, code, n_index)) {
            if (steps.Barred(nx, ny, n_index)) Mark(n, kStateBarred);
            continue;
        } else if (steps.IsExit(nx, ny, n_index) && !LeadsToGoal(nx, ny, searching.goal_key)) {
            Mark(n, kStateBarred);
            continue;
        }
        n.g = n_g;
        Mark(n, static_cast<uint8_t>(kStateOpen | (code << kDirectionShift)));
        open_->Push(n_index, n_g + Heuristic(searching.goal, nx, ny), PackTile(nx, ny));
    }
}

bool PathFinder::LeadsToGoal(int32_t x, int32_t y, const ExitKey* goal_key) const {
    ExitKey key{};
    return goal_key && map_.FindExitKey(x, y, &key) && key == *goal_key;
}

// The closed node of least g on the nearest ring around (cx, cy) that holds
// any; the first found wins ties. -1 when no ring within reach holds one.
int32_t PathFinder::RingFallback(int32_t cx, int32_t cy) const {
    int32_t best = -1;
    const auto consider = [&](int64_t x, int64_t y) {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
        const int32_t index = IndexOf(static_cast<int32_t>(x), static_cast<int32_t>(y));
        const Node& node = nodes_[static_cast<size_t>(index)];
        if (!Touched(node) || (node.flags & kStateMask) != kStateClosed) return;
        if (best < 0 || node.g < nodes_[static_cast<size_t>(best)].g) best = index;
    };
    for (int64_t r = 1; r <= kFallbackRings && best < 0; ++r) {
        for (int64_t y = cy - r; y <= cy + r; ++y) {
            consider(cx - r, y);
            consider(cx + r, y);
        }
        for (int64_t x = cx - r + 1; x <= cx + r - 1; ++x) {
            consider(x, cy - r);
            consider(x, cy + r);
        }
    }
    return best;
}

std::unique_ptr<Path> PathFinder::BuildPath(int32_t target, int32_t start) const {
    std::vector<PathStep> steps;
    for (int32_t index = target; index != start;) {
        const Node& node = nodes_[static_cast<size_t>(index)];
        steps.push_back({index / height_, index % height_});
        const StepDirection& d = kStepDirections[node.flags >> kDirectionShift];
        index -= d.dx * height_ + d.dy;
    }
    return std::make_unique<Path>(std::move(steps));
}

PathResult PathFinder::FindPathViaRegions(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const Character* mover,
                                          bool ignore_occupants) {
    return ViaLinks(x0, y0, x1, y1, mover, ignore_occupants, [&](int32_t x, int32_t y) {
        return SearchPath(x, y, x1, y1, mover, ignore_occupants, false);
    });
}

PathResult PathFinder::FindPathAroundViaRegions(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t min,
                                                int32_t max, const Character* mover, bool ignore_occupants) {
    return ViaLinks(x0, y0, x1, y1, mover, ignore_occupants, [&](int32_t x, int32_t y) {
        return SearchPathAround(x, y, x1, y1, min, max, mover, ignore_occupants, false);
    });
}

// Through the two doors the route table chooses: to the first, on to the
// second, then the last leg from there as `last_leg` searches it.
PathResult PathFinder::ViaLinks(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const Character* mover,
                                bool ignore_occupants, const std::function<PathResult(int32_t, int32_t)>& last_leg) {
    LinkPair pair{};
    if (!ChooseLinks(x0, y0, x1, y1, mover, ignore_occupants, &pair)) return {kNoPath, nullptr};
    const RegionLink& first = regions_->link(pair.first);
    const RegionLink& second = regions_->link(pair.second);
    std::unique_ptr<Path> joined;
    if (!SearchToLink(x0, y0, first, mover, ignore_occupants, &joined) ||
        !SearchToLink(first.x, first.y, second, mover, ignore_occupants, &joined)) {
        return {kNoPath, nullptr};
    }
    PathResult last = last_leg(second.x, second.y);
    if (last.code != kPathFound) return {kNoPath, nullptr};
    Join(&joined, std::move(last.path));
    return {kPathFound, std::move(joined)};
}

// A leg counts only when it ends on the door itself: "near the door" would
// leave a gap in the joined path.
bool PathFinder::SearchToLink(int32_t x0, int32_t y0, const RegionLink& link, const Character* mover,
                              bool ignore_occupants, std::unique_ptr<Path>* joined) {
    if (x0 == link.x && y0 == link.y) return true;
    PathResult leg = SearchPath(x0, y0, link.x, link.y, mover, ignore_occupants, false);
    if (!EndsOn(leg, link.x, link.y)) return false;
    Join(joined, std::move(leg.path));
    return true;
}

bool PathFinder::ChooseLinks(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const Character* mover,
                             bool ignore_occupants, LinkPair* pair) const {
    if (!regions_ || !regions_->HasRoutes() || RegionAt(x0, y0) < 0 || RegionAt(x1, y1) < 0) return false;
    const std::vector<int32_t>& from = regions_->LinksOf(RegionAt(x0, y0));
    const std::vector<int32_t>& to = regions_->LinksOf(RegionAt(x1, y1));
    std::vector<char> usable_to(to.size());
    for (size_t k = 0; k < to.size(); ++k) usable_to[k] = LinkUsable(regions_->link(to[k]), mover, ignore_occupants);
    const int64_t weight = std::clamp(map_.PathWeight(), 0, kMaxWeight);
    int64_t best = std::numeric_limits<int64_t>::max();
    for (int32_t first : from) {
        const RegionLink& a = regions_->link(first);
        if (!LinkUsable(a, mover, ignore_occupants)) continue;
        for (size_t k = 0; k < to.size(); ++k) {
            if (!usable_to[k]) continue;
            const LinkRoute& route = regions_->Route(first, to[k]);
            if (!route.reachable()) continue;
            const RegionLink& b = regions_->link(to[k]);
            const int64_t estimate =
                Distance64(x0, y0, a.x, a.y) * weight + route.cost + Distance64(b.x, b.y, x1, y1) * weight;
            if (estimate < best) {
                best = estimate;
                *pair = {first, to[k]};
            }
        }
    }
    return best != std::numeric_limits<int64_t>::max();
}

// A door can be used when its own tile can be entered and, from it, a step
// leads into each of the two regions it joins.
bool PathFinder::LinkUsable(const RegionLink& link, const Character* mover, bool ignore_occupants) const {
    if (!OnMap(link.x, link.y)) return false;
    const int32_t own = map_.BlocksMove(mover, link.x, link.y);
    if (own == 1 || (own == 2 && !ignore_occupants)) return false;
    bool reaches_a = false;
    bool reaches_b = false;
    for (const StepDirection& d : kStepDirections) {
        const int32_t nx = link.x + d.dx;
        const int32_t ny = link.y + d.dy;
        if (!OnMap(nx, ny) || map_.IsBlockedFor(mover, link.x, link.y, nx, ny) != 0) continue;
        const int32_t region = RegionAt(nx, ny);
        reaches_a = reaches_a || region == link.region_a;
        reaches_b = reaches_b || region == link.region_b;
    }
    return reaches_a && reaches_b;
}

std::unique_ptr<Path> PathFinder::SearchLinkRoute(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    PathResult result = SearchPath(x0, y0, x1, y1, nullptr, true, false);
    if (!EndsOn(result, x1, y1)) return nullptr;
    return std::move(result.path);
}

int32_t PathFinder::StepCostAt(int32_t x, int32_t y) const {
    return OnMap(x, y) ? nodes_[static_cast<size_t>(IndexOf(x, y))].cost : 0;
}

}  // namespace
}  // namespace frozen_paths
