// The archive tool: what it builds is what the program reads.
#include <gtest/gtest.h>

#include <cmath>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "harness/headless.h"
#include "harness/shellrun.h"
#include "support/adpcm.h"
#include "support/dfload.h"
#include "support/volume.h"

namespace fs = std::filesystem;

namespace {

// Appends the low `width` bytes of the value, least significant first; for example, 0x1234 at
// width 2 gives 0x34 then 0x12.
void PutLe(std::string& out, uint32_t value, int width) {
    for (int i = 0; i < width; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}

// A 16-bit mono RIFF WAVE file of the sample.
void WriteWave(const std::string& path, const SAMPLE* sample) {
    std::string data;
    for (unsigned i = 0; i < sample->len; ++i)
        PutLe(data, static_cast<const uint16_t*>(sample->data)[i] ^ 0x8000u, 2);
    std::string file = "RIFF";
    // The RIFF size counts everything after this field: 36 bytes for the WAVE tag, the 24-byte
    // format chunk and the 8-byte data header, plus the data.
    PutLe(file, static_cast<uint32_t>(36 + data.size()), 4);
    file += "WAVEfmt ";
    const uint32_t rate = static_cast<uint32_t>(sample->freq);
    PutLe(file, 16, 4);        // format chunk size
    PutLe(file, 1, 2);         // PCM
    PutLe(file, 1, 2);         // mono
    PutLe(file, rate, 4);
    PutLe(file, rate * 2, 4);  // bytes a second
    PutLe(file, 2, 2);         // bytes a frame
    PutLe(file, 16, 2);        // bits
    file += "data";
    PutLe(file, static_cast<uint32_t>(data.size()), 4);
    std::ofstream(path, std::ios::binary) << file << data;
}

harness::ShellRun Tool(const std::string& arguments) {
    // Runs the archive tool through the shell; the result carries its exit status and its captured
    // output.
    return harness::Shell(std::string(TAMREL_TPK_BINARY) + " " + arguments);
}

class TpkTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A 16-bit headless display. Colour conversion is off, so images load at the depth stored
        // rather than being converted.
        harness::InstallHeadless(16);
        set_color_conversion(COLORCONV_NONE);
        char pattern[] = "/tmp/tpk_XXXXXX";
        // dir_ keeps its own copy of the name that mkdtemp wrote into the local template.
        dir_ = mkdtemp(pattern);
    }
    void TearDown() override {
        // Whatever the tests left loaded from the archives is unloaded before their directory
        // goes.
        UnloadAllDatafileObjects();
        fs::remove_all(dir_);
    }
    void Write(const std::string& name, const std::string& text) const {
        std::ofstream(dir_ + "/" + name, std::ios::binary) << text;
    }
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }

    std::string dir_;
};

