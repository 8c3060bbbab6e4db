#include "game/game.h"

#include <allegro.h>
#include <lua5.4/lua.hpp>

#include <string>

#include "world/calendar.h"
#include "chars/char.h"
#include "chars/fightmngr.h"
#include "items/object.h"
#include "host/cmdqueue.h"
#include "host/host.h"
#include "game/itemmngr.h"
#include "game/statmon.h"
#include "world/lsmngr.h"
#include "chars/party.h"
#include "world/playrmsg.h"
#include "script/luachunks.h"
#include "script/luastate.h"
#include "host/screenseam.h"
#include "sound/sndsched.h"
#include "world/sprmngr.h"
#include "support/gametimer.h"
#include "support/options.h"
#include "support/slicer.h"
#include "world/swatch.h"
#include "map/lightning.h"
#include "map/precip.h"
#include "map/scope.h"
#include "map/sky.h"
#include "map/worldmap.h"

namespace {

Game* current_game = nullptr;

// The chunks that only define shared functions and classes, in running order.
constexpr int32_t kSharedChunks[] = {7, 3, 4, 15, 16};
constexpr int32_t kStartChunk = 0;
// The followed-character word of a saved game: none, else the character's
// place in the list of all characters plus one.
constexpr uint32_t kNoFollowedCharacter = 0;

}  // namespace

Game* CurrentGame() { return current_game; }
void SetCurrentGame(Game* game) { current_game = game; }

CurrentGameScope::CurrentGameScope(Game* game) : previous_(current_game) { current_game = game; }
CurrentGameScope::~CurrentGameScope() { current_game = previous_; }

Game::Game(const WorldMakers& makers, MapSpawner* spawner)
    : console_(MakeGameConsole()), script_state_(OpenScriptState()), makers_(makers), spawner_(spawner) {
    if (!script_state_) Fatal("%s (%d): Not enough memory", "src/game", __LINE__);
    if (const ScriptApiInstaller install = TheHost().install_script_api) install(script_state_);
}

Game::~Game() {
    {
        // The world's objects are deleted in this game's state, and this game
        // is the current one while they go.
        CurrentGameScope scope(this);
        script_manager_.reset();
        // Its groups go before their members, who then have none to leave.
        fight_manager_.reset();
        commands_.reset();
        current_sky_ = nullptr;
        for (auto& sky : skies_) sky.reset();
        calendar_.reset();
        // Leaving its map may still delete missiles.
        world_map_.reset();
        item_manager_.reset();
        stop_watches_.reset();
        sound_list_.reset();
        CloseScriptState(script_state_);
    }
    if (current_game == this) {
        current_game = nullptr;
        ThePrecipitation().Clear();
        TheLightning().Reset();
    }
}

void Game::Init() {
    for (int32_t chunk : kSharedChunks) RunScriptChunk(chunk);
    sound_list_ = std::make_unique<SoundList>(TheHost().sound_voices);
    sound_list_->SetEnabled(Options::sound_enabled != 0);
    sound_list_->SetVolume(Options::sound_volume);
    stop_watches_ = std::make_unique<StopWatches>(this);
    world_map_ = std::make_unique<WorldMap>(*this, spawner_);
    item_manager_ = std::make_unique<ItemManager>(script_state_, makers_, this);
    calendar_ = std::make_unique<Calendar>();
    for (int32_t climate = 0; climate < kClimateCount; ++climate)
        skies_[static_cast<size_t>(climate)] = std::make_unique<Sky>(climate, *calendar_);
    // What fell and flashed over the last game's view is gone.
    ThePrecipitation().Clear();
    TheLightning().Reset();
    commands_ = MakeCommandQueue();
    fight_manager_ = std::make_unique<FightManager>(item_manager_->Characters(), item_manager_->Party());
    script_manager_ = std::make_unique<LuaScriptManager>(script_state_);
}

int64_t Game::CountThingsScriptsMake() const {
    const ItemManager& items = *item_manager_;
    int64_t count = int64_t{items.Characters().Count()} + items.Objects().Count() + items.Missiles().Count() +
                    items.Effects().Count() + stop_watches_->Count();
    if (sound_list_) count += sound_list_->Count();
    if (const ScopeManager* scopes = world_map_ ? world_map_->scopes() : nullptr)
        for (int32_t i = 0; i < scopes->Count(); ++i) count += static_cast<int64_t>(scopes->At(i).watchers().size());
    return count;
}

