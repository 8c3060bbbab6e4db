// The running game: it owns the script state and every subsystem object of
// one game, runs one game tick and one frame of drawing for the main loop,
// and saves and loads itself and its members in a fixed order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "game/worldmakers.h"
#include "support/persistent.h"
#include "world/worldref.h"

struct lua_State;
class Calendar;
class Position;
class Character;
class CommandQueue;
class FightManager;
class GameConsole;
class ItemManager;
class LuaScriptManager;
class MapSpawner;
class Sky;
class SoundList;
class StopWatches;
class WorldMap;
struct SoundListener;

// Whether each frame writes the frame rate over the map view's corner; the
// main loop's "Show FPS" command toggles it.
extern int32_t show_fps;

class Game : public Persistent {
public:
    // Makes the game's console (playrmsg.h), then opens the script state with
    // the base library and the host's script API. The API families sit above
    // the game core; a game made without an installer gives its scripts only
    // the base library. The item manager makes loaded members with `makers`;
    // a spawner, when given, makes what the maps' first visits place.
    explicit Game(const WorldMakers& makers = WorldMakers{}, MapSpawner* spawner = nullptr);
    ~Game() override;
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Runs the shared script chunks and builds the members.
    void Init();
    // One spell per record of the spell database, then one potion per record
    // of the potion database: what a new game holds before its start script
    // runs (a loaded game brings its own). Apart from Init so that a world
    // built for a test need not have the databases.
    void MakeSpellsAndPotions();
    // Runs chunk n of "lscripts.tpk"; a missing chunk is fatal, a failing one
    // is reported with its number.
    void RunScriptChunk(int32_t n);
    // Chunk 0: creates the player characters.
    void RunStartScript();

    void Tick();
    // One frame: the in-game screen redraws, the map view with it, and the
    // frame rate goes on top when it is shown.
    void Draw();

    // Makes the map current when it is not (a full load) and centres the
    // view on its first entry point.
    void SetMap(uint32_t map);

    // The parts of the map view, the console and the slots go in through the
    // in-game screen, in the game's order; a game without a screen has none.
    void Save(SaveStream& stream) override;
    void Load(LoadStream& stream) override;
    // The party selection a load read: the screen built after the load
    // shows it.
    void RestoreSelection();
    // Which party members the player's orders go to (bit i for member i):
    // the game's own, so that none is left over from a game before it.
    // Party::SetSelection is what the player's choice goes through.
    uint32_t selection() const { return selection_; }
    void set_selection(uint32_t mask) { selection_ = mask; }
    // Before a game that failed to load is deleted: its scripts hear nothing
    // of its end.
    void SuppressHooks();
    uint32_t GetTag() const override { return MakeTag("GAME"); }

    // A missile of record `definition` flies from the shooter's square
    // towards the target's on the current map, over the ranges given; an
    // attack's thrown or fired missile. Nothing flies off the current map,
    // nor in a game without a missile database.
    void FireMissile(Character& shooter, Character& target, int32_t definition, int32_t short_range,
                     int32_t max_range);

    lua_State* ScriptState() const { return script_state_; }
    ItemManager* Items() const { return item_manager_.get(); }
    LuaScriptManager* Scripts() const { return script_manager_.get(); }
    Calendar* GetCalendar() const { return calendar_.get(); }
    // The sky of a climate, null outside them.
    Sky* GetSky(int32_t climate) const;
    // The sky of the current map's climate, chosen again every tick; null
    // before the first tick on a map.
    Sky* CurrentSky() const { return current_sky_; }
    WorldMap* Map() const { return world_map_.get(); }
    StopWatches* Watches() const { return stop_watches_.get(); }
    SoundList* Sounds() const { return sound_list_.get(); }
    // The things in the world of the kinds that scripts make, whoever made
    // them: characters, objects, missiles, effects, sounds, stop watches and
    // the watchers of the current map's scopes. (Lights come one to an
    // object, a missile or an effect, and go with it.)
    int64_t CountThingsScriptsMake() const;
    // The fight groups; null before Init and while the game is torn down.
    FightManager* Fights() const { return fight_manager_.get(); }
    // Null when the game was made without a queue maker in the host.
    CommandQueue* Commands() const { return commands_.get(); }
    // The message log; null when no console maker is installed.
    GameConsole* Console() const { return console_.get(); }
    int32_t party_mode() const { return party_mode_; }
    void set_party_mode(int32_t mode) { party_mode_ = mode; }
    // The party regroups at its leader; when it does, it moves as one from
    // then on, every member selected.
    void SelectWholeParty();
    // The view follows the character or object at every tick, onto its map
    // when it moves to another, until it goes or Follow(nullptr) is called;
    // the one followed before is centred on once more.
    void Follow(const Character* character);
    void Follow(const Object* object);
    void Follow(std::nullptr_t);
    // What the view follows; null for nothing.
    const WorldObject* followed() const { return followed_.Get(); }
    int32_t hover_action() const { return hover_action_; }
    // The map view sets it while it draws.
    void SetHoverAction(int32_t column) { hover_action_ = column; }

private:
    SoundListener ListeningPoint() const;
    void UpdateWeather();
    void Think();
    void FollowAt(const WorldObject* thing, const Position* where);
    // The view on what is followed, on its map.
    void CenterOnFollowed();

    // First made and last deleted: whatever runs while the game is built or
    // torn down (script hooks too) can still write to it.
    std::unique_ptr<GameConsole> console_;
    int32_t party_mode_ = 0;  // 1 while the whole party moves as one
    lua_State* script_state_ = nullptr;
    std::unique_ptr<WorldMap> world_map_;
    WorldMakers makers_;
    MapSpawner* spawner_;
    std::unique_ptr<ItemManager> item_manager_;
    std::unique_ptr<Calendar> calendar_;
    std::array<std::unique_ptr<Sky>, 5> skies_;  // one per climate
    Sky* current_sky_ = nullptr;
    std::unique_ptr<CommandQueue> commands_;
    std::unique_ptr<FightManager> fight_manager_;
    std::unique_ptr<LuaScriptManager> script_manager_;
    uint32_t selection_ = 0;
    int32_t hover_action_ = 0;  // the default action for what lies under the mouse
    WorldRef<const WorldObject> followed_;
    const Position* followed_at_ = nullptr;  // read only while followed_ is there
    std::unique_ptr<StopWatches> stop_watches_;
    std::unique_ptr<SoundList> sound_list_;
};

// The current game: the running one, and while a game is being built,
// loaded or torn down, that game. Null between games. Starting a game (new or
// loaded) installs it and ending it clears it.
//
// Only what no game is handed to reads it: the script functions; starting,
// loading and ending a whole game; and what the player sees and orders,
// which is the running game's (the screen, the party selection, the
// commands). World objects use the game they were made for (their item
// manager's, ItemManager::game), and the game hands itself to the parts it
// makes. A missing game has one meaning for scripts: a script function that
// needs the running game and finds none raises a script error naming the
// function (RunningGame, api/lentity.h); it never reads through a null game.
Game* CurrentGame();
void SetCurrentGame(Game* game);

// Makes a game the current one for a scope, then puts back the one that was
// current before, which must outlive the scope. (A game being deleted is
// never left current: its destructor clears it.)
class CurrentGameScope {
public:
    explicit CurrentGameScope(Game* game);
    ~CurrentGameScope();
    CurrentGameScope(const CurrentGameScope&) = delete;
    CurrentGameScope& operator=(const CurrentGameScope&) = delete;

private:
    Game* previous_;
};
