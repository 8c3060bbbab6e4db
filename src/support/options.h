// The user settings kept in "tamrel2.cfg".
//
// Every option is a program-wide variable holding its built-in default until
// Options::ReadConfig runs. Each setter stores the new value and writes it to
// the configuration file at once, so the file always holds the last change.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Options {

// [tech_options]
extern int32_t fow;
extern int32_t color_depth;
extern int32_t wait_vsync;
extern int32_t gouraud;
extern int32_t transparency;
extern int32_t ground_selection;
extern int32_t scrolling_speed;
extern int32_t tooltip_delay;
extern int32_t show_tips_at_startup;
extern int32_t current_tip;
extern int32_t save_memory;
extern int32_t palette_cache_size;
extern int32_t ground_fx;
extern int32_t screen_updating_method;
extern int32_t lighting;
// [game_options]
extern int32_t autotake_money_and_gems;
extern int32_t autotake_weapons;
extern int32_t autotake_armors_and_clothes;
extern int32_t autotake_misc_items;
extern int32_t pace;
extern int32_t flickering_lightsources;
extern int32_t friendly_attack;
extern int32_t manage_lights_threshold;
extern int32_t repair_items;
extern int32_t food_stocks;
extern int32_t eat_when_hungry;
extern int32_t ammo_stocks;
extern int32_t clever_party;
extern const char* directory;  // data directory; nullptr when not set
// [sound]
extern int32_t music_enabled;
extern int32_t sound_enabled;
extern int32_t ambience_sounds;
extern int32_t weather_sounds;
extern int32_t battle_sounds;
extern int32_t action_sounds;
extern int32_t system_sounds;
extern int32_t music_volume;
extern int32_t sound_volume;
extern int32_t sb_dma;

// The largest configuration file used; a real one holds a few hundred bytes.
constexpr size_t kConfigFileLimit = size_t{1} << 20;

// Selects `path` as the configuration file when it is missing (the first
// setter creates it) or holds text: well-formed UTF-8 without NUL bytes, at
// most kConfigFileLimit bytes. Its text goes to the library's settings
// (set_config_data), and the setters write the file themselves, whole. The library's parser
// loops forever on some byte sequences that are not UTF-8, so anything else
// (binary data, Latin-1 bytes, a directory) never reaches it: the problem is
// reported on standard error and an empty configuration held in memory is
// selected instead. The options then keep their defaults, and the file is
// left exactly as it is for the whole run: setters change the values for
// this run only, since a file the program cannot read must not be replaced
// by one holding just the keys set since. Answers whether the file is used.
bool UseConfigFile(const char* path);

// No configuration file from now on: the library's settings are emptied and
// the setters write no file (tests end with it).
void UseNoConfigFile();

// Reads every key from the current configuration file. A missing key keeps
// the variable's current value; a value that is not a decimal whole number
// or that the option does not accept is reported on standard error
// (shortened) and ignored.
void ReadConfig();

// Puts every variable back to its built-in default (used by tests and by a
// program that reads a second configuration).
void ResetToDefaults();

// Whether a setter could not write the configuration file since the last
// call (a full disk, a folder that refuses writes), with the first failure
// ("tamrel2.cfg: No space left on device") in `failure`. The file then
// holds what it held before that setter; the setting still holds for this
// run, and the next write that succeeds writes every setting since.
bool TakeWriteFailure(std::string* failure);

void SetFow(int32_t value);
void SetColorDepth(int32_t value);
void SetWaitVsync(int32_t value);
void SetGouraud(int32_t value);
void SetTransparency(int32_t value);
void SetGroundSelection(int32_t value);
void SetScrollingSpeed(int32_t value);
void SetTooltipDelay(int32_t value);
void SetShowTipsAtStartup(int32_t value);
void SetCurrentTip();  // current_tip is never written back
void SetSaveMemory(int32_t value);
void SetPaletteCacheSize(int32_t value);
void SetGroundFx(int32_t value);
void SetScreenUpdatingMethod(int32_t value);
void SetLighting(int32_t value);
void SetAutotakeMoneyAndGems(int32_t value);
void SetAutotakeWeapons(int32_t value);
void SetAutotakeArmorsAndClothes(int32_t value);
void SetAutotakeMiscItems(int32_t value);
void SetPace(int32_t value);
void SetFlickeringLightsources(int32_t value);
void SetFriendlyAttack(int32_t value);
void SetManageLightsThreshold(int32_t value);
void SetRepairItems(int32_t value);
void SetFoodStocks(int32_t value);
void SetEatWhenHungry(int32_t value);
void SetAmmoStocks(int32_t value);
void SetCleverParty(int32_t value);
void SetDirectory(const char* value);
void SetMusicEnabled(int32_t value);
void SetSoundEnabled(int32_t value);
void SetAmbienceSounds(int32_t value);
void SetWeatherSounds(int32_t value);
void SetBattleSounds(int32_t value);
void SetActionSounds(int32_t value);
void SetSystemSounds(int32_t value);
void SetMusicVolume(int32_t value);
void SetSoundVolume(int32_t value);
void SetSbDma(int32_t value);

// One integer option as the configuration file knows it: the values from
// min to max, or only the listed choices when there are any.
struct IntOption {
    const char* section;
    const char* key;
    int32_t* value;
    int32_t default_value;
    int32_t min;
    int32_t max;
    const int32_t* choices = nullptr;
    int choice_count = 0;
};

// Whether the option takes the value.
bool Accepts(const IntOption& option, int32_t value);

// The option whose variable this is, or null.
const IntOption* FindIntOption(const int32_t* value);

// A decimal whole number that fits 32 bits, with blanks allowed after it:
// "016" is sixteen, while "0x10", "12abc" and "" are no number.
bool ParseWholeNumber(const char* text, int32_t* out);

// Every integer option, in reading order.
const IntOption* IntOptions(int* count);

}  // namespace Options
