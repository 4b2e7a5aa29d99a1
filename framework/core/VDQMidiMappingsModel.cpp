/*
 * Keeps the MIDI mapping list under a lock and, after each change, copies it into an immutable
 * snapshot for the audio thread, then posts a message so listeners hear of it on the message
 * thread. The writers (addMapping, removeMappingsForParameter, fromValueTree) change the list and
 * publish while holding the lock, and post only after releasing it. A posted message reaches the
 * model through a shared NotificationTarget, which the destructor clears under that target's own
 * lock, so a message that runs later finds null and does nothing. Files go through ModelFile,
 * which calls toValueTree and fromValueTree.
 */
#include "VDQMidiMappingsModel.h"

namespace juce
{
namespace
{
const Identifier midiTag { "midi" };
const Identifier mappingsTag { "mappings" };
const Identifier mappingTag { "mapping" };
const Identifier productAttribute { "product" };
const Identifier typeAttribute { "type" };
const Identifier signalAttribute { "signal" };
const Identifier data1Attribute { "data1" };
const Identifier numberAttribute { "number" };
const Identifier customValueAttribute { "custom_value" };
const Identifier isMomentaryAttribute { "is_momentary" };

// Only a starting size, so the first eight mappings fit without the vector growing; it is no
// limit.
constexpr size_t initialCapacity = 8;
}

/** What a posted notification reaches: the model while it exists, nothing afterwards. The
    lock keeps the model's destruction and a running notification apart. */
struct VDQMidiMappingsModel::NotificationTarget
{
    CriticalSection lock;
    VDQMidiMappingsModel* model = nullptr;
};

VDQMidiMappingsModel::VDQMidiMappingsModel (String product, String maker)
    : productName (std::move (product)),
      makerName (std::move (maker)),
      modelFile ("vdqmidi", "MIDI", makerName, productName),
      notificationTarget (std::make_shared<NotificationTarget>())
{
    mappings.reserve (initialCapacity);
    // Set only once the model is built; each posted lambda holds its own copy of the shared
    // target, so the target outlives the model.
    notificationTarget->model = this;
}

VDQMidiMappingsModel::~VDQMidiMappingsModel()
{
    // Taking the lock waits for a notification that is running to finish, so callListeners never
    // runs on a model being destroyed; messages still queued find null.
    const ScopedLock sl (notificationTarget->lock);
    notificationTarget->model = nullptr;
}

//==============================================================================
void VDQMidiMappingsModel::addMapping (const VDQMidiMapping& mapping, bool dontNotify)
{
    {
        const ScopedLock sl (lock);

        auto copy = mapping;
        // A learned note's velocity is never kept in the list: the stored copy always has -1.
        copy.value = -1;
        mappings.push_back (std::move (copy));
        // Publishing inside the lock gives the audio thread snapshots in the same order as the
        // changes.
        publishForAudioThread();
    }

    if (! dontNotify)
        post (false);
}

void VDQMidiMappingsModel::removeMappingsForParameter (const String& parameterID)
{
    {
        const ScopedLock sl (lock);

        // Only parameterType mappings are matched: a preset mapping whose data1 happens to equal
        // the ID stays.
        mappings.erase (std::remove_if (mappings.begin(), mappings.end(),
                                        [&parameterID] (const VDQMidiMapping& mapping) {
                                            return mapping.type == VDQMidiMapping::parameterType
                                                   && mapping.data1 == parameterID;
                                        }),
                        mappings.end());
        publishForAudioThread();
    }

    post (false);
}

VDQMidiMappingsModel::Mappings VDQMidiMappingsModel::getNoteMappings (int noteNumber) const
{
    const ScopedLock sl (lock);

    Mappings result;

    // Copies are returned, so the caller may keep them after the list changes on another thread.
    for (const auto& mapping : mappings)
        if (mapping.signal == VDQMidiMapping::noteSignal && mapping.number == noteNumber)
            result.push_back (mapping);

    return result;
}

VDQMidiMappingsModel::Mappings VDQMidiMappingsModel::getMappings() const
{
    const ScopedLock sl (lock);
    return mappings;
}

int VDQMidiMappingsModel::getNumMappings() const
{
    const ScopedLock sl (lock);
    return (int) mappings.size();
}

//==============================================================================
ValueTree VDQMidiMappingsModel::toValueTree() const
{
    const ScopedLock sl (lock);

    ValueTree midi (midiTag);
    midi.setProperty (productAttribute, productName, nullptr);

    ValueTree list (mappingsTag);

    for (const auto& mapping : mappings)
    {
        ValueTree entry (mappingTag);
        entry.setProperty (typeAttribute, mapping.type, nullptr);
        entry.setProperty (signalAttribute, mapping.signal, nullptr);
        entry.setProperty (data1Attribute, mapping.data1, nullptr);
        entry.setProperty (numberAttribute, mapping.number, nullptr);
        entry.setProperty (customValueAttribute, mapping.customValue, nullptr);
        // Written as the integer 1 or 0 rather than as a bool.
        entry.setProperty (isMomentaryAttribute, mapping.isMomentary ? 1 : 0, nullptr);
        list.appendChild (entry, nullptr);
    }

    midi.appendChild (list, nullptr);
    return midi;
}

void VDQMidiMappingsModel::fromValueTree (const ValueTree& midi)
{
    {
        const ScopedLock sl (lock);

        // Built apart and swapped in whole, so the list is never seen half loaded; the old
        // contents are freed when loaded leaves scope.
        Mappings loaded;
        loaded.reserve (initialCapacity);

        // Tags are not looked at: every child of "mappings" is a mapping.
        for (const auto& entry : midi.getChildWithName (mappingsTag))
        {
            // A missing attribute gives a void var, which converts to 0 or an empty string, so a
            // missing custom_value becomes 0 and not -1; value stays -1.
            VDQMidiMapping mapping;
            mapping.data1 = entry.getProperty (data1Attribute).toString();
            mapping.signal = (int) entry.getProperty (signalAttribute);
            mapping.number = (int) entry.getProperty (numberAttribute);
            mapping.type = (int) entry.getProperty (typeAttribute);
            mapping.customValue = (int) entry.getProperty (customValueAttribute);
            mapping.isMomentary = (bool) entry.getProperty (isMomentaryAttribute);
            loaded.push_back (std::move (mapping));
        }

        mappings.swap (loaded);
        publishForAudioThread();
    }

    // Passing true makes listeners get mappingsLoaded instead of mappingsChanged.
    post (true);
}

bool VDQMidiMappingsModel::loadFromFile (const File& fileToLoad)
{
    // fromValueTree runs only for a file that parsed, and that file becomes current only
    // afterwards.
    return modelFile.load (fileToLoad, [this] (const ValueTree& midi) { fromValueTree (midi); });
}

bool VDQMidiMappingsModel::save()
{
    return modelFile.save ([this] { return toValueTree(); });
}

bool VDQMidiMappingsModel::saveToFile (const File& target) const
{
    // Unlike save, this leaves the current file as it is.
    return VDQ::ModelFile::write (toValueTree(), target);
}

//==============================================================================
void VDQMidiMappingsModel::publishForAudioThread()
{
    // Called with the lock held, which also keeps the hand-over's writers apart.
    audioThreadMappings.publish (std::make_unique<const Mappings> (mappings));
}

void VDQMidiMappingsModel::post (bool loaded)
{
    MessageManager::callAsync ([target = notificationTarget, loaded] {
        // The lock is held across callListeners, which makes the destructor wait.
        const ScopedLock sl (target->lock);

        if (target->model != nullptr)
            target->model->callListeners (loaded);
    });
}

void VDQMidiMappingsModel::callListeners (bool loaded)
{
    // In the order the listeners were added (JUCE's own call runs backwards). A listener may
    // remove itself or another one while being told: only those still registered are called.
    const auto snapshot = listeners.getListeners();

    for (auto* listener : snapshot)
    {
        // Checked against the live list each time: a listener removed earlier in this round is
        // skipped, and one added during the round is not in the snapshot, so it is not called.
        if (! listeners.contains (listener))
            continue;

        if (loaded)
            listener->mappingsLoaded();
        else
            listener->mappingsChanged();
    }
}

} // namespace juce