TEST_F(TpkTest, BuildsEveryObjectTypeAsTheProgramReadsIt) {
    // A 5 × 4 image at 16 bits, all mask colour except one red pixel at (2, 1).
    BITMAP* image = create_bitmap_ex(16, 5, 4);
    clear_to_color(image, bitmap_mask_color(image));
    putpixel(image, 2, 1, makecol16(255, 0, 0));
    ASSERT_EQ(save_bitmap(Path("img.bmp").c_str(), image, nullptr), 0);
    // 2000 samples at 8000 Hz of a sine with amplitude 9000 around the unsigned midpoint 32768.
    SAMPLE* tone = create_sample(16, FALSE, 8000, 2000);
    for (int i = 0; i < 2000; ++i)
        static_cast<uint16_t*>(tone->data)[i] = static_cast<uint16_t>(32768 + 9000 * std::sin(i * 0.1));
    WriteWave(Path("tone.wav"), tone);
    Write("bytes.bin", "some bytes");
    // A glyph source gives the height, then each glyph as a code and a width followed by its rows.
    // A (65) is 3 wide and B (66) is 9, so "AB" measures 12 at height 2.
    Write("font.glyphs",
          "# two glyphs\nheight 2\nglyph 65 3\n#.#\n.#.\n\nglyph 66 9\n#########\n........#\n");
    // Properties attach to the next object in the same entry or file, and file ... end nests a
    // datafile. In the second entry, NAME nest therefore belongs to the nested file, not to the
    // font.
    Write("archive.manifest",
          "# test archive\n"
          "entry\n"
          "property NAME first\n"
          "property DX   -3\n"
          "object DATA bytes.bin packed\n"
          "object BMP img.bmp\n"
          "entry\n"
          "object RLE img.bmp depth=32\n"
          "object FONT font.glyphs\n"
          "property NAME nest\n"
          "file packed\n"
          "  object AUD tone.wav\n"
          "  object SAMP tone.wav packed\n"
          "end\n");
    const harness::ShellRun build = Tool("build " + Path("archive.manifest") + " " + Path("test.tpk"));
    ASSERT_EQ(build.status, 0) << build.out;

    DATAFILE* first = LoadDatafileObject(Path("test.tpk").c_str(), 0);
    ASSERT_NE(first, nullptr);
    // The first ten bytes of the DATA object are the source file's text.
    EXPECT_EQ(std::string(static_cast<char*>(first[0].dat), 10), "some bytes");
    EXPECT_STREQ(get_datafile_property(&first[0], DAT_ID('D', 'X', ' ', ' ')), "-3");
    EXPECT_STREQ(get_datafile_property(&first[0], DAT_NAME), "first");
    // An object given no NAME reads back an empty string.
    EXPECT_STREQ(get_datafile_property(&first[1], DAT_NAME), "");
    BITMAP* loaded = static_cast<BITMAP*>(first[1].dat);
    EXPECT_EQ(getpixel(loaded, 2, 1), makecol16(255, 0, 0));
    // The mask colour survives the round trip as the mask colour.
    EXPECT_EQ(getpixel(loaded, 0, 0), bitmap_mask_color(loaded));

    DATAFILE* second = LoadDatafileObject(Path("test.tpk").c_str(), 1);
    ASSERT_NE(second, nullptr);
    // The depth=32 option stores the RLE sprite at 32 bits although the source image is 16-bit.
    EXPECT_EQ(static_cast<RLE_SPRITE*>(second[0].dat)->color_depth, 32);
    FONT* f = static_cast<FONT*>(second[1].dat);
    EXPECT_EQ(text_length(f, "AB"), 12);
    EXPECT_EQ(text_height(f), 2);
    ASSERT_EQ(second[2].type, DAT_FILE);
    EXPECT_STREQ(get_datafile_property(&second[2], DAT_NAME), "nest");
    const DATAFILE* nested = static_cast<DATAFILE*>(second[2].dat);
    EXPECT_EQ(nested[0].type, kAudType);
    // The AUD copy is checked only for its length. The SAMP copy is compared byte for byte: 2000
    // samples of 2 bytes is 4000.
    EXPECT_EQ(static_cast<SAMPLE*>(nested[0].dat)->len, 2000u);
    EXPECT_EQ(nested[1].type, DAT_SAMPLE);
    EXPECT_EQ(std::memcmp(static_cast<SAMPLE*>(nested[1].dat)->data, tone->data, 4000), 0);
    destroy_sample(tone);
    destroy_bitmap(image);

    const harness::ShellRun list = Tool("list " + Path("test.tpk"));
    EXPECT_EQ(list.status, 0);
    EXPECT_NE(list.out.find(": 2 entries"), std::string::npos) << list.out;
    // A listing line gives the index, type, size and then each property as ID=value, with the
    // four-character ID shown padded as "DX  ".
    EXPECT_NE(list.out.find("  0 DATA 10 bytes NAME=first DX  =-3"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("    0 AUD "), std::string::npos) << list.out;

    const harness::ShellRun extract = Tool("extract " + Path("test.tpk") + " 0 " + dir_);
    EXPECT_EQ(extract.status, 0) << extract.out;
    // extract names each file entry-object.TYPE, so the DATA object of entry 0 becomes 0-0.DATA.
    std::ifstream bytes(Path("0-0.DATA"), std::ios::binary);
    std::stringstream contents;
    contents << bytes.rdbuf();
    EXPECT_EQ(contents.str(), "some bytes");
}

// Compares type, size and NAME first, then content. Bitmaps are compared pixel by pixel and
// samples by their data bytes (length × bits / 8, so 500 × 16 / 8 = 1000). Any other type is
// compared as size raw bytes.
bool SameLoadedObject(const DATAFILE& a, const DATAFILE& b) {
    if (a.type != b.type || a.size != b.size) return false;
    if (std::strcmp(get_datafile_property(&a, DAT_NAME), get_datafile_property(&b, DAT_NAME)) != 0) return false;
    if (a.type == DAT_BITMAP) {
        auto* x = static_cast<BITMAP*>(a.dat);
        auto* y = static_cast<BITMAP*>(b.dat);
        if (x->w != y->w || x->h != y->h || bitmap_color_depth(x) != bitmap_color_depth(y)) return false;
        for (int row = 0; row < x->h; ++row)
            for (int col = 0; col < x->w; ++col)
                if (getpixel(x, col, row) != getpixel(y, col, row)) return false;
        return true;
    }
    if (a.type == DAT_SAMPLE) {
        auto* x = static_cast<SAMPLE*>(a.dat);
        auto* y = static_cast<SAMPLE*>(b.dat);
        return x->len == y->len && x->bits == y->bits && std::memcmp(x->data, y->data, x->len * x->bits / 8) == 0;
    }
    return std::memcmp(a.dat, b.dat, static_cast<size_t>(a.size)) == 0;
}

// Objects made by the library's own "dat" utility, wrapped into an archive,
// read as the library reads its datafile.
TEST_F(TpkTest, ImportedLibraryDatafileReadsTheSame) {
    // The test is skipped where no dat command is on the path.
    if (std::system("command -v dat >/dev/null 2>&1") != 0) GTEST_SKIP() << "the library's dat utility is missing";
    BITMAP* image = create_bitmap_ex(16, 9, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 9; ++x) putpixel(image, x, y, makecol16(x * 28, y * 40, 128));
    ASSERT_EQ(save_bitmap(Path("img.bmp").c_str(), image, nullptr), 0);
    destroy_bitmap(image);
    SAMPLE* tone = create_sample(16, FALSE, 8000, 500);
    // Each value is i × 97, wrapping within 16 bits.
    for (int i = 0; i < 500; ++i) static_cast<uint16_t*>(tone->data)[i] = static_cast<uint16_t>(i * 97);
    WriteWave(Path("tone.wav"), tone);
    destroy_sample(tone);
    Write("bytes.bin", std::string(300, 'q') + "tail");
    // The same three objects are built once for each compression option passed to dat.
    for (const char* compression : {"-c0", "-c1", "-c2"}) {
        SCOPED_TRACE(compression);
        fs::remove(Path("lib.dat"));
        const std::string dat = "cd " + dir_ + " && dat " + compression + " -s1 lib.dat";
        ASSERT_EQ(std::system((dat + " -a -t BMP -bpp 16 img.bmp >/dev/null").c_str()), 0);
        ASSERT_EQ(std::system((dat + " -a -t SAMP tone.wav >/dev/null").c_str()), 0);
        ASSERT_EQ(std::system((dat + " -a -t DATA bytes.bin >/dev/null").c_str()), 0);
        // Two entries import the same datafile, plain and packed. Each must match the library's
        // own load object for object: three objects, then DAT_END.
        Write("import.manifest", "entry\nimport lib.dat\nentry\nimport lib.dat packed\n");
        const harness::ShellRun build = Tool("build " + Path("import.manifest") + " " + Path("imported.tpk"));
        ASSERT_EQ(build.status, 0) << build.out;
        DATAFILE* theirs = load_datafile(Path("lib.dat").c_str());
        ASSERT_NE(theirs, nullptr);
        for (int32_t entry = 0; entry < 2; ++entry) {
            DATAFILE* ours = LoadDatafileObject(Path("imported.tpk").c_str(), entry);
            ASSERT_NE(ours, nullptr);
            int i = 0;
            for (; theirs[i].type != DAT_END; ++i) EXPECT_TRUE(SameLoadedObject(ours[i], theirs[i])) << i;
            EXPECT_EQ(i, 3);
            EXPECT_EQ(ours[i].type, DAT_END);
            UnloadDatafileObject(ours);
        }
        unload_datafile(theirs);
    }
}

struct BadManifest {
    const char* text;
    const char* message;
};

TEST_F(TpkTest, ManifestErrorsNameTheLine) {
    Write("bytes.bin", "x");
    // Glyphs that the font object's words cannot hold.
    Write("negative.glyphs", "height 1\nglyph -1 1\n#\n");
    Write("beyond.glyphs", "height 1\nglyph 1114112 1\n#\n");
    // A width and a height of 65536 are each one past what 16 bits hold.
    Write("wide.glyphs", "height 1\nglyph 65 65536\n" + std::string(65536, '#') + "\n");
    Write("tall.glyphs", "height 65536\n");
    // Images and rates that the objects' 16-bit words cannot hold.
    BITMAP* wide = create_bitmap_ex(8, 65536, 1);
    clear_to_color(wide, 1);
    ASSERT_EQ(save_bitmap(Path("wide.bmp").c_str(), wide, nullptr), 0);
    destroy_bitmap(wide);
    SAMPLE* fast = create_sample(16, FALSE, 96000, 100);
    // 200 bytes is all 100 of the 16-bit samples.
    std::memset(fast->data, 0x80, 200);
    WriteWave(Path("fast.wav"), fast);
    destroy_sample(fast);
    // Each case is the text of bad.manifest and a fragment its error must contain. Errors name the
    // file and line; a case with no line number is reported at the end of the manifest.
    const BadManifest cases[] = {
        {"object DATA bytes.bin\n", "manifest:1: expected entry first"},
        {"entry\nobject DATA missing.bin\n", "manifest:2: cannot read"},
        {"entry\nobject TOOLONG bytes.bin\n", "manifest:2: expected: object TYPE SOURCE"},
        {"entry\nobject DATA bytes.bin squashed\n", "manifest:2: unknown option squashed"},
        {"entry\nfile\nobject DATA bytes.bin\n", "file without end"},
        {"entry\nend\n", "manifest:2: end without file"},
        {"entry\nobject BMP bytes.bin\n", "manifest:2: cannot read image"},
        {"entry\nfrobnicate\n", "manifest:2: unknown keyword frobnicate"},
        {"entry\nimport bytes.bin\n", "manifest:2: cannot read datafile"},
        {"entry\nproperty NAME lost\n", "manifest: property without an object"},
        {"entry\nproperty NAME x\nentry\nobject DATA bytes.bin\n", "manifest:3: property without an object"},
        {"entry\nfile\nproperty NAME x\nend\nobject DATA bytes.bin\n",
         "manifest:4: property without an object"},
        {"entry\nobject BMP wide.bmp depth=8\n", "manifest:2: image wider or taller than 65535 pixels"},
        {"entry\nobject RLE wide.bmp depth=8\n", "manifest:2: image wider or taller than 65535 pixels"},
        {"entry\nobject SAMP fast.wav\n", "manifest:2: sample rate above 65535 Hz"},
        {"entry\nobject AUD fast.wav\n", "manifest:2: sample rate above 65535 Hz"},
        {"entry\nobject FONT negative.glyphs\n", "negative.glyphs:2: bad code point"},
        {"entry\nobject FONT beyond.glyphs\n", "beyond.glyphs:2: bad code point"},
        {"entry\nobject FONT wide.glyphs\n", "wide.glyphs:2: expected: glyph CODE WIDTH"},
        {"entry\nobject FONT tall.glyphs\n", "tall.glyphs:1: bad height"},
    };
    for (const BadManifest& c : cases) {
        SCOPED_TRACE(c.text);
        Write("bad.manifest", c.text);
        const harness::ShellRun run = Tool("build " + Path("bad.manifest") + " " + Path("bad.tpk"));
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.out.find(c.message), std::string::npos) << run.out;
    }
    // Unreadable input exits 1, and an unknown command exits 2.
    EXPECT_EQ(Tool("list " + Path("bytes.bin")).status, 1);
    EXPECT_EQ(Tool("frobnicate").status, 2);
    // An entry number that is no number names no entry, not entry 0.
    Write("one.manifest", "entry\nobject DATA bytes.bin\n");
    ASSERT_EQ(Tool("build " + Path("one.manifest") + " " + Path("one.tpk")).status, 0);
    EXPECT_EQ(Tool("extract " + Path("one.tpk") + " 0 " + dir_).status, 0);
    for (const char* entry : {"first", "0x", ""}) {
        SCOPED_TRACE(entry);
        // Each of "first", "0x" and the empty string is refused with status 2 rather than read as
        // entry 0.
        EXPECT_EQ(Tool("extract " + Path("one.tpk") + " '" + entry + "' " + dir_).status, 2);
    }
}

