#include "widgets/skin.h"

#include <string>

#include "support/dfload.h"
#include "support/filemngr.h"

namespace {

std::string widget_archive;
bool archive_known = false;
bool skin_loaded = false;
BITMAP* skin_images[kSkinSlotCount] = {};

const char* ArchiveOrDefault(const char* archive) {
    if (archive) return archive;
    return archive_known ? widget_archive.c_str() : nullptr;
}

// The object's image taken out of its datafile wrapper, or null when the
// object is missing or is not a bitmap.
BITMAP* TakeImage(const char* path, int32_t n) {
    set_color_conversion(COLORCONV_TOTAL);
    DATAFILE* object = LoadDatafileObject(path, n);
    if (!object) return nullptr;
    BITMAP* image = nullptr;
    if (object[0].type == DAT_BITMAP && object[0].dat) {
        image = static_cast<BITMAP*>(object[0].dat);
        object[0].dat = nullptr;
    }
    UnloadDatafileObject(object);
    return image;
}

// The library repeats a pattern by masking coordinates, which reads outside
// an image whose sides are not powers of two.
bool RepeatsAsPattern(const BITMAP* image) {
    const auto power_of_two = [](int n) { return n > 0 && (n & (n - 1)) == 0; };
    return power_of_two(image->w) && power_of_two(image->h);
}

}  // namespace

void LoadSkin(const char* archive) {
    if (skin_loaded) return;
    widget_archive = archive;
    archive_known = true;
    skin_loaded = true;
    const char* path = FileManager::FindFile(archive, 0, 0);
    if (!path) return;
    // The file manager's path lasts until its next look-up; each load below
    // looks nothing up.
    const std::string found(path);
    for (int32_t slot = 0; slot < kSkinSlotCount; ++slot)
        skin_images[slot] = TakeImage(found.c_str(), kSkinObjects[slot]);
    BITMAP*& pattern = skin_images[kSkinPattern];
    if (pattern && !RepeatsAsPattern(pattern)) {
        destroy_bitmap(pattern);
        pattern = nullptr;
    }
}

void UnloadSkin() {
    for (BITMAP*& image : skin_images) {
        if (image) destroy_bitmap(image);
        image = nullptr;
    }
    skin_loaded = false;
}

BITMAP* GetSkinImage(SkinSlot slot) {
    return slot >= 0 && slot < kSkinSlotCount ? skin_images[slot] : nullptr;
}

const char* GetWidgetArchive() { return archive_known ? widget_archive.c_str() : nullptr; }

DATAFILE* LoadWidgetObject(int32_t n, const char* archive) {
    const char* name = ArchiveOrDefault(archive);
    if (!name) return nullptr;
    const char* path = FileManager::FindFile(name, 0, 0);
    return path ? LoadDatafileObject(path, n) : nullptr;
}

void* LoadWidgetObjectData(int32_t n, const char* archive) {
    set_color_conversion(COLORCONV_TOTAL);
    DATAFILE* object = LoadWidgetObject(n, archive);
    return object ? object[0].dat : nullptr;
}
