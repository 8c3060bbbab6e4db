/*
 * Runs every sound of a SoundList once per tick. Update records the listener and walks the vector,
 * and each Sound either counts down its pause and takes a voice when it is due and audible, or
 * adjusts its playing voice and gives it back when the voice ends or falls silent. A sound that
 * reports done is swapped with the last entry and popped. Each sound fetches its sample when
 * constructed and releases it when destroyed.
 */
#include "sound/sndsched.h"

#include <algorithm>
#include <cstdlib>

#include "script/luabind.h"
#include "world/position.h"
#include "sound/sndmngr.h"
#include "support/random.h"

namespace {

// The sound's rate in Hz for a frequency in per mille of the sample's own.
int32_t PerMilleToHertz(int32_t per_mille, const SAMPLE* sample) {
    // Computed in 64 bits and clamped: 500 per mille of a 22050 Hz sample gives 11025 Hz.
    const int64_t hertz = int64_t{per_mille} * sample->freq / 1000;
    return static_cast<int32_t>(std::clamp<int64_t>(hertz, INT32_MIN, INT32_MAX));
}

}  // namespace

int32_t SoundDistance(int64_t dx, int64_t dy) {
    const int64_t a = std::abs(dx), b = std::abs(dy);
    const int64_t larger = std::max(a, b), smaller = std::min(a, b);
    // Diagonal steps cost 7 and straight steps cost 5: dx 3, dy 1 gives 5*2 + 7*1 = 17.
    return static_cast<int32_t>(std::min<int64_t>(5 * (larger - smaller) + 7 * smaller, INT32_MAX));
}

int32_t AudibleVolume(const Position* position, int32_t volume, const SoundListener& listener,
                      const SoundLineOfSight& clear_sight) {
    if (!position) return volume;
    if (position->map != listener.map) return 0;
    const int32_t distance =
        SoundDistance(int64_t{position->x} - listener.x, int64_t{position->y} - listener.y);
    if (distance > kSoundHearingDistance) return 0;
    // Volume falls off linearly: volume 200 at distance 20 is heard at 60*200/80 = 150.
    const int32_t heard =
        static_cast<int32_t>(int64_t{kSoundHearingDistance - distance} * volume / kSoundHearingDistance);
    // The sight test runs only for a sound in range; a blocked sound is heard at a quarter.
    if (clear_sight && !clear_sight(listener.x, listener.y, position->x, position->y)) return heard / 4;
    return heard;
}

int32_t StereoPan(const Position* position, const SoundListener& listener) {
    if (!position) return 128;
    // Across is the difference on the x - y screen axis, and along is the distance on x + y plus
    // one, so it never divides by zero; a sound 4 across and 3 along pans 32*4/4 + 127 = 159.
    const int64_t across = (int64_t{position->x} - position->y) - (int64_t{listener.x} - listener.y);
    const int64_t along = std::abs((int64_t{position->x} + position->y) - (int64_t{listener.x} + listener.y)) + 1;
    return static_cast<int32_t>(std::clamp<int64_t>(32 * across / along + 127, 0, 255));
}

int32_t RollBetween(int32_t a, int32_t b) {
    if (b <= a) return a;
    // The difference is taken in 64 bits, so bounds as far apart as INT32_MIN and INT32_MAX do not
    // overflow.
    return static_cast<int32_t>(a + RandomSource::Draw() % (int64_t{b} - a));
}

Sound::Sound(SoundList* list, int32_t sample_index, const Position* position)
    : list_(list), sample_index_(sample_index), sample_(FetchSample(sample_index)), position_(position) {
    frequency_ = PerMilleToHertz(frequency_minimum_, sample_);
    RegisterHandle(this, HandleKind::kSound);
}

Sound::~Sound() {
    UnregisterHandle(this);
    ReleaseSample(sample_index_);
}

void Sound::SetLoop(int32_t minimum, int32_t maximum) {
    repeat_minimum_ = minimum;
    repeat_maximum_ = maximum;
    countdown_ = RollBetween(minimum, maximum);
    // A sound that is already playing gives its voice the new loop mode immediately.
    if (voice_ != kNoVoice && list_->voices_) list_->voices_->SetLooping(voice_, loops_in_voice());
}

void Sound::SetVolume(int32_t minimum, int32_t maximum) {
    volume_minimum_ = minimum;
    volume_maximum_ = maximum;
    volume_ = RollBetween(minimum, maximum);
}

void Sound::SetFrequency(int32_t minimum, int32_t maximum) {
    frequency_minimum_ = minimum;
    frequency_maximum_ = maximum;
    frequency_ = PerMilleToHertz(RollBetween(minimum, maximum), sample_);
}