void Game::MakeSpellsAndPotions() {
    const int32_t spells = SpellRecordCount();
    for (int32_t id = 0; id < spells; ++id) item_manager_->AddSpell(new Spell(script_state_, Scripts(), id));
    const int32_t potions = PotionRecordCount();
    for (int32_t id = 0; id < potions; ++id) item_manager_->AddPotion(new Potion(script_state_, Scripts(), id));
}

void Game::RunScriptChunk(int32_t n) {
    std::string text;
    if (!FetchScriptChunk(n, &text)) Fatal("%s (%d): Error reading file", "src/game", __LINE__);
    std::string error;
    if (!RunScriptText(script_state_, text, ScriptChunkName(n).c_str(), &error))
        ReportScriptError(FormatString("lscripts chunk %d: %s", n, error.c_str()));
}

void Game::RunStartScript() {
    party_mode_ = 0;
    RunScriptChunk(kStartChunk);
}

void Game::Tick() {
    stop_watches_->FireDue(static_cast<uint32_t>(calendar_->GetElapsedRounds()));
    UpdateWeather();
    item_manager_->Tick();
    if (calendar_->Tick())
        for (auto& sky : skies_) sky->NextDay(*calendar_);
    world_map_->OnFrame();
    const SoundListener listener = ListeningPoint();
    sound_list_->Update(listener.map, listener.x, listener.y);
    Think();
    AnimateWorldSprites();
    if (GameScreen* screen = CurrentGameScreen()) screen->ScrollMapViewAtEdges();
    CenterOnFollowed();
}

void Game::Follow(const Character* character) { FollowAt(character, character ? &character->position() : nullptr); }
void Game::Follow(const Object* object) { FollowAt(object, object ? &object->position() : nullptr); }
void Game::Follow(std::nullptr_t) { FollowAt(nullptr, nullptr); }

void Game::FollowAt(const WorldObject* thing, const Position* where) {
    CenterOnFollowed();
    followed_ = WorldRef<const WorldObject>(thing);
    followed_at_ = where;
}

void Game::CenterOnFollowed() {
    if (!followed_.Get() || !followed_at_) return;
    const Position at = *followed_at_;
    if (at.map == 0) return;
    if (at.map != world_map_->map_id()) SetMap(at.map);
    if (GameScreen* screen = CurrentGameScreen()) screen->CenterMapView(at.x, at.y, false, true);
}

Sky* Game::GetSky(int32_t climate) const {
    return climate >= 0 && climate < kClimateCount ? skies_[static_cast<size_t>(climate)].get() : nullptr;
}

// The drops over the view follow the current map's sky, and so does the
// lightning: a thunderstorm is a storm day (its weather roll came up 100)
// while rain falls.
void Game::UpdateWeather() {
    current_sky_ = world_map_ && world_map_->HasMap() ? GetSky(world_map_->environment()) : nullptr;
    PrecipitationField& field = ThePrecipitation();
    Precipitation now = Precipitation::kNone;
    if (current_sky_) {
        now = current_sky_->GetPrecipitationAt(calendar_->GetRound());
        field.Follow(now, current_sky_->precipitation_class(), current_sky_->wind());
    } else {
        field.Follow(Precipitation::kNone, 0, 0);
    }
    field.Update();
    TheViewShake().Step();
    const bool thunderstorm = current_sky_ && current_sky_->storm() && now == Precipitation::kRain;
    TheLightning().Tick(thunderstorm, sound_list_.get());
}

// From the last character to the first: those standing on the current map
// think (and run their scheduled actions), the others think from afar. A
// character made meanwhile waits for the next tick; one deleted meanwhile
// is passed over.
void Game::Think() {
    ItemManager& items = *item_manager_;
    items.Walk(items.Characters(), WalkOrder::kLastToFirst, [this](Character* character) {
        const Position& at = character->position();
        if (world_map_->HasMap() && at.map == world_map_->map_id() && world_map_->Contains(at.x, at.y))
            character->CallThink();
        else
            character->CallFarThink();
    });
}

// The current map, heard from the first party member standing on it, else
// from the view's centre; on no map only the sounds without a place are heard.
SoundListener Game::ListeningPoint() const {
    SoundListener listener;
    if (!world_map_ || !world_map_->HasMap()) return listener;
    listener.map = world_map_->map_id();
    if (world_map_->FindListeningMember(&listener.x, &listener.y)) return listener;
    GameScreen* screen = CurrentGameScreen();
    if (!screen || !screen->MapViewCentre(&listener.x, &listener.y)) listener.x = listener.y = -1;
    return listener;
}

int32_t show_fps = 0;

