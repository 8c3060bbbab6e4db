/*
 * Tests the animation file reader and writer against images built by hand, byte for byte. Image
 * appends little-endian fields, and Header, Chunk, FrameBody, SequenceBody and TextBody use it to
 * put together a header and tagged chunks in the layout the writer uses. Most tests load such an
 * image and check the results, save the animation and compare the bytes, or damage one field and
 * check both the result code and what is left in the animation. Every parameterised test first
 * installs a headless screen at the depth and calls InitSprites at that depth.
 */
#include "maf/maf.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "harness/scratchfile.h"
#include "harness/headless.h"
#include "maf/sprite.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Little-endian pieces of a hand-made image.
struct Image {
    Bytes bytes;
    Image& U8(uint32_t v) {
        bytes.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    // Writes the low two bytes, least significant first; values outside 16 bits are cut, e.g. -4
    // gives FC FF and 65537 gives 01 00.
    Image& I16(int32_t v) { return U8(v).U8(static_cast<uint32_t>(v) >> 8); }
    // The low half goes first, which makes the four bytes little-endian.
    Image& U32(uint32_t v) { return I16(v & 0xFFFF).I16(v >> 16); }
    Image& Zeros(size_t n) {
        bytes.insert(bytes.end(), n, 0);
        return *this;
    }
    // The string's bytes followed by a NUL.
    Image& Text(const std::string& s) {
        bytes.insert(bytes.end(), s.begin(), s.end());
        return U8(0);
    }
    // Exactly four bytes, with no NUL.
    Image& Tag(const char* tag) {
        bytes.insert(bytes.end(), tag, tag + 4);
        return *this;
    }
    Image& Append(const Bytes& more) {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return *this;
    }
};

// 16 magic bytes, six 16-bit fields and 100 zero bytes make a 128-byte header.
Image Header(int32_t chunks, int32_t frames, int32_t width, int32_t height, int32_t sequences,
             int32_t version = 1) {
    Image image;
    image.bytes = {'M', 'u', 'l', 't', 'i', 'A', 'n', 'i', 'm', ' ', 'F', 'i', 'l', 'e', 0x1A, 0x00};
    image.I16(chunks).I16(frames).I16(width).I16(height).I16(sequences).I16(version).Zeros(100);
    return image;
}

Bytes Chunk(const char* tag, const Bytes& body) {
    Image chunk;
    // The size field counts the 16-byte chunk header as well as the body: a FRAM chunk with two
    // pixel bytes is 16 + 32 + 2 = 50.
    chunk.Tag(tag).U32(static_cast<uint32_t>(body.size() + 16)).Zeros(8).Append(body);
    return chunk.bytes;
}

Bytes FrameBody(int32_t w, int32_t h, int32_t hot_x, int32_t hot_y, int32_t opacity, int32_t kind,
                const Bytes& pixels) {
    Image body;
    // Six 16-bit fields and a 32-bit count of pixel bytes; with the 16 zero bytes that follow, the
    // frame header is 32 bytes.
    body.I16(w).I16(h).I16(hot_x).I16(hot_y).I16(opacity).I16(kind).U32(static_cast<uint32_t>(pixels.size()));
    body.Zeros(16).Append(pixels);
    return body.bytes;
}

struct FileStep {
    int32_t frame, delay, field4, field5, dx, dy;
};

Bytes SequenceBody(int32_t type, const std::vector<FileStep>& steps, const char* name, bool with_flag = true) {
    Image body;
    // Step count and type, then 28 zero bytes, for 32 bytes before the steps.
    body.I16(static_cast<int32_t>(steps.size())).I16(type).Zeros(28);
    // Each step is six 16-bit fields, 12 bytes, in the order frame, delay, field4, field5, dx, dy.
    for (const FileStep& s : steps) body.I16(s.frame).I16(s.delay).I16(s.field4).I16(s.field5).I16(s.dx).I16(s.dy);
    // A flag byte saying whether a name follows; with_flag = false leaves it out to damage the
    // chunk.
    if (with_flag) body.U8(name ? 1 : 0);
    if (name) body.Text(name);
    return body.bytes;
}

Bytes TextBody(const std::string& text) {
    Image body;
    // 16 zero bytes and then the NUL-terminated text.
    body.Zeros(16).Text(text);
    return body.bytes;
}

class MultiAnimTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        harness::InstallHeadless(Depth());
        InitSprites(Depth());
    }
    int Depth() const { return GetParam(); }

    // Both keep flags default to true, so texts and alpha are kept unless a test says otherwise.
    uint32_t Load(MultiAnim* animation, const Bytes& image, bool keep_text = true, bool keep_alpha = true) {
        return animation->LoadFromMemory(image.data(), image.size(), keep_text, keep_alpha);
    }
    // A failed save is reported as a test failure and the bytes written so far are still returned.
    Bytes Save(const MultiAnim& animation) {
        Bytes image;
        EXPECT_EQ(animation.SaveToMemory(&image), kMafOk);
        return image;
    }
};

