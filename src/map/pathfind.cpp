#include "map/pathfind.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <limits>
#include <utility>

#include "map/location.h"

namespace {

constexpr uint8_t kStateMask = 0x18;
constexpr uint8_t kStateOpen = 0x08;
constexpr uint8_t kStateClosed = 0x10;
// No step of this search may enter the tile, whatever its direction: the
// tile is blocked, taken, or an exit the search must not cross.
constexpr uint8_t kStateBarred = 0x18;
constexpr int kDirectionShift = 5;
// Stamps are a byte: every 255 searches the records' stamps are cleared,
// which costs less than the bigger records a wider stamp would make.
constexpr uint32_t kLastStamp = 0xFF;

// W beyond this would only spread the open list's keys: the weight is taken
// from 0 (no heuristic) to this.
constexpr int32_t kMaxWeight = 16;
// Heuristics are capped so that g + h always fits 32 bits, even towards a
// goal far off the map.
constexpr int64_t kMaxHeuristic = int64_t{1} << 30;
// A goal this near the map's tiles (which lie below kMaxMapSide) is less
// than kMaxHeuristic away from every tile, whatever the weight.
constexpr int32_t kNearMap = 1 << 20;
static_assert(int64_t{7} * (kNearMap + PathFinder::kMaxMapSide) * kMaxWeight < kMaxHeuristic,
              "a heuristic towards a near goal needs no cap");

constexpr uint32_t kUnreachedCost = 0x7FFFFFFF;

// What a tile is to every search, kept in the low bits of its record's
// flags: someone stands on it (whether someone other than the mover depends
// on the mover), it is an exit.
constexpr uint8_t kTakenTile = 0x01;
constexpr uint8_t kExitTile = 0x02;
constexpr uint8_t kTileBits = kTakenTile | kExitTile;
constexpr uint8_t kEveryStep = 0xFF;

// A tile of the grid (sides below 2^16) as one word.
uint32_t PackTile(int32_t x, int32_t y) { return (static_cast<uint32_t>(x) << 16) | static_cast<uint32_t>(y); }
int32_t TileX(uint32_t tile) { return static_cast<int32_t>(tile >> 16); }
int32_t TileY(uint32_t tile) { return static_cast<int32_t>(tile & 0xFFFF); }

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

// Where the heuristic aims, and its weight. Towards a goal near the map the
// heuristic stays far below the cap, and is worked out in 32 bits.
struct Aim {
    int32_t x;
    int32_t y;
    int32_t weight;
    bool near_map;

    uint32_t Heuristic(int32_t from_x, int32_t from_y) const {
        if (near_map) {
            const int32_t dx = from_x > x ? from_x - x : x - from_x;
            const int32_t dy = from_y > y ? from_y - y : y - from_y;
            return static_cast<uint32_t>((dx > dy ? 5 * dx + 2 * dy : 5 * dy + 2 * dx) * weight);
        }
        return static_cast<uint32_t>(std::min(Distance64(from_x, from_y, x, y) * weight, kMaxHeuristic));
    }
};

bool EndsOn(const PathResult& result, int32_t x, int32_t y) {
    return result.code == kPathFound && result.path && result.path->step(0) == PathStep{x, y};
}

}  // namespace

// One search record per tile: g, the stamp of the search that last touched
// the record, its flags (bits 0-1 the tile bits, which outlive searches; bits
// 3-4 the search state, bits 5-7 the direction of the step that reached it),
// the tile's movement cost byte and the steps out of the tile that the map
// refuses to everyone. A record of another stamp is new, whatever else it
// holds, so no search has to reset the records it touched. f is never kept:
// it is g plus the tile's heuristic. Records are small, and a node knows
// which neighbours it may not enter, because a search's time goes mostly
// into fetching records.
struct PathFinder::Node {
    uint32_t g;
    uint8_t stamp;
    uint8_t flags;
    uint8_t cost;
    uint8_t refused;  // bit `code`: a wall, the map's edge or a blocked tile refuses the step by that direction
};

