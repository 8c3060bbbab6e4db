// The iso sprite loader on arbitrary archive entry bodies: the first object,
// of any type, with any properties, loaded with and without translucency.
// An accepted sprite must play and draw safely, and a generated wall must
// leave the piece references as it found them.
//
// Refusals the loader reports as fatal are by design and not fuzzed: an
// object naming a wall group other than the prepared one (base 2, pieces 1,
// 2 and 4 of a scratch "fringes.tpk").
#include <allegro.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "harness/headless.h"
#include "world/isosprit.h"
#include "maf/sprite.h"
#include "world/sprmngr.h"
#include "support/datafile.h"
#include "support/filemngr.h"
#include "support/volume.h"
#include "writers/dfwriter.h"

namespace {

constexpr int32_t kWallBase = 2;
constexpr int32_t kMasks[] = {3, 5, 6, 7};

char scratch_directory[] = "/tmp/isosprite_fuzz_XXXXXX";

void RemoveScratch() {
    std::remove((std::string(scratch_directory) + "/fringes.tpk").c_str());
    rmdir(scratch_directory);
}

std::vector<uint8_t> PieceBody(int w, int h, int x, int y) {
    BITMAP* image = create_bitmap_ex(16, w, h);
    clear_to_color(image, makecol16(90, 80, 70));
    DatafileObject object;
    object.type = MakeTypeId("RLE ");
    object.data = EncodeRleObject(image);
    object.properties = {{MakeTypeId("DX  "), std::to_string(x)}, {MakeTypeId("DY  "), std::to_string(y)}};
    destroy_bitmap(image);
    return EncodeDatafileBody({object}, ChunkStyle::kArchive);
}

void PrepareOnce() {
    static bool prepared = false;
    if (prepared) return;
    prepared = true;
    harness::InstallHeadless(16, 64, 64);
    InitSprites(16);
    if (!mkdtemp(scratch_directory)) std::abort();
    std::atexit(RemoveScratch);
    const std::vector<std::vector<uint8_t>> pieces = {PieceBody(1, 1, 0, 0), PieceBody(24, 30, -24, -18),
                                                      PieceBody(24, 30, 0, -18), PieceBody(1, 1, 0, 0),
                                                      PieceBody(4, 34, -2, -22)};
    if (!WriteBytesToFile(std::string(scratch_directory) + "/fringes.tpk", BuildVolume(pieces))) std::abort();
    FileManager::InitWithBase(nullptr, (std::string(scratch_directory) + "/").c_str());
}

void PlayAndDraw(IsoSprite& sprite) {
    static BITMAP* target = create_bitmap_ex(16, 64, 64);
    for (int32_t n = 0; n <= sprite.GetSequenceCount() && n < 8; ++n) {
        sprite.Play(n);
        for (int tick = 0; tick < 8; ++tick) {
            const int32_t frame = sprite.GetPlayer()->GetFrame();
            if (frame < -1 || frame >= sprite.GetFrameCount()) std::abort();
            if (frame >= 0)
                sprite.GetFrame(frame).sprite->Draw(target, 32 + sprite.GetPlayer()->GetOffsetX(),
                                                    32 + sprite.GetPlayer()->GetOffsetY());
            sprite.GetPlayer()->Tick();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PrepareOnce();
    for (bool translucency : {false, true}) {
        DATAFILE* body = ReadDatafileBody(data, size);
        if (!body) return 0;
        DATAFILE* object = &body[0];
        int32_t item = static_cast<int32_t>(size % 3);
        const char* wall = get_datafile_property(object, DAT_ID('G', 'E', 'N', 'W'));
        if (object->type != DAT_END && wall && *wall) {
            const bool image = object->type == DAT_BITMAP || object->type == DAT_RLE_SPRITE;
            if (!image || std::string(wall) != std::to_string(kWallBase)) {
                unload_datafile(body);
                return 0;
            }
            item = kWallBase + kMasks[size % 4] - 2;
        }
        if (object->type != DAT_END) {
            IsoSprite sprite(size % 2 ? "chars.tpk" : "objs.tpk");
            if (sprite.LoadObject(object, item, translucency) == 0) PlayAndDraw(sprite);
        }
        unload_datafile(body);
        for (int32_t piece : {kWallBase - 1, kWallBase, kWallBase + 2})
            if (FringeSprites().GetRefCount(piece) != 0) std::abort();
    }
    return 0;
}
