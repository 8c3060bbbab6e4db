// The voices that sounds play on: the library's digital sound behind a small
// interface, so that the sound list runs the same over the real driver, over
// a test's recording stand-in, or over nothing at all (quiet mode).
#pragma once

#include <allegro.h>

#include <cstdint>

constexpr int32_t kNoVoice = -1;

class SoundVoices {
public:
    virtual ~SoundVoices() = default;

    // A voice for the sample, kNoVoice when none is free.
    virtual int32_t Allocate(const SAMPLE* sample) = 0;
    virtual void Free(int32_t voice) = 0;
    // Volume and pan 0 to 255 (pan 0 left, 255 right), frequency in Hz.
    virtual void SetVolume(int32_t voice, int32_t volume) = 0;
    virtual void SetPan(int32_t voice, int32_t pan) = 0;
    virtual void SetFrequency(int32_t voice, int32_t hertz) = 0;
    virtual void SetLooping(int32_t voice, bool looping) = 0;
    virtual void Start(int32_t voice) = 0;
    // False once a voice that plays once has reached its end.
    virtual bool IsPlaying(int32_t voice) = 0;
    // The volume of all digital sound, 0 to 255.
    virtual void SetDigitalVolume(int32_t volume) = 0;
};

// The library's digital sound driver. Values outside what the driver takes
// are brought into range, since they come from scripts. Start-up installs
// it in the host (host.h) when a sound card answered.
class LibraryVoices : public SoundVoices {
public:
    int32_t Allocate(const SAMPLE* sample) override;
    void Free(int32_t voice) override;
    void SetVolume(int32_t voice, int32_t volume) override;
    void SetPan(int32_t voice, int32_t pan) override;
    void SetFrequency(int32_t voice, int32_t hertz) override;
    void SetLooping(int32_t voice, bool looping) override;
    void Start(int32_t voice) override;
    bool IsPlaying(int32_t voice) override;
    void SetDigitalVolume(int32_t volume) override;
};

// Whether the digital driver that install_sound chose can be heard: the
// library falls back to its silent driver when it finds no card.
bool IsAudibleDigitalDriver(const DIGI_DRIVER* driver);
