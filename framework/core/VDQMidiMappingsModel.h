#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

namespace juce
{

/** Binds a MIDI controller, program change or note to a parameter, a live command or a preset. */
struct VDQMidiMapping
{
    /** Values of type. */
    static constexpr int parameterType = 1;
    static constexpr int liveCommandType = 2;
    static constexpr int presetType = 3;

    /** Values of signal. */
    static constexpr int controllerSignal = 1;
    static constexpr int programChangeSignal = 2;
    static constexpr int noteSignal = 3;

    int type = 0;
    int signal = 0;

    /** The target: a parameter ID, a live command ("liveScene", "livePrevGroup",
        "liveNextGroup") or the full path of a preset file. */
    String data1;

    /** Parameter mappings: the normalised value to set instead of the incoming one, unless -1.
        "liveScene": the scene. */
    int customValue = -1;

    /** The controller, program or note number that triggers the mapping. */
    int number = -1;

    /** The velocity of a learned note; neither stored in files nor kept by the model. */
    int value = -1;

    /** Note mappings of a parameter: the note-off sets the parameter to 0. */
    bool isMomentary = false;
};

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

    void addListener (Listener* listener)    { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }
    bool hasListener (Listener* listener) const { return listeners.contains (listener); }

private:
    String productName, makerName;
    File currentFile;
    ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VDQMidiMappingsModel)
};

} // namespace juce
