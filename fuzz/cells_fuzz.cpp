// Map cells from arbitrary bytes, and the line of sight and light over them.
//
// Input: width and height (each byte taken modulo 16, plus 1), then that many
// 48-byte cell records column by column (missing bytes are zero), then shots
// of four bytes: x and y (signed, so starts off the map occur), a reach and a
// light radius index. Each shot's field of view must mark exactly what its
// rays cast one by one mark, the line of sight must be the same both ways,
// and a light must never brighten a corner beyond what it was.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "map/isotile.h"
#include "map/lightgrid.h"
#include "map/lightsrc.h"
#include "map/los.h"

namespace {

class Cells : public TileFlagSource {
public:
    Cells(int32_t width, int32_t height) : height_(height), tiles_(width * height) {}
    IsoTile& At(int32_t x, int32_t y) { return tiles_[x * height_ + y]; }
    uint32_t TileFlags(int32_t x, int32_t y) const override { return tiles_[x * height_ + y].flags; }

private:
    int32_t height_;
    std::vector<IsoTile> tiles_;
};

void CastEveryRay(LosGrid& grid, int32_t x, int32_t y, int32_t r) {
    const int32_t d = 5 * r;
    for (int32_t k = -d; k <= d; ++k) {
        grid.CastRay(x, y, x + k, y + d, d, kLosVisible);
        grid.CastRay(x, y, x + k, y - d, d, kLosVisible);
        grid.CastRay(x, y, x - d, y + k, d, kLosVisible);
        grid.CastRay(x, y, x + d, y - k, d, kLosVisible);
    }
}

std::vector<uint32_t> Words(const LosGrid& grid) {
    std::vector<uint32_t> words;
    for (int32_t x = 0; x < grid.width(); ++x)
        for (int32_t y = 0; y < grid.height(); ++y) words.push_back(grid.Word(x, y));
    return words;
}

void Shoot(Cells& cells, LosGrid& fan, LosGrid& rays, LosGrid& lit, LightGrid& lights, const uint8_t* shot) {
    const int32_t x = static_cast<int8_t>(shot[0]), y = static_cast<int8_t>(shot[1]);
    const int32_t r = shot[2] % 24;
    fan.FieldOfView(x, y, r);
    CastEveryRay(rays, x, y, r);
    if (Words(fan) != Words(rays)) std::abort();

    const int32_t ox = shot[1] % fan.width(), oy = shot[0] % fan.height();
    if (fan.Contains(x, y) && fan.HasLineOfSight(x, y, ox, oy) != fan.HasLineOfSight(ox, oy, x, y)) std::abort();

    const int32_t radius_index = shot[3] % kLightRadiusCount;
    const LightCorner before = lights.Corner(0, 0);
    lights.ApplyLight(lit, x, y, 0x00FFFFFF, radius_index);
    for (int c = 0; c < 3; ++c)
        if (lights.Corner(0, 0).darkness[c] > before.darkness[c]) std::abort();
    if (fan.Contains(x, y)) cells.At(x, y).BlocksMove(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int32_t width = data[0] % 16 + 1, height = data[1] % 16 + 1;
    data += 2;
    size -= 2;
    Cells cells(width, height);
    uint8_t record[kCellRecordSize];
    for (int32_t x = 0; x < width; ++x)
        for (int32_t y = 0; y < height; ++y) {
            const size_t n = size < sizeof record ? size : sizeof record;
            std::memset(record, 0, sizeof record);
            std::memcpy(record, data, n);
            data += n;
            size -= n;
            cells.At(x, y).Reset();
            cells.At(x, y).Decode(record);
        }

    LosGrid fan(cells), rays(cells), lit(cells);
    for (LosGrid* grid : {&fan, &rays, &lit}) {
        grid->Init(width, height);
        grid->ComputeAll();
    }
    LightGrid lights;
    lights.Init(width, height);
    for (int shots = 0; size >= 4 && shots < 8; ++shots, data += 4, size -= 4) Shoot(cells, fan, rays, lit, lights, data);
    return 0;
}
