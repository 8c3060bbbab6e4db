#include "world/isosprit.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "maf/bitmap_helpers.h"
#include "support/byteorder.h"
#include "sprite_archives.h"

namespace {

using namespace sprite_archives;

struct TypeCase {
    const char* name;
    DatafileObject (*make)();
    int32_t frames;
    int32_t width, height;      // of frame 0
    int32_t offset_x, offset_y;  // of frame 0
    SpriteKind kind;             // with translucency allowed
};

// Every object type with every placement property: DX 5, DY -7, HOTX 11,
// HOTY 12. One-colour images are reduced to a shared palette.
const Properties kPlaced = {{Id("DX  "), "5"}, {Id("DY  "), "-7"}, {Id("HOTX"), "11"}, {Id("HOTY"), "12"}};

const TypeCase kTypeCases[] = {
    {"Rle16", [] { return ImageObject("RLE ", Plain(16, 30, 20, 200, 40, 40, true), kPlaced); }, 1, 30, 20, 5, -7,
     SpriteKind::PalettedRle},
    {"Bitmap16", [] { return ImageObject("BMP ", Plain(16, 30, 20, 200, 40, 40, true), kPlaced); }, 1, 30, 20, 5, -7,
     SpriteKind::Paletted},
    {"Rle24", [] { return ImageObject("RLE ", Plain(24, 8, 9, 10, 200, 40), kPlaced); }, 1, 8, 9, 5, -7,
     SpriteKind::PalettedRle},
    {"RleWithAlpha", [] { return ImageObject("RLE ", WithAlpha(6, 4, 255, 255, 0, 128), kPlaced, true); }, 1, 6, 4, 5,
     -7, SpriteKind::AlphaRle},
    {"BitmapWithAlpha", [] { return ImageObject("BMP ", WithAlpha(6, 4, 255, 255, 0, 128), kPlaced, true); }, 1, 6, 4,
     5, -7, SpriteKind::AlphaBitmap},
    // Frame i of the animation has the hot spot (i, 2 i); DX and DY add.
    {"MultiAnim", [] { return fixture::Object("MAF ", AnimationImage(3, 10, 12, 2), false, kPlaced); }, 3, 10, 12, 5,
     -7, SpriteKind::Paletted},
    {"MultiAnimAsData", [] { return fixture::Object("DATA", AnimationImage(2, 4, 4, 1), true, kPlaced); }, 2, 4, 4, 5,
     -7, SpriteKind::Paletted},
};

class IsoSpriteTypeTest : public SpriteArchiveTest, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(IsoSpriteTypeTest, LoadsTheTypeWithItsProperties) {
    const TypeCase& c = GetParam();
    WriteArchive("objs.tpk", {ImageObject("RLE ", Plain(16, 2, 2, 1, 2, 3)), c.make()});
    IsoSprite sprite("objs.tpk", 1, true);
    EXPECT_EQ(sprite.GetItem(), 1);
    EXPECT_EQ(sprite.GetHotX(), 11);
    EXPECT_EQ(sprite.GetHotY(), 12);
    ASSERT_EQ(sprite.GetFrameCount(), c.frames);
    for (int32_t i = 0; i < c.frames; ++i) {
        const MultiAnimFrame& frame = sprite.GetFrame(i);
        EXPECT_EQ(frame.hot_x, c.offset_x + (c.frames > 1 ? i : 0)) << "frame " << i;
        EXPECT_EQ(frame.hot_y, c.offset_y + (c.frames > 1 ? 2 * i : 0)) << "frame " << i;
    }
    EXPECT_EQ(sprite.GetFrame(0).sprite->GetWidth(), c.width);
    EXPECT_EQ(sprite.GetFrame(0).sprite->GetHeight(), c.height);
    EXPECT_EQ(sprite.GetFrame(0).sprite->GetKind(), c.kind);
    // Sequence 0 has started: the player shows frame 0 at its offsets.
    ASSERT_NE(sprite.GetPlayer(), nullptr);
    EXPECT_EQ(sprite.GetPlayer()->GetFrame(), 0);
    EXPECT_EQ(sprite.GetPlayer()->GetOffsetX(), c.offset_x);
    EXPECT_EQ(sprite.GetPlayer()->GetOffsetY(), c.offset_y);
}

INSTANTIATE_TEST_SUITE_P(Types, IsoSpriteTypeTest, ::testing::ValuesIn(kTypeCases),
                         [](const ::testing::TestParamInfo<TypeCase>& info) { return info.param.name; });

using IsoSpriteTest = SpriteArchiveTest;

TEST_F(IsoSpriteTest, AnItemWithoutPropertiesHasNoHotSpotAndNoOffsets) {
    WriteArchive("misc.tpk", {ImageObject("BMP ", Plain(16, 3, 3, 9, 9, 9))});
    IsoSprite sprite("misc.tpk", 0, true);
    EXPECT_EQ(sprite.GetHotX(), -1);
    EXPECT_EQ(sprite.GetHotY(), -1);
    EXPECT_EQ(sprite.GetFrame(0).hot_x, 0);
    EXPECT_EQ(sprite.GetFrame(0).hot_y, 0);
}

TEST_F(IsoSpriteTest, FiguresStandWithTheirFeetOnTheAnchor) {
    // The figure rule wins over DX and DY; other archives keep them.
    const Properties moved = {{Id("DX  "), "3"}, {Id("DY  "), "4"}};
    WriteArchive("chars.tpk", {ImageObject("RLE ", Plain(16, 40, 60, 90, 60, 30), moved)});
    WriteArchive("objs.tpk", {ImageObject("RLE ", Plain(16, 40, 60, 90, 60, 30), moved)});
    IsoSprite figure("chars.tpk", 0, true);
    EXPECT_EQ(figure.GetFrame(0).hot_x, -20);
    EXPECT_EQ(figure.GetFrame(0).hot_y, -60);
    IsoSprite object("objs.tpk", 0, true);
    EXPECT_EQ(object.GetFrame(0).hot_x, 3);
    EXPECT_EQ(object.GetFrame(0).hot_y, 4);
}

TEST_F(IsoSpriteTest, OpacityAndAlphaOnlyWithTranslucency) {
    const Properties opaque_half = {{Id("OPAC"), "100"}};
    WriteArchive("misc.tpk", {ImageObject("RLE ", Plain(16, 4, 4, 10, 20, 30), opaque_half),
                              ImageObject("RLE ", WithAlpha(4, 4, 10, 20, 30, 77), {}, true)});
    IsoSprite translucent("misc.tpk", 0, true);
    EXPECT_EQ(translucent.GetFrame(0).sprite->GetOpacity(), 100);
    IsoSprite solid("misc.tpk", 0, false);
    EXPECT_EQ(solid.GetFrame(0).sprite->GetOpacity(), kOpaque);

    IsoSprite with_alpha("misc.tpk", 1, true);
    EXPECT_EQ(with_alpha.GetFrame(0).sprite->GetKind(), SpriteKind::AlphaRle);
    IsoSprite without_alpha("misc.tpk", 1, false);
    EXPECT_NE(without_alpha.GetFrame(0).sprite->GetKind(), SpriteKind::AlphaRle);
    EXPECT_EQ(without_alpha.GetFrame(0).sprite->GetOpacity(), kOpaque);
}

// A 32-bit image stored without alpha reads back with alpha 0 in every
// pixel. Drawn with that alpha it would vanish; it is drawn as it is.
TEST_F(IsoSpriteTest, ThirtyTwoBitImageWithoutAlphaStaysVisibleWithTranslucency) {
    InitSprites(32);
    WriteArchive("fringes.tpk", {ImageObject("RLE ", Plain(32, 5, 5, 200, 100, 50))});
    IsoSprite sprite("fringes.tpk", 0, true);
    EXPECT_NE(sprite.GetFrame(0).sprite->GetKind(), SpriteKind::AlphaRle);
    testpx::BitmapPtr target = testpx::Filled(32, 8, 8, makecol32(0, 0, 0));
    sprite.GetFrame(0).sprite->Draw(target.get(), 1, 1);
    EXPECT_EQ(testpx::PixelRgb(target.get(), 3, 3), (testpx::Rgb{200, 100, 50}));
}

TEST_F(IsoSpriteTest, ReloadFollowsTheTranslucencyOption) {
    WriteArchive("misc.tpk", {ImageObject("BMP ", WithAlpha(4, 4, 10, 20, 30, 77), {{Id("OPAC"), "9"}}, true)});
    IsoSprite sprite("misc.tpk", 0, true);
    EXPECT_EQ(sprite.GetFrame(0).sprite->GetKind(), SpriteKind::AlphaBitmap);
    sprite.Reload(false);
    EXPECT_EQ(sprite.GetItem(), 0);
    ASSERT_EQ(sprite.GetFrameCount(), 1);
    EXPECT_NE(sprite.GetFrame(0).sprite->GetKind(), SpriteKind::AlphaBitmap);
    EXPECT_EQ(sprite.GetFrame(0).sprite->GetOpacity(), kOpaque);
    IsoSprite empty;
    empty.Reload(true);
    EXPECT_EQ(empty.GetFrameCount(), 0);
    EXPECT_EQ(empty.GetItem(), -1);
}

TEST_F(IsoSpriteTest, TheImageBelongsToTheSpriteOnceLoaded) {
    WriteArchive("misc.tpk", {ImageObject("RLE ", Plain(16, 4, 4, 10, 20, 30))});
    IsoSprite sprite("misc.tpk", 0, true);
    // Every wrapper was unloaded again, and the sprite still draws.
    EXPECT_EQ(LoadedDatafileObjectCount(), 0);
    testpx::BitmapPtr target = testpx::Filled(16, 6, 6, makecol16(0, 0, 0));
    sprite.GetFrame(0).sprite->Draw(target.get(), 0, 0);
    EXPECT_EQ(testpx::PixelRgb(target.get(), 2, 2), testpx::RgbOf(16, makecol16(10, 20, 30)));
}

struct FatalCase {
    const char* name;
    int32_t item;
    const char* message;
};

// Item 0 is an 8-bit image, 1 a nested datafile, 2 a damaged animation, 3
// an empty run-length image of 4096 x 1025 pixels (a few kilobytes that
// claim more than a sprite may have); the archive has no item 4 and no
// negative items. Each is damaged data, named with its archive and entry,
// and never taken for want of memory.
const FatalCase kFatalCases[] = {
    {"EightBitImage", 0, "entry 0: an 8-bit picture without a palette\n"},
    {"NestedDatafile", 1, "entry 1: neither a picture nor an animation\n"},
    {"DamagedAnimation", 2, "entry 2: a damaged animation\n"},
    {"HugeImage", 3, "entry 3: a picture larger than any the game draws\n"},
    {"ItemPastTheEnd", 4, "entry 4: no such entry\n"},
    {"NegativeItem", -1, "entry -1: no such entry\n"},
};

// A 16-bit run-length image whose rows are all skipped.
Bytes EmptyRle(int w, int h) {
    Bytes rle = {0, 16, static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w), static_cast<uint8_t>(h >> 8),
                 static_cast<uint8_t>(h)};
    AppendBE(rle, static_cast<uint32_t>(h * 2 * 2), 4);
    for (int y = 0; y < h; ++y) {
        AppendLE(rle, static_cast<uint32_t>(-w) & 0xFFFF, 2);
        AppendLE(rle, MASK_COLOR_16, 2);
    }
    return rle;
}

