#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** The open-source sampler samplv1, hosted through JUCE's LV2 support, as the peer that the
    instrument's speed is compared with. Needs a build with JUCE_PLUGINHOST_LV2. */
namespace brolk::peer
{

constexpr const char* samplv1Uri = "http://samplv1.sourceforge.net/lv2";

/** Creates samplv1 with its default settings, playing the sample file across the keyboard
    (root note 60, as the sample's name says), prepared for the rate and block size. Null, with
    the reason in error, when it is not installed or does not load. */
std::unique_ptr<juce::AudioPluginInstance> loadSamplv1 (const juce::File& sample, double sampleRate,
                                                        int blockSize, juce::String& error);

} // namespace brolk::peer
