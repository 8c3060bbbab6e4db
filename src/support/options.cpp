/*
 * Holds the program-wide option variables and a table that gives each integer option its section,
 * key, default and accepted values; reading, resetting and storing all walk that table.
 * UseConfigFile checks the file's bytes before they reach the library's in-memory configuration,
 * and ReadConfig then copies each accepted value from that configuration into its variable. Every
 * setter goes through WriteKey, which sets the key in the library and, when a file is selected,
 * rewrites the whole file from config_text, the file's text with each change of this run applied.
 * The first failed write is kept until TakeWriteFailure collects it.
 */
#include "support/options.h"

#include <allegro.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/configtext.h"
#include "support/replacefile.h"
#include "support/slicer.h"
#include "support/textcheck.h"
#include "support/wholefile.h"

namespace Options {

// Each initial value equals the default_value of its table entry; ResetToDefaults restores from
// the table, so the two must be changed together.
int32_t fow = 1;
int32_t color_depth = 0;
int32_t wait_vsync = 0;
int32_t gouraud = 1;
int32_t transparency = 1;
int32_t ground_selection = 1;
int32_t scrolling_speed = 4;
int32_t tooltip_delay = 20;
int32_t show_tips_at_startup = 1;
int32_t current_tip = 0;
int32_t save_memory = 0;
int32_t palette_cache_size = 8;
int32_t ground_fx = 1;
int32_t screen_updating_method = 0;
int32_t lighting = 1;
int32_t autotake_money_and_gems = 0;
int32_t autotake_weapons = 0;
int32_t autotake_armors_and_clothes = 0;
int32_t autotake_misc_items = 0;
int32_t pace = 1;
int32_t flickering_lightsources = 1;
int32_t friendly_attack = 0;
int32_t manage_lights_threshold = 0;
int32_t repair_items = 0;
int32_t food_stocks = 0;
int32_t eat_when_hungry = 0;
int32_t ammo_stocks = 0;
int32_t clever_party = 1;
// Points into directory_storage or is null, never into the library's own string.
const char* directory = nullptr;
int32_t music_enabled = 1;
int32_t sound_enabled = 1;
int32_t ambience_sounds = 1;
int32_t weather_sounds = 1;
int32_t battle_sounds = 1;
int32_t action_sounds = 1;
int32_t system_sounds = 1;
int32_t music_volume = 255;
int32_t sound_volume = 255;
int32_t sb_dma = 0;

namespace {

// Shared by the table and WriteKey, so keys are read from and written to the same sections.
constexpr char kTech[] = "tech_options";
constexpr char kGame[] = "game_options";
constexpr char kSound[] = "sound";

// The depths the technical options dialog offers; 0 lets start-up choose.
// Any other depth fails every mode and ends in the safe-mode question.
constexpr int32_t kColourDepths[] = {0, 15, 16, 24, 32};

// Ranges reject what no reader of the option could use; they are wide where
// the file may legitimately hold larger numbers.
const IntOption kIntOptions[] = {
    {kTech, "fow", &fow, 1, 0, 1},
    {kTech, "color_depth", &color_depth, 0, 0, 32, kColourDepths, 5},
    {kTech, "wait_vsync", &wait_vsync, 0, 0, 1},
    {kTech, "gouraud", &gouraud, 1, 0, 1},
    {kTech, "transparency", &transparency, 1, 0, 1},
    {kTech, "ground_selection", &ground_selection, 1, 0, 1},
    {kTech, "scrolling_speed", &scrolling_speed, 4, 1, 64},
    {kTech, "tooltip_delay", &tooltip_delay, 20, 0, 100000},
    {kTech, "show_tips_at_startup", &show_tips_at_startup, 1, 0, 1},
    {kTech, "current_tip", &current_tip, 0, 0, INT32_MAX},
    {kTech, "save_memory", &save_memory, 0, INT32_MIN, INT32_MAX},
    {kTech, "palette_cache_size", &palette_cache_size, 8, INT32_MIN, 4096},
    {kTech, "ground_fx", &ground_fx, 1, 0, 1},
    {kTech, "screen_updating_method", &screen_updating_method, 0, 0, 1},
    {kTech, "lighting", &lighting, 1, 0, 1},
    {kGame, "autotake_money_and_gems", &autotake_money_and_gems, 0, 0, 1},
    {kGame, "autotake_weapons", &autotake_weapons, 0, 0, 1},
    {kGame, "autotake_armors_and_clothes", &autotake_armors_and_clothes, 0, 0, 1},
    {kGame, "autotake_misc_items", &autotake_misc_items, 0, 0, 1},
    {kGame, "pace", &pace, 1, 0, 2},
    {kGame, "flickering_lightsources", &flickering_lightsources, 1, 0, 1},
    {kGame, "friendly_attack", &friendly_attack, 0, 0, 2},
    {kGame, "manage_lights_threshold", &manage_lights_threshold, 0, INT32_MIN, INT32_MAX},
    {kGame, "repair_items", &repair_items, 0, INT32_MIN, INT32_MAX},
    {kGame, "food_stocks", &food_stocks, 0, INT32_MIN, INT32_MAX},
    {kGame, "eat_when_hungry", &eat_when_hungry, 0, INT32_MIN, INT32_MAX},
    {kGame, "ammo_stocks", &ammo_stocks, 0, INT32_MIN, INT32_MAX},
    {kGame, "clever_party", &clever_party, 1, 0, 1},
    {kSound, "music_enabled", &music_enabled, 1, 0, 1},
    {kSound, "sound_enabled", &sound_enabled, 1, 0, 1},
    {kSound, "ambience_sounds", &ambience_sounds, 1, 0, 1},
    {kSound, "weather_sounds", &weather_sounds, 1, 0, 1},
    {kSound, "battle_sounds", &battle_sounds, 1, 0, 1},
    {kSound, "action_sounds", &action_sounds, 1, 0, 1},
    {kSound, "system_sounds", &system_sounds, 1, 0, 1},
    {kSound, "music_volume", &music_volume, 255, 0, 255},
    {kSound, "sound_volume", &sound_volume, 255, 0, 255},
    {kSound, "sb_dma", &sb_dma, 0, INT32_MIN, INT32_MAX},
};

// The directory lives in [game_options] but has no table entry because its value is text;
// ReadConfig and SetDirectory handle it on their own.
constexpr char kDirectoryKey[] = "directory";

// Our own copy: the library frees its string when the key is set again.
std::string directory_storage;

// The file the setters write, empty when they write none, and its text with
// every change of this run. The library holds the same settings
// in memory (set_config_data) and never writes the file itself: its writer
// says nothing of a full disk and truncates the file before it writes.
std::string config_path;
// Starts as the file's bytes in UseConfigFile and is also the buffer handed to set_config_data;
// SetConfigLine edits one key of it per change.
std::string config_text;
// The first write that failed since the last TakeWriteFailure.
std::string write_failure;

// A rejected value is shown with at most this many bytes.
constexpr size_t kEchoLimit = 40;

// A value as a message shows it: cut between characters after kEchoLimit
// bytes, control characters escaped.
std::string Echo(const char* text) {
    // A 50-byte ASCII value keeps its first 40 bytes and gains "... (50 bytes)"; a tab inside
    // shows as \x09.
    const size_t length = std::strlen(text);
    // If byte 40 is a UTF-8 continuation byte (10xxxxxx), the cut steps back to the lead byte so
    // no character is split.
    size_t cut = std::min(length, kEchoLimit);
    while (cut > 0 && cut < length && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    std::string shown;
    for (size_t i = 0; i < cut; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        shown += c < 0x20 || c == 0x7F ? FormatString("\\x%02X", c) : std::string(1, static_cast<char>(c));
    }
    if (cut < length) shown += FormatString("... (%zu bytes)", length);
    return shown;
}

// For example color_depth gives "one of 0, 15, 16, 24, 32" and scrolling_speed gives "a whole
// number from 1 to 64".
std::string Expected(const IntOption& option) {
    if (option.choice_count == 0) return FormatString("a whole number from %d to %d", option.min, option.max);
    std::string list = "one of";
    for (int i = 0; i < option.choice_count; ++i) list += FormatString(i ? ", %d" : " %d", option.choices[i]);
    return list;
}

// A missing key returns at once and keeps the variable's current value, whether default or set
// earlier.
void ReadIntOption(const IntOption& option) {
    const char* text = get_config_string(option.section, option.key, nullptr);
    if (!text) return;
    int32_t value = 0;
    // For example scrolling_speed = "0x10" fails the parse and prints that a whole number from 1
    // to 64 was expected, keeping 4; the variable is left untouched.
    if (!ParseWholeNumber(text, &value) || !Accepts(option, value)) {
        std::fprintf(stderr, "tamrel2.cfg: [%s] %s = \"%s\" is not valid (expected %s); keeping %d\n",
                     option.section, option.key, Echo(text).c_str(), Expected(option).c_str(), *option.value);
        return;
    }
    *option.value = value;
}

// Why the file's bytes must not go to the library's parser; empty when
// they may.
std::string ConfigProblem(const char* path, std::vector<uint8_t>* bytes) {
    // A missing file is no problem: UseConfigFile then selects it with empty text and the first
    // setter writes it.
    const WholeFile read = ReadWholeFile(path, bytes, kConfigFileLimit);
    if (read == WholeFile::kMissing) return "";
    if (read == WholeFile::kTooLarge) return FormatString("larger than %zu bytes", kConfigFileLimit);
    if (read != WholeFile::kRead) return WholeFileProblem(read);
    // The message names the offset where the text prefix ends, so one bad byte anywhere rejects
    // the whole file.
    const size_t text = TextPrefixLength(bytes->data(), bytes->size());
    if (text < bytes->size()) return FormatString("not a text file (byte %zu is not UTF-8 text)", text);
    return "";
}

// A missing key leaves directory as it was; a present one is copied so the pointer outlives the
// library's string.
void ReadDirectory() {
    const char* text = get_config_string(kGame, kDirectoryKey, nullptr);
    if (!text) return;
    directory_storage = text;
    directory = directory_storage.c_str();
}

// The key set in memory and written at once to the file, whole.
void WriteKey(const char* section, const char* key, const char* value) {
    // The library is updated even when no file is selected, so later get_config_string calls see
    // the new value.
    set_config_string(section, key, value);
    if (config_path.empty()) return;
    // The text keeps every change, so that the next write that succeeds
    // holds those whose own write failed.
    config_text = SetConfigLine(config_text, section, key, value);
    // Only the first failure is kept until TakeWriteFailure; a later failed write is dropped, but
    // its change stays in config_text for the next write that succeeds.
    std::string problem;
    if (!ReplaceFile(config_path.c_str(), config_text, &problem) && write_failure.empty())
        write_failure = config_path + ": " + problem;
}

// Finds the table entry by the variable's address among the 38 entries; a variable without one is
// set but written nowhere. The value is not checked with Accepts here.
void Store(int32_t& variable, int32_t value) {
    variable = value;
    for (const IntOption& option : kIntOptions) {
        if (option.value == &variable) {
            WriteKey(option.section, option.key, std::to_string(value).c_str());
            return;
        }
    }
}

}  // namespace

// Decimal only: "016" is sixteen, and "0x10" is no number.
bool ParseWholeNumber(const char* text, int32_t* out) {
    // Cleared first so an ERANGE left by an earlier call cannot reject this text.
    errno = 0;
    char* end = nullptr;
    // Base 10 keeps a leading zero decimal; strtoll also skips leading whitespace.
    const long long value = std::strtoll(text, &end, 10);
    // end == text means no digits at all, as for "" or "abc"; ERANGE means beyond long long.
    if (end == text || errno == ERANGE) return false;
    while (*end == ' ' || *end == '\t') ++end;
    // Only blanks and tabs may follow, so "12abc" stops at 'a' and fails; "3000000000" parses but
    // exceeds INT32_MAX and fails.
    if (*end != '\0' || value < INT32_MIN || value > INT32_MAX) return false;
    *out = static_cast<int32_t>(value);
    return true;
}

// Compares addresses, so only a pointer to one of the option variables themselves finds an entry.
const IntOption* FindIntOption(const int32_t* value) {
    for (const IntOption& option : kIntOptions)
        if (option.value == value) return &option;
    return nullptr;
}

// Both tests apply: color_depth 8 lies within 0 to 32 but is not among the choices, so it is
// refused.
bool Accepts(const IntOption& option, int32_t value) {
    if (value < option.min || value > option.max) return false;
    if (option.choice_count == 0) return true;
    const int32_t* end = option.choices + option.choice_count;
    return std::find(option.choices, end, value) != end;
}

bool UseConfigFile(const char* path) {
    std::vector<uint8_t> bytes;
    const std::string problem = ConfigProblem(path, &bytes);
    // Cleared on both paths so a failure from a previously selected file is not reported for this
    // one.
    write_failure.clear();
    if (problem.empty()) {
        // Path and text are set only when the bytes passed ConfigProblem, so a rejected file is
        // never rewritten.
        config_path = path;
        config_text.assign(bytes.begin(), bytes.end());
        set_config_data(config_text.data(), static_cast<int>(config_text.size()));
        return true;
    }
    std::fprintf(stderr, "%s: %s; using the default options, and changes to them will not be saved\n", path,
                 problem.c_str());
    // The path is cleared, so no setter touches the file this run.
    UseNoConfigFile();
    return false;
}

// A configuration without a file: setters write to memory only.
void UseNoConfigFile() {
    // Clearing config_path makes WriteKey stop after setting the library's key.
    config_path.clear();
    config_text.clear();
    set_config_data("", 0);
}

const IntOption* IntOptions(int* count) {
    *count = static_cast<int>(sizeof kIntOptions / sizeof kIntOptions[0]);
    return kIntOptions;
}

// Order follows the table; stderr reports appear in that order.
void ReadConfig() {
    for (const IntOption& option : kIntOptions) {
        ReadIntOption(option);
        // The directory is read right after clever_party, the last [game_options] entry; removing
        // that entry from the table would leave the directory unread.
        if (option.value == &clever_party) ReadDirectory();
    }
}

// Touches only the variables and the directory copy; the library's settings and the file keep
// their values.
void ResetToDefaults() {
    for (const IntOption& option : kIntOptions) *option.value = option.default_value;
    directory_storage.clear();
    directory = nullptr;
}

void SetFow(int32_t value) { Store(fow, value); }
void SetColorDepth(int32_t value) { Store(color_depth, value); }
void SetWaitVsync(int32_t value) { Store(wait_vsync, value); }
void SetGouraud(int32_t value) { Store(gouraud, value); }
void SetTransparency(int32_t value) { Store(transparency, value); }
void SetGroundSelection(int32_t value) { Store(ground_selection, value); }
void SetScrollingSpeed(int32_t value) { Store(scrolling_speed, value); }
void SetTooltipDelay(int32_t value) { Store(tooltip_delay, value); }
void SetShowTipsAtStartup(int32_t value) { Store(show_tips_at_startup, value); }
// Does nothing, so current_tip keeps what ReadConfig read.
void SetCurrentTip() {}
void SetSaveMemory(int32_t value) { Store(save_memory, value); }
void SetPaletteCacheSize(int32_t value) { Store(palette_cache_size, value); }
void SetGroundFx(int32_t value) { Store(ground_fx, value); }
void SetScreenUpdatingMethod(int32_t value) { Store(screen_updating_method, value); }
void SetLighting(int32_t value) { Store(lighting, value); }
void SetAutotakeMoneyAndGems(int32_t value) { Store(autotake_money_and_gems, value); }
void SetAutotakeWeapons(int32_t value) { Store(autotake_weapons, value); }
void SetAutotakeArmorsAndClothes(int32_t value) { Store(autotake_armors_and_clothes, value); }
void SetAutotakeMiscItems(int32_t value) { Store(autotake_misc_items, value); }
void SetPace(int32_t value) { Store(pace, value); }
void SetFlickeringLightsources(int32_t value) { Store(flickering_lightsources, value); }
void SetFriendlyAttack(int32_t value) { Store(friendly_attack, value); }
void SetManageLightsThreshold(int32_t value) { Store(manage_lights_threshold, value); }
void SetRepairItems(int32_t value) { Store(repair_items, value); }
void SetFoodStocks(int32_t value) { Store(food_stocks, value); }
void SetEatWhenHungry(int32_t value) { Store(eat_when_hungry, value); }
void SetAmmoStocks(int32_t value) { Store(ammo_stocks, value); }
void SetCleverParty(int32_t value) { Store(clever_party, value); }
void SetMusicEnabled(int32_t value) { Store(music_enabled, value); }
void SetSoundEnabled(int32_t value) { Store(sound_enabled, value); }
void SetAmbienceSounds(int32_t value) { Store(ambience_sounds, value); }
void SetWeatherSounds(int32_t value) { Store(weather_sounds, value); }
void SetBattleSounds(int32_t value) { Store(battle_sounds, value); }
void SetActionSounds(int32_t value) { Store(action_sounds, value); }
void SetSystemSounds(int32_t value) { Store(system_sounds, value); }
void SetMusicVolume(int32_t value) { Store(music_volume, value); }
void SetSoundVolume(int32_t value) { Store(sound_volume, value); }
void SetSbDma(int32_t value) { Store(sb_dma, value); }

// Updates the program's copy before WriteKey, so directory is valid even if the file write fails.
void SetDirectory(const char* value) {
    if (value) {
        directory_storage = value;
        directory = directory_storage.c_str();
    } else {
        directory_storage.clear();
        directory = nullptr;
    }
    WriteKey(kGame, kDirectoryKey, value);
}

// Taking the failure clears it, so each failure is reported once.
bool TakeWriteFailure(std::string* failure) {
    if (write_failure.empty()) return false;
    *failure = write_failure;
    write_failure.clear();
    return true;
}

}  // namespace Options
