/*
 * Owns one game's Lua state along with the item manager, calendar and script manager built on it,
 * and ticks and saves them in a fixed order. Init must run before Tick, Save or Load, because
 * those reach the managers directly. The script API installer has to be set before a Game is built
 * for it to reach the new state. While a game is destroyed, current_game points at it so that
 * objects can leave its lists.
 */
#include "game.h"

#include <lua5.4/lua.hpp>

#include <string>

#include "calendar.h"
#include "itemmngr.h"
#include "lsmngr.h"
#include "lua/luachunks.h"
#include "lua/luastate.h"
#include "sprmngr.h"
#include "support/gametimer.h"
#include "support/slicer.h"

Game* current_game = nullptr;

namespace {

ScriptApiInstaller script_api_installer = nullptr;

// The chunks that only define shared functions and classes, in running order.
constexpr int32_t kSharedChunks[] = {7, 3, 4, 15, 16};
constexpr int32_t kStartChunk = 0;

}  // namespace

void SetScriptApiInstaller(ScriptApiInstaller installer) { script_api_installer = installer; }

Game::Game() : script_state_(OpenScriptState()) {
    if (!script_state_) Fatal("%s (%d): Not enough memory", "src/game", __LINE__);
    if (script_api_installer) script_api_installer(script_state_);
}

Game::~Game() {
    // World objects leave the current game's lists as they are deleted, so
    // this game is the current one while it tears down.
    Game* const previous = current_game;
    current_game = this;
    script_manager_.reset();
    calendar_.reset();
    // Objects leave the manager from their destructors, so it must still be
    // reachable while it deletes them.
    if (item_manager_) item_manager_->DeleteAll();
    item_manager_.reset();
    lua_close(script_state_);
    // Puts back the game that was current before, unless that was this one, so current_game never
    // points at the deleted game.
    current_game = previous == this ? nullptr : previous;
}

void Game::Init() {
    for (int32_t chunk : kSharedChunks) RunScriptChunk(chunk);
    item_manager_ = std::make_unique<ItemManager>();
    calendar_ = std::make_unique<Calendar>();
    script_manager_ = std::make_unique<LuaScriptManager>(script_state_);
}

void Game::RunScriptChunk(int32_t n) {
    std::string text;
    // A chunk that cannot be fetched is fatal; one that fails as Lua is only reported, and Init
    // goes on to the next chunk.
    if (!FetchScriptChunk(n, &text)) Fatal("%s (%d): Error reading file", "src/game", __LINE__);
    std::string error;
    if (!RunScriptText(script_state_, text, ScriptChunkName(n).c_str(), &error))
        ReportScriptError(FormatString("lscripts chunk %d: %s", n, error.c_str()));
}

void Game::RunStartScript() {
    // Party mode is reset to 0 before the start chunk runs.
    party_mode_ = 0;
    RunScriptChunk(kStartChunk);
}

void Game::Tick() {
    item_manager_->Tick();
    calendar_->Tick();
    AnimateWorldSprites();
}

void Game::Draw() {
    hover_action_ = 0;
    // Records the game tick of this frame and counts the frame towards the current second.
    GameTimer::ticks_at_last_draw = GameTimer::game_ticks.load();
    ++GameTimer::frames_this_second;
}

bool Game::Save(PACKFILE* stream) {
    // Written order: the Persistent part, party mode, items, calendar, scripts, then the pause
    // flag; Load reads them back in that same order.
    if (!Persistent::Save(stream) || Save32(stream, static_cast<uint32_t>(party_mode_)) == -1) return false;
    if (!item_manager_->Save(stream) || !calendar_->Save(stream) || !script_manager_->Save(stream)) return false;
    Save32(stream, static_cast<uint32_t>(GameTimer::pause_flag.load()));
    // The stream's error state decides the answer, which also covers the pause flag's write.
    return !pack_ferror(stream);
}

bool Game::Load(PACKFILE* stream) {
    if (!Persistent::Load(stream)) return false;
    party_mode_ = Load32Signed(stream);
    if (!StreamOk(stream)) return false;
    PeekTag(stream);
    if (!item_manager_->Load(stream)) return false;
    PeekTag(stream);
    if (!calendar_->Load(stream) || !script_manager_->Load(stream)) return false;
    // The pause flag is applied only once it has been read whole, so a short stream leaves the
    // timer's flag as it was.
    const int32_t paused = Load32Signed(stream);
    if (!StreamOk(stream)) return false;
    GameTimer::pause_flag = paused;
    return true;
}
