// One archive being drawn: its items by index, each an image, an animation
// or a palette with its properties, written as a .tpk with the project's
// writers. A PNG file in the archive's source directory replaces the drawn
// picture of the same item: "<index>.png" an image, "<index>-<frame>.png"
// one frame of an animation.
#pragma once

#include <allegro.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "canvas.h"
#include "maf/maf.h"
#include "writers/dfwriter.h"

namespace art {

using Properties = std::vector<std::pair<std::string, std::string>>;

struct Frame {
    Canvas picture;
    int hot_x, hot_y;  // where the picture's top left corner goes, from the anchor
};

struct Sequence {
    AnimSequenceType type = AnimSequenceType::Loop;
    std::vector<std::pair<int32_t, int32_t>> steps;  // frame, delay in ticks
};

enum class Storage { kRle16, kBitmap16, kRleAlpha };

class ArchiveDrawing {
public:
    ArchiveDrawing(std::string name, std::string source_directory);

    const std::string& Name() const { return name_; }
    // One picture. Offsets, hot spots and the like go in the properties.
    void Image(int32_t index, const Canvas& picture, const Properties& properties = {},
               Storage storage = Storage::kRle16);
    // A MultiAnim of frames and sequences; `alpha` keeps each frame's
    // coverage as per-pixel alpha.
    void Animation(int32_t index, const std::vector<Frame>& frames, const std::vector<Sequence>& sequences,
                   const Properties& properties = {}, bool alpha = false);
    void Palette(int32_t index, const RGB* palette);

    int32_t OverridesUsed() const { return overrides_; }
    // Writes the volume; items never drawn become empty entries. False when
    // the file cannot be written.
    bool Write(const std::string& path) const;

private:
    void Put(int32_t index, DatafileObject object, const Properties& properties);
    bool Override(const std::string& file, Canvas* picture);

    std::string name_;
    std::string source_directory_;
    std::map<int32_t, DatafileObject> items_;
    int32_t overrides_ = 0;
};

}  // namespace art