// The program's own writer, byte for byte: one 2 x 1 indexed frame, a named
// and an unnamed sequence, a palette and a text.
TEST_P(MultiAnimTest, WritesTheDocumentedLayout) {
    MultiAnim animation;
    const uint8_t pixels[] = {1, 2};
    ASSERT_EQ(animation.AddFrame(pixels, 2, 1, 3, -4, kPixelsIndexed, 128, false), kMafOk);
    auto* walk = new AnimSequence(AnimSequenceType::Loop);
    // InsertStep takes the index, then frame, dx, dy, delay, field4, field5, while the file stores
    // dx and dy last: this step is written as {0, 7, 8, 9, 5, -6}.
    walk->InsertStep(0, 0, 5, -6, 7, 8, 9);
    walk->SetName("walk");
    animation.AddSequence(walk);
    animation.AddSequence(new AnimSequence(AnimSequenceType::Once));
    RGB palette[PAL_SIZE] = {};
    palette[1] = {63, 0, 1, 0};
    palette[255] = {2, 3, 4, 0};
    animation.SetPalette(palette);
    animation.AddText("hi");

    // 16 zero bytes, then r, g and b of every entry: 768 bytes.
    Bytes palette_body(16, 0);
    for (int i = 0; i < PAL_SIZE; ++i)
        for (uint8_t c : {palette[i].r, palette[i].g, palette[i].b}) palette_body.push_back(c);
    // Five chunks, one frame of 2 x 1 and two sequences; the writer puts frames first, then
    // sequences, palette and texts.
    const Bytes expected = Header(5, 1, 2, 1, 2)
                               .Append(Chunk("FRAM", FrameBody(2, 1, 3, -4, 128, 0, {1, 2})))
                               .Append(Chunk("PSEQ", SequenceBody(1, {{0, 7, 8, 9, 5, -6}}, "walk")))
                               .Append(Chunk("PSEQ", SequenceBody(0, {}, nullptr)))
                               .Append(Chunk("PAL8", palette_body))
                               .Append(Chunk("TEXT", TextBody("hi")))
                               .bytes;
    EXPECT_EQ(Save(animation), expected);
    // Header 128, frame chunk 50, named sequence 16 + 32 + 12 + 1 + 5 = 66, unnamed sequence 16 +
    // 32 + 1 = 49, palette 16 + 16 + 768 = 800, text 16 + 16 + 3 = 35.
    EXPECT_EQ(expected.size(), 128u + 50 + (48 + 12 + 1 + 5) + 49 + 800 + 35);
}

TEST_P(MultiAnimTest, AnEmptyAnimationIsOnlyTheHeader) {
    MultiAnim animation;
    // With nothing to write, every header count is 0 and no chunk follows.
    EXPECT_EQ(Save(animation), Header(0, 0, 0, 0, 0).bytes);
}

struct PixelCase {
    const char* name;
    int32_t kind;
    bool keep_alpha;
    SpriteKind sprite_kind;
    int32_t written_kind;  // what the writer stores for that sprite
};

// Components that every depth keeps exactly (the low bits repeat the high).
const Bytes kRgbPixels = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 132, 130, 132};
const Bytes kRgbaPixels = {255, 0, 0, 10, 0, 255, 0, 20, 0, 0, 255, 30, 255, 255, 255, 255, 0, 0, 0, 0, 132, 130, 132, 99};

