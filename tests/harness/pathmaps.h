// The path finder's benchmark maps, made the same way every time from fixed
// seeds: open fields, rough ground, mazes and a house of rooms and doors.
// The benchmarks time the finder on them and the identity test holds the
// finder's paths on them to the reference finder's.
#pragma once

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "harness/gridmap.h"
#include "map/pathfind.h"

namespace harness {

// Open ground of cost 1 with a few single rocks (3%).
inline GridMap OpenField(int32_t side) {
    GridMap map(side, side);
    std::mt19937 random(1000 + side);
    for (int32_t x = 0; x < side; ++x) {
        for (int32_t y = 0; y < side; ++y) {
            if (random() % 100 < 3) map.flags(x, y) |= kGridBlocked;
        }
    }
    return map;
}

// Rough ground: rocks (8%) and dearer tiles (12%, cost 2-4), where the
// heuristic, which counts every tile at cost 1, guesses low.
inline GridMap RoughField(int32_t side) {
    GridMap map(side, side);
    std::mt19937 random(1500 + side);
    for (int32_t x = 0; x < side; ++x) {
        for (int32_t y = 0; y < side; ++y) {
            const uint32_t roll = random() % 100;
            if (roll < 8) {
                map.flags(x, y) |= kGridBlocked;
            } else if (roll < 20) {
                map.cost(x, y) = static_cast<uint8_t>(2 + random() % 3);
            }
        }
    }
    return map;
}

// Corridors one tile wide carved by a depth-first walk over the odd tiles,
// then one wall in twenty knocked through so that some ways loop.
inline GridMap Maze(int32_t side) {
    GridMap map(side, side);
    for (int32_t x = 0; x < side; ++x)
        for (int32_t y = 0; y < side; ++y) map.flags(x, y) |= kGridBlocked;
    std::mt19937 random(2000 + side);
    const int32_t cells = (side - 1) / 2;
    std::vector<char> seen(static_cast<size_t>(cells * cells), 0);
    std::vector<std::pair<int32_t, int32_t>> stack = {{0, 0}};
    seen[0] = 1;
    map.flags(1, 1) = 0;
    const int32_t dirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    while (!stack.empty()) {
        const auto [cx, cy] = stack.back();
        int32_t options[4];
        int32_t count = 0;
        for (int32_t d = 0; d < 4; ++d) {
            const int32_t nx = cx + dirs[d][0], ny = cy + dirs[d][1];
            if (nx >= 0 && ny >= 0 && nx < cells && ny < cells && !seen[static_cast<size_t>(nx * cells + ny)])
                options[count++] = d;
        }
        if (count == 0) {
            stack.pop_back();
            continue;
        }
        const int32_t d = options[random() % count];
        const int32_t nx = cx + dirs[d][0], ny = cy + dirs[d][1];
        seen[static_cast<size_t>(nx * cells + ny)] = 1;
        map.flags(2 * cx + 1 + dirs[d][0], 2 * cy + 1 + dirs[d][1]) = 0;
        map.flags(2 * nx + 1, 2 * ny + 1) = 0;
        stack.push_back({nx, ny});
    }
    for (int32_t x = 1; x < side - 1; ++x) {
        for (int32_t y = 1; y < side - 1; ++y) {
            if ((x + y) % 2 == 1 && random() % 20 == 0) map.flags(x, y) = 0;
        }
    }
    return map;
}

// 256 x 256: 4 rows of 5 rooms (regions 0-19), a door in the middle of every
// wall between two rooms but one (30 doors), furniture (4% of the floor), and
// a vault of its own region (20) walled into the first room with no door.
struct House {
    static constexpr int32_t kSide = 256;
    static constexpr int32_t kColumns = 5;
    static constexpr int32_t kRows = 4;
    static constexpr int32_t kRegionCount = kColumns * kRows + 1;
    static constexpr int32_t kVaultRegion = kColumns * kRows;

    House() : map(kSide, kSide) {
        std::mt19937 random(3000);
        for (int32_t x = 0; x < kSide; ++x) {
            for (int32_t y = 0; y < kSide; ++y) {
                const bool wall = x == 0 || y == 0 || x == kSide - 1 || y == kSide - 1 || x % RoomWidth() == 0 ||
                                  y % RoomHeight() == 0;
                if (wall) {
                    map.flags(x, y) |= kGridBlocked;
                } else {
                    map.region(x, y) = (y / RoomHeight()) * kColumns + x / RoomWidth();
                    if (random() % 100 < 4) map.flags(x, y) |= kGridBlocked;
                }
            }
        }
        for (int32_t row = 0; row < kRows; ++row) {
            for (int32_t column = 0; column < kColumns; ++column) {
                const int32_t room = row * kColumns + column;
                if (column + 1 < kColumns) AddDoor((column + 1) * RoomWidth(), row * RoomHeight() + RoomHeight() / 2, room, room + 1);
                if (row + 1 < kRows && !(row == 2 && column == 4)) {
                    AddDoor(column * RoomWidth() + RoomWidth() / 2, (row + 1) * RoomHeight(), room, room + kColumns);
                }
            }
        }
        for (int32_t x = 10; x <= 30; ++x) {
            for (int32_t y = 10; y <= 30; ++y) {
                const bool edge = x == 10 || x == 30 || y == 10 || y == 30;
                map.flags(x, y) = edge ? kGridBlocked : 0;
                map.region(x, y) = edge ? -1 : kVaultRegion;
            }
        }
    }

    static int32_t RoomWidth() { return kSide / kColumns + 1; }
    static int32_t RoomHeight() { return kSide / kRows; }

    void AddDoor(int32_t x, int32_t y, int32_t a, int32_t b) {
        links.push_back({x, y, a, b});
        map.flags(x, y) = 0;
        // Room on both sides of the door to step into.
        for (const StepDirection& d : kStepDirections) {
            if (map.region(x + d.dx, y + d.dy) >= 0) map.flags(x + d.dx, y + d.dy) = 0;
        }
    }

    GridMap map;
    std::vector<RegionLink> links;
};

}  // namespace harness
