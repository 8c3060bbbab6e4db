#include "support/options.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "harness/headless.h"

namespace {

class OptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness::InstallHeadless();
        Options::ResetToDefaults();
        path_ = ::testing::TempDir() + "options_test_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".cfg";
        std::remove(path_.c_str());
    }
    void TearDown() override {
        set_config_data("", 0);  // detach from the file before it is removed
        std::remove(path_.c_str());
        Options::ResetToDefaults();
    }
    void Write(const std::string& text) {
        std::ofstream(path_) << text;
        set_config_file(path_.c_str());
    }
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

const Options::IntOption* Find(const char* section, const char* key) {
    int count = 0;
    const Options::IntOption* options = Options::IntOptions(&count);
    for (int i = 0; i < count; ++i)
        if (std::string(options[i].section) == section && std::string(options[i].key) == key) return &options[i];
    return nullptr;
}

TEST_F(OptionsTest, NoFileGivesEveryDefault) {
    set_config_file(path_.c_str());
    Options::ReadConfig();
    int count = 0;
    Options::IntOptions(&count);
    EXPECT_EQ(count, static_cast<int>(sizeof kDefaults / sizeof kDefaults[0]));
    for (const Expected& e : kDefaults) {
        SCOPED_TRACE(e.key);
        const Options::IntOption* option = Find(e.section, e.key);
        ASSERT_NE(option, nullptr);
        EXPECT_EQ(*option->value, e.value);
    }
    EXPECT_EQ(Options::directory, nullptr);
}

TEST_F(OptionsTest, ReadsEveryKeyFromItsSection) {
    std::string text;
    const char* section = "";
    for (const Expected& e : kDefaults) {
        if (std::string(section) != e.section) text += std::string("[") + (section = e.section) + "]\n";
        text += std::string(e.key) + " = " + std::to_string(e.value == 0 ? 1 : e.value - 1) + "\n";
    }
    text += "[game_options]\ndirectory = /srv/data/\n";
    Write(text);
    Options::ReadConfig();
    for (const Expected& e : kDefaults) {
        SCOPED_TRACE(e.key);
        EXPECT_EQ(*Find(e.section, e.key)->value, e.value == 0 ? 1 : e.value - 1);
    }
    ASSERT_NE(Options::directory, nullptr);
    EXPECT_STREQ(Options::directory, "/srv/data/");
}

TEST_F(OptionsTest, SetterWritesBackAtOnce) {
    set_config_file(path_.c_str());
    Options::SetFow(0);
    Options::SetWeatherSounds(0);
    Options::SetMusicVolume(100);
    EXPECT_EQ(Options::fow, 0);
    EXPECT_EQ(OnDisk("tech_options", "fow"), 0);
    EXPECT_EQ(OnDisk("sound", "weather_sounds"), 0);
    EXPECT_EQ(OnDisk("sound", "battle_sounds"), -12345);  // untouched keys stay out
    EXPECT_EQ(OnDisk("sound", "music_volume"), 100);
}

TEST_F(OptionsTest, RoundTripThroughTheFile) {
    set_config_file(path_.c_str());
    Options::SetPace(2);
    Options::SetFriendlyAttack(2);
    Options::SetPaletteCacheSize(3);
    Options::SetDirectory("/data/dir/");
    Options::ResetToDefaults();
    set_config_file(path_.c_str());
    Options::ReadConfig();
    EXPECT_EQ(Options::pace, 2);
    EXPECT_EQ(Options::friendly_attack, 2);
    EXPECT_EQ(Options::palette_cache_size, 3);
    ASSERT_NE(Options::directory, nullptr);
    EXPECT_STREQ(Options::directory, "/data/dir/");
}

TEST_F(OptionsTest, DirectoryKeepsItsOwnCopy) {
    set_config_file(path_.c_str());
    std::string caller = "/first/";
    Options::SetDirectory(caller.c_str());
    caller = "/changed/";
    Options::SetDirectory("/second/");  // the library frees its earlier copy here
    EXPECT_STREQ(Options::directory, "/second/");
    Options::SetDirectory(nullptr);
    EXPECT_EQ(Options::directory, nullptr);
}

TEST_F(OptionsTest, CurrentTipIsNeverWrittenBack) {
    Write("[tech_options]\ncurrent_tip = 7\n");
    Options::ReadConfig();
    EXPECT_EQ(Options::current_tip, 7);
    Options::current_tip = 8;
    Options::SetShowTipsAtStartup(0);
    Options::SetCurrentTip();
    EXPECT_EQ(OnDisk("tech_options", "current_tip"), 7);
    EXPECT_EQ(OnDisk("tech_options", "show_tips_at_startup"), 0);
}

TEST_F(OptionsTest, BadValuesKeepTheDefaultAndAreReported) {
    Write(
        "[tech_options]\n"
        "fow = banana\n"
        "color_depth = 99999999999\n"
        "scrolling_speed = 12abc\n"
        "wait_vsync = 5\n"
        "tooltip_delay = 0x10\n"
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
    EXPECT_EQ(Options::tooltip_delay, 16);
    EXPECT_EQ(Options::music_volume, 255);
    EXPECT_EQ(Options::sound_volume, 128);
    for (const char* key : {"fow", "color_depth", "scrolling_speed", "wait_vsync", "music_volume"})
        EXPECT_NE(err.find(key), std::string::npos) << key << " not reported in: " << err;
    EXPECT_EQ(err.find("sound_volume"), std::string::npos);
}

TEST_F(OptionsTest, UnreadableFileGivesDefaults) {
    Write(std::string("\x00\xff\xfe[[[\n=\n==\n[tech_options\nfow\n", 28));
    Options::ReadConfig();
    EXPECT_EQ(Options::fow, 1);
    EXPECT_EQ(Options::palette_cache_size, 8);
}

}  // namespace
