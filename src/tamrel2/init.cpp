#include "tamrel2/init.h"

#include <allegro.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

#include "world/calendar.h"
#include "map/celldraw.h"
#include "game/cellworld.h"
#include "host/host.h"
#include "game/game.h"
#include "world/dbrecord.h"
#include "world/indexed.h"
#include "world/isosprit.h"
#include "map/lightsrc.h"
#include "api/luaexts.h"
#include "script/luastate.h"
#include "maf/pixels.h"
#include "maf/sprite.h"
#include "chars/charrec.h"
#include "chars/party.h"
#include "game/misslrec.h"
#include "items/objrec.h"
#include "items/spellrec.h"
#include "map/dmi.h"
#include "world/playrmsg.h"
#include "sound/sndmngr.h"
#include "sound/sndvoice.h"
#include "world/sprmngr.h"
#include "support/dfload.h"
#include "support/dirtyrct.h"
#include "support/endsignal.h"
#include "support/display.h"
#include "support/filemngr.h"
#include "support/gametimer.h"
#include "support/inputlatch.h"
#include "support/options.h"
#include "support/pointer.h"
#include "support/random.h"
#include "support/slicer.h"
#include "support/volume.h"
#include "dialogs/basedlgs.h"
#include "t2dlgs/gamedlgs.h"
#include "t2dlgs/gamestart.h"
#include "t2wdgts/charslot.h"
#include "t2wdgts/cmds.h"
#include "t2wdgts/console.h"
#include "t2wdgts/itemgrid.h"
#include "t2wdgts/mapview.h"
#include "t2dlgs/maindlg.h"
#include "tamrel2/demostart.h"
#include "tamrel2/sysinfo.h"
#include "widgets/background.h"
#include "widgets/dialog.h"
#include "widgets/mousecur.h"
#include "widgets/skin.h"
#include "widgets/tooltip.h"
#include "widgets/widget.h"