// Read to their end, these would never finish; every source and the
// manifest itself are read whole, so they are refused at once.
TEST_F(TpkTest, SourcesThatAreNoRegularFilesAreRefused) {
    // A link to /dev/zero never reaches an end, and a directory is no file.
    fs::create_symlink("/dev/zero", Path("zero"));
    fs::create_directory(Path("folder"));
    const BadManifest cases[] = {
        {"entry\nobject DATA zero\n", "manifest:2: cannot read "},
        {"entry\nobject DATA folder\n", "manifest:2: cannot read "},
        {"entry\nobject FONT zero\n", "manifest:2: cannot read "},
        {"entry\nobject BMP zero\n", "manifest:2: cannot read "},
        {"entry\nobject SAMP zero\n", "manifest:2: cannot read "},
        {"entry\nimport zero\n", "manifest:2: cannot read datafile zero"},
    };
    for (const BadManifest& c : cases) {
        SCOPED_TRACE(c.text);
        Write("bad.manifest", c.text);
        const harness::ShellRun run = Tool("build " + Path("bad.manifest") + " " + Path("bad.tpk"));
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.out.find(c.message), std::string::npos) << run.out;
    }
    // The manifest path itself goes through the same check, and the error must add the reason.
    const harness::ShellRun manifest = Tool("build " + Path("zero") + " " + Path("bad.tpk"));
    EXPECT_EQ(manifest.status, 1);
    EXPECT_NE(manifest.out.find("cannot read " + Path("zero") + " (not a regular file)"), std::string::npos)
        << manifest.out;
}

