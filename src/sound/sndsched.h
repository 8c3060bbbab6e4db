// The game's sound scheduler: every sound that plays or waits to play, each
// with an optional place on a map, a volume and frequency rolled between two
// bounds and an optional repeat after a random pause. Once a tick the list
// hears everything from the listener's square: it starts what is due, sets
// volume and stereo pan by distance and line of sight, restarts what repeats
// and deletes what has finished.
#pragma once

#include <allegro.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "sound/sndvoice.h"
#include "world/worldref.h"

class Position;

// Where the sounds are heard from.
struct SoundListener {
    uint32_t map = 0;
    int32_t x = -1;
    int32_t y = -1;
};

// Whether nothing blocks sight between the listener's square and a sound's
// square on the listener's map.
using SoundLineOfSight = std::function<bool(int32_t from_x, int32_t from_y, int32_t to_x, int32_t to_y)>;

// Beyond this 5/7 distance a positioned sound is silent.
constexpr int32_t kSoundHearingDistance = 80;

// The 5/7 distance between two squares.
int32_t SoundDistance(int64_t dx, int64_t dy);
// What a listener hears of a sound of volume `volume` at `position` (null:
// everywhere at full volume). `clear_sight` is asked only when it matters.
int32_t AudibleVolume(const Position* position, int32_t volume, const SoundListener& listener,
                      const SoundLineOfSight& clear_sight);
// Stereo pan, 0 left to 255 right: from the screen direction of the sound as
// the listener sees the diamond map; 128 for a sound without position.
int32_t StereoPan(const Position* position, const SoundListener& listener);
// a when b <= a, else a + (a draw of the random source) % (b - a).
int32_t RollBetween(int32_t a, int32_t b);

class SoundList;

// Every sound is a live handle of its kind (script/luabind.h) from its
// making until it is detached or deleted, so that a script holding it after
// that gets a script error.
class Sound {
public:
    ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    // The pause before each repeat in ticks, rolled between the bounds; a
    // minimum of -1 plays once, (0, 0) loops in the voice without a pause.
    void SetLoop(int32_t minimum, int32_t maximum);
    // 0 to 255.
    void SetVolume(int32_t minimum, int32_t maximum);
    // The world object whose position the sound is heard from: once it is
    // gone, the sound ends at the next update without reading the position.
    void SetOwner(const WorldObject* owner) { owner_ = WorldRef<const WorldObject>(owner); }
    // Per mille of the sample's own frequency.
    void SetFrequency(int32_t minimum, int32_t maximum);

    int32_t sample() const { return sample_index_; }
    int32_t voice() const { return voice_; }
    const Position* position() const { return position_; }
    int32_t volume() const { return volume_; }
    int32_t frequency() const { return frequency_; }  // in Hz
    int32_t countdown() const { return countdown_; }
    bool plays_once() const { return repeat_minimum_ == -1; }
    bool loops_in_voice() const { return repeat_minimum_ == 0 && repeat_maximum_ == 0; }
    bool stopped() const { return stopped_; }

private:
    friend class SoundList;
    Sound(SoundList* list, int32_t sample_index, const Position* position);

    // One tick of the sound's life; false when it is done and is to be deleted.
    bool Update();
    bool UpdatePlaying();
    bool UpdateWaiting();
    void FreeVoice();

    SoundList* list_;
    int32_t sample_index_;
    SAMPLE* sample_;
    int32_t voice_ = kNoVoice;
    const Position* position_;
    WorldRef<const WorldObject> owner_;
    int32_t repeat_minimum_ = -1, repeat_maximum_ = -1;
    int32_t volume_minimum_ = 255, volume_maximum_ = 255, volume_ = 255;
    int32_t frequency_minimum_ = 1000, frequency_maximum_ = 1000, frequency_;
    int32_t countdown_ = 0;
    bool enabled_ = true;
    bool stopped_ = false;
};

class SoundList {
public:
    // Plays on `voices`; null is quiet mode, in which sounds run their course
    // but nothing is played.
    explicit SoundList(SoundVoices* voices);
    ~SoundList();
    SoundList(const SoundList&) = delete;
    SoundList& operator=(const SoundList&) = delete;

    // A new sound of entry `sample` of "sfx.tpk", heard from `position` (null:
    // everywhere), playing once at full volume and its own frequency from the
    // next update. The position must outlive the sound or be detached first.
    Sound* CreateSound(int32_t sample, const Position* position);
    // Silences the sound; the next update deletes it. A sound the list does
    // not hold is left alone.
    void DetachSound(Sound* sound);
    // Updates one sound at once from the current listener.
    void PlayNow(Sound* sound);
    // The volume of all digital sound.
    void SetVolume(int32_t volume);
    // Disabled, nothing plays and nothing is updated; sounds are kept and
    // start again when enabled.
    void SetEnabled(bool enabled);
    // Once a tick, with the listener's map and square.
    void Update(uint32_t map, int32_t x, int32_t y);

    // The map's sight test; without one, sight is always clear.
    void SetLineOfSight(SoundLineOfSight clear_sight) { clear_sight_ = std::move(clear_sight); }

    bool Holds(const Sound* sound) const;
    int32_t Count() const { return static_cast<int32_t>(sounds_.size()); }
    Sound* At(int32_t index) const { return sounds_[static_cast<size_t>(index)].get(); }
    int32_t volume() const { return volume_; }
    bool enabled() const { return enabled_; }
    bool quiet() const { return voices_ == nullptr; }
    const SoundListener& listener() const { return listener_; }

private:
    friend class Sound;
    // Updates the sound at `index`; a finished one is deleted and the last
    // entry takes its place. Answers whether the sound is still there.
    bool UpdateAt(size_t index);

    SoundVoices* voices_;
    std::vector<std::unique_ptr<Sound>> sounds_;
    int32_t volume_ = 255;
    bool enabled_ = true;
    SoundListener listener_;
    SoundLineOfSight clear_sight_;
};