class IsoSpriteFatalTest : public SpriteArchiveTest, public ::testing::WithParamInterface<FatalCase> {};

TEST_P(IsoSpriteFatalTest, FailsWithTheLoadersMessage) {
    DatafileObject nested = fixture::Object("FILE", {});
    nested.children.push_back(ImageObject("RLE ", Plain(16, 2, 2, 1, 2, 3)));
    Bytes damaged = AnimationImage(1, 4, 4, 1);
    damaged.resize(damaged.size() - 3);
    WriteArchive("objs.tpk", {ImageObject("RLE ", Plain(8, 4, 4, 0, 0, 0)), nested, fixture::Object("MAF ", damaged),
                              fixture::Object("RLE ", EmptyRle(4096, 1025))});
    EXPECT_EXIT(IsoSprite("objs.tpk", GetParam().item, true), ::testing::ExitedWithCode(1),
                std::string("^Error: src/isosprit \\([0-9]+\\): Error reading file: objs.tpk, ") + GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Failures, IsoSpriteFatalTest, ::testing::ValuesIn(kFatalCases),
                         [](const ::testing::TestParamInfo<FatalCase>& info) { return info.param.name; });

TEST_F(IsoSpriteTest, AMissingArchiveIsNotFoundByName) {
    EXPECT_EXIT(IsoSprite("floors.tpk", 0, true), ::testing::ExitedWithCode(1),
                "src/support/filemngr \\([0-9]+\\): File not found: floors.tpk\n");
}

// A directory or a named pipe where the archive belongs is there, but it is
// no archive: the message says so rather than that nothing was found.
TEST_F(IsoSpriteTest, AnArchiveThatIsNoRegularFileIsNamedSo) {
    const std::string directory = directory_ + "floors.tpk", fifo = directory_ + "fringes.tpk";
    ASSERT_EQ(mkdir(directory.c_str(), 0700), 0);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const char* archive : {"floors.tpk", "fringes.tpk"})
        EXPECT_EXIT(IsoSprite(archive, 0, true), ::testing::ExitedWithCode(1),
                    std::string("src/support/filemngr \\([0-9]+\\): Not a regular file: ") + archive + "\n");
    rmdir(directory.c_str());
    std::remove(fifo.c_str());
}

}  // namespace