namespace {

// The clock's, unless TAMREL_RANDOM_SEED names one: then a run can be
// repeated, the weather and every roll as before.
uint32_t StartingSeed() {
    if (const char* seed = std::getenv("TAMREL_RANDOM_SEED")) {
        char* end = nullptr;
        const unsigned long value = std::strtoul(seed, &end, 10);
        if (*seed && end && *end == '\0') return static_cast<uint32_t>(value);
    }
    return static_cast<uint32_t>(std::time(nullptr));
}

constexpr char kUnit[] = "src/init";
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr int kAutomaticDepths[] = {16, 15, 32, 24};

bool quiet_mode = false;
COLOR_MAP* translucency_table = nullptr;
RGB_MAP* rgb_table = nullptr;
int forced_depth = 0;
bool switched_out = false;
// Set when the player asked for the system report; shutdown then appends
// the statistics to it.
bool system_report = false;
LibraryVoices library_voices;
// Whether a sound card answered; games play on the library's voices only then.
bool sound_audible = false;

std::unique_ptr<CommandQueue> MakeCommands() { return std::make_unique<Commands>(); }

// The program's host, from start-up to shutdown. Not a static object with a
// destructor: a fatal exit while a game's screen is open must not end it
// under the screen's own scope.
HostScope* program_host = nullptr;
// The screen updater that graphics set-up makes, and the scope that names it
// in the host from then until shutdown, beneath the program's host.
Screen* screen_updater = nullptr;
HostScope* display_host = nullptr;
FONT* small_font = nullptr;

// Cursor 31 of the widget sprites, which start-up keeps loaded.
constexpr int32_t kArrowCursor = 31;

// The host over the display's, once the fonts, the skin and the permanent
// sprites are loaded.
Host ProgramHost() {
    Host host = TheHost();
    host.dialogs = &TheScreenDialogs();
    host.party = &Party::ThePartySelection();
    host.cell_world = &TheGameCellWorld();
    host.make_console = MakeConsole;
    host.make_command_queue = MakeCommands;
    host.make_in_game_screen = MakeScreenInTown;
    host.make_loaded_game_screen = MakeMainDialog;
    host.install_script_api = RegisterLuaExtensions;
    host.show_script_error = ShowScriptError;
    host.script_chunks = DemonstrationChunk;
    host.sound_voices = sound_audible ? &library_voices : nullptr;
    host.small_font = small_font;
    host.default_mouse_cursor = WidgetSprites().Get(kArrowCursor);
    host.make_tooltip = MakeTooltip;
    host.show_help = ShowHelp;
    return host;
}

void InstallLibrary() {
    errno = 0;
    set_uformat(U_UTF8);
    if (install_allegro(SYSTEM_AUTODETECT, &errno, atexit) != 0) {
        if (!std::getenv("DISPLAY"))
            std::fprintf(stderr,
                         "Error: no X display (DISPLAY is not set). tamrel2 needs X11; "
                         "without a screen, run it as: xvfb-run -a ./tamrel2\n");
        else
            std::fprintf(stderr, "Error: could not start the graphics library: %s\n", allegro_error);
        std::exit(1);
    }
}

void DropSetUserIdRights() {
    if (setuid(getuid()) != 0) Fatal("%s (%d): Unexpected error", kUnit, __LINE__);
}

void InstallInputAndTimer() {
    if (install_timer() != 0) {
        allegro_message("Could not initialize timer handler\n");
        std::exit(-1);
    }
    if (install_keyboard() != 0) {
        allegro_message("Could not initialize keyboard handler\n");
        std::exit(-1);
    }
    if (install_mouse() < 0) allegro_message("Could not initialize mouse\n");
    // The latch shows the dialogs the driver's position when nothing is
    // latched.
    FollowDriverPointer();
    InputLatch::Install();
}

// The sound drivers the library probes write their own complaints to
// standard error when there is no card; the player gets one line instead.
int InstallSoundSilently() {
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    const int nowhere = open("/dev/null", O_WRONLY);
    if (saved >= 0 && nowhere >= 0) dup2(nowhere, STDERR_FILENO);
    const int result = install_sound(DIGI_AUTODETECT, MIDI_NONE, nullptr);
    std::fflush(stderr);
    if (saved >= 0) dup2(saved, STDERR_FILENO);
    if (saved >= 0) close(saved);
    if (nowhere >= 0) close(nowhere);
    return result;
}

void InstallSound() {
    if (quiet_mode) return;
    if (InstallSoundSilently() != 0) Fatal("Could not initialize sound: %s\n", allegro_error);
    // Without a sound card the library settles on its silent driver; the
    // game then runs exactly as in quiet mode.
    sound_audible = IsAudibleDigitalDriver(digi_driver);
    if (!sound_audible) std::fprintf(stderr, "Sound is off: no sound card was found\n");
}

void StartSoundAndMusic() {
    SoundManager::Init();
    InitMusic();
    SetMusicVolume(Options::music_volume);
    if (Options::music_enabled) StartMusic();
}

// Entry n of an archive as the one object the caller keeps: the object's
// data is taken out of its wrapper, which is unloaded. A missing archive or
// entry, or a first object not of the type, is fatal, naming them.
void* TakeArchiveObject(const char* archive, int32_t n, int type, long min_size = 0) {
    DATAFILE* wrapper = LoadArchiveEntry(archive, n, type);
    if (wrapper[0].size < min_size) {
        UnloadDatafileObject(wrapper);
        ArchiveEntryFault(archive, n, "an object smaller than its kind");
    }
    void* data = wrapper[0].dat;
    wrapper[0].dat = nullptr;
    UnloadDatafileObject(wrapper);
    return data;
}

// The archives and record databases the game reads, each checked whole (its
// tables, and where its files end) before anything is loaded from them: a
// damaged file ends the program at start, named, rather than in the middle
// of a game when something in it is first needed.
constexpr const char* kArchives[] = {"font.tpk",    "widgets.tpk", "misc.tpk",     "chars.tpk", "floors.tpk",
                                     "fringes.tpk", "objs.tpk",    "lscripts.tpk", "maps.tpk",  "sfx.tpk"};
template <class Record, bool (*kParse)(const uint8_t*, size_t, Record*, size_t*)>
bool Fits(const uint8_t* bytes, size_t size) {
    Record record;
    return kParse(bytes, size, &record, nullptr);
}
bool MissileFits(const uint8_t* bytes, size_t size) {
    MissileRecord record;
    return ParseMissileRecord(bytes, size, &record);
}
bool FixtureFits(const uint8_t* bytes, size_t size) {
    DmiRecord record;
    return ParseDmiRecord(bytes, size, &record);
}

struct GameDatabase {
    DatabaseFiles files;
    RecordCheck checks[2];
};

constexpr char kFieldsFault[] = "its fields do not fit it";
constexpr char kDescriptionFault[] = "its description is not text";
constexpr RecordCheck kDescriptions{IsTextPieces, kDescriptionFault};
const GameDatabase kDatabases[] = {
    {{"chars.idx", {"chars.dat", "charsa.dat"}},
     {{Fits<CharacterRecord, ParseCharacterRecord>, kFieldsFault}, kDescriptions}},
    {{"objs.idx", {"objs.dat", "objsa.dat"}}, {{Fits<ObjectRecord, ParseObjectRecord>, kFieldsFault}, kDescriptions}},
    {{"spells.idx", {"spells.dat", "spellsa.dat"}},
     {{Fits<SpellRecord, ParseSpellRecord>, kFieldsFault}, kDescriptions}},
    {{"potions.idx", {"potions.dat", "potions.dat"}},
     {{Fits<PotionRecord, ParsePotionRecord>, kFieldsFault}, kDescriptions}},
    {{"misls.idx", {"misls.dat", nullptr}}, {{MissileFits, kFieldsFault}, {}}},
    {{"dmis.idx", {"dmis.dat", nullptr}}, {{FixtureFits, kFieldsFault}, {}}},
};

void CheckGameData() {
    for (const char* archive : kArchives) {
        const std::string problem = VolumeProblem(FileManager::FindFile(archive, 1, 0));
        if (!problem.empty()) Fatal("%s (%d): Error reading file: %s: %s", kUnit, __LINE__, archive, problem.c_str());
    }
    for (const GameDatabase& database : kDatabases) CheckDatabaseRecords(database.files, database.checks);
}

// Kept loaded for the whole run: misc sprite 2, figure 33 and the widget
// sprites of the mouse cursors, in this order.
constexpr int32_t kPermanentMiscSprite = 2;
constexpr int32_t kPermanentCharSprite = 33;
constexpr int32_t kPermanentWidgetSprites[] = {35, 34, 31, 25, 26, 36, 32, 27, 33};

// The box that says a report could not be written, and why.
void ShowReportFailure(const char* what, const std::string& problem) {
    std::fprintf(stderr, "%s: %s: %s\n", what, kSystemReportFile, problem.c_str());
    MessageBox("%s: %s: %s", what, kSystemReportFile, problem.c_str());
}

// Asked at every start, so that a report is written only when the player
// wants one.
void OfferSystemReport() {
    system_report = false;
    if (YesNo("Do you want system information to be written to sysinfo.txt ?") != kModalYes) return;
    system_report = true;
    std::string problem;
    if (WriteSystemReport(kSystemReportFile, &problem) == 0) return;
    ShowReportFailure("Failed writing system information", problem);
    system_report = false;
}

void ReferencePermanentSprites() {
    MiscSprites().AddRef(kPermanentMiscSprite);
    CharSprites().AddRef(kPermanentCharSprite);
    for (int32_t index : kPermanentWidgetSprites) WidgetSprites().AddRef(index);
}

void ReleasePermanentSprites() {
    MiscSprites().Release(kPermanentMiscSprite);
    CharSprites().Release(kPermanentCharSprite);
    for (int32_t index : kPermanentWidgetSprites) WidgetSprites().Release(index);
}

// The pointer that dialogs show shows now too, and tooltips wait as long
// as the options say.
void SetUpWidgets() {
    SetMouseCursor(GetDefaultMouseCursor());
    SetTooltipDelay(Options::tooltip_delay);
}

// Object n of the font archive, which must be there and hold a font.
FONT* LoadFont(int32_t n) { return static_cast<FONT*>(TakeArchiveObject("font.tpk", n, DAT_FONT)); }

// Object 2 of "font.tpk" is the default font, object 3 the small font.
void LoadFonts() {
    font = LoadFont(2);
    small_font = LoadFont(3);
}

// The card's four-character identifier without trailing blanks.
std::string CardName(int card) {
    if (card == GFX_AUTODETECT) return "Autodetect";
    char id[5] = {static_cast<char>(card >> 24), static_cast<char>(card >> 16),
                  static_cast<char>(card >> 8), static_cast<char>(card), '\0'};
    std::string name(id);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name.empty() ? "Autodetect" : name;
}

// Safe mode and the player's choice after every depth failed. Answers the
// card, size and depth to try next, or returns having kept the safe mode.
struct ModeChoice {
    int card, width, height, depth;
    bool keep_safe_mode;
};

ModeChoice FallBackToSafeMode(int card, int depth) {
    char error[81];
    std::snprintf(error, sizeof error, "%s", allegro_error);
    allegro_message("%s\nTrying to fall back to safe mode\n", error);
    set_color_depth(8);
    if (set_gfx_mode(GFX_SAFE, kScreenWidth, kScreenHeight, 0, 0) != 0) {
        allegro_message(
            "%s\nCould not set any graphics mode, bailing out...\n"
            "You may want to try the -c switch (see tamrel2 -h)",
            error);
        std::exit(1);
    }
    const std::string line1 = FormatString("Could not switch gfx hardware to %dx%dx%d(%s)", kScreenWidth,
                                           kScreenHeight, depth, CardName(card).c_str());
    const std::string line3 = FormatString("Continue using found safe supported mode %dx%dx%d ?",
                                           SCREEN_W, SCREEN_H, bitmap_color_depth(screen));
    switch (alert3(line1.c_str(), error, line3.c_str(), "Yeah", "Oh shit", "Alternate mode", 0, 0, 0)) {
        case 1:
            return {0, 0, 0, 0, true};
        case 2:
            std::exit(1);
        default:
            break;
    }
    ModeChoice choice{GFX_AUTODETECT, kScreenWidth, kScreenHeight, Options::color_depth, false};
    if (!gfx_mode_select_ex(&choice.card, &choice.width, &choice.height, &choice.depth)) std::exit(1);
    return choice;
}

// Object 1 of "misc.tpk" is the palette of an 8-bit screen.
void SetPaletteForEightBits() {
    auto* palette = static_cast<RGB*>(TakeArchiveObject("misc.tpk", 1, DAT_PALETTE, sizeof(PALETTE)));
    set_palette(palette);
    rgb_table = new RGB_MAP;
    create_rgb_table(rgb_table, palette, nullptr);
    rgb_map = rgb_table;
    translucency_table = new COLOR_MAP;
    create_trans_table(translucency_table, palette, 128, 128, 128, nullptr);
    color_map = translucency_table;
    std::free(palette);
}

void CreateScreenBuffer() {
    if (Options::screen_updating_method == 1) {
        if (alert("Could not initialize page flipping", "Fall back to double buffering ?", "", "Yes",
                  "Exit", 0, 0) != 1)
            std::exit(1);
        Options::SetScreenUpdatingMethod(0);
    }
    if (Options::screen_updating_method == 0) {
        screen_updater = new DirtyRectScreen(kScreenWidth, kScreenHeight);
        display_host = new HostScope(HostWith(&Host::screen_updater, screen_updater));
    }
    if (!GetScreenUpdater() || !GetScreenUpdater()->IsValid()) Fatal("%s (%d): Unexpected error", kUnit, __LINE__);
}

void PrepareBackBuffer() {
    clear_to_color(GetBackBuffer(), makecol(80, 80, 80));
    gui_set_screen(GetBackBuffer());
    SetDialogVsync(Options::wait_vsync != 0);
    set_trans_blender(0, 0, 0, 0);
    InitAlphaBlenders();
    // Sprites are drawn into the back buffer, which after an 8-bit fall-back
    // has the depth chosen for memory bitmaps, not the screen's.
    InitSprites(bitmap_color_depth(GetBackBuffer()));
    SetPaletteCacheSize(Options::palette_cache_size);
    InitDirtyRects();
}

}  // namespace

