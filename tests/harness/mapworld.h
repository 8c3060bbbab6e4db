// Maps and sprite archives in a scratch data directory, for the world map and
// map view tests, the fuzz target of the saved view and the view benchmark.
// Needs the graphics library installed (headless is enough) at the depth the
// pictures are made in.
#pragma once

#include <allegro.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "map/mapfile.h"
#include "support/filemngr.h"
#include "support/volume.h"
#include "writers/dfwriter.h"
#include "writers/mapwriter.h"

namespace harness {

// A scratch directory that the file manager searches for data files while
// the object lives.
class ScratchDataDir {
public:
    ScratchDataDir() {
        char pattern[] = "/tmp/tamrel-data-XXXXXX";
        if (!mkdtemp(pattern)) std::abort();
        path_ = std::string(pattern) + "/";
        FileManager::InitWithBase(nullptr, path_.c_str());
    }
    ~ScratchDataDir() {
        FileManager::Shutdown();
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDataDir(const ScratchDataDir&) = delete;
    ScratchDataDir& operator=(const ScratchDataDir&) = delete;

    const std::string& path() const { return path_; }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        if (!WriteBytesToFile(path_ + name, bytes)) std::abort();
    }

private:
    std::string path_;
};

struct Rgb {
    int r, g, b;
};

// The diamond a floor fills around the cell's anchor, 48 x 24 from (-24, -12).
inline bool InFloorDiamond(int x, int y) {
    return std::abs(2 * x - 47) * 12 + std::abs(2 * y - 23) * 24 <= 48 * 12;
}

// An "RLE " sprite object of a w x h picture in one colour at the current
// depth; `inside` says which pixels are painted (the rest is the mask
// colour). Offsets go in as the "DX  " and "DY  " properties.
inline DatafileObject SolidSpriteObject(int w, int h, int dx, int dy, Rgb colour,
                                        const std::function<bool(int x, int y)>& inside = nullptr) {
    BITMAP* image = create_bitmap(w, h);
    clear_to_color(image, bitmap_mask_color(image));
    const int painted = makecol(colour.r, colour.g, colour.b);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (!inside || inside(x, y)) putpixel(image, x, y, painted);
    DatafileObject object;
    object.type = MakeTypeId("RLE ");
    object.data = EncodeRleObject(image);
    destroy_bitmap(image);
    object.properties = {{MakeTypeId("DX  "), std::to_string(dx)}, {MakeTypeId("DY  "), std::to_string(dy)}};
    return object;
}

// A floor diamond of one colour.
inline DatafileObject FloorObject(Rgb colour) { return SolidSpriteObject(48, 24, -24, -12, colour, InFloorDiamond); }

// A sprite archive: entry i holds objects[i].
inline std::vector<uint8_t> SpriteArchive(const std::vector<DatafileObject>& objects) {
    std::vector<std::vector<uint8_t>> bodies;
    for (const DatafileObject& object : objects) bodies.push_back(EncodeDatafileBody({object}, ChunkStyle::kArchive));
    return BuildVolume(bodies);
}

// "maps.tpk" with each map at entry n + 1 under its four-character id.
inline std::vector<uint8_t> MapsArchive(const std::vector<std::pair<const char*, MapFile>>& maps) {
    std::vector<MapIndexRecord> index;
    std::vector<std::vector<uint8_t>> entries;
    for (size_t i = 0; i < maps.size(); ++i) {
        index.push_back({FourCharacterId(maps[i].first), static_cast<int32_t>(i + 1)});
        entries.push_back(EncodeMapFile(maps[i].second));
    }
    return BuildMapsArchive(index, entries);
}

// A placement of a new template of that kind at (x, y).
inline void AddPlacement(MapFile* map, int32_t x, int32_t y, uint32_t kind, uint32_t parameter = 0, uint32_t id = 0) {
    map->templates.push_back({0, kind, parameter, id});
    map->placements.push_back({x, y, static_cast<uint32_t>(map->templates.size() - 1), 0});
}

}  // namespace harness
