#include "SamplerEngine.h"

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