void PathFinder::Mark(Node& node, uint8_t flags) const {
    node.stamp = static_cast<uint8_t>(stamp_);
    node.flags = static_cast<uint8_t>(flags | (node.flags & kTileBits));
}
bool PathFinder::Touched(const Node& node) const { return node.stamp == stamp_; }

// The open list: a ring of buckets, one per key, each a stack, so that of
// equal keys the node queued last comes out first (on open ground that is the
// deepest, which keeps the search on one of the many equally short routes).
// Entries are never moved when a node's key falls: the node is queued again
// under its new key and the caller passes over the outdated entry. A popped
// entry's place is taken by the next one queued, so the entries in use stay
// few and in the cache however long the search.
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
        free_ = kNone;
        queued_ = 0;
    }

    // `tile` is the caller's, handed back by Pop. Inlined into the search
    // loop, which queues a node for nearly every step it takes.
    [[gnu::always_inline]] void Push(uint32_t node, uint32_t key, uint32_t tile) {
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
        uint32_t at = free_;
        if (at != kNone) {
            free_ = entries_[at].next;
            entries_[at] = {node, key, tile, head};
        } else {
            at = static_cast<uint32_t>(entries_.size());
            entries_.push_back({node, key, tile, head});
        }
        head = at;
        ++queued_;
    }

    // The entry of least key, of those the one queued last.
    bool Pop(uint32_t* node, uint32_t* tile, uint32_t* key) {
        if (queued_ == 0) return false;
        uint32_t* head = &heads_[low_ & Mask()];
        while (*head == kNone) head = &heads_[++low_ & Mask()];
        const uint32_t at = *head;
        Entry& entry = entries_[at];
        *head = entry.next;
        entry.next = free_;
        free_ = at;
        --queued_;
        *node = entry.node;
        *tile = entry.tile;
        *key = entry.key;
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
    uint32_t free_ = kNone;  // popped entries, each naming the one popped before it, reused first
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

// The rings of the fall-back around the goal, for a search that cannot
// reach it: how many tiles of each the search may close, up to the first
// ring that has any; then how many of that ring it has closed, and the
// least g among them. Ring 0, the goal's own tile, is not one of them.
struct PathFinder::Fallback {
    static constexpr int32_t kNone = kFallbackRings + 1;
    int32_t closable[kFallbackRings + 1] = {};
    int32_t first_ring = kNone;
    int32_t closed = 0;
    uint32_t least_g = 0;
    // Once the first ring holds a closed node: a node taken off the open
    // list with a greater key, and every node after it, would close with a
    // greater g than the ring's best (keys never fall, since the heuristic
    // changes by at most what a step costs), and changes nothing.
    uint32_t settled_key = std::numeric_limits<uint32_t>::max();
};

void PathMap::TileChanged(int32_t x, int32_t y) const {
    for (PathFinder* finder : finders_) finder->TileChanged(x, y);
}

void PathMap::OccupantsChanged(int32_t x, int32_t y) const {
    for (PathFinder* finder : finders_) finder->OccupantsChanged(x, y);
}

PathFinder::PathFinder(PathMap& map) : map_(map), open_(std::make_unique<OpenList>()) {
    map_.finders_.push_back(this);
}

PathFinder::~PathFinder() {
    std::vector<PathFinder*>& finders = map_.finders_;
    finders.erase(std::remove(finders.begin(), finders.end(), this), finders.end());
}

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
    stride_ = height + 2;
    for (int32_t code = 0; code < kDirectionCount; ++code) {
        step_offsets_[code] = static_cast<uint32_t>(kStepDirections[code].dx * stride_ + kStepDirections[code].dy);
    }
    const size_t records = static_cast<size_t>(width + 2) * static_cast<size_t>(stride_);
    nodes_.assign(records, Node{0, 0, 0, 0, kEveryStep});
    tile_regions_.assign(records, -1);
    sole_occupants_.assign(records, nullptr);
    least_cost_ = std::numeric_limits<uint8_t>::max();
    pocket_marks_.assign(records, 0);
    pocket_stamp_ = 0;
    for (int32_t x = 0; x < width; ++x) {
        for (int32_t y = 0; y < height; ++y) {
            const size_t index = static_cast<size_t>(IndexOf(x, y));
            const int32_t region = map_.Region(x, y);
            tile_regions_[index] = static_cast<int16_t>(region >= 0 && region < region_count ? region : -1);
            nodes_[index].cost = map_.MoveCost(x, y);
            least_cost_ = std::min(least_cost_, nodes_[index].cost);
            RefreshSteps(x, y);
        }
    }
    stamp_ = 0;
}