void SetQuietMode(bool quiet) { quiet_mode = quiet; }
void SetForcedColourDepth(int depth) { forced_depth = depth; }

std::string GetVersionBanner() {
    return FormatString("Tamrel II demo 1 (built %s %s)\nA demonstration of the Tamrel II engine.\n",
                        __DATE__, __TIME__);
}

void PrintVersionBanner() { allegro_message("%s", GetVersionBanner().c_str()); }

int SearchColourDepth(int option_depth, int forced, const std::function<bool(int depth)>& try_depth) {
    for (int depth_automatic : kAutomaticDepths) {
        int depth = option_depth ? option_depth : depth_automatic;
        if (forced) depth = forced;
        if (depth == 8) Fatal("8 bit modes supported only as fallback modes");
        if (try_depth(depth)) return depth;
        if (option_depth) break;
    }
    return 0;
}

void SetupGraphicsMode() {
    set_color_conversion(COLORCONV_TOTAL);
    int card = GFX_AUTODETECT;
    int width = kScreenWidth, height = kScreenHeight;
    int depth = SearchColourDepth(Options::color_depth, forced_depth, [&](int candidate) {
        set_color_depth(candidate);
        return set_gfx_mode(card, width, height, 0, 0) == 0;
    });
    while (depth == 0) {
        const int wanted = forced_depth ? forced_depth : (Options::color_depth ? Options::color_depth : 24);
        const ModeChoice choice = FallBackToSafeMode(card, wanted);
        if (choice.keep_safe_mode) break;
        card = choice.card;
        width = choice.width;
        height = choice.height;
        set_color_depth(choice.depth);
        if (set_gfx_mode(card, width, height, 0, 0) == 0) depth = choice.depth;
    }
    if (bitmap_color_depth(screen) == 8) {
        SetPaletteForEightBits();
        set_color_depth(Options::color_depth ? Options::color_depth : 16);
    }
    CreateScreenBuffer();
    PrepareBackBuffer();
    DrawWidgetBackground(0, 0, GetBackBuffer()->w, GetBackBuffer()->h);
    // The X11 drivers refuse the pausing mode and keep running in the
    // background; the callbacks still stop the game clock meanwhile.
    set_display_switch_mode(SWITCH_PAUSE);
    set_display_switch_callback(SWITCH_IN, OnDisplaySwitchIn);
    set_display_switch_callback(SWITCH_OUT, OnDisplaySwitchOut);
}

