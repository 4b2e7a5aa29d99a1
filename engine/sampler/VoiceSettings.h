#pragma once

#include <cstdint>

namespace halvorand
{

/** One envelope's settings as the engine holds them: times in seconds, sustain 0..1,
    velocity sensitivity and amount in percent. */
struct EnvelopeValues
{
    float attack = 0.01f, hold = 0.0f, decay = 0.5f, sustain = 1.0f, release = 0.01f;
    float velocity = 0.0f, amount = 0.0f;
};

/** Everything a voice takes from the engine, read in one go. Its values as declared here are
    the sampler engine's starting values (the instrument then applies its parameters). */
struct VoiceSettings
{
    EnvelopeValues volume { 0.01f, 0.0f, 0.5f, 1.0f, 0.01f, 100.0f, 100.0f };
    EnvelopeValues pitch;
    EnvelopeValues filter;
    float timeScale = 1.0f; // on attack, decay and release of the three envelopes
    float holdScale = 1.0f; // on the three holds
    bool keytrack = false;
    float resonance = 0.707f;
    float cutoff = 20000.0f;
    int filterType = 0; // 0..5
    bool glideOn = false;
    float glideTime = 50.0f; // ms
    bool loopOn = false;
    double pitchSemitones = 0.0;
    double fineCents = 0.0;
    float metalAmount = 0.0f; // percent
};

/**
    Where voices take their settings from. Any thread may change the settings and then bump
    the version; a voice compares the version on the audio thread and reads the settings
    again when it has moved, so settings never cross threads field by field.
*/
class VoiceSettingsSource
{
public:
    virtual ~VoiceSettingsSource() = default;

    virtual std::uint32_t getVoiceSettingsVersion() const noexcept = 0;
    virtual VoiceSettings getVoiceSettings() const noexcept = 0;
};

} // namespace halvorand
