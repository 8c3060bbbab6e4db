// The path finder of the current map: A* over the tile grid with 5 per
// straight and 7 per diagonal step, times each tile's movement cost byte.
//
// The finder owns one search record per tile and the map's region graph,
// both made when the map is loaded (InitPathFinding). It reads the map only
// through PathMap, which the map model implements. Searches go to a tile, to
// any tile within a band of 5/7 distance around a tile, or to any tile that
// passes a test (a location's area, a fixture's footprint). When start and
// goal lie in different regions, FindPath routes the search through the
// region graph's doors. A goal that cannot be reached gives a path to the
// closest tile reached around it, within 6 rings.
//
// Results (PathResult::code): 0 no path; 1 a path to the goal, or none
// needed (start already there: no path); 2 a path to the closest tile reached
// around the goal.
//
// Equal-cost routes are settled by fixed rules (neighbour order alternating
// forward and backward per expanded node; among open nodes of equal f, the
// one queued last first), so the same map and start always give the same
// path.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "map/path.h"
#include "map/regions.h"

class Character;
class Location;

// Where an exit tile leads. Two exits lead to the same place only when both
// the map and the entry are the same.
struct ExitKey {
    uint32_t map;
    int32_t entry;
    bool operator==(const ExitKey& other) const { return map == other.map && entry == other.entry; }
};

class PathFinder;

// The path finder's view of the current map.
//
// A finder keeps what it asks most (which steps out of each tile are refused
// to everyone, and whether a tile is taken or an exit) in its search
// records, so the map tells its finders of every change to those answers: a
// map that changes a tile's movement or exit flags, a wall beside it or the
// tile's occupants calls TileChanged or OccupantsChanged after the change. A
// map outlives the finders made over it.
class PathMap {
public:
    PathMap() = default;
    // A copy is another map: no finder watches it yet.
    PathMap(const PathMap&) {}
    PathMap& operator=(const PathMap&) { return *this; }
    virtual ~PathMap() = default;

    virtual int32_t Width() const = 0;
    virtual int32_t Height() const = 0;
    // The tile's movement cost byte and its region (-1 for none, or for a
    // region the map does not count); both read when the grid is made.
    virtual uint8_t MoveCost(int32_t x, int32_t y) const = 0;
    virtual int32_t Region(int32_t x, int32_t y) const = 0;
    // The tile's own answer: 1 blocked, 2 another character stands there,
    // else 0. A null mover is nobody: every occupant counts. Whether the
    // answer is 1 does not depend on the mover.
    virtual int32_t BlocksMove(const Character* mover, int32_t x, int32_t y) const = 0;
    // The character standing on the tile when it alone stands there, else
    // null (nobody, several, or someone who is not a character): the one
    // mover for whom BlocksMove does not answer 2 on a tile someone stands
    // on. Asked only when the tile's occupants change.
    virtual const Character* SoleOccupant(int32_t x, int32_t y) const = 0;
    // Whether `mover` may step from a tile onto its neighbour (x1, y1): 1
    // when a wall between them blocks the step, else BlocksMove's answer for
    // (x1, y1). The finder relies on that: a tile that BlocksMove refuses is
    // refused from every side.
    virtual int32_t IsBlockedFor(const Character* mover, int32_t x0, int32_t y0, int32_t x1,
                                 int32_t y1) const = 0;
    // Whether the tile has the exit flag.
    virtual bool IsExit(int32_t x, int32_t y) const = 0;
    // Where the tile's exit record leads: the last record of the exit list
    // for that tile. False when the list has none for it.
    virtual bool FindExitKey(int32_t x, int32_t y, ExitKey* key) const = 0;
    // W: the heuristic is the 5/7 distance to the goal times W (1 normally).
    virtual int32_t PathWeight() const = 0;
    // The tile's movement flags (blocked, the two walls, the post), and
    // their setter, after which IsBlockedFor answers by the new flags.
    virtual uint32_t MoveFlags(int32_t x, int32_t y) const = 0;
    virtual void SetMoveFlags(int32_t x, int32_t y, uint32_t flags) = 0;

protected:
    // After a change of the tile's movement or exit flags, or of anything
    // that makes a wall between it and a neighbour: the steps into the 3 x 3
    // block around it are asked again.
    void TileChanged(int32_t x, int32_t y) const;
    // After someone arrived on the tile or left it.
    void OccupantsChanged(int32_t x, int32_t y) const;

private:
    friend class PathFinder;
    mutable std::vector<PathFinder*> finders_;
};

enum PathCode : int32_t {
    kNoPath = 0,
    kPathFound = 1,    // or no path needed
    kPartialPath = 2,  // to the closest tile reached around the goal
};

struct PathResult {
    int32_t code = kNoPath;
    std::unique_ptr<Path> path;  // null when there is nothing to walk
};

