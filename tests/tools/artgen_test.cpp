// The art generator: the data build draws every archive the game names items
// of, refuses to finish when one is missing, and takes PNG files in place of
// drawn pictures.
#include <allegro.h>
#include <gtest/gtest.h>
#include <loadpng.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "harness/headless.h"
#include "harness/shellrun.h"
#include "world/isosprit.h"
#include "maf/bitmap_helpers.h"
#include "maf/sprite.h"
#include "world/sprmngr.h"
#include "support/dfload.h"
#include "support/filemngr.h"
#include "support/volume.h"
#include "widgets/skin.h"

namespace fs = std::filesystem;

namespace {

// Runs the tool with its subcommand and arguments appended after one space each, unquoted; callers
// read the exit status and the captured output from the result.
harness::ShellRun Artgen(const std::string& arguments) {
    return harness::Shell(std::string(TAMREL_ARTGEN_BINARY) + " " + arguments);
}

// The game's own manifest and record directory, from the source tree; the first test passes both,
// so the drawn archives are held to what the shipped data names.
const std::string kRequired = std::string(TAMREL_SOURCE_DIR) + "/data/art/required.txt";
const std::string kRecords = std::string(TAMREL_SOURCE_DIR) + "/data/records";

class ArtgenTest : public ::testing::Test {
protected:
    // Each test gets fresh 16-bit headless graphics and sprite state and its own temporary tree: a
    // game directory for the archives and an empty art directory, so a draw makes only drawn
    // pictures unless a test puts PNG files there first.
    void SetUp() override {
        harness::InstallHeadless(16);
        InitSprites(16);
        std::string pattern = ::testing::TempDir() + "artgen_XXXXXX";
        // mkdtemp rewrites the trailing XXXXXX in place, which is why the pattern is a writable
        // string passed by data().
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        directory_ = pattern;
        game_ = directory_ + "/game";
        sources_ = directory_ + "/art";
        fs::create_directories(game_);
        fs::create_directories(sources_);
    }
    // Releases the sprites and datafile objects that tests loaded from the archives, and shuts the
    // file manager down, before the directory holding those archives is deleted.
    void TearDown() override {
        ClearAllSpriteManagers();
        UnloadAllDatafileObjects();
        FileManager::Shutdown();
        fs::remove_all(directory_);
    }

