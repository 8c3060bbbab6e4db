// MultiAnim: an animation of frames (sprites with hot spots), sequences of
// steps over those frames, an optional palette and optional texts, and its
// file format ("MultiAnim File": a 128-byte header, then "FRAM", "PSEQ",
// "PAL8" and "TEXT" chunks, all little-endian).
#pragma once

#include <allegro.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Sprite;

// Results of the file operations.
enum MultiAnimResult : uint32_t {
    kMafOk = 0,
    kMafNoMemory = 1,  // or a frame's image could not be built
    kMafCannotCreate = 2,
    kMafShortRead = 4,  // also: a chunk or field that runs past its bounds
    kMafBadMagic = 5,
    kMafBadIndex = 6,
};

enum class AnimSequenceType : int32_t {
    Once = 0,
    Loop = 1,
    RandomStep = 2,
    // The steps of these two name other sequences (sub-sequences) of the
    // same animation; their dx, dy add to the sub-sequence's own.
    CompositeRandom = 3,
    CompositeCycle = 4,
};

inline bool IsComposite(AnimSequenceType type) {
    return type == AnimSequenceType::CompositeRandom || type == AnimSequenceType::CompositeCycle;
}

struct AnimStep {
    int32_t frame;  // frame index, or sub-sequence index in composite sequences
    int32_t dx, dy;  // added to the frame's hot spot
    int32_t delay;   // player ticks the step stays shown
    int32_t field4;
    int32_t field5;  // -1 unless loaded with translucency kept
};

class AnimSequence {
public:
    explicit AnimSequence(AnimSequenceType type);
    virtual ~AnimSequence() = default;

    AnimSequenceType GetType() const { return type_; }
    int32_t GetStepCount() const { return static_cast<int32_t>(steps_.size()); }
    // The step at `index`; outside the sequence, a step that shows no frame
    // (frame -1).
    const AnimStep& GetStep(int32_t index) const;
    // The name, or null for none.
    const char* GetName() const { return has_name_ ? name_.c_str() : nullptr; }

    uint32_t SetName(const char* name);  // null removes it
    // kMafBadIndex outside 0 to the step count.
    uint32_t InsertStep(int32_t index, int32_t frame, int32_t dx, int32_t dy, int32_t delay, int32_t field4,
                        int32_t field5);
    // kMafBadIndex outside the steps.
    uint32_t RemoveStep(int32_t index);

private:
    AnimSequenceType type_;
    std::vector<AnimStep> steps_;
    std::string name_;
    bool has_name_ = false;
};

struct MultiAnimFrame {
    Sprite* sprite;  // owned
    int16_t hot_x;
    int16_t hot_y;
};

// Pixel kinds of a frame in the file.
enum FramePixelKind : int32_t {
    kPixelsIndexed = 0,  // 1 byte a pixel
    kPixelsRgb = 1,      // r, g, b
    kPixelsRgba = 2,     // r, g, b, a
};

class MultiAnim {
public:
    MultiAnim() = default;
    virtual ~MultiAnim();
    MultiAnim(const MultiAnim&) = delete;
    MultiAnim& operator=(const MultiAnim&) = delete;

    // Deletes every frame's sprite, the sequences, texts and the palette.
    void Clear();

    // Builds the frame's sprite from raw pixel rows (no padding) and appends
    // it. With keep_alpha an RGBA frame keeps its alpha, else it is opaque.
    uint32_t AddFrame(const uint8_t* pixels, int32_t width, int32_t height, int32_t hot_x, int32_t hot_y,
                      int32_t pixel_kind, int32_t opacity, bool keep_alpha);
    // Appends a frame that takes the sprite over.
    uint32_t AddFrameSprite(Sprite* sprite, int16_t hot_x, int16_t hot_y);
    uint32_t AddSequence(AnimSequence* sequence);  // taken over
    uint32_t AddText(const char* text);
    // Overwrites the record at the index, which takes the new sprite or
    // sequence over; the one it held is not deleted (the caller has it from
    // GetFrame or GetSequence). kMafBadIndex outside the list.
    uint32_t SetFrame(int32_t index, Sprite* sprite, int16_t hot_x, int16_t hot_y);
    uint32_t SetSequenceAt(int32_t index, AnimSequence* sequence);
    // The last element moves into the hole. The removed sprite or sequence is
    // handed to `removed` when given, else deleted. kMafBadIndex outside the
    // list.
    uint32_t RemoveFrame(int32_t index, std::unique_ptr<Sprite>* removed = nullptr);
    uint32_t RemoveSequence(int32_t index, std::unique_ptr<AnimSequence>* removed = nullptr);

    // 256 entries with 6-bit components, or null for none.
    uint32_t SetPalette(const RGB* palette);
    uint32_t SetPaletteRgb(const uint8_t* rgb);  // 768 bytes
    // Converts every paletted frame to screen colours through the palette.
    void ApplyPalette();

    // Replaces the content by the image's. Every chunk is checked against
    // the image's length; a damaged image answers its result code and leaves
    // the animation empty (a bad magic leaves it untouched).
    uint32_t LoadFromMemory(const uint8_t* image, size_t length, bool keep_text, bool keep_alpha);
    uint32_t SaveToMemory(std::vector<uint8_t>* image) const;
    uint32_t LoadFile(const char* path, bool keep_text, bool keep_alpha);
    uint32_t SaveFile(const char* path) const;

    int32_t GetFrameCount() const { return static_cast<int32_t>(frames_.size()); }
    // Outside the frames, a frame without a sprite.
    const MultiAnimFrame& GetFrame(int32_t index) const;
    int32_t GetSequenceCount() const { return static_cast<int32_t>(sequences_.size()); }
    // Null outside the sequences.
    AnimSequence* GetSequence(int32_t index) const;
    // The index of a sequence of this animation, or the count when absent.
    int32_t IndexOfSequence(const AnimSequence* sequence) const;
    int32_t GetTextCount() const { return static_cast<int32_t>(texts_.size()); }
    // Null outside the texts.
    const char* GetText(int32_t index) const;
    // 256 entries, or null.
    const RGB* GetPalette() const { return palette_.empty() ? nullptr : palette_.data(); }

private:
    uint32_t ReadChunks(const uint8_t* image, size_t length, bool keep_text, bool keep_alpha);
    uint32_t CheckStepIndexes() const;

    std::vector<MultiAnimFrame> frames_;
    std::vector<AnimSequence*> sequences_;
    std::vector<std::string> texts_;
    std::vector<RGB> palette_;
};
