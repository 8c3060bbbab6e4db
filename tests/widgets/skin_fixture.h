// A scratch widget archive: the given bitmaps at their object numbers, a
// non-image object at every other number up to the highest, loaded as the
// widget skin for the fixture's lifetime.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "support/archive_fixture.h"
#include "support/volume.h"
#include "widgets/skin.h"

namespace widgets_test {

class SkinArchive {
public:
    // The bitmaps are encoded at once; the caller keeps and frees them.
    explicit SkinArchive(const std::map<int32_t, BITMAP*>& images) {
        const int32_t last = images.empty() ? 0 : images.rbegin()->first;
        std::vector<fixture::Bytes> entries;
        for (int32_t n = 0; n <= last; ++n) {
            const auto found = images.find(n);
            entries.push_back(found == images.end()
                                  ? fixture::Body({fixture::Object("DATA", {1, 2, 3})})
                                  : fixture::Body({fixture::Object("BMP ", EncodeBitmapObject(found->second))}));
        }
        file_ = std::make_unique<fixture::TempFile>(BuildVolume(entries));
    }
    const char* path() const { return file_->path(); }

private:
    std::unique_ptr<fixture::TempFile> file_;
};

// Loads the archive as the skin and unloads it again.
class LoadedSkin {
public:
    explicit LoadedSkin(const std::map<int32_t, BITMAP*>& images) : archive_(images) { LoadSkin(archive_.path()); }
    ~LoadedSkin() { UnloadSkin(); }
    const char* path() const { return archive_.path(); }

private:
    SkinArchive archive_;
};

// A bitmap of the current depth filled with one colour.
inline BITMAP* SolidBitmap(int w, int h, int colour) {
    BITMAP* b = create_bitmap(w, h);
    clear_to_color(b, colour);
    return b;
}

}  // namespace widgets_test