    std::string directory_, game_, sources_;
};

TEST_F(ArtgenTest, TheDrawnArchivesHoldEveryItemTheGameNames) {
    ASSERT_EQ(Artgen("draw " + sources_ + " " + game_).status, 0);
    // Every archive the draw writes must have at least one entry; a failure names the empty
    // archive.
    for (const char* archive : {"misc.tpk", "floors.tpk", "fringes.tpk", "chars.tpk", "objs.tpk", "widgets.tpk"})
        EXPECT_GT(VolumeEntryCount((game_ + "/" + archive).c_str()), 0) << archive;
    // check takes the manifest, the game directory and the records directory; status 0 means no
    // line or record was refused, and the output is printed when one was.
    const harness::ShellRun check = Artgen("check " + kRequired + " " + game_ + " " + kRecords);
    EXPECT_EQ(check.status, 0) << check.out;
}

// Two records that show one picture look alike in the game: the check
// refuses them by name unless one of them says it shares the other's.
TEST_F(ArtgenTest, TwoRecordsWithOnePictureFailTheCheckUnlessTheySayTheyShareIt) {
    ASSERT_EQ(Artgen("draw " + sources_ + " " + game_).status, 0);
    const std::string manifest = directory_ + "/none.txt";
    // A one-line manifest that the drawn art satisfies, so any refusal in the cases below comes
    // from the records alone.
    std::ofstream(manifest) << "objs.tpk 0 icon\n";
    // Two characters with different sprites, used wherever a case tests only the objects, so the
    // characters never clash.
    const std::string heroes = R"({"characters": [{"key": "fighter", "sprite": 0}, {"key": "archer", "sprite": 3}]})";
    const struct {
        const char* what;
        std::string objects, characters;
        const char* refusal;  // nullptr: the check passes
    } cases[] = {
        {"own pictures", R"({"objects": [{"key": "sword", "icon": 1, "sprite": 2}, {"key": "bow", "icon": 3, "sprite": 4}]})",
         heroes, nullptr},
        {"one icon", R"({"objects": [{"key": "sword", "icon": 1, "sprite": 2}, {"key": "dagger", "icon": 1, "sprite": 19}]})",
         heroes, "records \"sword\" and \"dagger\" both show icon 1 of objs.tpk"},
        {"one ground picture",
         R"({"objects": [{"key": "helm", "icon": 26, "sprite": 0}, {"key": "shield", "icon": 22, "sprite": 0}]})", heroes,
         "records \"helm\" and \"shield\" both show sprite 0 of objs.tpk"},
        {"one figure", R"({"objects": []})",
         R"({"characters": [{"key": "fighter", "sprite": 0}, {"key": "mage", "sprite": 0}]})",
         "records \"fighter\" and \"mage\" both show sprite 0 of chars.tpk"},
        {"said to share",
         R"({"objects": [{"key": "copper", "icon": 11, "sprite": 12},
                         {"key": "silver", "icon": 11, "sprite": 12, "shares_pictures_with": "copper"}]})",
         R"({"characters": [{"key": "farmer", "sprite": 1}, {"key": "miller", "sprite": 1, "shares_pictures_with": "farmer"}]})",
         nullptr},
        {"shared with a third record",
         R"({"objects": [{"key": "a", "icon": 1}, {"key": "b", "icon": 1, "shares_pictures_with": "a"},
                         {"key": "c", "icon": 1, "shares_pictures_with": "a"}]})",
         heroes, "records \"b\" and \"c\" both show icon 1 of objs.tpk"},
    };
    // Both record files are rewritten for every case (std::ofstream truncates), so nothing from an
    // earlier case stays behind. In the last case b and c each share only with a, not with each
    // other, so the pair b and c is still refused.
    for (const auto& c : cases) {
        const std::string records = directory_ + "/records";
        fs::create_directories(records);
        std::ofstream(records + "/objects.json") << c.objects;
        std::ofstream(records + "/characters.json") << c.characters;
        const harness::ShellRun check = Artgen("check " + manifest + " " + game_ + " " + records);
        // A case with a refusal must exit 1 and print the named pair; any other case must exit 0.
        EXPECT_EQ(check.status, c.refusal ? 1 : 0) << c.what << "\n" << check.out;
        if (c.refusal) {
            EXPECT_NE(check.out.find(c.refusal), std::string::npos) << c.what << "\n" << check.out;
        }
    }
}

TEST_F(ArtgenTest, AnItemTheArtLacksFailsTheCheckByName) {
    ASSERT_EQ(Artgen("draw " + sources_ + " " + game_).status, 0);
    const std::string manifest = directory_ + "/wanted.txt";
    std::ofstream(manifest) << "# more than the art holds\n"
                               "floors.tpk 0 sprite\n"
                               "floors.tpk 40 sprite\n"
                               "chars.tpk 0 anim:17\n"
                               "misc.tpk 2 palette\n"
                               "fringes.tpk 0 sprite\n"
                               "sfx.tpk 0 sprite\n"
                               "misc.tpk 10 bitmap\n"
                               "widgets.tpk 56 pattern\n"
                               "widgets.tpk 64 pattern\n";
    const harness::ShellRun check = Artgen("check " + manifest + " " + game_);
    EXPECT_EQ(check.status, 1);
    EXPECT_EQ(check.out.find("wanted.txt:2:"), std::string::npos) << check.out;
    EXPECT_EQ(check.out.find("wanted.txt:10:"), std::string::npos) << check.out;
    // Each problem is matched as a substring; the last is only a prefix, so the rest of its
    // wording is free.
    for (const char* problem : {"wanted.txt:3: floors.tpk item 40 (sprite) is missing",
                                "wanted.txt:4: chars.tpk item 0 (anim:17) is an animation of 16 sequences",
                                "wanted.txt:5: misc.tpk item 2 (palette) is not a palette",
                                "wanted.txt:6: fringes.tpk item 0 (sprite) is an empty entry",
                                "wanted.txt:7: sfx.tpk is missing",
                                "wanted.txt:8: misc.tpk item 10 (bitmap) is not a bitmap",
                                "wanted.txt:9: widgets.tpk item 56 (pattern) is a pattern whose sides are not powers"})
        EXPECT_NE(check.out.find(problem), std::string::npos) << problem << "\n" << check.out;
}

