#pragma once

#include "VDQAudioThreadHandOver.h"
#include "VDQModelFile.h"

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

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

/**
    The framework's MIDI mappings, their files and the notifications to their listeners.
    Switched off in this product: the model exists, but no MIDI reaches it.

    Threads: the list changes only off the audio thread (the message thread, or the host's
    thread that restores a state or loads a preset); a lock keeps those writers apart. The audio
    thread never touches the list: it reads an immutable copy through AudioThreadView, published
    after every change and freed only off the audio thread. Listeners are always told on the
    message thread, by a posted message that does nothing once the model is gone. The model
    must be destroyed on the message thread (as the processor that owns it is).
*/
class VDQMidiMappingsModel
{
public:
    using Mappings = std::vector<VDQMidiMapping>;

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void mappingsChanged() = 0;
        virtual void mappingsLoaded() {}
    };

    VDQMidiMappingsModel (String productName, String makerName);
    ~VDQMidiMappingsModel();

    //==============================================================================
    /** Appends a copy of the mapping (its value field stays -1); unless dontNotify, posts mappingsChanged. */
    void addMapping (const VDQMidiMapping& mapping, bool dontNotify);

    /** Removes every parameter mapping of that parameter ID (exact comparison), then posts
        mappingsChanged, also when nothing was removed. */
    void removeMappingsForParameter (const String& parameterID);

    /** Copies of the mappings of that note number, in list order. */
    Mappings getNoteMappings (int noteNumber) const;

    /** A copy of the whole list. */
    Mappings getMappings() const;
    int getNumMappings() const;

    //==============================================================================
    /** Root "midi" (with "product") holding "mappings" with one "mapping" per mapping: "type",
        "signal", "data1", "number", "custom_value", "is_momentary" ("1" or "0"). */
    ValueTree toValueTree() const;

    /** Replaces the list with the children of the tree's "mappings" (missing attributes read as
        0 or empty, so a missing "custom_value" gives 0), then posts mappingsLoaded. */
    void fromValueTree (const ValueTree& midi);

    /** Loads an existing regular file with the mapping extension (any case) that parses; only
        then does it become the current file. Returns whether it was loaded. */
    bool loadFromFile (const File& file);

    /** Saves to the current file (the default file when there is none). */
    bool save();

    /** Writes the mappings to file, creating its folder; the current file stays as it is. */
    bool saveToFile (const File& file) const;

    /** The mapping file last loaded, or the default file when none was. */
    File getCurrentFile() const { return modelFile.getCurrentFile(); }

    /** <per-user application data>/<maker>/<product>/MIDI, Default.<extension> in it, "*.<extension>". */
    // clang-format off
    File getMappingsFolder() const                  { return modelFile.getFolder(); }
    File getDefaultFile() const                     { return modelFile.getDefaultFile(); }
    String getFileWildcard() const                  { return modelFile.getWildcard(); }
    String getFileExtension() const                 { return modelFile.getExtension(); }
    // clang-format on

    //==============================================================================
    using AudioThreadMappings = VDQ::AudioThreadHandOver<const Mappings>;

    /** The audio thread's view of the list: lock- and allocation-free, valid while it exists.

            VDQMidiMappingsModel::AudioThreadView view (model);
            if (const auto* mappings = view.get()) ...
    */
    class AudioThreadView : public AudioThreadMappings::ScopedRead
    {
    public:
        explicit AudioThreadView (const VDQMidiMappingsModel& model) noexcept
            : AudioThreadMappings::ScopedRead (model.audioThreadMappings) {}
    };

    // clang-format off
    //==============================================================================
    void addListener (Listener* listener)           { listeners.add (listener); }
    void removeListener (Listener* listener)        { listeners.remove (listener); }
    bool hasListener (Listener* listener) const     { return listeners.contains (listener); }
    // clang-format on

private:
    struct NotificationTarget;

    void publishForAudioThread();
    void post (bool loaded);
    void callListeners (bool loaded);

    String productName, makerName;
    VDQ::ModelFile modelFile;
    Mappings mappings;
    ListenerList<Listener> listeners;
    CriticalSection lock;
    AudioThreadMappings audioThreadMappings;
    std::shared_ptr<NotificationTarget> notificationTarget;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VDQMidiMappingsModel)
};

} // namespace juce