TEST_P(MultiAnimTest, EveryPixelKindRoundTrips) {
    const PixelCase cases[] = {
        {"indexed", kPixelsIndexed, false, SpriteKind::Paletted, kPixelsIndexed},
        {"rgb", kPixelsRgb, false, SpriteKind::Bitmap, kPixelsRgb},
        {"rgba kept", kPixelsRgba, true, SpriteKind::AlphaBitmap, kPixelsRgba},
        {"rgba made opaque", kPixelsRgba, false, SpriteKind::Bitmap, kPixelsRgb},
    };
    for (const PixelCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Six pixels fill the 3 x 2 frame in each pixel format.
        const Bytes pixels = c.kind == kPixelsIndexed ? Bytes{0, 1, 2, 200, 254, 255}
                             : c.kind == kPixelsRgb   ? kRgbPixels
                                                      : kRgbaPixels;
        const Bytes image =
            Header(1, 1, 3, 2, 0).Append(Chunk("FRAM", FrameBody(3, 2, -1, 7, -1, c.kind, pixels))).bytes;
        MultiAnim animation;
        ASSERT_EQ(Load(&animation, image, true, c.keep_alpha), kMafOk);
        ASSERT_EQ(animation.GetFrameCount(), 1);
        EXPECT_EQ(animation.GetFrame(0).sprite->GetKind(), c.sprite_kind);
        EXPECT_EQ(animation.GetFrame(0).hot_x, -1);
        EXPECT_EQ(animation.GetFrame(0).hot_y, 7);

        Bytes expected_pixels = pixels;
        // An RGBA frame loaded without its alpha is saved as RGB, so the expected pixels drop
        // every fourth byte.
        if (c.kind == kPixelsRgba && !c.keep_alpha) {
            expected_pixels.clear();
            for (size_t i = 0; i < pixels.size(); i += 4) expected_pixels.insert(expected_pixels.end(), &pixels[i], &pixels[i + 3]);
        }
        const Bytes expected =
            Header(1, 1, 3, 2, 0)
                .Append(Chunk("FRAM", FrameBody(3, 2, -1, 7, -1, c.written_kind, expected_pixels)))
                .bytes;
        EXPECT_EQ(Save(animation), expected);
    }
}

// Opaque frames keep the sprites' convention: magenta is the mask colour.
TEST_P(MultiAnimTest, MagentaInOpaqueFramesIsTransparent) {
    // Each pair is a magenta pixel then a green one; in the RGBA case the magenta pixel has a full
    // alpha byte and still becomes transparent, since alpha is not kept.
    const std::pair<int32_t, Bytes> cases[] = {{kPixelsRgb, {255, 0, 255, 0, 255, 0}},
                                               {kPixelsRgba, {255, 0, 255, 255, 0, 255, 0, 255}}};
    for (const auto& [kind, pixels] : cases) {
        SCOPED_TRACE(kind);
        const Bytes image = Header(1, 1, 2, 1, 0).Append(Chunk("FRAM", FrameBody(2, 1, 0, 0, -1, kind, pixels))).bytes;
        MultiAnim animation;
        // Both keep flags are off, so both cases load as opaque sprites.
        ASSERT_EQ(Load(&animation, image, false, false), kMafOk);
        BITMAP* target = create_bitmap_ex(Depth(), 2, 1);
        const int under = makecol_depth(Depth(), 9, 9, 9);
        clear_to_color(target, under);
        animation.GetFrame(0).sprite->Draw(target, 0, 0);
        EXPECT_EQ(getpixel(target, 0, 0), under);
        EXPECT_EQ(getpixel(target, 1, 0), makecol_depth(Depth(), 0, 255, 0));
        destroy_bitmap(target);
    }
}