// The steps into the tile are kept by the tiles they leave, so that a
// search learns which neighbours it may enter without fetching them. A step
// off the map keeps the bit the grid was made with: refused.
void PathFinder::RefreshSteps(int32_t x, int32_t y) {
    for (int32_t code = 0; code < kDirectionCount; ++code) {
        const int32_t from_x = x - kStepDirections[code].dx;
        const int32_t from_y = y - kStepDirections[code].dy;
        if (!OnMap(from_x, from_y)) continue;
        uint8_t& from = nodes_[static_cast<size_t>(IndexOf(from_x, from_y))].refused;
        const uint8_t bit = static_cast<uint8_t>(1u << code);
        const bool refused = map_.IsBlockedFor(nullptr, from_x, from_y, x, y) == 1;
        from = static_cast<uint8_t>(refused ? from | bit : from & ~bit);
    }
    RefreshOccupants(x, y);
}

// Blocked tiles do not say whether anyone stands on them; they are asked
// again once they are no longer blocked.
void PathFinder::RefreshOccupants(int32_t x, int32_t y) {
    uint8_t tile = map_.BlocksMove(nullptr, x, y) == 2 ? kTakenTile : 0;
    if (map_.IsExit(x, y)) tile |= kExitTile;
    const auto index = static_cast<size_t>(IndexOf(x, y));
    sole_occupants_[index] = (tile & kTakenTile) ? map_.SoleOccupant(x, y) : nullptr;
    Node& node = nodes_[index];
    node.flags = static_cast<uint8_t>((node.flags & ~kTileBits) | tile);
}

void PathFinder::TileChanged(int32_t x, int32_t y) {
    for (int32_t dx = -1; dx <= 1; ++dx) {
        for (int32_t dy = -1; dy <= 1; ++dy) {
            if (OnMap(x + dx, y + dy)) RefreshSteps(x + dx, y + dy);
        }
    }
}

void PathFinder::OccupantsChanged(int32_t x, int32_t y) {
    if (OnMap(x, y)) RefreshOccupants(x, y);
}

// The routes are searched as if every door stood open.
void PathFinder::MakeRegionGraph(int32_t region_count, const std::vector<RegionLink>& links) {
    regions_ = std::make_unique<RegionGraph>(region_count);
    std::vector<std::pair<const RegionLink*, uint32_t>> shut;
    for (const RegionLink& link : links) {
        if (OnMap(link.x, link.y)) {
            shut.emplace_back(&link, map_.MoveFlags(link.x, link.y));
            map_.SetMoveFlags(link.x, link.y, 0);
            TileChanged(link.x, link.y);
        }
        regions_->AddLink(link.region_a, link.region_b, link.x, link.y);
    }
    regions_->ComputeRoutes(*this);
    // Backwards, so that a tile with two links gets its first flags back.
    for (auto it = shut.rbegin(); it != shut.rend(); ++it) {
        map_.SetMoveFlags(it->first->x, it->first->y, it->second);
        TileChanged(it->first->x, it->first->y);
    }
}