void OnDisplaySwitchOut() {
    if (switched_out) return;
    switched_out = true;
    GameTimer::Suspend();
}

void OnDisplaySwitchIn() {
    if (!switched_out) return;
    switched_out = false;
    GameTimer::Resume();
}

void LoadProgramResources() {
    StartSoundAndMusic();
    LoadFonts();
    Calendar::BuildSkyColourTable();
    ReferencePermanentSprites();
    LoadSkin("widgets.tpk");
    program_host = new HostScope(ProgramHost());
    RandomSource::Seed(StartingSeed());
    InitTileColours();
    InitLightTables();
    MapView::InitGraphics();
    CharSlot::LoadImages();
    GameTimer::Install();
    gui_mouse_focus = 0;
    SetUpWidgets();
}

void ReleaseProgramResources() {
    // The game's screen gives the pointer back as it closes: the game goes
    // before the pointer is cleared.
    EndCurrentGame();
    show_mouse(nullptr);
    SetMouseCursor(nullptr);
    delete program_host;
    program_host = nullptr;
    ShutdownMusic();
    UnloadSkin();
    SoundManager::Shutdown();
    MapView::ShutdownGraphics();
    CharSlot::FreeImages();
    FreeLightTables();
    ReleasePermanentSprites();
    UnloadAllDatafileObjects();
    ClearAllSpriteManagers();
    FreePaletteCache();
}