// The image sources are decoded by the tool itself, in the formats it
// knows; anything else is no image.
TEST_F(TpkTest, ImagesInOtherFormatsAreRefused) {
    // One 4 × 4 image of colour index 3 is saved as both PCX and BMP with the same palette. Only
    // the BMP is accepted, and at depth 8 its pixel keeps index 3.
    BITMAP* image = create_bitmap_ex(8, 4, 4);
    clear_to_color(image, 3);
    PALETTE palette;
    generate_332_palette(palette);
    ASSERT_EQ(save_bitmap(Path("img.pcx").c_str(), image, palette), 0);
    ASSERT_EQ(save_bitmap(Path("img.bmp").c_str(), image, palette), 0);
    destroy_bitmap(image);
    Write("pcx.manifest", "entry\nobject BMP img.pcx depth=8\n");
    const harness::ShellRun pcx = Tool("build " + Path("pcx.manifest") + " " + Path("pcx.tpk"));
    EXPECT_EQ(pcx.status, 1);
    EXPECT_NE(pcx.out.find("pcx.manifest:2: cannot read image"), std::string::npos) << pcx.out;
    Write("bmp.manifest", "entry\nobject BMP img.bmp depth=8\n");
    EXPECT_EQ(Tool("build " + Path("bmp.manifest") + " " + Path("bmp.tpk")).status, 0);
    DATAFILE* loaded = LoadDatafileObject(Path("bmp.tpk").c_str(), 0);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(getpixel(static_cast<BITMAP*>(loaded[0].dat), 3, 3), 3);
    UnloadDatafileObject(loaded);
}

TEST_F(TpkTest, ListReportsAnUnreadableEntry) {
    Write("archive.manifest", "entry\nobject DATA archive.manifest\n");
    ASSERT_EQ(Tool("build " + Path("archive.manifest") + " " + Path("a.tpk")).status, 0);
    // Cutting the last two bytes leaves the entry's data short, so list marks it (unreadable) and
    // exits 1, and extract fails.
    fs::resize_file(Path("a.tpk"), fs::file_size(Path("a.tpk")) - 2);
    const harness::ShellRun list = Tool("list " + Path("a.tpk"));
    EXPECT_EQ(list.status, 1);
    EXPECT_NE(list.out.find("(unreadable)"), std::string::npos) << list.out;
    EXPECT_EQ(Tool("extract " + Path("a.tpk") + " 0 " + dir_).status, 1);
}

}  // namespace
