/*
 * Plays one shared sample through a small pool of simple voices. The sound keeps its buffer behind
 * an atomically swapped shared pointer, and each voice picks up the current buffer when a note
 * starts. The voice reads channel 0 with linear interpolation, applies its envelope and gain, and
 * filters sample by sample. It adds the mono result to every output channel, ending the note when
 * the sample or the release runs out. The sampler keeps raw pointers to its voices so that
 * setCutoff can reach each one without the synthesiser's lock.
 */
#include "TestSampler.h"

#include <cmath>

namespace vdq
{

void TestSamplerSound::setSample (Buffer fullBuffer)
{
    // A null buffer changes nothing: the previous sample and the loaded flag stay as they were.
    if (fullBuffer == nullptr)
        return;

    std::atomic_store (&rendered, std::move (fullBuffer));
    loaded = true;
}

//==============================================================================
TestSamplerVoice::TestSamplerVoice()
{
    // The voice drives its filter sample by sample and never fades it as a block.
    filter.setRunsSampleBySample (true);

    // Fixed at the construction rate of 44.1 kHz: 10 ms attack and decay, 100 ms release.
    constexpr float rate = 44100.0f;
    envelope.setTargetRatioA (0.3f);
    envelope.setTargetRatioDR (0.0001f);
    envelope.setAttackRate (0.01f * rate);
    envelope.setDecayRate (0.01f * rate);
    envelope.setSustainLevel (1.0f);
    envelope.setReleaseRate (0.1f * rate);
}

bool TestSamplerVoice::canPlaySound (juce::SynthesiserSound* sound)
{
    return dynamic_cast<TestSamplerSound*> (sound) != nullptr;
}

void TestSamplerVoice::setCurrentPlaybackSampleRate (double newRate)
{
    juce::SynthesiserVoice::setCurrentPlaybackSampleRate (newRate);

    // The filter is prepared only for a positive rate, for blocks of up to 1024 samples in two
    // channels.
    if (newRate > 0.0)
        filter.prepare (juce::dsp::ProcessSpec { newRate, 1024, 2 });
}

void TestSamplerVoice::startNote (int note, float, juce::SynthesiserSound* sound, int)
{
    envelope.noteOn();
    filter.reset();

    if (auto* testSound = dynamic_cast<TestSamplerSound*> (sound))
        sample = testSound->getRendered();

    // Example: note 72 with no offset gives 2^(12/12) = 2, so the sample plays twice as fast; note
    // 48 gives 0.5.
    ratio = std::pow (2.0, ((double) (note - rootNote) + pitchOffset) / 12.0);
    readPosition = 0.0;
    lastNote = note;
}

void TestSamplerVoice::stopNote (float, bool allowTailOff)
{
    if (allowTailOff)
        envelope.noteOff();
    else
        clearCurrentNote();
}

void TestSamplerVoice::renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples)
{
    if (sample == nullptr || sample->getNumSamples() == 0 || ! isVoiceActive())
        return;

    const auto length = sample->getNumSamples();
    const auto* x = sample->getReadPointer (0);
    // The cutoff is clamped to 20 Hz–20 kHz and read once per block, so a change takes effect at
    // the next block.
    filter.setCutoff (juce::jlimit (20.0f, 20000.0f, cutoff.load()));

    for (int i = startSample; i < startSample + numSamples; ++i)
    {
        const auto k = (int) readPosition;
        const auto next = readPosition + (double) (float) ratio;

        // The end of the sample ends the note, even with the key held.
        if (k >= length - 1)
        {
            readPosition = next;
            clearCurrentNote();
            return;
        }

        // Example: at position 3.25 the output is 0.75 × x[3] + 0.25 × x[4].
        const auto t = (float) (readPosition - k);
        const auto value = (1.0f - t) * x[k] + t * x[k + 1];
        readPosition = next;

        const auto level = envelope.process();
        auto left = value * level * gain, right = 0.0f;
        filter.runSample (filter.getCutoff(), left, right);

        for (int c = 0; c < output.getNumChannels(); ++c)
            output.addSample (c, i, left);

        if (envelope.state == juce::TargetRatioEnvelope::idle)
        {
            clearCurrentNote();
            return;
        }
    }
}

//==============================================================================
TestSampler::TestSampler()
{
    setCurrentPlaybackSampleRate (44100.0);
    setNoteStealingEnabled (true);

    // The synthesiser owns the voices for as long as it lives, and nothing removes them.
    for (auto& voice : testVoices)
        addVoice (voice = new TestSamplerVoice());

    addSound (new TestSamplerSound());
}

TestSamplerSound& TestSampler::getTestSound() const
{
    // This cast relies on sound 0 being the TestSamplerSound added in the constructor.
    return *static_cast<TestSamplerSound*> (getSound (0).get());
}

void TestSampler::setCutoff (float hertz) noexcept
{
    for (auto* voice : testVoices)
        voice->setCutoff (hertz);
}

} // namespace vdq
