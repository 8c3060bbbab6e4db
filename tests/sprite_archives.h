// Scratch sprite archives for the iso sprite, wall builder and sprite
// manager tests: a data directory the file manager searches, holding
// archives written with the program's own writers, and the images and
// animations to put in them.
#pragma once

#include <allegro.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "harness/headless.h"
#include "maf/maf.h"
#include "maf/sprite.h"
#include "world/sprmngr.h"
#include "support/archive_fixture.h"
#include "support/dfload.h"
#include "support/filemngr.h"
#include "support/options.h"

namespace sprite_archives {

using fixture::Bytes;
using Properties = std::vector<std::pair<uint32_t, std::string>>;

inline uint32_t Id(const char* four) { return MakeTypeId(four); }

// A w x h image of one colour at the depth; `hole` leaves the top left
// pixel transparent.
inline BITMAP* Plain(int depth, int w, int h, int r, int g, int b, bool hole = false) {
    BITMAP* image = create_bitmap_ex(depth, w, h);
    clear_to_color(image, makecol_depth(depth, r, g, b));
    if (hole) putpixel(image, 0, 0, bitmap_mask_color(image));
    return image;
}

// The same with every pixel's alpha set (32 bits only).
inline BITMAP* WithAlpha(int w, int h, int r, int g, int b, int a) {
    BITMAP* image = create_bitmap_ex(32, w, h);
    clear_to_color(image, makeacol32(r, g, b, a));
    return image;
}

// An archive object made from an image, which it destroys.
inline DatafileObject ImageObject(const char* type, BITMAP* image, Properties properties = {}, bool alpha = false) {
    Bytes data = std::string(type) == "RLE " ? EncodeRleObject(image, alpha) : EncodeBitmapObject(image, alpha);
    destroy_bitmap(image);
    return fixture::Object(type, std::move(data), false, std::move(properties));
}

// A MultiAnim file image: `frames` 16-bit frames of w x h in distinct
// colours with hot spots (i, 2 i), and one Loop sequence through them with
// the given delay.
inline Bytes AnimationImage(int frames, int w, int h, int delay) {
    MultiAnim animation;
    for (int i = 0; i < frames; ++i) {
        std::vector<uint8_t> rgb(static_cast<size_t>(w * h * 3));
        for (size_t p = 0; p < rgb.size(); p += 3) {
            rgb[p] = static_cast<uint8_t>(40 + 60 * i);
            rgb[p + 1] = 90;
            rgb[p + 2] = 20;
        }
        animation.AddFrame(rgb.data(), w, h, i, 2 * i, kPixelsRgb, -1, false);
    }
    auto* loop = new AnimSequence(AnimSequenceType::Loop);
    for (int i = 0; i < frames; ++i) loop->InsertStep(i, i, 0, 0, delay, 0, -1);
    animation.AddSequence(loop);
    Bytes image;
    animation.SaveToMemory(&image);
    return image;
}

// A scratch data directory searched by the file manager. Sprite caches and
// loaded objects are emptied and the options restored when it goes.
class SpriteArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness::InstallHeadless(16);
        InitSprites(16);
        ResetSharedPalettes();
        Options::ResetToDefaults();
        std::string pattern = ::testing::TempDir() + "sprites_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        directory_ = pattern + "/";
        FileManager::InitWithBase(nullptr, directory_.c_str());
    }
    void TearDown() override {
        ClearAllSpriteManagers();
        UnloadAllDatafileObjects();
        FileManager::Shutdown();
        Options::ResetToDefaults();
        for (const std::string& name : written_) std::remove((directory_ + name).c_str());
        rmdir(directory_.c_str());
    }

    // Writes an archive whose entry n holds entries[n] as its one object.
    void WriteArchive(const std::string& name, const std::vector<DatafileObject>& entries) {
        std::vector<Bytes> bodies;
        for (const DatafileObject& object : entries) bodies.push_back(fixture::Body({object}));
        ASSERT_TRUE(WriteBytesToFile(directory_ + name, BuildVolume(bodies)));
        written_.push_back(name);
    }

    std::string directory_;
    std::vector<std::string> written_;
};

}  // namespace sprite_archives