TEST_P(MultiAnimTest, SequencesPaletteAndTextsRoundTrip) {
    Bytes palette_body(16, 0);
    // Palette entry i gets the bytes (3i, 3i + 1, 3i + 2) % 64; entry 100's green is byte 301, so
    // it reads as 301 % 64 = 45.
    for (int i = 0; i < 768; ++i) palette_body.push_back(static_cast<uint8_t>(i % 64));
    // Six chunks in writer order, so saving the loaded animation must give back these exact bytes;
    // the second text holds UTF-8 bytes that must pass through unchanged.
    const Bytes image = Header(6, 1, 1, 1, 2)
                            .Append(Chunk("FRAM", FrameBody(1, 1, 0, 0, 77, 0, {5})))
                            .Append(Chunk("PSEQ", SequenceBody(4, {{1, 3, 4, 5, 6, 7}, {1, 1, 0, 0, 0, 0}}, "mix")))
                            .Append(Chunk("PSEQ", SequenceBody(1, {{0, -1, 2, 3, -4, 5}}, nullptr)))
                            .Append(Chunk("PAL8", palette_body))
                            .Append(Chunk("TEXT", TextBody("first")))
                            .Append(Chunk("TEXT", TextBody("second \xC3\xA9")))
                            .bytes;
    MultiAnim animation;
    ASSERT_EQ(Load(&animation, image), kMafOk);
    ASSERT_EQ(animation.GetSequenceCount(), 2);
    EXPECT_STREQ(animation.GetSequence(0)->GetName(), "mix");
    EXPECT_EQ(animation.GetSequence(1)->GetName(), nullptr);
    EXPECT_EQ(animation.GetSequence(0)->GetType(), AnimSequenceType::CompositeCycle);
    const AnimStep& step = animation.GetSequence(0)->GetStep(0);
    EXPECT_EQ((std::vector<int32_t>{step.frame, step.dx, step.dy, step.delay, step.field4, step.field5}),
              (std::vector<int32_t>{1, 6, 7, 3, 4, 5}));
    ASSERT_EQ(animation.GetTextCount(), 2);
    EXPECT_STREQ(animation.GetText(1), "second \xC3\xA9");
    ASSERT_NE(animation.GetPalette(), nullptr);
    EXPECT_EQ(animation.GetPalette()[100].g, 301 % 64);
    EXPECT_EQ(animation.GetFrame(0).sprite->GetOpacity(), 77);
    EXPECT_EQ(Save(animation), image);
}

TEST_P(MultiAnimTest, WithoutKeepFlagsTextsAndField5AreDropped) {
    // The TEXT chunk comes before the PSEQ chunk: chunks are read in file order whatever their
    // tag.
    const Bytes image = Header(3, 1, 1, 1, 1)
                            .Append(Chunk("FRAM", FrameBody(1, 1, 0, 0, -1, 0, {5})))
                            .Append(Chunk("TEXT", TextBody("dropped")))
                            .Append(Chunk("PSEQ", SequenceBody(1, {{0, 1, 2, 3, 4, 5}}, nullptr)))
                            .bytes;
    MultiAnim animation;
    ASSERT_EQ(Load(&animation, image, false, false), kMafOk);
    EXPECT_EQ(animation.GetTextCount(), 0);
    // Without the keep flags field5 reads as -1 while field4 keeps its value.
    EXPECT_EQ(animation.GetSequence(0)->GetStep(0).field5, -1);
    EXPECT_EQ(animation.GetSequence(0)->GetStep(0).field4, 2);
}

TEST_P(MultiAnimTest, UnknownChunksAreSkipped) {
    const Bytes image = Header(3, 1, 1, 1, 1)
                            .Append(Chunk("FRAM", FrameBody(1, 1, 0, 0, -1, 0, {5})))
                            .Append(Chunk("XTRA", {1, 2, 3, 4, 5}))
                            .Append(Chunk("PSEQ", SequenceBody(0, {{0, 1, 0, 0, 0, 0}}, "after")))
                            .bytes;
    MultiAnim animation;
    ASSERT_EQ(Load(&animation, image), kMafOk);
    EXPECT_EQ(animation.GetFrameCount(), 1);
    ASSERT_EQ(animation.GetSequenceCount(), 1);
    EXPECT_STREQ(animation.GetSequence(0)->GetName(), "after");
}

TEST_P(MultiAnimTest, OtherVersionsHaveNoNames) {
    // Version 0 in the header: the name flag and name bytes are inside the chunk but never become
    // a name.
    const Bytes image = Header(2, 1, 1, 1, 1, 0)
                            .Append(Chunk("FRAM", FrameBody(1, 1, 0, 0, -1, 0, {5})))
                            .Append(Chunk("PSEQ", SequenceBody(0, {{0, 1, 0, 0, 0, 0}}, "ignored")))
                            .bytes;
    MultiAnim animation;
    ASSERT_EQ(Load(&animation, image), kMafOk);
    EXPECT_EQ(animation.GetSequence(0)->GetName(), nullptr);
}

