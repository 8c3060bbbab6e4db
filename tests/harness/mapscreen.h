// What a test of the map view's screens starts from: a memory screen of the
// depth asked for, the sprite and tile colour tables made for it, the
// options at their defaults, and a scratch data directory holding two
// floors (black and white), where the test writes its other archives.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "map/celldraw.h"
#include "harness/gui.h"
#include "harness/mapworld.h"
#include "maf/pixels.h"
#include "maf/sprite.h"
#include "support/options.h"

namespace harness {

inline void StartMapScreen(int depth, std::unique_ptr<GuiHarness>* gui, std::unique_ptr<ScratchDataDir>* data) {
    *gui = std::make_unique<GuiHarness>(depth, 640, 480);
    InitSprites(depth);
    ASSERT_TRUE(SetPaletteCacheSize(8));
    ResetSharedPalettes();
    InitAlphaBlenders();
    InitTileColours();
    Options::ResetToDefaults();
    *data = std::make_unique<ScratchDataDir>();
    (*data)->Write("floors.tpk", SpriteArchive({FloorObject({0, 0, 0}), FloorObject({255, 255, 255})}));
}

}  // namespace harness