namespace {

// Straight onto the screen, past the back buffer: the frame just presented
// keeps it until the map view is copied over it again.
void ShowFrameRate(GameScreen& game_screen) {
    int32_t x = 0, y = 0;
    if (!screen || !font || !game_screen.MapViewCorner(&x, &y)) return;
    acquire_screen();
    textprintf_ex(screen, font, x + 8, y, makecol(255, 255, 255), -1, "%d FPS", GameTimer::fps.load());
    release_screen();
}

// A game drawn before Init has no map yet: the frame counts, no sample.
FrameFacts FrameFactsNow(const WorldMap* map) {
    FrameFacts facts;
    facts.seconds = GameTimer::seconds.load();
    facts.clock_running = GameTimer::suspend_count.load() == 0;
    facts.last_fps = GameTimer::last_fps.load();
    if (map) {
        facts.map_id = map->map_id();
        facts.map_slot = map->entry();
    }
    return facts;
}

}  // namespace

void Game::Draw() {
    hover_action_ = 0;
    GameScreen* screen = CurrentGameScreen();
    if (screen) {
        screen->MarkMapViewDirty();
        screen->UpdateScreen();
    }
    GameTimer::ticks_at_last_draw = GameTimer::game_ticks.load();
    if (show_fps && screen) ShowFrameRate(*screen);
    ++GameTimer::frames_this_second;
    TheStatMon().Sample(FrameFactsNow(world_map_.get()));
    if (commands_) commands_->SetSubMode(hover_action_);
}

void Game::SelectWholeParty() {
    if (!Party::Regroup(*this)) return;
    party_mode_ = 1;
    const int32_t size = item_manager_->Party().Count();
    Party::SetSelection(size >= 32 ? 0xFFFFFFFFu : (1u << size) - 1u);
}

void Game::SetMap(uint32_t map) {
    if (map != world_map_->map_id()) world_map_->LoadMap(map, false);
    world_map_->PlaceAtEntryPoint(nullptr, -1, 0);
    GameScreen* screen = CurrentGameScreen();
    int32_t x = 0, y = 0;
    if (screen && screen->MapViewCentre(&x, &y)) screen->CenterMapView(x, y, true, true);
}

void Game::Save(SaveStream& stream) {
    Persistent::Save(stream);
    stream.Save32Signed(party_mode_);
    fight_manager_->Save(stream);
    item_manager_->Save(stream);
    calendar_->Save(stream);
    for (auto& sky : skies_) sky->Save(stream);
    if (GameScreen* screen = CurrentGameScreen()) {
        screen->SaveMapView(stream);
        screen->SaveConsoleAndSlots(stream);
    }
    script_manager_->Save(stream);
    const auto* followed_character = dynamic_cast<const Character*>(followed_.Get());
    stream.Save32(static_cast<uint32_t>(item_manager_->IndexOfCharacter(followed_character) + 1));
    stream.Save32(selection_);
    stream.Save32Signed(GameTimer::pause_flag.load());
    stop_watches_->Save(stream);
}

void Game::Load(LoadStream& stream) {
    Persistent::Load(stream);
    party_mode_ = stream.Load32Signed();
    // Before the characters, who join its groups again as they load.
    fight_manager_->Load(stream);
    stream.PeekTag();
    item_manager_->Load(stream);
    stream.PeekTag();
    calendar_->Load(stream);
    for (auto& sky : skies_) {
        stream.PeekTag();
        sky->Load(stream);
    }
    if (GameScreen* screen = CurrentGameScreen()) {
        stream.PeekTag();
        screen->LoadMapView(stream);
        screen->LoadConsoleAndSlots(stream);
    }
    script_manager_->Load(stream);
    const uint32_t followed = stream.Load32();
    Character* followed_character = nullptr;
    if (followed != kNoFollowedCharacter) {
        followed_character = item_manager_->Characters().At(static_cast<int32_t>(followed - 1));
        if (!followed_character) stream.Fail();
    }
    const uint32_t selection = stream.Load32();
    const int32_t paused = stream.Load32Signed();
    stop_watches_->Load(stream);
    if (!stream.ok()) return;
    followed_ = WorldRef<const WorldObject>(followed_character);
    followed_at_ = followed_character ? &followed_character->position() : nullptr;
    GameTimer::pause_flag = paused;
    selection_ = selection;
}

void Game::RestoreSelection() { Party::SetSelection(selection_); }

void Game::SuppressHooks() {
    if (world_map_) world_map_->SuppressLeaveHooks();
}
