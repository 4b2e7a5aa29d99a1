#include "SamplerEngine.h"

SamplerEngine::EnvelopeSettings::EnvelopeSettings (float attackSeconds, float holdSeconds, float decaySeconds,
                                                  float sustainLevel, float releaseSeconds, float velocityPercent,
                                                  float amountPercent) noexcept
    : attack (attackSeconds), hold (holdSeconds), decay (decaySeconds), sustain (sustainLevel),
      release (releaseSeconds), velocity (velocityPercent), amount (amountPercent)
{
}

SamplerEngine::SamplerEngine() = default;

SamplerEngine::~SamplerEngine() = default;

void SamplerEngine::loadSample (juce::String path)
{
    samplePath = path;
}

void SamplerEngine::setSampleStart (float) {}
void SamplerEngine::setSampleLength (double) {}
void SamplerEngine::setSampleFadeIn (double) {}
void SamplerEngine::setSampleFadeOut (double) {}
void SamplerEngine::setSampleLoop (double) {}

void SamplerEngine::applyVoiceSettings() noexcept
{
}