TEST_P(MultiAnimTest, StepValuesAreSixteenBitsInTheFile) {
    MultiAnim animation;
    const uint8_t pixel = 1;
    animation.AddFrame(&pixel, 1, 1, 0, 0, kPixelsIndexed, -1, false);
    auto* sequence = new AnimSequence(AnimSequenceType::Loop);
    // Each value is cut to 16 bits when written and read back signed: 65536 gives 0, 65537 gives
    // 1, -65537 gives -1, 40000 gives -25536, 70000 gives 4464, -32769 gives 32767.
    sequence->InsertStep(0, 65536, 65537, -65537, 40000, 70000, -32769);
    animation.AddSequence(sequence);
    MultiAnim loaded;
    ASSERT_EQ(Load(&loaded, Save(animation)), kMafOk);
    const AnimStep& step = loaded.GetSequence(0)->GetStep(0);
    EXPECT_EQ((std::vector<int32_t>{step.frame, step.dx, step.dy, step.delay, step.field4, step.field5}),
              (std::vector<int32_t>{0, 1, -1, 40000 - 65536, 70000 - 65536, 32767}));
}

TEST_P(MultiAnimTest, EveryMagicByteMustMatch) {
    const Bytes good = Header(0, 0, 0, 0, 0).bytes;
    MultiAnim animation;
    const uint8_t pixel = 1;
    animation.AddFrame(&pixel, 1, 1, 0, 0, kPixelsIndexed, -1, false);
    // Each of the 16 magic bytes is changed in turn by flipping one bit.
    for (size_t i = 0; i < 16; ++i) {
        Bytes bad = good;
        bad[i] ^= 0x40;
        EXPECT_EQ(Load(&animation, bad), kMafBadMagic) << i;
        // A bad magic leaves the frame that was there before the load.
        EXPECT_EQ(animation.GetFrameCount(), 1) << "a bad magic changes nothing";
    }
}

// Every cut of a valid image is refused, never read past its end.
TEST_P(MultiAnimTest, TruncatedImagesAreShortReads) {
    const Bytes image = Header(4, 1, 2, 2, 1)
                            .Append(Chunk("FRAM", FrameBody(2, 2, 0, 0, -1, 1, Bytes(12, 7))))
                            .Append(Chunk("PSEQ", SequenceBody(1, {{0, 1, 0, 0, 0, 0}}, "name")))
                            .Append(Chunk("PAL8", Bytes(16 + 768, 1)))
                            .Append(Chunk("TEXT", TextBody("text")))
                            .bytes;
    // Every prefix shorter than the whole image, from 0 bytes up, must fail as a short read and
    // leave a fresh animation empty.
    for (size_t length = 0; length < image.size(); ++length) {
        MultiAnim animation;
        const Bytes cut(image.begin(), image.begin() + length);
        ASSERT_EQ(Load(&animation, cut), kMafShortRead) << length;
        ASSERT_EQ(animation.GetFrameCount() + animation.GetSequenceCount() + animation.GetTextCount(), 0);
    }
}

struct DamagedCase {
    const char* name;
    Bytes chunk;
    uint32_t result;
};