void PathFinder::FreePathFinding() {
    regions_.reset();
    nodes_ = {};
    tile_regions_ = {};
    sole_occupants_ = {};
    pocket_marks_ = {};
    width_ = height_ = stride_ = 0;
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

PathResult PathFinder::FindEvadingPath(const Character* /*mover*/) { return {kNoPath, nullptr}; }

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
    return Aim{goal.x, goal.y, weight_, goal_near_map_}.Heuristic(x, y);
}

PathResult PathFinder::Search(int32_t x0, int32_t y0, const Goal& goal, const Character* mover,
                              bool ignore_occupants) {
    if (!OnMap(x0, y0)) return {kNoPath, nullptr};
    BeginSearch();
    goal_near_map_ = std::abs(goal.x) <= kNearMap && std::abs(goal.y) <= kNearMap;
    ExitKey goal_key{};
    const bool has_goal_key =
        OnMap(goal.x, goal.y) && map_.IsExit(goal.x, goal.y) && map_.FindExitKey(goal.x, goal.y, &goal_key);
    const Searching searching{goal, has_goal_key ? &goal_key : nullptr, mover, ignore_occupants};

    const int32_t start = IndexOf(x0, y0);
    nodes_[static_cast<size_t>(start)].g = 0;
    Mark(nodes_[static_cast<size_t>(start)], kStateOpen);
    open_->Push(static_cast<uint32_t>(start), Heuristic(goal, x0, y0), PackTile(x0, y0));
    Fallback fallback;
    int32_t target =
        GoalOutOfReach(searching, x0, y0, &fallback) ? RunToFallback(searching, fallback) : Run(searching);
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
//
// An entry whose node is no longer open is passed over. That is the only
// outdated entry there is: a node is queued again only when its g falls,
// under a key less than all its older entries', so its newest entry comes
// out first and closes it.
// The neighbours' order turns round from one expansion to the next.
inline void PathFinder::ExpandInTurn(uint32_t index, int32_t x, int32_t y, const Searching& searching, bool* forward) {
    if (*forward)
        Expand<true>(index, x, y, searching);
    else
        Expand<false>(index, x, y, searching);
    *forward = !*forward;
}

int32_t PathFinder::Run(const Searching& searching) {
    const bool to_tile = searching.goal.kind == Goal::Kind::kTile;
    const uint32_t goal_tile = to_tile ? PackTile(searching.goal.x, searching.goal.y) : 0;
    bool forward = true;
    uint32_t index = 0;
    uint32_t tile = 0;
    uint32_t key = 0;
    uint64_t expanded = 0;
    int32_t found = -1;
    while (open_->Pop(&index, &tile, &key)) {
        Node& node = nodes_[index];
        if ((node.flags & kStateMask) != kStateOpen) continue;
        node.flags = static_cast<uint8_t>((node.flags & ~kStateMask) | kStateClosed);
        ++expanded;
        const int32_t x = TileX(tile);
        const int32_t y = TileY(tile);
        if (to_tile ? tile == goal_tile : IsGoal(searching.goal, x, y)) {
            found = static_cast<int32_t>(index);
            break;
        }
        ExpandInTurn(index, x, y, searching, &forward);
    }
    expansions_ += expanded;
    return found;
}

bool PathFinder::Barred(const Searching& searching, uint32_t index) const {
    const Node& node = nodes_[index];
    if (!(node.flags & kTileBits)) return false;
    if (TakenFor(searching, node, index)) return true;
    if (!(node.flags & kExitTile)) return false;
    return !LeadsToGoal(static_cast<int32_t>(index) / stride_ - 1, static_cast<int32_t>(index) % stride_ - 1,
                        searching.goal_key);
}

uint32_t PathFinder::NextPocketStamp() {
    if (pocket_stamp_ == std::numeric_limits<uint32_t>::max()) {
        std::fill(pocket_marks_.begin(), pocket_marks_.end(), 0);
        pocket_stamp_ = 0;
    }
    return ++pocket_stamp_;
}

bool PathFinder::NeverReached(const Searching& searching, uint32_t index, uint32_t start) {
    if (index == start) return false;
    uint32_t& mark = pocket_marks_[index];
    if (mark == barred_stamp_ || mark == enclosed_stamp_) return true;
    if (mark == open_stamp_) return false;
    if (Barred(searching, index)) {
        mark = barred_stamp_;
        return true;
    }
    return Enclosed(searching, index, start);
}

// Floods back from the tile over the tiles whose step into a flooded one
// the search may take. A flood that closes without meeting the start is a
// pocket the search never enters; one that meets the start, a tile known
// open, or grows beyond a few rooms' worth of tiles, is taken as open.
bool PathFinder::Enclosed(const Searching& searching, uint32_t index, uint32_t start) {
    constexpr size_t kLargestPocket = 64;
    const uint32_t flood = NextPocketStamp();
    pocket_.assign(1, index);
    pocket_marks_[index] = flood;
    bool open = false;
    for (size_t next = 0; next < pocket_.size() && !open; ++next) {
        const uint32_t into = pocket_[next];
        for (int32_t code = 0; code < kDirectionCount; ++code) {
            const uint32_t from = into - step_offsets_[code];
            if (nodes_[from].refused & (1u << code)) continue;
            uint32_t& mark = pocket_marks_[from];
            if (mark == flood || mark == barred_stamp_ || mark == enclosed_stamp_) continue;
            if (from == start || mark == open_stamp_ || pocket_.size() == kLargestPocket) {
                open = true;
                break;
            }
            if (Barred(searching, from)) {
                mark = barred_stamp_;
                continue;
            }
            mark = flood;
            pocket_.push_back(from);
        }
    }
    for (const uint32_t tile : pocket_) pocket_marks_[tile] = open ? open_stamp_ : enclosed_stamp_;
    return !open;
}

// Only for a goal tile or a band near the goal (within the rings), and
// only while keys cannot fall as the search goes on: while no tile's step
// costs less than the heuristic can change by it, and the heuristic is not
// capped. The rings beyond the first that the search may reach do not
// matter to the fall-back.
bool PathFinder::GoalOutOfReach(const Searching& searching, int32_t x0, int32_t y0, Fallback* fallback) {
    const Goal& goal = searching.goal;
    if (weight_ > least_cost_ || !goal_near_map_ || goal.kind == Goal::Kind::kArea) return false;
    const int64_t reach = goal.kind == Goal::Kind::kBand ? goal.far / 5 : 0;
    if (reach > kFallbackRings) return false;
    barred_stamp_ = NextPocketStamp();
    enclosed_stamp_ = NextPocketStamp();
    open_stamp_ = NextPocketStamp();
    const auto start = static_cast<uint32_t>(IndexOf(x0, y0));
    for (int64_t x = std::max<int64_t>(0, goal.x - reach); x <= std::min<int64_t>(width_ - 1, goal.x + reach); ++x) {
        for (int64_t y = std::max<int64_t>(0, goal.y - reach); y <= std::min<int64_t>(height_ - 1, goal.y + reach);
             ++y) {
            const auto tx = static_cast<int32_t>(x), ty = static_cast<int32_t>(y);
            if (IsGoal(goal, tx, ty) && !NeverReached(searching, static_cast<uint32_t>(IndexOf(tx, ty)), start))
                return false;
        }
    }
    for (int32_t ring = 1; ring <= kFallbackRings && fallback->first_ring == Fallback::kNone; ++ring) {
        int32_t& closable = fallback->closable[ring];
        ForEachOnRing(goal.x, goal.y, ring, [&](int32_t x, int32_t y) {
            closable += !NeverReached(searching, static_cast<uint32_t>(IndexOf(x, y)), start);
        });
        if (closable > 0) fallback->first_ring = ring;
    }
    return true;
}

// As Run, with the goal out of reach. When no ring holds a tile the search
// may close, the fall-back finds nothing whatever it closes elsewhere.
int32_t PathFinder::RunToFallback(const Searching& searching, Fallback& fallback) {
    const int32_t first = fallback.first_ring;
    if (first == Fallback::kNone) return -1;
    const Goal& goal = searching.goal;
    bool forward = true;
    uint32_t index = 0;
    uint32_t tile = 0;
    uint32_t key = 0;
    uint64_t expanded = 0;
    while (open_->Pop(&index, &tile, &key)) {
        Node& node = nodes_[index];
        if ((node.flags & kStateMask) != kStateOpen) continue;
        if (key > fallback.settled_key) break;
        node.flags = static_cast<uint8_t>((node.flags & ~kStateMask) | kStateClosed);
        ++expanded;
        const int32_t x = TileX(tile);
        const int32_t y = TileY(tile);
        if (std::max(std::abs(x - goal.x), std::abs(y - goal.y)) == first) {
            const uint32_t least = fallback.closed++ == 0 ? node.g : std::min(node.g, fallback.least_g);
            fallback.least_g = least;
            if (fallback.closed == fallback.closable[first]) break;
            const uint64_t settled = uint64_t{least} + uint64_t{7} * static_cast<uint64_t>(first * weight_);
            fallback.settled_key = static_cast<uint32_t>(std::min<uint64_t>(settled, fallback.settled_key));
        }
        ExpandInTurn(index, x, y, searching, &forward);
    }
    expansions_ += expanded;
    return -1;
}

// Only the steps that no wall or blocked tile refuses are looked at: those
// refuse every mover in every search, whatever state the neighbour is in.
// Forward takes the open steps from code 0 up, backward from code 7 down.
//
// The records, the stamp and the open list are held in locals: the stores
// into records of bytes could otherwise alias every member, which the loop
// would then read again after each of them.
template <bool kForward>
void PathFinder::Expand(uint32_t index, int32_t x, int32_t y, const Searching& searching) {
    Node* const nodes = nodes_.data();
    const uint8_t stamp = static_cast<uint8_t>(stamp_);
    OpenList& open = *open_;
    const Aim aim{searching.goal.x, searching.goal.y, weight_, goal_near_map_};
    const uint32_t g = nodes[index].g;
    uint32_t open_steps = ~uint32_t{nodes[index].refused} & 0xFFu;
    // The neighbours' records lie in three columns: start fetching the two
    // beside this one (both ends of each, which may lie on two lines).
    const uint32_t stride = static_cast<uint32_t>(stride_);
    __builtin_prefetch(&nodes[index - stride - 1]);
    __builtin_prefetch(&nodes[index - stride + 1]);
    __builtin_prefetch(&nodes[index + stride - 1]);
    __builtin_prefetch(&nodes[index + stride + 1]);
    while (open_steps != 0) {
        const int32_t code = kForward ? __builtin_ctz(open_steps) : 31 - __builtin_clz(open_steps);
        open_steps &= ~(1u << code);
        const StepDirection& d = kStepDirections[code];
        const uint32_t n_index = index + step_offsets_[code];
        Node& n = nodes[n_index];
        const uint32_t n_g = g + uint32_t{n.cost} * static_cast<uint32_t>(d.factor);
        const int32_t nx = x + d.dx;
        const int32_t ny = y + d.dy;
        // Most tiles have no one on them and no exit: whether the step is
        // taken then depends only on the record, decided with one branch
        // (the search's others would go either way at random). A node of
        // another search is new.
        const bool fresh = n.stamp != stamp;
        if (__builtin_expect((n.flags & kTileBits) != 0, 0)) {
            if (!MayEnter(searching, n, n_index, nx, ny, fresh, n_g)) continue;
        } else if (!(fresh | (((n.flags & kStateMask) == kStateOpen) & (n_g < n.g)))) {
            continue;
        }
        n.g = n_g;
        n.stamp = stamp;
        n.flags = static_cast<uint8_t>(kStateOpen | (code << kDirectionShift) | (n.flags & kTileBits));
        // A node queued now is often expanded soon: start fetching the
        // records of its neighbour columns (the border keeps both in the grid).
        __builtin_prefetch(&nodes[n_index - stride]);
        __builtin_prefetch(&nodes[n_index + stride]);
        open.Push(n_index, n_g + aim.Heuristic(nx, ny), PackTile(nx, ny));
    }
}

// A closed or barred node, or an open one reached no cheaper, stays as it is
// whoever stands there: the map is asked only when the answer matters. A
// taken tile, or an exit elsewhere, is barred for the rest of the search.
bool PathFinder::MayEnter(const Searching& searching, Node& node, uint32_t index, int32_t x, int32_t y, bool fresh,
                          uint32_t g) const {
    if (!fresh) return (node.flags & kStateMask) == kStateOpen && g < node.g && !TakenFor(searching, node, index);
    if (TakenFor(searching, node, index) || ((node.flags & kExitTile) && !LeadsToGoal(x, y, searching.goal_key))) {
        Mark(node, kStateBarred);
        return false;
    }
    return true;
}

bool PathFinder::TakenFor(const Searching& searching, const Node& node, uint32_t index) const {
    if (!(node.flags & kTakenTile) || searching.ignore_occupants) return false;
    const Character* sole = sole_occupants_[index];
    return !sole || sole != searching.mover;
}

bool PathFinder::LeadsToGoal(int32_t x, int32_t y, const ExitKey* goal_key) const {
    ExitKey key{};
    return goal_key && map_.FindExitKey(x, y, &key) && key == *goal_key;
}

// Each ring is visited as two columns, x - r and x + r, from y - r to y + r
// (left then right at each y), then two rows, y - r and y + r, from x - r + 1
// to x + r - 1 (top then bottom at each x).
template <class Visit>
void PathFinder::ForEachOnRing(int32_t cx, int32_t cy, int32_t r, Visit&& visit) const {
    const auto on_map = [&](int64_t x, int64_t y) {
        if (x >= 0 && y >= 0 && x < width_ && y < height_) visit(static_cast<int32_t>(x), static_cast<int32_t>(y));
    };
    for (int64_t y = int64_t{cy} - r; y <= int64_t{cy} + r; ++y) {
        on_map(int64_t{cx} - r, y);
        on_map(int64_t{cx} + r, y);
    }
    for (int64_t x = int64_t{cx} - r + 1; x <= int64_t{cx} + r - 1; ++x) {
        on_map(x, int64_t{cy} - r);
        on_map(x, int64_t{cy} + r);
    }
}

// The closed node of least g on the nearest ring around (cx, cy) that holds
// any; the first found wins ties. -1 when no ring within reach holds one.
int32_t PathFinder::RingFallback(int32_t cx, int32_t cy) const {
    int32_t best = -1;
    for (int32_t r = 1; r <= kFallbackRings && best < 0; ++r) {
        ForEachOnRing(cx, cy, r, [&](int32_t x, int32_t y) {
            const int32_t index = IndexOf(x, y);
            const Node& node = nodes_[static_cast<size_t>(index)];
            if (!Touched(node) || (node.flags & kStateMask) != kStateClosed) return;
            if (best < 0 || node.g < nodes_[static_cast<size_t>(best)].g) best = index;
        });
    }
    return best;
}

std::unique_ptr<Path> PathFinder::BuildPath(int32_t target, int32_t start) const {
    std::vector<PathStep> steps;
    for (int32_t index = target; index != start;) {
        const Node& node = nodes_[static_cast<size_t>(index)];
        steps.push_back({index / stride_ - 1, index % stride_ - 1});
        const StepDirection& d = kStepDirections[node.flags >> kDirectionShift];
        index -= d.dx * stride_ + d.dy;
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
