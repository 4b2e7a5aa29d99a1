#pragma once

// The queue from the processor's MIDI step to the message thread. Only the processor's own
// sources include this: the processor creates and destroys the queue, its MIDI step fills it.

#include "VDQAudioProcessorBase.h"

#include <array>

/** Work that the audio thread hands to the message thread. */
struct VDQAudioProcessorBase::PendingCommand
{
    enum Kind
    {
        addLearnedMapping,
        loadPreset,
        selectScene
    };

    Kind kind = loadPreset;
    juce::VDQMidiMapping mapping;
    bool replaceExistingMappings = false;
    int group = 0;
    int scene = 0;
};

/**
    A queue from the audio thread (the single writer) to the message thread. The slots exist
    from construction; the audio thread only copies into them (copying a juce::String shares
    its text, and the slot's previous text was moved out, so nothing is allocated or freed
    there) and posts no message: JUCE's ways to post one (AsyncUpdater, callAsync) take the
    message queue's lock on Linux. A timer on the message thread empties the queue instead. It
    starts once the MIDI step can have work for it (learning is armed, or the mappings were
    changed or loaded) and runs from then on, so an instance whose mappings stay unused never
    wakes for it.
*/
class VDQAudioProcessorBase::MessageThreadCommands : private juce::Timer
{
public:
    explicit MessageThreadCommands (VDQAudioProcessorBase& processorToUse) : processor (processorToUse) {}

    ~MessageThreadCommands() override { stopTimer(); }

    bool hasFreeSlot() const noexcept { return fifo.getFreeSpace() > 0; }

    /** Audio thread. Returns false (dropping the command) when every slot is taken. */
    template <typename Fill>
    bool push (Fill&& fill) noexcept
    {
        const auto scope = fifo.write (1);

        if (scope.blockSize1 + scope.blockSize2 != 1)
            return false;

        fill (slots[(size_t) (scope.blockSize1 == 1 ? scope.startIndex1 : scope.startIndex2)]);
        return true;
    }

    /** Starts the timer that empties the queue, unless it runs already. */
    void startEmptying()
    {
        if (! isTimerRunning())
            startTimer (intervalMilliseconds);
    }

    /** Message thread: runs every queued command in order. */
    void runAll()
    {
        for (;;)
        {
            PendingCommand command;

            {
                const auto scope = fifo.read (1);

                if (scope.blockSize1 + scope.blockSize2 != 1)
                    return;

                // Moving out leaves the slot's text empty for the audio thread's next copy.
                auto& slot = slots[(size_t) (scope.blockSize1 == 1 ? scope.startIndex1 : scope.startIndex2)];
                command = PendingCommand (std::move (slot));
            }

            processor.runPendingCommand (command);
        }
    }

private:
    void timerCallback() override { runAll(); }

    static constexpr int numSlots = 64;

    // A learned mapping shows in the editor, whose tick looks every 33 ms, within about one tick.
    static constexpr int intervalMilliseconds = 20;

    VDQAudioProcessorBase& processor;
    juce::AbstractFifo fifo { numSlots };
    std::array<PendingCommand, (size_t) numSlots> slots;
};
