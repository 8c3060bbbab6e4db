/*
 * Builds the display-less program in a fixed order and tears it down in reverse. The library's
 * headless system comes first. The memory screen is handed to the GUI before the dirty rectangles,
 * sprites and resources are set up. The pointer is pinned to the screen's middle and the keyboard
 * hooks return no key. Script chunks pass through a file-level editor, and script errors go to a
 * file-level counter. Both are shared by every instance. The soak's host scope is pushed after the
 * display host and popped before it.
 */
#include "bench/soak/headless_program.h"

#include <allegro.h>

#include "harness/headless.h"
#include "maf/sprite.h"
#include "support/dirtyrct.h"
#include "support/filemngr.h"
#include "support/gametimer.h"
#include "t2dlgs/gamestart.h"
#include "tamrel2/demostart.h"
#include "tamrel2/init.h"

namespace {

// The same depth is given to the headless system and to the sprites.
constexpr int kWidth = 640, kHeight = 480, kDepth = 16;

int32_t script_error_count = 0;
std::function<void(int32_t, std::string*)> chunk_editor;

int PointerX() { return kWidth / 2; }
int PointerY() { return kHeight / 2; }
int NoButtons() { return 0; }
int NoWheel() { return 0; }
int NoKeyWaiting() { return FALSE; }
int NoKey() { return 0; }

// The script runtime has written the report to standard error already.
void CountScriptError(const std::string&) { ++script_error_count; }

// When the data has no chunk n, the editor is not called and the false is passed on.
bool EditedChunk(int32_t n, std::string* text) {
    if (!DemonstrationChunk(n, text)) return false;
    chunk_editor(n, text);
    return true;
}

void RestPointerAndKeys() {
    gui_mouse_x = PointerX;
    gui_mouse_y = PointerY;
    gui_mouse_b = NoButtons;
    gui_mouse_z = NoWheel;
    install_keyboard_hooks(NoKeyWaiting, NoKey);
    // As start-up sets it: the keyboard focus does not follow the mouse.
    gui_mouse_focus = 0;
}

}  // namespace

HeadlessProgram::HeadlessProgram(const std::string& data_dir,
                                 std::function<void(int32_t n, std::string* text)> edit_chunk) {
    harness::InstallHeadless(kDepth, kWidth, kHeight);
    FileManager::InitWithBase(nullptr, data_dir.c_str());
    updater_ = std::make_unique<DirtyRectScreen>(kWidth, kHeight);
    display_host_.emplace(HostWith(&Host::screen_updater, updater_.get()));
    clear_bitmap(updater_->Bitmap());
    gui_set_screen(updater_->Bitmap());
    InitDirtyRects();
    InitSprites(kDepth);
    RestPointerAndKeys();
    LoadProgramResources();
    // The editor and the error count live at file level, so constructing a second program replaces
    // the editor and zeroes the count.
    chunk_editor = std::move(edit_chunk);
    script_error_count = 0;
    // Copies the host as it stands with the display scope in place, so the soak's host keeps its
    // screen updater and changes only the two script seams.
    Host host = TheHost();
    host.script_chunks = EditedChunk;
    host.show_script_error = CountScriptError;
    soak_host_.emplace(host);
}

HeadlessProgram::~HeadlessProgram() {
    // The game's screen stands in the host above the soak's seams.
    EndCurrentGame();
    GameTimer::Stop();
    soak_host_.reset();
    ReleaseProgramResources();
    display_host_.reset();
    gui_set_screen(nullptr);
    updater_.reset();
    ShutdownDirtyRects();
    FileManager::Shutdown();
    install_keyboard_hooks(nullptr, nullptr);
}

void HeadlessProgram::StepClock() { harness::StepTimers(1); }

int32_t HeadlessProgram::script_errors() const { return script_error_count; }
