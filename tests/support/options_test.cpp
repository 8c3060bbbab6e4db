/*
 * Tests the options module, which keeps integer options plus a directory string in memory and
 * mirrors them to one configuration file. Each test gets its own temporary file named after the
 * test, attaches it with UseConfigFile, then drives ReadConfig or the setters. The results are
 * checked in two ways: through the in-memory values, and through a separate Allegro parse of the
 * file on disk. The module's state is global, so SetUp and TearDown reset the defaults around
 * every test. Defaults are checked against a hand-written table kept apart from the program's own.
 */
#include "support/options.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "harness/fulldisk.h"
#include "harness/headless.h"

namespace {

class OptionsTest : public ::testing::Test {
protected:
    // The path carries the test's name so tests never share a file. The remove clears anything a
    // crashed earlier run left behind.
    void SetUp() override {
        harness::InstallHeadless();
        Options::ResetToDefaults();
        path_ = ::testing::TempDir() + "options_test_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".cfg";
        std::remove(path_.c_str());
    }
    void TearDown() override {
        Options::UseNoConfigFile();  // detach from the file before it is removed
        std::remove(path_.c_str());
        // Resetting here as well as in SetUp means no option value leaks into whatever runs after
        // the last test.
        Options::ResetToDefaults();
    }
    void Write(const std::string& text) {
        WriteBytes(text);
        // UseConfigFile inspects the file as it attaches, so the bytes must already be on disk
        // before this call. Its return value is ignored here on purpose; tests that care about
        // refusal call it themselves.
        Options::UseConfigFile(path_.c_str());
    }
    // Only writes: the library must not see what the program refuses.
    void WriteBytes(const std::string& bytes) { std::ofstream(path_, std::ios::binary) << bytes; }
    std::string FileText() const {
        std::ifstream in(path_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Reads a key back through a fresh parse of the file on disk.
    int OnDisk(const char* section, const char* key) {
        push_config_state();
        set_config_file(path_.c_str());
        const int value = get_config_int(section, key, -12345);
        pop_config_state();
        return value;
    }
    std::string path_;
};

struct Expected {
    const char* section;
    const char* key;
    int32_t value;
};

// The built-in defaults, written out independently of the program's table.
const Expected kDefaults[] = {
    {"tech_options", "fow", 1},
    {"tech_options", "color_depth", 0},
    {"tech_options", "wait_vsync", 0},
    {"tech_options", "gouraud", 1},
    {"tech_options", "transparency", 1},
    {"tech_options", "ground_selection", 1},
    {"tech_options", "scrolling_speed", 4},
    {"tech_options", "tooltip_delay", 20},
    {"tech_options", "show_tips_at_startup", 1},
    {"tech_options", "current_tip", 0},
    {"tech_options", "save_memory", 0},
    {"tech_options", "palette_cache_size", 8},
    {"tech_options", "ground_fx", 1},
    {"tech_options", "screen_updating_method", 0},
    {"tech_options", "lighting", 1},
    {"game_options", "autotake_money_and_gems", 0},
    {"game_options", "autotake_weapons", 0},
    {"game_options", "autotake_armors_and_clothes", 0},
    {"game_options", "autotake_misc_items", 0},
    {"game_options", "pace", 1},
    {"game_options", "flickering_lightsources", 1},
    {"game_options", "friendly_attack", 0},
    {"game_options", "manage_lights_threshold", 0},
    {"game_options", "repair_items", 0},
    {"game_options", "food_stocks", 0},
    {"game_options", "eat_when_hungry", 0},
    {"game_options", "ammo_stocks", 0},
    {"game_options", "clever_party", 1},
    {"sound", "music_enabled", 1},
    {"sound", "sound_enabled", 1},
    {"sound", "ambience_sounds", 1},
    {"sound", "weather_sounds", 1},
    {"sound", "battle_sounds", 1},
    {"sound", "action_sounds", 1},
    {"sound", "system_sounds", 1},
    {"sound", "music_volume", 255},
    {"sound", "sound_volume", 255},
    {"sound", "sb_dma", 0},
};

// This is a linear search by section and key over the program's option table. It returns nullptr
// when the pair is missing, which the callers assert against before dereferencing.
const Options::IntOption* Find(const char* section, const char* key) {
    int count = 0;
    const Options::IntOption* options = Options::IntOptions(&count);
    for (int i = 0; i < count; ++i)
        if (std::string(options[i].section) == section && std::string(options[i].key) == key) return &options[i];
    return nullptr;
}

TEST_F(OptionsTest, NoFileGivesEveryDefault) {
    Options::UseConfigFile(path_.c_str());
    Options::ReadConfig();
    int count = 0;
    Options::IntOptions(&count);
    // The counts are equal and every listed pair is found, so the table holds no option this list
    // lacks.
    EXPECT_EQ(count, static_cast<int>(sizeof kDefaults / sizeof kDefaults[0]));
    for (const Expected& e : kDefaults) {
        SCOPED_TRACE(e.key);
        const Options::IntOption* option = Find(e.section, e.key);
        ASSERT_NE(option, nullptr);
        EXPECT_EQ(*option->value, e.value);
    }
    // The directory is not an integer option, so it has no entry in the table; its default is no
    // string at all.
    EXPECT_EQ(Options::directory, nullptr);
}

// A value other than the default that the option accepts.
int32_t OtherValue(const Expected& e) {
    // Colour depth only accepts 0, 15, 16, 24 or 32, so the generic rule below would give 1, which
    // is refused. 24 is used instead.
    if (std::string(e.key) == "color_depth") return 24;
    // Examples: 0 gives 1, 4 gives 3, 255 gives 254, and 1 gives 0.
    return e.value == 0 ? 1 : e.value - 1;
}

TEST_F(OptionsTest, ReadsEveryKeyFromItsSection) {
    std::string text;
    const char* section = "";
    for (const Expected& e : kDefaults) {
        // kDefaults is grouped by section, so a header is emitted once each time the section
        // changes.
        if (std::string(section) != e.section) text += std::string("[") + (section = e.section) + "]\n";
        text += std::string(e.key) + " = " + std::to_string(OtherValue(e)) + "\n";
    }
    // A second [game_options] block is appended, so directory is read from a section that appears
    // twice in the file.
    text += "[game_options]\ndirectory = /srv/data/\n";
    Write(text);
    Options::ReadConfig();
    for (const Expected& e : kDefaults) {
        SCOPED_TRACE(e.key);
        EXPECT_EQ(*Find(e.section, e.key)->value, OtherValue(e));
    }
    ASSERT_NE(Options::directory, nullptr);
    EXPECT_STREQ(Options::directory, "/srv/data/");
}

// No save call is made: each setter must write its key to the file by itself.
TEST_F(OptionsTest, SetterWritesBackAtOnce) {
    Options::UseConfigFile(path_.c_str());
    Options::SetFow(0);
    Options::SetWeatherSounds(0);
    Options::SetMusicVolume(100);
    EXPECT_EQ(Options::fow, 0);
    EXPECT_EQ(OnDisk("tech_options", "fow"), 0);
    EXPECT_EQ(OnDisk("sound", "weather_sounds"), 0);
    // Only keys that were set are written, so battle_sounds is absent and reads as the sentinel.
    EXPECT_EQ(OnDisk("sound", "battle_sounds"), -12345);  // untouched keys stay out
    EXPECT_EQ(OnDisk("sound", "music_volume"), 100);
}

// A full disk: the file keeps what it held, the failure is told once, and
// the next write that succeeds holds every change since, the player's own
// lines kept.
TEST_F(OptionsTest, AWriteThatFailsKeepsTheOldFileAndIsToldOnce) {
    Write("# the player's own\n[tech_options]\nfow = 0\n");
    const std::string before = FileText();
    {
        // Both setters run while the harness's full-disk guard is in scope. Once the block ends,
        // writes can succeed again.
        const harness::FullDisk full(8);
        Options::SetLighting(0);
        Options::SetPace(2);
    }
    EXPECT_EQ(FileText(), before);
    std::string failure;
    // TakeWriteFailure reports the stored failure and clears it. A second call returns false even
    // though two writes failed.
    ASSERT_TRUE(Options::TakeWriteFailure(&failure));
    EXPECT_EQ(failure, path_ + ": File too large");
    EXPECT_FALSE(Options::TakeWriteFailure(&failure));
    // This write succeeds and carries lighting and pace along with gouraud. The checks below show
    // that nothing was lost.
    Options::SetGouraud(0);
    EXPECT_FALSE(Options::TakeWriteFailure(&failure));
    EXPECT_EQ(OnDisk("tech_options", "lighting"), 0);
    EXPECT_EQ(OnDisk("game_options", "pace"), 2);
    EXPECT_EQ(OnDisk("tech_options", "gouraud"), 0);
    // An rfind at position 0 tests that the file still starts with the player's original lines.
    EXPECT_EQ(FileText().rfind("# the player's own\n[tech_options]\nfow = 0\n", 0), 0u) << FileText();
}

TEST_F(OptionsTest, RoundTripThroughTheFile) {
    Options::UseConfigFile(path_.c_str());
    Options::SetPace(2);
    Options::SetFriendlyAttack(2);
    Options::SetPaletteCacheSize(3);
    Options::SetDirectory("/data/dir/");
    // The reset clears the in-memory values, so whatever ReadConfig yields afterwards must come
    // from the file.
    Options::ResetToDefaults();
    Options::UseConfigFile(path_.c_str());
    Options::ReadConfig();
    EXPECT_EQ(Options::pace, 2);
    EXPECT_EQ(Options::friendly_attack, 2);
    EXPECT_EQ(Options::palette_cache_size, 3);
    ASSERT_NE(Options::directory, nullptr);
    EXPECT_STREQ(Options::directory, "/data/dir/");
}

TEST_F(OptionsTest, DirectoryKeepsItsOwnCopy) {
    Options::UseConfigFile(path_.c_str());
    std::string caller = "/first/";
    Options::SetDirectory(caller.c_str());
    // The caller's buffer changes after the call. The stored value must not follow it.
    caller = "/changed/";
    Options::SetDirectory("/second/");  // the library frees its earlier copy here
    EXPECT_STREQ(Options::directory, "/second/");
    // Passing null clears the directory back to its default of no string.
    Options::SetDirectory(nullptr);
    EXPECT_EQ(Options::directory, nullptr);
}

TEST_F(OptionsTest, CurrentTipIsNeverWrittenBack) {
    Write("[tech_options]\ncurrent_tip = 7\n");
    Options::ReadConfig();
    EXPECT_EQ(Options::current_tip, 7);
    // The tip number is changed directly in memory. SetCurrentTip must still leave the 7 already
    // on disk.
    Options::current_tip = 8;
    Options::SetShowTipsAtStartup(0);
    Options::SetCurrentTip();
    EXPECT_EQ(OnDisk("tech_options", "current_tip"), 7);
    EXPECT_EQ(OnDisk("tech_options", "show_tips_at_startup"), 0);
}

// The rejected values cover a non-number, a number beyond 32 bits, trailing junk, out-of-range
// values (5 and -1) and a hexadecimal form. Each keeps its default and is named on stderr. The two
// accepted values, 128 and "016", stay silent.
TEST_F(OptionsTest, BadValuesKeepTheDefaultAndAreReported) {
    Write(
        "[tech_options]\n"
        "fow = banana\n"
        "color_depth = 99999999999\n"
        "scrolling_speed = 12abc\n"
        "wait_vsync = 5\n"
        "tooltip_delay = 0x10\n"
        "palette_cache_size = 016\n"
        "[sound]\n"
        "music_volume = -1\n"
        "sound_volume = 128\n");
    ::testing::internal::CaptureStderr();
    Options::ReadConfig();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(Options::fow, 1);
    EXPECT_EQ(Options::color_depth, 0);
    EXPECT_EQ(Options::scrolling_speed, 4);
    EXPECT_EQ(Options::wait_vsync, 0);
    EXPECT_EQ(Options::tooltip_delay, 20);  // numbers are decimal: no hexadecimal
    EXPECT_EQ(Options::palette_cache_size, 16);  // ... and no octal
    EXPECT_EQ(Options::music_volume, 255);
    EXPECT_EQ(Options::sound_volume, 128);
    for (const char* key : {"fow", "color_depth", "scrolling_speed", "wait_vsync", "tooltip_delay", "music_volume"})
        EXPECT_NE(err.find(key), std::string::npos) << key << " not reported in: " << err;
    EXPECT_EQ(err.find("sound_volume"), std::string::npos);
    EXPECT_EQ(err.find("palette_cache_size"), std::string::npos);
}

// Any other depth fails every screen mode and ends in the safe-mode
// question, with nothing said about why.
TEST_F(OptionsTest, ColourDepthTakesOnlyTheDepthsTheDialogOffers) {
    for (int32_t depth : {0, 15, 16, 24, 32}) {
        SCOPED_TRACE(depth);
        // The value starts at 99, which no accepted depth equals, so a value the read failed to
        // set cannot pass by accident.
        Options::color_depth = 99;
        Write("[tech_options]\ncolor_depth = " + std::to_string(depth) + "\n");
        ::testing::internal::CaptureStderr();
        Options::ReadConfig();
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(Options::color_depth, depth);
    }
    for (int32_t depth : {1, 8, 12, 17, 31, -16}) {
        SCOPED_TRACE(depth);
        Options::color_depth = 0;
        Write("[tech_options]\ncolor_depth = " + std::to_string(depth) + "\n");
        ::testing::internal::CaptureStderr();
        Options::ReadConfig();
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(Options::color_depth, 0);
        // The message names a fixed file name rather than path_, quotes the value, lists the
        // accepted depths and states the value kept.
        EXPECT_EQ(err, "tamrel2.cfg: [tech_options] color_depth = \"" + std::to_string(depth) +
                           "\" is not valid (expected one of 0, 15, 16, 24, 32); keeping 0\n");
    }
}

TEST_F(OptionsTest, ARejectedValueIsEchoedShortened) {
    // The first value is a million bytes long. The second holds an escape byte followed by "[2J".
    Write("[tech_options]\nfow = " + std::string(1000000, '7') + "\nlighting = \x1b[2J\n");
    ::testing::internal::CaptureStderr();
    Options::ReadConfig();
    const std::string err = ::testing::internal::GetCapturedStderr();
    // The whole report must stay under 400 bytes, even though the value alone is a million bytes.
    EXPECT_LT(err.size(), 400u) << err.substr(0, 400);
    // The echo keeps 40 characters, then gives the full length in bytes.
    EXPECT_NE(err.find("fow = \"" + std::string(40, '7') + "... (1000000 bytes)\""), std::string::npos) << err;
    // A control character in a value does not reach the terminal as it is.
    EXPECT_NE(err.find("lighting = \"\\x1B[2J\""), std::string::npos) << err;
    EXPECT_EQ(err.find('\x1b'), std::string::npos);
}

TEST_F(OptionsTest, AShortenedEchoEndsBetweenCharacters) {
    // 39 ASCII bytes, then two-byte characters: byte 40 is the middle of one.
    Write("[tech_options]\nfow = " + std::string(39, 'a') + "\xC3\xA9\xC3\xA9\xC3\xA9\n");
    ::testing::internal::CaptureStderr();
    Options::ReadConfig();
    const std::string err = ::testing::internal::GetCapturedStderr();
    // 39 plus three two-byte characters gives 45 bytes. The cut falls back to 39 so it never
    // splits a character.
    EXPECT_NE(err.find("\"" + std::string(39, 'a') + "... (45 bytes)\""), std::string::npos) << err;
}

// The generator is seeded with 1, so the bytes are the same on every run. Each byte is the low 8
// bits of one draw.
std::string RandomBytes(size_t count) {
    std::mt19937 random(1);
    std::string bytes(count, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

struct ConfigCase {
    const char* name;
    std::string bytes;
};

// The library's parser loops forever at full speed on the first of these,
// even in a comment, and misreads the lines around some others. None of them
// reaches it: the defaults stay, and the file is not touched all run long.
TEST_F(OptionsTest, AConfigurationThatIsNotTextIsLeftAloneWithTheDefaults) {
    const std::string keys = "[tech_options]\nfow = 0\ncolor_depth = 16\n";
    const ConfigCase cases[] = {
        {"0xFD and five continuation bytes in a comment", keys + "# \xFD\x80\x80\x80\x80\x80\n"},
        {"Latin-1", keys + "# \xE9t\xE9\n"},
        {"a NUL byte", keys + std::string("#\0\n", 3)},
        {"an overlong form", keys + "# \xC0\x80\n"},
        {"a surrogate", keys + "# \xED\xA0\x80\n"},
        {"beyond U+10FFFF", keys + "# \xF4\x90\x80\x80\n"},
        {"a character cut short at the end", keys + "# \xE2\x82"},
        {"random bytes", RandomBytes(4096)},
    };
    for (const ConfigCase& c : cases) {
        SCOPED_TRACE(c.name);
        Options::ResetToDefaults();
        WriteBytes(c.bytes);
        ::testing::internal::CaptureStderr();
        // UseConfigFile returns false for a file that is not text. The report gives the path and
        // the offset of the offending byte.
        EXPECT_FALSE(Options::UseConfigFile(path_.c_str()));
        Options::ReadConfig();
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(path_ + ": not a text file (byte "), std::string::npos) << err;
        EXPECT_NE(err.find("using the default options"), std::string::npos) << err;
        EXPECT_EQ(Options::fow, 1);
        EXPECT_EQ(Options::color_depth, 0);
        // Changes hold for the run, but the file keeps every byte.
        Options::SetFow(0);
        Options::SetDirectory("/elsewhere/");
        EXPECT_EQ(Options::fow, 0);
        // After a refusal the setters still change memory, but they write nothing. The file keeps
        // exactly the bytes written above.
        EXPECT_EQ(FileText(), c.bytes);
    }
}

TEST_F(OptionsTest, AConfigurationThatIsNoFileOrTooLargeIsRefused) {
    const std::string too_large = ::testing::TempDir() + "options_test_too_large.cfg";
    // The header line is 23 bytes long, so the file ends up kConfigFileLimit plus 23 bytes, just
    // above the limit.
    std::ofstream(too_large) << "[tech_options]\nfow = 0\n" << std::string(Options::kConfigFileLimit, '#');
    // In these cases the bytes field holds a path, not file content.
    const ConfigCase cases[] = {
        {"a directory", ::testing::TempDir()},
        {"an endless device", "/dev/zero"},
        {"a file above the limit", too_large},
    };
    for (const ConfigCase& c : cases) {
        SCOPED_TRACE(c.name);
        Options::ResetToDefaults();
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(Options::UseConfigFile(c.bytes.c_str()));
        Options::ReadConfig();
        const std::string err = ::testing::internal::GetCapturedStderr();
        // The report must start with the refused path followed by a colon.
        EXPECT_EQ(err.rfind(c.bytes + ": ", 0), 0u) << err;
        EXPECT_EQ(Options::fow, 1);
        Options::SetFow(0);  // writes nowhere
    }
    // The refused file still has its full size, so setting fow wrote nothing into it.
    EXPECT_EQ(std::ifstream(too_large).seekg(0, std::ios::end).tellg(), static_cast<std::streamoff>(
                                                                             23 + Options::kConfigFileLimit));
    std::remove(too_large.c_str());
}

TEST_F(OptionsTest, ATextConfigurationOrNoneIsUsed) {
    // Multi-byte characters in a comment and in the directory value must be accepted as text.
    WriteBytes("# R\xC3\xA9glages \xE2\x80\x94 \xC3\xA9t\xC3\xA9\n[tech_options]\nfow = 0\n\n"
               "[game_options]\ndirectory = /donn\xC3\xA9" "es/\n");
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(Options::UseConfigFile(path_.c_str()));
    Options::ReadConfig();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(Options::fow, 0);
    EXPECT_STREQ(Options::directory, "/donn\xC3\xA9" "es/");
    Options::SetLighting(0);
    EXPECT_EQ(OnDisk("tech_options", "lighting"), 0);

    std::remove(path_.c_str());
    // A missing file is accepted, and the next setter creates it.
    EXPECT_TRUE(Options::UseConfigFile(path_.c_str()));
    Options::SetPace(2);
    EXPECT_EQ(OnDisk("game_options", "pace"), 2);
}

TEST_F(OptionsTest, UnreadableFileGivesDefaults) {
    // The explicit length is needed because the literal begins with a NUL. Write ignores
    // UseConfigFile's answer here, and the check is only that the defaults survive.
    Write(std::string("\x00\xff\xfe[[[\n=\n==\n[tech_options\nfow\n", 28));
    Options::ReadConfig();
    EXPECT_EQ(Options::fow, 1);
    EXPECT_EQ(Options::palette_cache_size, 8);
}

}  // namespace
