#include "picture.h"

#include <allegro.h>
#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "world/isosprit.h"
#include "maf/sprite.h"
#include "world/sprmngr.h"
#include "support/filemngr.h"

namespace art {

namespace {

// Items of the archives, as the drawings number them.
constexpr int32_t kGrass = 0, kGrassFlowers = 1, kRoad = 2;
constexpr int32_t kBush = 28, kWell = 30;
constexpr int32_t kHero = 0;

// One thing standing on a cell.
struct Placed {
    const char* archive;
    int32_t item;
    int cx, cy;
};

// The town in small: a road past a well and a bush, and the hero on it.
constexpr int kCells = 3;
constexpr int32_t kGround[kCells][kCells] = {
    {kGrass, kRoad, kGrassFlowers},
    {kGrassFlowers, kRoad, kGrass},
    {kGrass, kRoad, kGrass},
};
const Placed kStanding[] = {
    {"fringes.tpk", kWell, 2, 0},
    {"fringes.tpk", kBush, 0, 2},
    {"chars.tpk", kHero, 1, 1},
};

// Just large enough for the diamond of cells and the hero's head.
constexpr int kWidth = 144, kHeight = 90;
constexpr int kOriginX = kWidth / 2, kOriginY = 30;  // the anchor of cell (0, 0)

void DrawItem(BITMAP* picture, const char* archive, int32_t item, int cx, int cy) {
    IsoSprite sprite(archive, item, true);
    if (sprite.GetFrameCount() == 0) return;
    const MultiAnimFrame& frame = sprite.GetFrame(0);
    const int ax = kOriginX + (cx - cy) * 24, ay = kOriginY + (cx + cy) * 12;
    frame.sprite->Draw(picture, ax + frame.hot_x, ay + frame.hot_y);
}

// Back to front: the ground, then what stands on it, nearest last.
BITMAP* DrawTown() {
    BITMAP* picture = create_bitmap_ex(32, kWidth, kHeight);
    clear_to_color(picture, makecol32(255, 0, 255));  // the mask colour: the page shows through
    for (int cy = 0; cy < kCells; ++cy)
        for (int cx = 0; cx < kCells; ++cx) DrawItem(picture, "floors.tpk", kGround[cy][cx], cx, cy);
    for (int depth = 0; depth <= 2 * (kCells - 1); ++depth)
        for (const Placed& p : kStanding)
            if (p.cx + p.cy == depth) DrawItem(picture, p.archive, p.item, p.cx, p.cy);
    return picture;
}

bool SaveOpaque(BITMAP* picture, const std::string& path) {
    BITMAP* opaque = create_bitmap_ex(24, picture->w, picture->h);
    blit(picture, opaque, 0, 0, 0, 0, picture->w, picture->h);
    const bool written = save_bmp(path.c_str(), opaque, nullptr) == 0;
    destroy_bitmap(opaque);
    if (!written) std::fprintf(stderr, "artgen: cannot write %s\n", path.c_str());
    return written;
}

}  // namespace

bool WriteHelpPictures(const std::string& game_directory) {
    FileManager::InitWithBase(nullptr, (game_directory + "/").c_str());
    const std::string directory = game_directory + "/help";
    mkdir(directory.c_str(), 0755);
    BITMAP* town = DrawTown();
    const bool written = SaveOpaque(town, directory + "/town.bmp");
    destroy_bitmap(town);
    ClearAllSpriteManagers();
    FileManager::Shutdown();
    return written;
}

}  // namespace art