TEST_P(MultiAnimTest, DamagedChunksGiveTheirResultAndLeaveTheAnimationEmpty) {
    Bytes small_chunk = Chunk("XTRA", {});
    // The low byte of the size field; 15 is less than the 16-byte chunk header.
    small_chunk[4] = 15;  // below the chunk header's own size
    Bytes huge_chunk = Chunk("XTRA", {1});
    // The top byte of the size field, giving a size far beyond the image.
    huge_chunk[7] = 0x7F;
    Bytes unterminated_name = SequenceBody(0, {{0, 1, 0, 0, 0, 0}}, "name");
    // The name's terminating NUL becomes 'x', so the name runs to the end of the chunk.
    unterminated_name.back() = 'x';
    Bytes unterminated_text = TextBody("text");
    unterminated_text.back() = 'x';
    const DamagedCase cases[] = {
        {"chunk smaller than its header", small_chunk, kMafShortRead},
        {"chunk past the end", huge_chunk, kMafShortRead},
        {"frame header cut", Chunk("FRAM", Bytes(20, 0)), kMafShortRead},
        {"pixel size disagrees", Chunk("FRAM", FrameBody(2, 2, 0, 0, -1, 0, Bytes(5, 1))), kMafShortRead},
        {"pixel size field lies",
         [] {
             Bytes body = FrameBody(2, 2, 0, 0, -1, 0, Bytes(4, 1));
             // Byte 12 is the low byte of the pixel count field, which now says 200 while only
             // four bytes follow.
             body[12] = 200;
             return Chunk("FRAM", body);
         }(),
         kMafShortRead},
        {"pixel kind 3", Chunk("FRAM", FrameBody(1, 1, 0, 0, -1, 3, Bytes(4, 1))), kMafNoMemory},
        {"zero width", Chunk("FRAM", FrameBody(0, 4, 0, 0, -1, 0, {})), kMafNoMemory},
        {"negative height", Chunk("FRAM", FrameBody(4, -1, 0, 0, -1, 0, {})), kMafNoMemory},
        {"palette cut", Chunk("PAL8", Bytes(700, 0)), kMafShortRead},
        {"steps past the chunk", Chunk("PSEQ", Bytes{9, 0, 1, 0}), kMafShortRead},
        {"negative step count", Chunk("PSEQ", SequenceBody(0, {}, nullptr)), kMafShortRead},
        {"no name flag", Chunk("PSEQ", SequenceBody(0, {{0, 1, 0, 0, 0, 0}}, nullptr, false)), kMafShortRead},
        {"name without its NUL", Chunk("PSEQ", unterminated_name), kMafShortRead},
        {"text without its NUL", Chunk("TEXT", unterminated_text), kMafShortRead},
        {"step names a missing frame", Chunk("PSEQ", SequenceBody(1, {{1, 1, 0, 0, 0, 0}}, nullptr)), kMafBadIndex},
        {"step names a negative frame", Chunk("PSEQ", SequenceBody(1, {{-1, 1, 0, 0, 0, 0}}, nullptr)), kMafBadIndex},
        {"composite names a missing sequence", Chunk("PSEQ", SequenceBody(3, {{2, 1, 0, 0, 0, 0}}, nullptr)),
         kMafBadIndex},
        {"composite names a composite", Chunk("PSEQ", SequenceBody(4, {{0, 1, 0, 0, 0, 0}}, nullptr)), kMafBadIndex},
    };
    for (DamagedCase c : cases) {
        SCOPED_TRACE(c.name);
        // Bytes 16 and 17 are the step count just after the chunk header; 0xFFFF reads as -1.
        if (std::string(c.name) == "negative step count") c.chunk[16] = 0xFF, c.chunk[17] = 0xFF;
        // A valid frame comes before the damaged chunk, so the checks below show that a failing
        // load does not keep what it read first.
        const Bytes image = Header(2, 1, 1, 1, 0)
                                .Append(Chunk("FRAM", FrameBody(1, 1, 0, 0, -1, 0, {5})))
                                .Append(c.chunk)
                                .bytes;
        MultiAnim animation;
        // A text added before the load is gone after the failed load too, unlike after a bad
        // magic.
        animation.AddText("old");
        EXPECT_EQ(Load(&animation, image), c.result);
        EXPECT_EQ(animation.GetFrameCount(), 0);
        EXPECT_EQ(animation.GetSequenceCount(), 0);
        EXPECT_EQ(animation.GetTextCount(), 0);
    }
}

TEST_P(MultiAnimTest, RunLengthFramesAreWrittenAsTheirPixels) {
    MultiAnim animation;
    auto* sprite = new Sprite(SpriteKind::PalettedRle);
    const uint8_t indices[] = {0, 3, 4, 0};
    // The 2 x 2 indices are stored run-length; saving writes them back as plain indexed pixels,
    // kind 0.
    ASSERT_TRUE(sprite->SetFrom8Bit(2, 2, indices));
    animation.AddFrameSprite(sprite, 1, 1);
    const Bytes expected =
        Header(1, 1, 2, 2, 0).Append(Chunk("FRAM", FrameBody(2, 2, 1, 1, -1, 0, {0, 3, 4, 0}))).bytes;
    EXPECT_EQ(Save(animation), expected);

    auto* callback = new Sprite(SpriteKind::Callback);
    // A Callback sprite has no pixels to write, so saving an animation that holds one fails with
    // kMafNoMemory.
    callback->SetCallback([](BITMAP*, int, int) {}, 4, 4);
    animation.AddFrameSprite(callback, 0, 0);
    Bytes image;
    EXPECT_EQ(animation.SaveToMemory(&image), kMafNoMemory);
}

