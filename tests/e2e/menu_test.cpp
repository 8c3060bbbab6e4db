// The main menu and the options dialogs of the real program, driven with
// keys and the mouse as a player would and checked on screenshots: starting,
// keeping, replacing and ending games, and the options that reach the
// configuration file. The start script of the test's data first prints a
// line, so that every new game shows on standard output.
//
// The screenshots stay in the sandbox (TAMREL_KEEP_SANDBOX=1 keeps it): the
// title menu, the game menu, the options menu and each options page.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "e2e/harness.h"
#include "e2e/openingscene.h"
#include "e2e/screenwait.h"
#include "e2e/startquestion.h"
#include "e2e/xserver_test.h"
#include "e2e/xwd.h"

namespace {

// What the driving function needs: it runs as a plain function.
const e2e::Sandbox* running_in = nullptr;
int origin_x = 0, origin_y = 0;
std::string missed;
std::string display_name;

constexpr char kStartLine[] = "start script";

// ---- Looking at the screen -----------------------------------------------------

// Button text, plain or focused.
bool IsInk(const e2e::Rgb& c) { return c.r >= 240 && c.g >= 240 && c.b >= 100 && c.b <= 200; }
// A frame's title.
bool IsTitle(const e2e::Rgb& c) { return c.r >= 240 && c.g >= 220 && c.g <= 240 && c.b <= 40; }
// The gold dots of a scroll bar's grip.
bool IsGrip(const e2e::Rgb& c) { return c.r == 255 && c.g >= 185 && c.b == 0; }

int Count(const e2e::XwdImage& shot, int x0, int y0, int x1, int y1, bool (*is)(const e2e::Rgb&)) {
    return shot.Count(origin_x + x0, origin_y + y0, x1 - x0, y1 - y0, is);
}

// The text on the main menu's button whose top is at y.
int ButtonInk(const e2e::XwdImage& shot, int top) { return Count(shot, 256, top + 6, 384, top + 18, IsInk); }
// The options menu's buttons are wider than the main menu's: their longest
// label reaches left of the main menu's.
bool OptionsMenuButtons(const e2e::XwdImage& shot) { return Count(shot, 248, 204, 272, 216, IsInk) > 10; }
bool TitleMenu(const e2e::XwdImage& shot) {
    return ButtonInk(shot, 142) > 20 && ButtonInk(shot, 310) > 20 && ButtonInk(shot, 166) == 0 &&
           !OptionsMenuButtons(shot);
}
bool GameMenu(const e2e::XwdImage& shot) { return ButtonInk(shot, 126) > 20 && ButtonInk(shot, 326) > 20; }
bool TitleAt(const e2e::XwdImage& shot, int x, int y) { return Count(shot, x, y, x + 80, y + 8, IsTitle) > 20; }
bool SoundDialog(const e2e::XwdImage& shot) { return TitleAt(shot, 146, 104); }
bool TechDialog(const e2e::XwdImage& shot) { return TitleAt(shot, 106, 89); }
// A message box of one line beside the menus: its text reaches left of
// them, and it has no title.
bool Question(const e2e::XwdImage& shot) {
    return Count(shot, 104, 230, 176, 250, IsInk) > 10 && !TechDialog(shot) && !SoundDialog(shot);
}
// The town under the noon sky, and no menu over it.
bool IsGrass(const e2e::Rgb& c) { return c.g > c.r && c.g > c.b && c.g > 70; }
bool Town(const e2e::XwdImage& shot) {
    // Where the view is scrolled to depends on where the party stands, so
    // the test is for plenty of lit grass anywhere in the map's frame.
    return Count(shot, 90, 30, 600, 320, IsGrass) > 20000 && ButtonInk(shot, 142) == 0 &&
           ButtonInk(shot, 126) == 0 && !Question(shot);
}
bool OptionsMenu(const e2e::XwdImage& shot) { return OptionsMenuButtons(shot) && !Question(shot); }
// Where a volume bar's grip is; -1 when the bar is not shown.
int GripX(const e2e::XwdImage& shot, int bar_y) {
    for (int x = 176; x < 464; ++x)
        for (int y = bar_y; y < bar_y + 11; ++y)
            if (IsGrip(shot.At(origin_x + x, origin_y + y))) return x;
    return -1;
}
constexpr int kMusicBarY = 195, kSoundBarY = 233;

// ---- Driving -------------------------------------------------------------------

// Screenshots until the picture shows what is awaited (kept as `name`.xwd);
// notes it as missed when it does not come.
bool WaitFor(const std::string& name, const e2e::PictureTest& shows, e2e::XwdImage* last = nullptr) {
    if (e2e::ScreenshotUntil(display_name, running_in->Path(name + ".xwd"), shows, 50, last)) return true;
    missed += " " + name;
    return false;
}

// Screenshots for a while, none of which may show it.
bool NeverShows(const std::string& name, const e2e::PictureTest& shows) {
    if (!e2e::ScreenshotUntil(display_name, running_in->Path(name + ".xwd"), shows, 8)) return true;
    missed += " " + name;
    return false;
}

void Keys(const char* keys) { e2e::SendKeys(display_name, keys); }

// The keys once, and what they lead to.
bool KeysUntil(const char* keys, const std::string& name, const e2e::PictureTest& shows,
               e2e::XwdImage* last = nullptr) {
    Keys(keys);
    if (e2e::ScreenshotUntil(display_name, running_in->Path(name + ".xwd"), shows, 45, last)) return true;
    missed += " " + name;
    return false;
}
void ClickAt(int x, int y) { e2e::Click(display_name, origin_x + x, origin_y + y); }

int GamesStarted() {
    const std::string out = running_in->ReadFile(".stdout");
    int n = 0;
    for (size_t at = out.find(kStartLine); at != std::string::npos; at = out.find(kStartLine, at + 1)) ++n;
    return n;
}

bool Begin(const std::string& display) {
    display_name = display;
    missed.clear();
    if (!e2e::AnswerReportQuestion(display, running_in->Path("report-question.xwd"), &origin_x, &origin_y,
                                   e2e::ReportAnswer::kNo, &missed))
        return false;
    return WaitFor("title-menu", TitleMenu);
}

// Leaves from the title menu: Escape, and Yes to the question.
void Leave() {
    KeysUntil("Escape", "exit-question", [](const e2e::XwdImage& shot) { return !TitleMenu(shot); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Keys("y");
}

// ---- Games ---------------------------------------------------------------------

int games_after_no = -1, games_after_escape = -1, games_after_yes = -1;

// A new game is the player's once its opening scene has played out.
bool WaitForTheOpeningScene(const std::string& name) {
    if (e2e::WaitForTheGreeting(display_name, origin_x, origin_y, running_in->Path(name + ".xwd"))) return true;
    missed += " " + name;
    return false;
}

void PlayThroughTheMenus(const std::string& display) {
    if (!Begin(display)) return;
    Keys("Return");  // New game has the focus
    if (!WaitFor("town", Town) || !WaitForTheOpeningScene("greeting")) return;
    if (!KeysUntil("Escape", "game-menu", GameMenu)) return;
    if (!KeysUntil("n", "new-game-question", Question)) return;
    KeysUntil("n", "town-kept", Town);
    games_after_no = GamesStarted();

    KeysUntil("Escape", "game-menu-again", GameMenu);
    Keys("Escape");  // back to the game
    WaitFor("town-resumed", Town);
    games_after_escape = GamesStarted();

    KeysUntil("Escape", "game-menu-for-new", GameMenu);
    KeysUntil("n", "new-game-question-again", Question);
    KeysUntil("y", "new-town", Town);
    WaitForTheOpeningScene("new-greeting");
    games_after_yes = GamesStarted();

    KeysUntil("Escape", "game-menu-to-end", GameMenu);
    KeysUntil("e", "end-game-question", Question);
    if (!KeysUntil("y", "title-menu-after-game", TitleMenu)) return;
    Leave();
}

// The demonstration data, with its start script saying when it runs.
void MakeData(const e2e::Sandbox& sandbox) {
    ASSERT_TRUE(sandbox.MakeDemonstrationData());
    const std::string scripts = std::string(TAMREL_SOURCE_DIR) + "/data/scripts";
    ASSERT_EQ(std::system(("mkdir -p '" + sandbox.Path("scripts") + "' && cp '" + scripts + "/chars.lua' '" +
                           scripts + "/objs.lua' '" + scripts + "/dmis.lua' '" + scripts + "/magic.lua' '" +
                           scripts + "/task.lua' '" + scripts + "/scenes.lua' '" + scripts + "/places.lua' '" +
                           sandbox.Path("scripts") + "'")
                              .c_str()),
              0);
    std::ifstream start(scripts + "/start.lua");
    std::stringstream start_text;
    start_text << start.rdbuf();
    ASSERT_FALSE(start_text.str().empty());
    sandbox.WriteFile("scripts/start.lua", std::string("print(\"") + kStartLine + "\")\n" + start_text.str());
    std::string manifest = "entry\nobject LUA scripts/start.lua\n";
    // The shared chunks the character classes and the town's map need.
    const std::map<int, std::string> shared = {{3, "task"}, {4, "scenes"}, {15, "places"}};
    for (int chunk = 1; chunk < 20; ++chunk) {
        manifest += "entry\n";
        if (shared.count(chunk)) manifest += "object LUA scripts/" + shared.at(chunk) + ".lua\n";
    }
    manifest += "entry\nobject LUA scripts/chars.lua\nentry\nobject LUA scripts/objs.lua\n"
                "entry\nobject LUA scripts/dmis.lua\nentry\nobject LUA scripts/magic.lua\n";
    sandbox.WriteFile("lscripts.manifest", manifest);
    const std::string tpk = std::string(TAMREL_BUILD_DIR) + "/tools/tpk build '" +
                            sandbox.Path("lscripts.manifest") + "' '" + sandbox.Path("lscripts.tpk") + "'";
    ASSERT_EQ(std::system(tpk.c_str()), 0) << tpk;
    sandbox.WriteFile("tamrel2.cfg",
                      "[sound]\ndigi_card = 0\nmidi_card = 0\n\n[tech_options]\ncolor_depth = 32\nshow_tips_at_startup = 0\n\n"
                      "[graphics]\ngfx_card = XWIN\n");
}

using MenuScreensTest = e2e::XServerTest;

TEST_F(MenuScreensTest, GamesStartFromTheMenuAndEndThroughIt) {
    MakeData(sandbox_);
    running_in = &sandbox_;
    const e2e::RunResult r = sandbox_.Run({"-q"}, Display(), 100.0, PlayThroughTheMenus);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(missed.empty()) << "missed:" << missed;
    EXPECT_EQ(games_after_no, 1) << "No to the question keeps the game";
    EXPECT_EQ(games_after_escape, 1) << "Escape returns to the game";
    EXPECT_EQ(games_after_yes, 2) << "Yes starts a new one";
    EXPECT_EQ(r.out, std::string(kStartLine) + "\n" + kStartLine + "\n");
}

// ---- Options -------------------------------------------------------------------

int music_grip = -1, sound_grip = -1, moved_music_grip = -1, restored_music_grip = -1, restored_sound_grip = -1;
std::string config_after_cancel, config_after_ok, config_after_same_depth, config_after_new_depth,
    config_after_transparency;

void OpenVolumePage() {
    KeysUntil("s", "sound-sounds", SoundDialog);
    ClickAt(331, 138);
}

void VisitTheOptions(const std::string& display) {
    if (!Begin(display)) return;
    if (!KeysUntil("o", "options-menu", OptionsMenu)) return;

    // The volume bars: moved, then Cancel puts them back.
    e2e::XwdImage shot;
    OpenVolumePage();
    if (!WaitFor("sound-volume", [](const e2e::XwdImage& s) { return GripX(s, kMusicBarY) >= 0; }, &shot)) return;
    music_grip = GripX(shot, kMusicBarY);
    sound_grip = GripX(shot, kSoundBarY);
    ClickAt(250, kMusicBarY + 5);
    ClickAt(320, kSoundBarY + 5);
    WaitFor("sound-moved", [](const e2e::XwdImage& s) { return GripX(s, kMusicBarY) < music_grip - 50; }, &shot);
    moved_music_grip = GripX(shot, kMusicBarY);
    KeysUntil("c", "options-menu-after-cancel", OptionsMenu);
    config_after_cancel = running_in->ReadFile("tamrel2.cfg");
    OpenVolumePage();
    WaitFor("sound-restored", [](const e2e::XwdImage& s) { return GripX(s, kMusicBarY) >= 0; }, &shot);
    restored_music_grip = GripX(shot, kMusicBarY);
    restored_sound_grip = GripX(shot, kSoundBarY);

    // Moved again, and OK: the file holds the volume before anything else
    // happens.
    ClickAt(250, kMusicBarY + 5);
    WaitFor("sound-moved-again", [](const e2e::XwdImage& s) { return GripX(s, kMusicBarY) < music_grip - 50; });
    KeysUntil("o", "options-menu-after-ok", OptionsMenu);
    config_after_ok = running_in->ReadFile("tamrel2.cfg");

    // The technical settings, page by page; OK with the depth in force says
    // nothing.
    KeysUntil("t", "tech-display", TechDialog);
    ClickAt(295, 123);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    WaitFor("tech-graphics", TechDialog);
    ClickAt(410, 123);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    WaitFor("tech-mouse", TechDialog);
    KeysUntil("o", "options-menu-after-same-depth", OptionsMenu);
    NeverShows("no-restart-notice", Question);
    config_after_same_depth = running_in->ReadFile("tamrel2.cfg");

    // Another depth: the notice.
    KeysUntil("t", "tech-for-depth", TechDialog);
    ClickAt(140, 268);  // 24 bpp truecolor
    KeysUntil("o", "restart-notice", Question);
    KeysUntil("Escape", "options-menu-after-notice", OptionsMenu);
    config_after_new_depth = running_in->ReadFile("tamrel2.cfg");

    // Transparency off and on again: nothing to reload, nothing stored.
    KeysUntil("t", "tech-for-transparency", TechDialog);
    ClickAt(295, 123);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    ClickAt(140, 198);
    ClickAt(140, 198);
    KeysUntil("o", "options-menu-after-transparency", OptionsMenu);
    config_after_transparency = running_in->ReadFile("tamrel2.cfg");

    KeysUntil("Escape", "title-menu-after-options", TitleMenu);
    Leave();
}

TEST_F(MenuScreensTest, TheOptionsPreviewRestoreAndWriteTheFileAtOnce) {
    MakeData(sandbox_);
    running_in = &sandbox_;
    const e2e::RunResult r = sandbox_.Run({"-q"}, Display(), 110.0, VisitTheOptions);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_TRUE(missed.empty()) << "missed:" << missed;

    EXPECT_GT(music_grip, 400) << "the bars start at the loudest";
    EXPECT_LT(moved_music_grip, music_grip - 50);
    EXPECT_EQ(restored_music_grip, music_grip) << "Cancel put the music volume back";
    EXPECT_EQ(restored_sound_grip, sound_grip) << "and the sound volume";
    EXPECT_EQ(config_after_cancel.find("volume"), std::string::npos) << config_after_cancel;
    EXPECT_NE(config_after_ok.find("music_volume = "), std::string::npos) << config_after_ok;
    EXPECT_EQ(config_after_ok.find("music_volume = 255"), std::string::npos) << config_after_ok;
    EXPECT_NE(config_after_ok.find("sound_volume = 255"), std::string::npos) << config_after_ok;

    EXPECT_NE(config_after_same_depth.find("color_depth = 32"), std::string::npos) << config_after_same_depth;
    EXPECT_NE(config_after_same_depth.find("fow = 1"), std::string::npos) << config_after_same_depth;
    EXPECT_NE(config_after_new_depth.find("color_depth = 24"), std::string::npos) << config_after_new_depth;
    EXPECT_EQ(config_after_transparency.find("transparency"), std::string::npos) << config_after_transparency;
}

}  // namespace
