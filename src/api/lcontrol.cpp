// Control of the game, effects and fringes. A script takes the game out of
// the player's hands for a scene (the in-game screen frozen, the view
// following someone, Escape skipping ahead) and gives it back; it starts
// animated effects on a map, with a light when it asks; and it holds fringe
// sprites in memory.
#include <cstdint>

#include "api/lentity.h"
#include "api/lheld.h"
#include "api/luaexts.h"
#include "chars/char.h"
#include "game/game.h"
#include "game/itemmngr.h"
#include "host/screenseam.h"
#include "items/object.h"
#include "map/fx.h"
#include "map/lightsrc.h"
#include "map/worldmap.h"
#include "script/luaargs.h"
#include "support/isometric.h"
#include "widgets/dialog.h"
#include "world/scenaric.h"
#include "world/sprmngr.h"

namespace {

// The in-game screen's dialog, when one is open.
Dialog* ScreenDialog() { return dynamic_cast<Dialog*>(CurrentGameScreen()); }

// The screen freezes once per scene: a second request while one plays
// changes only whom the view follows.
int ScenaricControl(lua_State* L) {
    Game& game = RunningGame(L);
    const Character* character = nullptr;
    const Object* object = nullptr;
    if (ArgGiven(L, 1)) {
        ScriptedObject* bound = BoundObject(L, 1);
        character = dynamic_cast<const Character*>(bound);
        object = dynamic_cast<const Object*>(bound);
        if (!character && !object) return luaL_typeerror(L, 1, "character or object");
    }
    if (!IsScenaricControlPending())
        if (Dialog* screen = ScreenDialog()) screen->Freeze();
    if (character) game.Follow(character);
    if (object) game.Follow(object);
    SetScenaricControl();
    return 0;
}

int PlayerControl(lua_State* L) {
    Game& game = RunningGame(L);
    if (IsScenaricControlPending())
        if (Dialog* screen = ScreenDialog()) screen->Thaw();
    SetPlayerControl();
    game.Follow(nullptr);
    return 0;
}

// The map's height in tiles, which places a pixel on its cells; the map
// was found readable when the square was checked.
int32_t MapHeight(const WorldMap& world, uint32_t map) {
    int32_t width = 0, height = 0;
    world.SizeOfMap(map, &width, &height);
    return height;
}

// Scripts give an effect's duration in units five to a tick.
constexpr int32_t kDurationPerTick = 5;
constexpr int32_t kWhileAnimated = -1;
constexpr int32_t kOpaque = 255;

// Map code or nil, x, y, extra word, misc sprite, [start sequence],
// [duration], [red, green, blue, radius index, [flicker]].
int PlayEffect(lua_State* L) {
    Game& game = RunningGame(L);
    const uint32_t map = ArgMapOrCurrent(L, 1);
    int32_t x = 0, y = 0;
    ArgSquare(L, 2, map, &x, &y);
    const int32_t extra = ArgInt(L, 4);
    const int32_t sprite = ArgInt(L, 5);
    if (!MiscSprites().IsArchiveItem(sprite)) return luaL_argerror(L, 5, "no such sprite");
    const int32_t start = OptInt(L, 6, 0);
    if (start < 0) return luaL_argerror(L, 6, "not a sequence");
    const int32_t lifetime = ArgGiven(L, 7) ? ArgInt(L, 7) / kDurationPerTick : kWhileAnimated;
    const bool lit = ArgGiven(L, 8);
    const LightSource light = lit ? ArgCarriedLight(L, 8) : LightSource();
    const int32_t height = MapHeight(*game.Map(), map);
    int32_t pixel_x = 0, pixel_y = 0;
    MapToScreen(x, y, height, &pixel_x, &pixel_y);
    CheckRoomToMake(L);
    auto* effect = new Effect(map, pixel_x, pixel_y, height, extra, sprite, start, kOpaque, lifetime);
    if (lit) effect->light() = light;
    game.Items()->AddEffect(effect);
    return 0;
}

// The key of the fringe references taken by scripts.
const char kScriptFringes = 0;

int FetchFringe(lua_State* L) {
    const int32_t sprite = ArgInt(L, 1);
    RunningGame(L);
    if (!FringeSprites().IsArchiveItem(sprite)) return luaL_argerror(L, 1, "no such fringe");
    FringeSprites().AddRef(sprite);
    TakenByScript(L, &kScriptFringes, sprite);
    return 0;
}

int ReleaseFringe(lua_State* L) {
    const int32_t sprite = ArgInt(L, 1);
    if (GivenBackByScript(L, &kScriptFringes, sprite)) FringeSprites().Release(sprite);
    return 0;
}

}  // namespace

const luaL_Reg kControlFunctions[] = {
    {"ScenaricControl", ScenaricControl},
    {"PlayerControl", PlayerControl},
    {nullptr, nullptr},
};

const luaL_Reg kFringeFunctions[] = {
    {"PlayEffect", PlayEffect},
    {"FetchFringe", FetchFringe},
    {"ReleaseFringe", ReleaseFringe},
    {nullptr, nullptr},
};