TEST_P(MultiAnimTest, ApplyPaletteTurnsIndexedFramesIntoScreenColours) {
    const Bytes image = Header(2, 1, 2, 1, 0)
                            .Append(Chunk("FRAM", FrameBody(2, 1, 0, 0, -1, 0, {0, 1})))
                            .Append(Chunk("PAL8", [] {
                                Bytes body(16 + 768, 0);
                                // Byte 16 + 3 is the red of entry 1, set to the 6-bit maximum 63;
                                // entry 0 stays black.
                                body[16 + 3] = 63;  // entry 1: red
                                return body;
                            }()))
                            .bytes;
    MultiAnim animation;
    ASSERT_EQ(Load(&animation, image), kMafOk);
    animation.ApplyPalette();
    const Sprite& sprite = *animation.GetFrame(0).sprite;
    // ApplyPalette turns the indexed frame into a screen-colour bitmap.
    ASSERT_EQ(sprite.GetKind(), SpriteKind::Bitmap);
    const int c = getpixel(sprite.GetBitmap(), 1, 0);
    // A bound of 248 rather than 255 leaves room for how the 6-bit red is scaled and packed at
    // each depth.
    EXPECT_GE(getr_depth(Depth(), c), 248);
    EXPECT_EQ(getg_depth(Depth(), c), 0);
}

// A removal hands the removed element to the caller who asks for it and
// deletes it otherwise (the sanitizer build sees a leak or a double delete).
TEST_P(MultiAnimTest, RemovingMovesTheLastIntoTheHole) {
    MultiAnim animation;
    auto* a = new AnimSequence(AnimSequenceType::Once);
    auto* b = new AnimSequence(AnimSequenceType::Loop);
    auto* c = new AnimSequence(AnimSequenceType::Loop);
    for (AnimSequence* s : {a, b, c}) animation.AddSequence(s);
    // Index 3 is one past the last of three sequences, and there are no frames yet.
    EXPECT_EQ(animation.RemoveSequence(3), kMafBadIndex);
    EXPECT_EQ(animation.RemoveSequence(-1), kMafBadIndex);
    EXPECT_EQ(animation.RemoveFrame(0), kMafBadIndex);
    std::unique_ptr<AnimSequence> removed;
    EXPECT_EQ(animation.RemoveSequence(0, &removed), kMafOk);
    EXPECT_EQ(removed.get(), a);
    // The last sequence, c, fills the hole at 0, so b keeps index 1.
    EXPECT_EQ(animation.GetSequence(0), c);
    EXPECT_EQ(animation.GetSequence(1), b);
    // a is no longer in the list, and its index comes back as 2, the new count.
    EXPECT_EQ(animation.IndexOfSequence(a), 2);
    EXPECT_EQ(animation.RemoveSequence(1), kMafOk);  // deletes b
    EXPECT_EQ(animation.GetSequenceCount(), 1);

    const uint8_t pixels[2] = {1, 2};
    // Two 1 x 1 frames from the two bytes of pixels.
    animation.AddFrame(&pixels[0], 1, 1, 0, 0, kPixelsIndexed, -1, false);
    animation.AddFrame(&pixels[1], 1, 1, 5, 6, kPixelsIndexed, -1, false);
    const Sprite* second = animation.GetFrame(1).sprite;
    std::unique_ptr<Sprite> frame;
    EXPECT_EQ(animation.RemoveFrame(0, &frame), kMafOk);
    EXPECT_NE(frame, nullptr);
    // The second frame was the last, so it moves into slot 0.
    EXPECT_EQ(animation.GetFrame(0).sprite, second);
    EXPECT_EQ(animation.RemoveFrame(0), kMafOk);  // deletes the second
    EXPECT_EQ(animation.GetFrameCount(), 0);
}

