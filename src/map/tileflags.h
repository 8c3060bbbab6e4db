// The flag word of a map cell, as the map file stores it.
#pragma once

#include <cstdint>

constexpr uint32_t kTileTrigger = 0x1;          // edge exits do not fire; triggers are looked up
constexpr uint32_t kTileSunken = 0x2;           // contents drawn lower, the part below see-through
constexpr uint32_t kTileBlocked = 0x4;          // nobody may stand here
constexpr uint32_t kTileHampering = 0x8;        // thicket or low ceiling: bulky weapons fight worse here
constexpr uint32_t kTileExit = 0x20;            // entering moves the party to another map
constexpr uint32_t kTileOpaque = 0x40;          // sight cannot enter
constexpr uint32_t kTileMissileBarrier = 0x100;
// Walls lie on the cell's y-edge (shared with (x, y - 1)) and x-edge (shared
// with (x - 1, y)); the post stands on the corner between those two edges.
constexpr uint32_t kTileMoveWallY = 0x200;
constexpr uint32_t kTileMovePost = 0x400;
constexpr uint32_t kTileMoveWallX = 0x800;
constexpr uint32_t kTileSightWallY = 0x1000;
constexpr uint32_t kTileSightPost = 0x2000;
constexpr uint32_t kTileSightWallX = 0x4000;
constexpr uint32_t kTileFixtures = 0x8000;      // map fixtures stand here (their fringes are picked)

constexpr uint32_t kTileMoveFlags = kTileBlocked | kTileMoveWallY | kTileMovePost | kTileMoveWallX;
constexpr uint32_t kTileSightFlags = kTileOpaque | kTileSightWallY | kTileSightPost | kTileSightWallX;

constexpr int kFringeSlots = 8;

// Fringe slot n is drawn in front of the cell's characters and objects.
constexpr uint32_t FrontFringeFlag(int slot) { return 1u << (24 + slot); }
