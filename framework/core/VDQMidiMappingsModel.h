#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

namespace juce
{

/** The framework's MIDI mappings. Switched off in this product. */
class VDQMidiMappingsModel
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void mappingsChanged() = 0;
        virtual void mappingsLoaded() {}
    };

    VDQMidiMappingsModel (String productName, String makerName);

    File getCurrentFile() const;
    File getDefaultFile() const;

    // clang-format off
    void addListener (Listener* listener)    { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }
    bool hasListener (Listener* listener) const { return listeners.contains (listener); }
    // clang-format on

private:
    String productName, makerName;
    File currentFile;
    ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VDQMidiMappingsModel)
};

} // namespace juce