// Indexes come from files and scripts: outside its list an index reads as
// nothing and changes nothing.
TEST_P(MultiAnimTest, IndexesOutsideTheirListsReadAsNothing) {
    MultiAnim animation;
    auto* walk = new AnimSequence(AnimSequenceType::Loop);
    EXPECT_EQ(walk->InsertStep(0, 3, 1, 2, 4, 0, -1), kMafOk);
    // Inserting at the count is allowed (0 on the empty list above); past it, or below 0, is not.
    EXPECT_EQ(walk->InsertStep(2, 3, 1, 2, 4, 0, -1), kMafBadIndex);
    EXPECT_EQ(walk->InsertStep(-1, 3, 1, 2, 4, 0, -1), kMafBadIndex);
    EXPECT_EQ(walk->RemoveStep(1), kMafBadIndex);
    EXPECT_EQ(walk->GetStepCount(), 1);
    EXPECT_EQ(walk->GetStep(0).frame, 3);
    // INT32_MAX checks that large indexes are refused too.
    for (int32_t outside : {-1, 1, INT32_MAX}) {
        // An out-of-range step reads with frame -1.
        EXPECT_EQ(walk->GetStep(outside).frame, -1) << outside;
        EXPECT_EQ(animation.GetFrame(outside).sprite, nullptr) << outside;
        EXPECT_EQ(animation.GetSequence(outside), nullptr) << outside;
        EXPECT_EQ(animation.GetText(outside), nullptr) << outside;
        EXPECT_EQ(animation.SetFrame(outside, nullptr, 0, 0), kMafBadIndex) << outside;
        // walk is not taken by the failed SetSequenceAt; it is added to the animation only below.
        EXPECT_EQ(animation.SetSequenceAt(outside, walk), kMafBadIndex) << outside;
    }
    animation.AddSequence(walk);
    EXPECT_EQ(animation.GetSequence(0), walk);
    EXPECT_EQ(walk->RemoveStep(0), kMafOk);
    EXPECT_EQ(walk->GetStepCount(), 0);
}

TEST_P(MultiAnimTest, FilesRoundTripAndUnwritablePathsSayCannotCreate) {
    MultiAnim animation;
    const uint8_t pixel = 9;
    animation.AddFrame(&pixel, 1, 1, 2, 3, kPixelsIndexed, -1, false);
    animation.AddText("file");
    // ScratchFile gives a fresh path for the save.
    const harness::ScratchFile file;
    ASSERT_EQ(animation.SaveFile(file.path()), kMafOk);
    MultiAnim loaded;
    // Texts are kept and alpha is not; with one indexed frame and a text, the saved bytes must
    // still match.
    EXPECT_EQ(loaded.LoadFile(file.path(), true, false), kMafOk);
    EXPECT_EQ(Save(loaded), Save(animation));
    EXPECT_EQ(animation.SaveFile("/nonexistent-dir/x.maf"), kMafCannotCreate);
    // A missing file ends the process with exit code 1 and this message, so EXPECT_EXIT runs the
    // load in a child process.
    EXPECT_EXIT(loaded.LoadFile("/nonexistent-dir/x.maf", true, false), ::testing::ExitedWithCode(1),
                "File not found: /nonexistent-dir/x.maf");
}

// Read whole, a directory would ask for 2^63 bytes and a device would never
// end.
// A directory or a device is never opened: it is refused as every data
// file that is not a regular file is.
TEST(MultiAnimFileTest, WhatIsNoRegularFileIsRefusedByName) {
    // Not a parameterised test, so it installs the headless screen itself, at depth 16.
    harness::InstallHeadless(16);
    // The test's temporary directory and a device that never reaches its end.
    for (const std::string& path : {::testing::TempDir(), std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        MultiAnim loaded;
        EXPECT_EXIT(loaded.LoadFile(path.c_str(), true, false), ::testing::ExitedWithCode(1),
                    "Not a regular file: " + path + "\n");
    }
}

// Each parameterised test runs at depths 16 and 32.
INSTANTIATE_TEST_SUITE_P(Depths, MultiAnimTest, ::testing::Values(16, 32));

}  // namespace