// An icon drawn from its top left corner would hang out of its cell's
// bottom right quarter, where the cell's clip hides nearly all of it.
TEST_F(ArtgenTest, IconsAreCentredOnTheirPointAndAnOffCentrePictureFailsTheCheck) {
    ASSERT_EQ(Artgen("draw " + sources_ + " " + game_).status, 0);
    const std::string manifest = directory_ + "/icons.txt";
    // Item 7 must pass as an icon and item 8 must fail.
    std::ofstream(manifest) << "objs.tpk 7 icon\n"
                               "objs.tpk 8 icon\n";
    const harness::ShellRun check = Artgen("check " + manifest + " " + game_);
    EXPECT_EQ(check.status, 1);
    EXPECT_EQ(check.out.find("icons.txt:1:"), std::string::npos) << check.out;
    // The message is checked in two pieces, leaving the text between them free.
    EXPECT_NE(check.out.find("icons.txt:2: objs.tpk item 8 (icon) is an icon of "), std::string::npos) << check.out;
    EXPECT_NE(check.out.find("not centred on its point"), std::string::npos) << check.out;
}

TEST_F(ArtgenTest, TheWidgetSkinFillsEverySlot) {
    ASSERT_EQ(Artgen("draw " + sources_ + " " + game_).status, 0);
    // Every skin slot must load from the drawn widgets archive; a failure names the archive object
    // meant for the slot. UnloadSkin follows the checks.
    LoadSkin((game_ + "/widgets.tpk").c_str());
    for (int32_t slot = 0; slot < kSkinSlotCount; ++slot)
        EXPECT_NE(GetSkinImage(static_cast<SkinSlot>(slot)), nullptr) << "object " << kSkinObjects[slot];
    EXPECT_EQ(GetSkinImage(kSkinPattern)->w, 64);
    UnloadSkin();
}

// A portrait is a button whose 3-pixel bevel shows whether its member is
// selected (raised or sunken); the frame drawn over it must leave that
// bevel to be seen, and cover what lies just inside it.
TEST_F(ArtgenTest, ThePortraitFrameLeavesTheButtonsBevelUncovered) {
    ASSERT_EQ(Artgen("draw " + sources_ + " " + game_).status, 0);
    // Entry 1 of widgets.tpk is taken as the slot frame; it must be a single 50 by 50 bitmap.
    constexpr int kSlotFrameEntry = 1, kBevel = 3, kSide = 50;
    DATAFILE* frame = LoadDatafileObject((game_ + "/widgets.tpk").c_str(), kSlotFrameEntry);
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame[0].type, DAT_BITMAP);
    BITMAP* picture = static_cast<BITMAP*>(frame[0].dat);
    ASSERT_EQ(picture->w, kSide);
    ASSERT_EQ(picture->h, kSide);
    // The target is filled with pure green and the frame is drawn over it with draw_sprite, which
    // leaves the target's pixel wherever the frame holds its mask colour; a pixel still green is
    // one the frame does not cover.
    const int button = makecol16(0, 255, 0);
    testpx::BitmapPtr target = testpx::Filled(16, kSide, kSide, button);
    draw_sprite(target.get(), picture, 0, 0);
    int bevel_shown = 0, bevel_pixels = 0, ring_covered = 0, ring_pixels = 0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            // Distance to the nearest border: pixel (1, 20) is 1 from the left edge and so lies in
            // the bevel; (5, 20) is 5 and lies in the ring.
            const int from_edge = std::min({x, y, kSide - 1 - x, kSide - 1 - y});
            const bool shown = getpixel(target.get(), x, y) == button;
            // The bevel is distances 0 to 2, 2500 - 44*44 = 564 pixels, and all must stay green;
            // the ring is distances 3 to 6, 1936 - 36*36 = 640 pixels, and none may. Pixels deeper
            // in are not checked.
            if (from_edge < kBevel) {
                ++bevel_pixels;
                bevel_shown += shown;
            } else if (from_edge < kBevel + 4) {
                ++ring_pixels;
                ring_covered += !shown;
            }
        }
    EXPECT_EQ(bevel_shown, bevel_pixels);
    EXPECT_EQ(ring_covered, ring_pixels);
    UnloadDatafileObject(frame);
}