// A goal area: whether a tile is in it.
using TileTest = std::function<bool(int32_t x, int32_t y)>;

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
    // Evading is not computed: always no path.
    PathResult FindEvadingPath(const Character* mover);
    // Through the pair of doors, one of the start's region and one of the
    // goal's, with the least estimated cost: one search to the first door,
    // one to the second and one to the goal, joined. Only doors whose tile
    // the mover may enter are used, and a search to a door counts only when
    // it ends on the door, so the joined path has no gap.
    PathResult FindPathViaRegions(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const Character* mover,
                                  bool ignore_occupants);
    PathResult FindPathAroundViaRegions(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t min, int32_t max,
                                        const Character* mover, bool ignore_occupants);

    // What the map tells its finders (PathMap::TileChanged and
    // OccupantsChanged); tiles off the map are passed over.
    void TileChanged(int32_t x, int32_t y);
    void OccupantsChanged(int32_t x, int32_t y);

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
    struct Fallback;

    void MakeGrid(int32_t width, int32_t height, int32_t region_count);
    // What the map answers about the steps into the tile (kept by the tiles
    // they leave) and about the tile itself, copied into the records.
    void RefreshSteps(int32_t x, int32_t y);
    void RefreshOccupants(int32_t x, int32_t y);
    void MakeRegionGraph(int32_t region_count, const std::vector<RegionLink>& links);
    std::unique_ptr<Path> SearchLinkRoute(int32_t x0, int32_t y0, int32_t x1, int32_t y1) override;
    int32_t StepCostAt(int32_t x, int32_t y) const override;

    bool OnMap(int32_t x, int32_t y) const {
        return static_cast<uint32_t>(x) < static_cast<uint32_t>(width_) &&
               static_cast<uint32_t>(y) < static_cast<uint32_t>(height_);
    }
    // Records lie column by column with a border of one record around the
    // map, whose steps are all refused, so that no step needs a bounds test.
    int32_t IndexOf(int32_t x, int32_t y) const { return (x + 1) * stride_ + y + 1; }
    int32_t RegionAt(int32_t x, int32_t y) const;
    bool RoutesBetween(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const;

    PathResult SearchToArea(int32_t x, int32_t y, const TileTest& contains, int32_t aim_x, int32_t aim_y,
                            const Character* mover, bool ignore_occupants);
    PathResult Search(int32_t x0, int32_t y0, const Goal& goal, const Character* mover, bool ignore_occupants);
    void BeginSearch();
    int32_t Run(const Searching& searching);
    // A search that cannot reach its goal ends on the fall-back. Whether this
    // one cannot: then `fallback` says which ring of it the search may
    // close a tile of first, and how many.
    bool GoalOutOfReach(const Searching& searching, int32_t x0, int32_t y0, Fallback* fallback);
    // Whether no step of this search can enter the tile: it is barred to
    // the search, or only tiles the search cannot enter lead into it.
    bool NeverReached(const Searching& searching, uint32_t index, uint32_t start);
    bool Barred(const Searching& searching, uint32_t index) const;
    bool Enclosed(const Searching& searching, uint32_t index, uint32_t start);
    uint32_t NextPocketStamp();
    // Expands nodes until nothing it could still close would change the
    // fall-back's choice; always -1.
    int32_t RunToFallback(const Searching& searching, Fallback& fallback);
    template <bool kForward>
    void Expand(uint32_t index, int32_t x, int32_t y, const Searching& searching);
    // Expands in the order `forward` names, and turns it round.
    void ExpandInTurn(uint32_t index, int32_t x, int32_t y, const Searching& searching, bool* forward);
    // Whether someone other than the mover stands on the tile and occupants
    // count in this search.
    bool TakenFor(const Searching& searching, const Node& node, uint32_t index) const;
    // Whether a step into the tile, reaching it at cost g, is taken, for a
    // tile someone stands on or with an exit; `fresh`: the search has not
    // touched the node yet.
    bool MayEnter(const Searching& searching, Node& node, uint32_t index, int32_t x, int32_t y, bool fresh,
                  uint32_t g) const;
    uint32_t Heuristic(const Goal& goal, int32_t x, int32_t y) const;
    bool IsGoal(const Goal& goal, int32_t x, int32_t y) const;
    // Whether the exit tile leads where the goal's exit does.
    bool LeadsToGoal(int32_t x, int32_t y, const ExitKey* goal_key) const;
    // Marks the node as touched by the current search, with these flags;
    // whether the current search touched it.
    void Mark(Node& node, uint8_t flags) const;
    bool Touched(const Node& node) const;
    int32_t RingFallback(int32_t cx, int32_t cy) const;
    // Calls visit (x, y) for each tile of ring r around (cx, cy) on the map,
    // in the fall-back's order.
    template <class Visit>
    void ForEachOnRing(int32_t cx, int32_t cy, int32_t r, Visit&& visit) const;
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
    int32_t stride_ = 0;  // records per column, border included
    int32_t weight_ = 1;
    uint8_t least_cost_ = 0;  // of every tile's cost byte
    bool goal_near_map_ = false;  // the current search's heuristic needs no cap
    uint32_t step_offsets_[kDirectionCount] = {};  // from a node's index to its neighbours' (wrapping)
    std::vector<Node> nodes_;
    std::vector<int16_t> tile_regions_;  // by record index; -1 none
    // By record index: SoleOccupant's answer for a tile someone stands on,
    // so that a search learns who is in the way without asking the map.
    std::vector<const Character*> sole_occupants_;
    std::unique_ptr<OpenList> open_;
    uint32_t stamp_ = 0;  // the current search; a node of another stamp is new
    std::unique_ptr<RegionGraph> regions_;
    uint64_t expansions_ = 0;
    // For GoalOutOfReach, by record index: what the current search has
    // learnt of the tile (a stamp of its own per answer and per flood, so
    // that nothing needs clearing), and the flood under way.
    std::vector<uint32_t> pocket_marks_;
    uint32_t pocket_stamp_ = 0;
    uint32_t barred_stamp_ = 0;
    uint32_t enclosed_stamp_ = 0;
    uint32_t open_stamp_ = 0;
    std::vector<uint32_t> pocket_;
};
