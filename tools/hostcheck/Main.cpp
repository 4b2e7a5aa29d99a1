// Loads an installed "Vornalis Brolk.vst3" as a host does, plays a note and says what it heard.

#include "tools/vst3host/Vst3Host.h"

#include <iostream>

int main (int argc, char* argv[])
{
    // The initialiser lives for all of main, so JUCE's message manager and runtime exist while the
    // plug-in is scanned, loaded and played.
    juce::ScopedJuceInitialiser_GUI juce;

    if (argc < 2)
    {
        std::cerr << "usage: brolk-hostcheck <path to Vornalis Brolk.vst3> [note]\n";
        // The exit codes are 2 for a usage error and 1 for a failed scan, a failed load or
        // non-finite audio. 0 is returned only when the played audio was finite.
        return 2;
    }

    // A relative argument is resolved against the working directory, and an absolute one is kept
    // as it is.
    const juce::File bundle (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    // getIntValue gives 0 for non-numeric text, so "x" plays note 0. With no second argument, note
    // 60 plays.
    const auto note = argc > 2 ? juce::String (argv[2]).getIntValue() : 60;
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    juce::String error;
    const auto found = brolk::host::scanBundle (bundle, error);

    if (found.isEmpty())
    {
        std::cerr << "Could not scan the plug-in: " << error << "\n";
        return 1;
    }

    // Only the first description the scan found is reported.
    const auto& description = *found.getFirst();
    std::cout << "Found \"" << description.name << "\" by \"" << description.manufacturerName
              << "\", version " << description.version << ", "
              << (description.isInstrument ? "instrument" : "effect") << "\n";

    auto instance = brolk::host::loadBundle (bundle, sampleRate, blockSize, error);

    if (instance == nullptr)
    {
        std::cerr << "Could not load the plug-in: " << error << "\n";
        return 1;
    }

    const auto result = brolk::host::playNote (*instance, note, sampleRate, blockSize, 2.0);
    // A peak of 0 reports the -120 dB floor instead of minus infinity.
    const auto peakDb = juce::Decibels::gainToDecibels (result.peak, -120.0f);

    // The pitch once the 808's drop has settled: from 0.4 s to 0.9 s, before the note-off.
    const auto pitch = brolk::host::measureFrequency (result.audio.getReadPointer (0, (int) (0.4 * sampleRate)),
                                                      (int) (0.5 * sampleRate), sampleRate);

    std::cout << "Played MIDI note " << note << " at " << sampleRate << " Hz: peak "
              << juce::String (peakDb, 1) << " dBFS";

    // A pitch is printed only when it is positive. Otherwise the pitch is left out of the line.
    if (pitch > 0.0)
        std::cout << ", pitch " << juce::String (pitch, 2) << " Hz";

    std::cout << (result.finite ? "" : " (NOT FINITE)") << "\n";

    return result.finite ? 0 : 1;
}