TEST_F(ArtgenTest, APngFileReplacesTheDrawnPicture) {
    fs::create_directories(sources_ + "/floors");
    // create_bitmap_ex takes depth, width and height: a 24-bit picture 48 wide and 24 high, filled
    // red and saved as floors/3.png, which the draw must use for item 3 of floors.tpk.
    BITMAP* red = create_bitmap_ex(24, 48, 24);
    clear_to_color(red, makecol24(250, 10, 10));
    ASSERT_EQ(save_png((sources_ + "/floors/3.png").c_str(), red, nullptr), 0);
    destroy_bitmap(red);
    const harness::ShellRun draw = Artgen("draw " + sources_ + " " + game_);
    ASSERT_EQ(draw.status, 0) << draw.out;
    // The draw reports, per archive, how many pictures came from PNG files.
    EXPECT_NE(draw.out.find("floors.tpk: 1 pictures from PNG files"), std::string::npos) << draw.out;

    // The base must end in a slash for the archive names below to be joined to it.
    FileManager::InitWithBase(nullptr, (game_ + "/").c_str());
    IsoSprite replaced("floors.tpk", 3, true);
    // Item 2 is still drawn, and it gives the hot spot that the replaced picture must share.
    IsoSprite drawn("floors.tpk", 2, true);
    ASSERT_EQ(replaced.GetFrameCount(), 1);
    // The picture is the PNG's, placed as the drawn one was.
    EXPECT_EQ(replaced.GetFrame(0).sprite->GetWidth(), 48);
    EXPECT_EQ(replaced.GetFrame(0).hot_x, drawn.GetFrame(0).hot_x);
    EXPECT_EQ(replaced.GetFrame(0).hot_y, drawn.GetFrame(0).hot_y);
    // The replaced sprite is drawn at 16 bits onto black; the middle pixel (24, 12) must read back
    // nearly red, with the bounds leaving room for 16-bit rounding of 250, 10, 10.
    testpx::BitmapPtr target = testpx::Filled(16, 48, 24, makecol16(0, 0, 0));
    replaced.GetFrame(0).sprite->Draw(target.get(), 0, 0);
    const testpx::Rgb pixel = testpx::PixelRgb(target.get(), 24, 12);
    EXPECT_GT(pixel.r, 230);
    EXPECT_LT(pixel.g, 30);
}

TEST_F(ArtgenTest, TheContactSheetIsAPicture) {
    ASSERT_EQ(Artgen("draw " + sources_ + " " + game_).status, 0);
    const std::string sheet = directory_ + "/sheet.png";
    // sheet takes the game directory and the PNG to write; the picture must exceed 400 pixels on
    // each side.
    ASSERT_EQ(Artgen("sheet " + game_ + " " + sheet).status, 0);
    BITMAP* picture = load_png(sheet.c_str(), nullptr);
    ASSERT_NE(picture, nullptr);
    EXPECT_GT(picture->w, 400);
    EXPECT_GT(picture->h, 400);
    destroy_bitmap(picture);
}

// The help pages' picture: a BMP (the pages' image loader reads no PNG) of
// the town's ground and what stands on it, its corners in the mask colour
// so that the page shows through.
TEST_F(ArtgenTest, TheHelpPictureIsABmpOfTheTown) {
    ASSERT_EQ(Artgen("draw " + sources_ + " " + game_).status, 0);
    // pictures writes help/town.bmp inside the game directory it is given.
    ASSERT_EQ(Artgen("pictures " + game_).status, 0);
    BITMAP* picture = load_bitmap((game_ + "/help/town.bmp").c_str(), nullptr);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->w, 144);
    EXPECT_EQ(picture->h, 90);
    const int mask = bitmap_mask_color(picture);
    // Both the top left and the bottom right corner must hold the mask colour.
    EXPECT_EQ(getpixel(picture, 0, 0), mask);
    EXPECT_EQ(getpixel(picture, picture->w - 1, picture->h - 1), mask);
    // A grass pixel is one that is not masked and whose green beats both red and blue by more than
    // 20; more than 2000 of the 144*90 = 12960 pixels must be grass.
    int grass = 0;
    for (int y = 0; y < picture->h; ++y)
        for (int x = 0; x < picture->w; ++x) {
            const int c = getpixel(picture, x, y);
            grass += c != mask && getg(c) > getr(c) + 20 && getg(c) > getb(c) + 20;
        }
    EXPECT_GT(grass, 2000);
    destroy_bitmap(picture);
    // A directory with no archives must make the tool exit nonzero.
    EXPECT_NE(Artgen("pictures " + directory_ + "/nothing").status, 0) << "no archives, no picture";
}

}  // namespace
