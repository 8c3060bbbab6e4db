/*
 * Tests RegionGraph, which keeps links between numbered regions and a table of routes between
 * links. Once PathFinder::InitPathFinding has searched the map, each pair of links has the next
 * link to take and the cost. Grid maps are drawn from rows of text, with regions, walls and door
 * flags set by hand. The table is compared with hand-counted costs or with a plain Dijkstra
 * search. Route is indexed by link numbers, not region numbers, and a pair with no way between
 * them holds kNoLinkRoute.
 */
#include "map/regions.h"

#include <gtest/gtest.h>

#include <vector>

#include "harness/gridmap.h"
#include "house_map.h"
#include "path_checks.h"
#include "map/pathfind.h"

namespace {

using harness::GridMap;

// Two routes are equal when both the next link and the cost match.
bool SameRoute(const LinkRoute& a, const LinkRoute& b) { return a.next == b.next && a.cost == b.cost; }

// Builds a failure message naming both ends and both routes, so a loop over many pairs shows which
// one failed.
testing::AssertionResult RouteIs(const RegionGraph& graph, int32_t from, int32_t to, LinkRoute expected) {
    const LinkRoute& got = graph.Route(from, to);
    if (SameRoute(got, expected)) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "route " << from << " to " << to << " is {" << got.next << ", " << got.cost
                                       << "}, not {" << expected.next << ", " << expected.cost << "}";
}

// Links are numbered in the order they are added, and each region lists its link numbers in that
// order, so region 2 lists link 0 then link 1. The last two arguments are the tile, read back
// through link(1).x. HasRoutes stays false because only InitPathFinding builds the table.
TEST(RegionGraphTest, AddLinkListsTheLinkInBothRegions) {
    RegionGraph graph(3);
    EXPECT_TRUE(graph.AddLink(0, 2, 5, 6));
    EXPECT_TRUE(graph.AddLink(2, 1, 7, 8));
    EXPECT_EQ(graph.link_count(), 2);
    EXPECT_EQ(graph.LinksOf(0), (std::vector<int32_t>{0}));
    EXPECT_EQ(graph.LinksOf(1), (std::vector<int32_t>{1}));
    EXPECT_EQ(graph.LinksOf(2), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(graph.link(1).x, 7);
    EXPECT_FALSE(graph.HasRoutes());
}

TEST(RegionGraphTest, AddLinkRefusesARegionTheMapDoesNotCount) {
    RegionGraph graph(2);
    // Each pair has a region below 0 or at or above the count of 2. A refused pair adds no link
    // and lists nothing in either region.
    for (auto [a, b] : {std::pair{0, 2}, std::pair{-1, 1}, std::pair{2, 0}, std::pair{0, 200}}) {
        EXPECT_FALSE(graph.AddLink(a, b, 1, 1)) << a << "," << b;
    }
    EXPECT_EQ(graph.link_count(), 0);
    EXPECT_TRUE(graph.LinksOf(0).empty());
    EXPECT_TRUE(graph.LinksOf(1).empty());
}

TEST(RegionGraphTest, OneDoorBetweenTwoRegionsGivesTheOneEntryTable) {
    GridMap map = GridMap::FromRows({
        "..#..",
        ".....",
        "..#..",
    });
    map.DrawRegions({
        "00.11",
        "00.11",
        "00.11",
    });
    PathFinder finder(map);
    // There is one link, at tile (2, 1) between regions 0 and 1. The table's one entry runs from
    // that link to itself, with itself as next and cost 0.
    finder.InitPathFinding(2, {{2, 1, 0, 1}});
    const RegionGraph& graph = *finder.region_graph();
    ASSERT_TRUE(graph.HasRoutes());
    EXPECT_EQ(graph.link_count(), 1);
    EXPECT_TRUE(RouteIs(graph, 0, 0, {0, 0}));
}

TEST(RegionGraphTest, WithoutLinksOrRegionsThereIsNoTable) {
    GridMap map(4, 4);
    PathFinder finder(map);
    // No links, or a region count of 0, leaves no table.
    finder.InitPathFinding(3, {});
    EXPECT_FALSE(finder.region_graph()->HasRoutes());
    finder.InitPathFinding(0, {{1, 1, 0, 0}});
    EXPECT_FALSE(finder.region_graph()->HasRoutes());
}

TEST(RegionGraphTest, LinksFourStepsApartCostTwentyBothWays) {
    GridMap map = GridMap::FromRows({
        "########",
        "........",
        "########",
    });
    PathFinder finder(map);
    // The links sit on the open row at x 1 and x 5, four straight steps apart at 5 each. Each
    // direction names the other link as next, and a link's route to itself costs 0.
    finder.InitPathFinding(3, {{1, 1, 0, 1}, {5, 1, 1, 2}});
    const RegionGraph& graph = *finder.region_graph();
    EXPECT_TRUE(RouteIs(graph, 0, 1, {1, 20}));
    EXPECT_TRUE(RouteIs(graph, 1, 0, {0, 20}));
    EXPECT_TRUE(RouteIs(graph, 1, 1, {1, 0}));
}

// The route between two links is searched from the later link to the
// earlier one, and stands for both directions.
TEST(RegionGraphTest, AOneWayWallCountsInTheDirectionTheRouteIsSearched) {
    const struct {
        int32_t from_x, to_x;
        LinkRoute route;
    } cases[] = {{3, 2, kNoLinkRoute}, {2, 3, {1, 20}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from_x);
        GridMap map = GridMap::FromRows({
            "########",
            "........",
            "########",
        });
        // The search runs from link 1 at x 5 toward link 0 at x 1. A wall from 3 to 2 lies across
        // that search, so the pair has no route in either direction. A wall from 2 to 3 blocks
        // only the other direction, so the cost stays 20.
        map.AddWall(c.from_x, 1, c.to_x, 1);
        PathFinder finder(map);
        finder.InitPathFinding(3, {{1, 1, 0, 1}, {5, 1, 1, 2}});
        EXPECT_TRUE(RouteIs(*finder.region_graph(), 0, 1, c.route));
    }
}

TEST(RegionGraphTest, ALinkOnTheWayIsTheNextLinkInBothDirections) {
    GridMap map = GridMap::FromRows({
        "###########",
        "...........",
        "###########",
    });
    PathFinder finder(map);
    // Links sit at x 1, 5 and 9. From either end the way to the far link passes link 1, so next is
    // 1 both ways and the cost is 20 + 20 = 40.
    finder.InitPathFinding(4, {{1, 1, 0, 1}, {5, 1, 1, 2}, {9, 1, 2, 3}});
    const RegionGraph& graph = *finder.region_graph();
    EXPECT_TRUE(RouteIs(graph, 0, 2, {1, 40}));
    EXPECT_TRUE(RouteIs(graph, 2, 0, {1, 40}));
    EXPECT_TRUE(RouteIs(graph, 0, 1, {1, 20}));
    EXPECT_TRUE(RouteIs(graph, 2, 1, {1, 20}));
}

TEST(RegionGraphTest, HouseRoutesGoThroughShutDoorsAndNeverIntoTheWalledOffRooms) {
    GridMap map = house_map::Make();
    PathFinder finder(map);
    finder.InitPathFinding(house_map::kRegionCount, house_map::Links());
    const RegionGraph& graph = *finder.region_graph();
    using namespace house_map;

    // Costs are the cheapest ways between the door tiles with every door open.
    GridMap open = house_map::Make();
    // Tile (7, 7) is the shut door. Clearing its flags on a copy lets Dijkstra cross it, as
    // InitPathFinding does for link tiles while it searches.
    open.flags(7, 7) = 0;
    const auto cheapest = [&](Link from, Link to) {
        const RegionLink& a = Links()[from];
        const RegionLink& b = Links()[to];
        // Dijkstra's distances are stored column by column, at index x times the map height plus
        // y.
        return path_checks::Dijkstra(open, a.x, a.y)[static_cast<size_t>(b.x * open.Height() + b.y)];
    };
    for (Link from : {kDoorA, kDoorB, kDoorC, kCellarDoor}) {
        for (Link to : {kDoorA, kDoorB, kDoorC, kCellarDoor}) {
            SCOPED_TRACE(testing::Message() << from << " to " << to);
            ASSERT_TRUE(graph.Route(from, to).reachable());
            // The cost is compared with Dijkstra run from the higher-numbered link to the lower
            // one, the direction in which the table is searched.
            EXPECT_EQ(graph.Route(from, to).cost, cheapest(from < to ? to : from, from < to ? from : to));
        }
    }
    // The cellar's way to room 1 is through door B, from either end.
    EXPECT_EQ(graph.Route(kCellarDoor, kDoorA).next, kDoorB);
    EXPECT_EQ(graph.Route(kDoorA, kCellarDoor).next, kDoorB);
    EXPECT_EQ(graph.Route(kDoorB, kDoorC).next, kDoorC);
    EXPECT_EQ(graph.Route(kDoorC, kDoorB).next, kDoorB);

    for (Link other : {kDoorA, kDoorB, kDoorC, kCellarDoor}) {
        // kDoorE lies in the walled-off rooms: it has no route to or from the other doors, only a
        // zero-cost route to itself.
        EXPECT_TRUE(RouteIs(graph, kDoorE, other, kNoLinkRoute));
        EXPECT_TRUE(RouteIs(graph, other, kDoorE, kNoLinkRoute));
    }
    EXPECT_TRUE(RouteIs(graph, kDoorE, kDoorE, {kDoorE, 0}));
    // Shut again once the routes are made.
    EXPECT_EQ(map.flags(7, 7), harness::kGridBlocked);
}

TEST(RegionGraphTest, TwoLinksOnOneTileShareItAndItsFlagsComeBack) {
    GridMap map = GridMap::FromRows({
        "#####",
        "..#..",
        "#####",
    });
    PathFinder finder(map);
    // Links 0 and 1 share the blocked tile (2, 1), and link 2 is at (0, 1), two steps west.
    // Between the shared links the route costs 0, with next 1 one way and 0 the other.
    finder.InitPathFinding(3, {{2, 1, 0, 1}, {2, 1, 1, 2}, {0, 1, 0, 2}});
    const RegionGraph& graph = *finder.region_graph();
    EXPECT_TRUE(RouteIs(graph, 0, 1, {1, 0}));
    EXPECT_TRUE(RouteIs(graph, 1, 0, {0, 0}));
    // From the tile of links 0 and 1 the first link there names it.
    EXPECT_TRUE(RouteIs(graph, 2, 0, {0, 10}));
    EXPECT_TRUE(RouteIs(graph, 2, 1, {0, 10}));
    // The blocked flag is back on the shared tile after both links have used it.
    EXPECT_EQ(map.flags(2, 1), harness::kGridBlocked);
    // Cleared and put back once per link on the map.
    EXPECT_EQ(map.flag_writes(), 6);
}

// A search to a tile off the map leads only near it; that is no route.
TEST(RegionGraphTest, ALinkOffTheMapIsReachedFromNowhere) {
    GridMap map(12, 3);
    PathFinder finder(map);
    // Links 0 and 2, at x 1 and x 4, are three steps apart and cost 15. Every pair that includes
    // link 1 is kNoLinkRoute.
    finder.InitPathFinding(2, {{1, 1, 0, 1}, {15, 1, 0, 1}, {4, 1, 0, 1}});
    const RegionGraph& graph = *finder.region_graph();
    EXPECT_TRUE(RouteIs(graph, 1, 0, kNoLinkRoute));
    EXPECT_TRUE(RouteIs(graph, 2, 1, kNoLinkRoute));
    EXPECT_TRUE(RouteIs(graph, 1, 2, kNoLinkRoute));
    EXPECT_TRUE(RouteIs(graph, 0, 2, {2, 15}));
    // Only the two links on the map have their flags cleared and put back, two writes each.
    EXPECT_EQ(map.flag_writes(), 4);
}

}  // namespace
