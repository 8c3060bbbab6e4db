// Sounds from scripts: samples of "sfx.tpk" held in memory, sounds played
// once at once, and sounds attached to a character, an object or a map
// fixture, which repeat until detached and end with what they are attached
// to. In quiet mode, or without a sound card, the sound list runs the same
// and nothing is heard.
//
// A script releases only the sample references it fetched itself: the
// engine's own (a sound that plays) are not the script's to drop, and
// releasing below zero does nothing.
#include <cstdint>

#include "api/lentity.h"
#include "api/lheld.h"
#include "api/luaexts.h"
#include "chars/char.h"
#include "game/game.h"
#include "items/object.h"
#include "game/missile.h"
#include "map/dmi.h"
#include "script/luaargs.h"
#include "script/luabinder.h"
#include "sound/sndmngr.h"
#include "sound/sndsched.h"

namespace {

// Checked values of a sound's ranges.
struct SoundVolume {
    int32_t value;
    operator int32_t() const { return value; }
};
struct PerMille {
    int32_t value;
    operator int32_t() const { return value; }
};
struct LoopDelay {
    int32_t value;
    operator int32_t() const { return value; }
};

constexpr int32_t kLoudest = 255;
// The ticks between repeats of an attached sound: none.
constexpr int32_t kNoPause = 0;

int32_t ArgAtLeast(lua_State* L, int index, int32_t low, int32_t high, const char* what) {
    const int32_t value = ArgInt(L, index);
    if (value < low || value > high) luaL_argerror(L, index, what);
    return value;
}

// A sample entry of "sfx.tpk".
int32_t ArgSample(lua_State* L, int index) {
    const int32_t sample = ArgInt(L, index);
    if (!IsSoundEntry(sample)) luaL_argerror(L, index, "no such sound");
    return sample;
}

SoundList& RunningSounds(lua_State* L) {
    SoundList* sounds = RunningGame(L).Sounds();
    if (!sounds) luaL_error(L, "no sound list");
    return *sounds;
}

}  // namespace

template <>
struct Arg<SoundVolume> {
    static SoundVolume Get(lua_State* L, int index) { return {ArgAtLeast(L, index, 0, kLoudest, "not a volume")}; }
};
template <>
struct Arg<PerMille> {
    static PerMille Get(lua_State* L, int index) { return {ArgAtLeast(L, index, 1, INT32_MAX, "not a frequency")}; }
};
template <>
struct Arg<LoopDelay> {
    static LoopDelay Get(lua_State* L, int index) { return {ArgAtLeast(L, index, -1, INT32_MAX, "not a delay")}; }
};
// A sound handle the running game's sound list still holds.
template <>
struct Arg<Sound&> {
    static Sound& Get(lua_State* L, int index) { return *static_cast<Sound*>(ArgHandle(L, index, HandleKind::kSound)); }
};

namespace {

// The key of the samples' references taken by scripts.
const char kScriptSamples = 0;

int FetchSound(lua_State* L) {
    RunningGame(L);
    const int32_t sample = ArgSample(L, 1);
    FetchSample(sample);
    TakenByScript(L, &kScriptSamples, sample);
    return 0;
}

int ReleaseSound(lua_State* L) {
    const int32_t sample = ArgInt(L, 1);
    if (GivenBackByScript(L, &kScriptSamples, sample)) ReleaseSample(sample);
    return 0;
}

// Once, at once, heard everywhere; the volume and the frequency (per mille
// of the sample's own) when given.
int PlaySoundOnce(lua_State* L) {
    SoundList& sounds = RunningSounds(L);
    const int32_t sample = ArgSample(L, 1);
    const bool volume_given = ArgGiven(L, 2);
    const int32_t volume = volume_given ? Arg<SoundVolume>::Get(L, 2) : kLoudest;
    const bool frequency_given = ArgGiven(L, 3);
    const int32_t frequency = frequency_given ? Arg<PerMille>::Get(L, 3) : 1000;
    CheckRoomToMake(L);
    Sound* sound = sounds.CreateSound(sample, nullptr);
    if (volume_given) sound->SetVolume(volume, volume);
    if (frequency_given) sound->SetFrequency(frequency, frequency);
    sounds.PlayNow(sound);
    return 0;
}

// A sound heard from the owner's square, repeating without a pause; its
// handle is the result.
int AttachSound(lua_State* L, const WorldObject* owner, const Position& position) {
    SoundList& sounds = RunningSounds(L);
    const int32_t sample = ArgSample(L, 2);
    CheckRoomToMake(L);
    Sound* sound = sounds.CreateSound(sample, &position);
    sound->SetOwner(owner);
    sound->SetLoop(kNoPause, kNoPause);
    PushHandle(L, sound);
    return 1;
}

int CharAttachSound(lua_State* L) {
    const Character* character = ArgCharacter(L, 1);
    return AttachSound(L, character, character->position());
}

int ObjectAttachSound(lua_State* L) {
    const Object* object = ArgObject(L, 1);
    return AttachSound(L, object, object->position());
}

int DMIAttachSound(lua_State* L) {
    const auto* fixture = dynamic_cast<const Dmi*>(BoundObject(L, 1));
    if (!fixture) return luaL_typeerror(L, 1, "map fixture");
    return AttachSound(L, fixture, fixture->position());
}

int MissileAttachSound(lua_State* L) {
    const Missile* missile = ArgMissile(L, 1);
    return AttachSound(L, missile, missile->position());
}

int DetachSound(lua_State* L) {
    Sound& sound = Arg<Sound&>::Get(L, 1);
    RunningSounds(L).DetachSound(&sound);
    return 0;
}

}  // namespace

const luaL_Reg kSoundFunctions[] = {
    {"FetchSound", FetchSound},
    {"ReleaseSound", ReleaseSound},
    {"PlayBattleSound", PlaySoundOnce},
    {"PlayActionSound", PlaySoundOnce},
    {"PlayAmbienceSound", PlaySoundOnce},
    {nullptr, nullptr},
};

const luaL_Reg kSoundHandleFunctions[] = {
    {"CharAttachSound", CharAttachSound},
    {"ObjectAttachSound", ObjectAttachSound},
    {"DMIAttachSound", DMIAttachSound},
    {"MissileAttachSound", MissileAttachSound},
    {"DetachSound", DetachSound},
    {"SetSoundLoop", ScriptFunction<&Sound::SetLoop, Sound&, LoopDelay, int32_t>},
    {"SetSoundVolume", ScriptFunction<&Sound::SetVolume, Sound&, SoundVolume, SoundVolume>},
    {"SetSoundFrequency", ScriptFunction<&Sound::SetFrequency, Sound&, PerMille, PerMille>},
    {nullptr, nullptr},
};