void Sound::FreeVoice() {
    if (voice_ == kNoVoice) return;
    list_->voices_->Free(voice_);
    voice_ = kNoVoice;
}

bool Sound::Update() {
    // An owner that was set and is now gone ends the sound before its position, which may no
    // longer exist, is read.
    if (!owner_.Empty() && !owner_.Get()) {
        position_ = nullptr;
        FreeVoice();
        return false;
    }
    return voice_ != kNoVoice ? UpdatePlaying() : UpdateWaiting();
}

bool Sound::UpdatePlaying() {
    SoundVoices& voices = *list_->voices_;
    const int32_t heard = AudibleVolume(position_, volume_, list_->listener_, list_->clear_sight_);
    // A one-shot sound keeps its voice even at zero volume out of hearing, so it plays on to its
    // end; a repeating sound is adjusted only while heard.
    if (heard > 0 || plays_once()) voices.SetVolume(voice_, heard);
    if (heard > 0) {
        voices.SetPan(voice_, StereoPan(position_, list_->listener_));
        voices.SetFrequency(voice_, frequency_);
    }
    // A repeating sound out of hearing gives its voice back at once.
    const bool silenced = heard <= 0 && !plays_once();
    if (!silenced && voices.IsPlaying(voice_)) return true;
    FreeVoice();
    if (plays_once()) return false;
    // A repeating sound waits a freshly rolled pause before it may take a voice again.
    countdown_ = RollBetween(repeat_minimum_, repeat_maximum_);
    return true;
}

bool Sound::UpdateWaiting() {
    if (stopped_) return false;
    // Counting down only while above zero: every value at or below it means
    // the same, and the count cannot run out of range while a sound waits.
    if (countdown_ > 0) --countdown_;
    if (countdown_ > 0) return true;
    const int32_t heard = AudibleVolume(position_, volume_, list_->listener_, list_->clear_sight_);
    // When a sound cannot play now, a one-shot sound is dropped, while a repeating one stays due
    // with its countdown at or below zero and tries again next tick.
    if (!enabled_ || list_->quiet() || heard <= 0) return !plays_once();
    SoundVoices& voices = *list_->voices_;
    voice_ = voices.Allocate(sample_);
    // With no free voice the sound stays due and retries on the next tick.
    if (voice_ == kNoVoice) return true;
    voices.SetVolume(voice_, heard);
    voices.SetLooping(voice_, loops_in_voice());
    voices.Start(voice_);
    return true;
}

SoundList::SoundList(SoundVoices* voices) : voices_(voices) {}

SoundList::~SoundList() {
    for (const std::unique_ptr<Sound>& sound : sounds_) sound->FreeVoice();
}

Sound* SoundList::CreateSound(int32_t sample, const Position* position) {
    if (sounds_.size() == sounds_.capacity()) sounds_.reserve(sounds_.size() + 16);
    sounds_.push_back(std::unique_ptr<Sound>(new Sound(this, sample, position)));
    return sounds_.back().get();
}

void SoundList::DetachSound(Sound* sound) {
    if (!Holds(sound)) return;
    sound->FreeVoice();
    // Being stopped makes UpdateWaiting report done, so the next update deletes the sound.
    sound->stopped_ = true;
    UnregisterHandle(sound);
    // Whatever it was attached to may be gone before the next update.
    sound->position_ = nullptr;
}

void SoundList::PlayNow(Sound* sound) {
    if (!enabled_) return;
    const auto found = std::find_if(sounds_.begin(), sounds_.end(),
                                    [sound](const std::unique_ptr<Sound>& held) { return held.get() == sound; });
    // UpdateAt may delete the sound and move the last one into its slot.
    if (found != sounds_.end()) UpdateAt(static_cast<size_t>(found - sounds_.begin()));
}

void SoundList::SetVolume(int32_t volume) {
    volume_ = volume;
    if (voices_) voices_->SetDigitalVolume(volume);
}

void SoundList::SetEnabled(bool enabled) {
    enabled_ = enabled;
    if (enabled) return;
    for (const std::unique_ptr<Sound>& sound : sounds_) sound->FreeVoice();
}

void SoundList::Update(uint32_t map, int32_t x, int32_t y) {
    listener_ = {map, x, y};
    if (!enabled_) return;
    for (size_t index = 0; index < sounds_.size();)
        if (UpdateAt(index)) ++index;
}

bool SoundList::UpdateAt(size_t index) {
    if (sounds_[index]->Update()) return true;
    std::swap(sounds_[index], sounds_.back());
    sounds_.pop_back();
    return false;
}

bool SoundList::Holds(const Sound* sound) const {
    return std::any_of(sounds_.begin(), sounds_.end(),
                       [sound](const std::unique_ptr<Sound>& held) { return held.get() == sound; });
}