void InitProgram() {
    InstallLibrary();
    // Over the library's own handlers, which it installs as it starts.
    CatchEndingSignals();
    DropSetUserIdRights();
    Options::UseConfigFile("tamrel2.cfg");
    set_window_title("Tamrel II");
    Options::ReadConfig();
    FileManager::Init(Options::directory);
    check_cpu();
    InstallInputAndTimer();
    freeze_mouse_flag = TRUE;
    SetupGraphicsMode();
    InstallSound();
    CheckGameData();
    LoadProgramResources();
    std::atexit(GameTimer::Stop);
    // The screen updater draws the pointer into every frame it copies; the
    // library's own pointer, drawn on the display between frames, would be
    // wiped by each copy of the map and leave its old picture behind where
    // nothing is copied.
    show_mouse(nullptr);
    freeze_mouse_flag = FALSE;
    position_mouse(SCREEN_W / 2, SCREEN_H / 2);
    OfferSystemReport();
}

void ShutdownGame() {
    GameTimer::Suspend();
    std::string problem;
    if (system_report && AppendStatistics(kSystemReportFile, &problem) != 0)
        ShowReportFailure("Failed writing statistics", problem);
    ReleaseProgramResources();
    ShutdownDirtyRects();
    FileManager::Shutdown();
    delete rgb_table;
    rgb_table = nullptr;
    delete translucency_table;
    translucency_table = nullptr;
    delete display_host;
    display_host = nullptr;
    delete screen_updater;
    screen_updater = nullptr;
    set_gfx_mode(GFX_TEXT, 80, 25, 0, 0);
    allegro_exit();
    std::exit(0);
}
