#pragma once

#include "SampleFixtures.h"
#include "engine/sampler/SamplerEngine.h"
#include "engine/sampler/SamplerVoice.h"

#include <cmath>
#include <vector>

// A sampler engine with a generated sample loaded, driven block by block as a host would.
namespace brolk::test
{

struct VoiceRig
{
    /** The engine at `rate` with `content` (written as a WAV at the same rate) loaded.
        The sound's loop amount is set before the load, so the one render includes it. */
    VoiceRig (double rate, const juce::String& fileName, const juce::AudioBuffer<float>& content, double loop = 0.0)
    {
        engine.setSampleRate (rate);
        engine.synth.setCurrentPlaybackSampleRate (rate);
        engine.getSound().setLoop (loop);
        engine.loadSample (writeFixture (fileName, content, rate).getFullPathName());
    }

    /** The engine at `rate` with a sample file loaded as it is (resampled to the rate). */
    VoiceRig (double rate, const juce::File& file, double loop = 0.0)
    {
        engine.setSampleRate (rate);
        engine.synth.setCurrentPlaybackSampleRate (rate);
        engine.getSound().setLoop (loop);
        engine.loadSample (file.getFullPathName());
    }

    /** Renders n samples with the MIDI given; the output stays in `out`. */
    void render (int n, const juce::MidiBuffer& midi = {})
    {
        out.setSize (2, n, false, false, true);
        out.clear();
        engine.synth.renderNextBlock (out, midi, 0, n);
    }

    /** Renders n blocks of one sample each, calling perSample after each. */
    template <typename Callback>
    void renderSamples (int n, Callback&& perSample)
    {
        for (int i = 0; i < n; ++i)
        {
            render (1);
            perSample (i);
        }
    }

    halvorand::SamplerVoice& voice (int index)
    {
        return *dynamic_cast<halvorand::SamplerVoice*> (engine.synth.getVoice (index));
    }

    int numActiveVoices()
    {
        int active = 0;

        for (int i = 0; i < engine.synth.getNumVoices(); ++i)
            active += voice (i).isVoiceActive() ? 1 : 0;

        return active;
    }

    /** The active voice playing the note (and not fading out), or null. */
    halvorand::SamplerVoice* voicePlaying (int note)
    {
        for (int i = 0; i < engine.synth.getNumVoices(); ++i)
            if (voice (i).isVoiceActive() && ! voice (i).isFadingOut() && voice (i).getCurrentlyPlayingNote() == note)
                return &voice (i);

        return nullptr;
    }

    SamplerEngine engine;
    juce::AudioBuffer<float> out { 2, 0 };
};

/** Two-channel DC of 1.0: every read gives 1.0, so the read position tells the rate and the
    output tells the gain. */
inline juce::AudioBuffer<float> unitDc (int samples)
{
    return dc (2, samples, 1.0f);
}

/** The factory's 808: a bass that falls from high onto C2 and decays over about 2.5 s. */
inline juce::File factory808()
{
    return juce::File (BROLK_RESOURCES_DIR).getChildFile ("factory/Samples/Factory/808s - Long/Vornalis - 808 Halves (C).wav");
}

inline double semitones (double steps)
{
    return std::pow (2.0, steps / 12.0);
}

} // namespace brolk::test
