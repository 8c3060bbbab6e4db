/*
 * Draws every item of the chosen sprite archives into one PNG contact sheet. ArchiveThumbs loads
 * each archive entry as an IsoSprite and turns each frame into a Thumb, a box measured around the
 * sprite's anchor. Place lays the boxes out in rows. WriteContactSheet runs the same layout twice,
 * first to measure the bitmap's height and then to draw into it, then enlarges the picture by the
 * zoom and saves it as a 24-bit PNG.
 */
#include "sheet.h"

#include <allegro.h>
#include <loadpng.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "world/isosprit.h"
#include "maf/sprite.h"
#include "world/sprmngr.h"
#include "support/dfload.h"
#include "support/filemngr.h"
#include "support/volume.h"

namespace art {

namespace {

constexpr int kSheetWidth = 1400;  // of the finished picture, after zooming
constexpr int kGap = 6;
constexpr int kLabelHeight = 10;
constexpr int kFloorUnderneath = 0;  // grass, under things that stand on a cell

// Drawn in this order when no archives are named; LastingName hands out pointers into these
// strings, which last as long as the program.
const std::vector<std::string> kAllArchives = {"floors.tpk", "fringes.tpk", "chars.tpk",
                                               "objs.tpk",   "misc.tpk",    "widgets.tpk"};

// The archive's name as a string that outlives the sprites made from it.
const char* LastingName(const std::string& archive) {
    const auto known = std::find(kAllArchives.begin(), kAllArchives.end(), archive);
    // An archive that is not in the list gets an empty name.
    return known == kAllArchives.end() ? "" : known->c_str();
}

// One picture on the sheet: a frame of an item, maybe on a floor tile.
struct Thumb {
    std::string label;
    std::shared_ptr<IsoSprite> sprite;
    int32_t frame;
    bool on_floor;
    int left, top, right, bottom;  // around the anchor
};

struct Layout {
    int width;  // before zooming
    int x = kGap, y = 0, row_height = 0;
};

Thumb MakeThumb(std::string label, std::shared_ptr<IsoSprite> sprite, int32_t frame, bool on_floor) {
    const MultiAnimFrame& f = sprite->GetFrame(frame);
    Thumb t{std::move(label), sprite, frame, on_floor, f.hot_x, f.hot_y, f.hot_x + f.sprite->GetWidth(),
            f.hot_y + f.sprite->GetHeight()};
    if (on_floor) {
        // The box grows to at least 24 pixels either side of the anchor and 12 above and below it,
        // which leaves room for the floor tile drawn underneath. A frame at hot (-10, -30), 20 x
        // 25, spans -10..10 by -30..-5 and becomes -24..24 by -30..12.
        t.left = std::min(t.left, -24);
        t.top = std::min(t.top, -12);
        t.right = std::max(t.right, 24);
        t.bottom = std::max(t.bottom, 12);
    }
    t.right = std::max(t.right, t.left + text_length(font, t.label.c_str()));
    return t;
}

std::vector<Thumb> ArchiveThumbs(const std::string& archive, const std::string& path, IsoSprite* floor) {
    std::vector<Thumb> thumbs;
    const int32_t count = VolumeEntryCount(path.c_str());
    for (int32_t item = 0; item < count; ++item) {
        DATAFILE* object = LoadDatafileObject(path.c_str(), item);
        if (!object) continue;
        // Empty objects and palettes carry no picture.
        if (object[0].type == DAT_END || object[0].type == DAT_ID('P', 'A', 'L', ' ')) {
            UnloadDatafileObject(object);
            continue;
        }
        auto sprite = std::make_shared<IsoSprite>(LastingName(archive));
        const char* failed = sprite->LoadObject(&object[0], item, true);
        // The datafile object is released whether or not loading succeeded, and an item that
        // failed to load is skipped.
        UnloadDatafileObject(object);
        if (failed) continue;
        for (int32_t f = 0; f < sprite->GetFrameCount(); ++f) {
            // Only frames that reach above their anchor stand on a floor tile. Floors and widgets
            // never do, and no frame does when there is no floor sprite.
            const bool anchored = sprite->GetFrame(f).hot_y < 0 && archive != "floors.tpk" && archive != "widgets.tpk";
            // Only the first frame carries the item number, so the frames that follow belong to
            // the last numbered one.
            const std::string label = f == 0 ? std::to_string(item) : "";
            thumbs.push_back(MakeThumb(label, sprite, f, anchored && floor));
        }
    }
    return thumbs;
}

void Place(BITMAP* sheet, const Thumb& t, Layout& at, IsoSprite* floor, bool draw) {
    const int width = t.right - t.left, height = t.bottom - t.top + kLabelHeight;
    // A box that would pass the right edge starts a new row, placed below the tallest box of the
    // current row.
    if (at.x + width + kGap > at.width) {
        at.x = kGap;
        at.y += at.row_height + kGap;
        at.row_height = 0;
    }
    if (draw) {
        // ax and ay give the anchor: the box's left edge lands on at.x and its top just under the
        // label line.
        const int ax = at.x - t.left, ay = at.y + kLabelHeight - t.top;
        if (t.on_floor) {
            const MultiAnimFrame& tile = floor->GetFrame(0);
            tile.sprite->Draw(sheet, ax + tile.hot_x, ay + tile.hot_y);
        }
        const MultiAnimFrame& f = t.sprite->GetFrame(t.frame);
        f.sprite->Draw(sheet, ax + f.hot_x, ay + f.hot_y);
        textout_ex(sheet, font, t.label.c_str(), at.x, at.y, makecol(255, 255, 200), -1);
    }
    // This runs in both passes, so measuring and drawing give the same positions.
    at.x += width + kGap;
    at.row_height = std::max(at.row_height, height);
}

}  // namespace

bool WriteContactSheet(const std::string& game_directory, const std::vector<std::string>& archives,
                       const std::string& png_path, int zoom) {
    FileManager::InitWithBase(nullptr, (game_directory + "/").c_str());
    const std::vector<std::string>& names = archives.empty() ? kAllArchives : archives;
    std::unique_ptr<IsoSprite> floor;
    const std::string floors_path = game_directory + "/floors.tpk";
    // A floor sprite is made only when floors.tpk holds the entry it is made from; without it, no
    // thumb is drawn on a floor.
    if (VolumeEntryCount(floors_path.c_str()) > kFloorUnderneath) floor = std::make_unique<IsoSprite>("floors.tpk", kFloorUnderneath, true);

    std::vector<std::pair<std::string, std::vector<Thumb>>> sections;
    for (const std::string& name : names)
        sections.push_back({name, ArchiveThumbs(name, game_directory + "/" + name, floor.get())});

    // Lay out once to measure, then draw.
    BITMAP* sheet = nullptr;
    for (bool draw : {false, true}) {
        // The width is taken before zooming, so the zoomed sheet is about kSheetWidth wide: zoom 2
        // gives 700, which becomes 1400 pixels. It is never below 200.
        Layout at{std::max(200, kSheetWidth / zoom)};
        for (const auto& [name, thumbs] : sections) {
            if (draw) textout_ex(sheet, font, name.c_str(), kGap, at.y + 4, makecol(255, 255, 255), -1);
            at.y += 18;
            at.x = kGap;
            at.row_height = 0;
            for (const Thumb& t : thumbs) Place(sheet, t, at, floor.get(), draw);
            at.y += at.row_height + 2 * kGap;
        }
        if (!draw) {
            // After the measuring pass at.y is the full height; the sheet is at least 20 pixels
            // high even when there is nothing to show.
            sheet = create_bitmap_ex(32, at.width, std::max(at.y, 20));
            clear_to_color(sheet, makecol32(58, 62, 72));
        }
    }
    if (zoom > 1) {
        BITMAP* enlarged = create_bitmap_ex(32, sheet->w * zoom, sheet->h * zoom);
        stretch_blit(sheet, enlarged, 0, 0, sheet->w, sheet->h, 0, 0, enlarged->w, enlarged->h);
        destroy_bitmap(sheet);
        sheet = enlarged;
    }
    // A 32-bit picture would be saved with its alpha bytes, all 0 here.
    BITMAP* opaque = create_bitmap_ex(24, sheet->w, sheet->h);
    blit(sheet, opaque, 0, 0, 0, 0, sheet->w, sheet->h);
    const bool written = save_png(png_path.c_str(), opaque, nullptr) == 0;
    destroy_bitmap(opaque);
    destroy_bitmap(sheet);
    // The sprites held by the sections and the floor are released before the sprite managers are
    // cleared and the file manager is shut down.
    sections.clear();
    floor.reset();
    ClearAllSpriteManagers();
    FileManager::Shutdown();
    if (!written) std::fprintf(stderr, "artgen: cannot write %s\n", png_path.c_str());
    return written;
}

}  // namespace art
