// What the open editor costs the host's process: processor time per second, with the editor
// open at "Medium" and at "Very Large" (the expanded view, as it first opens), while nothing
// plays and while a note starts every half second, beside the same without an editor, and with
// the editor opened and then hidden by the host (as Ardour hides a plug-in's window when the
// user closes it: it unmaps its window and keeps the view).
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/brolk_editor_cost [--seconds 5] [--runs 5] [--only TEXT] [--bundle PATH]
//
// (--only measures the situations whose name holds the text, "Medium" for example; --bundle
// loads another build's "Vornalis Brolk.vst3", kept aside, to measure it in turns with this one.)
// The instrument is loaded from its built VST3 bundle, as a DAW loads it, and its editor is
// opened in a window of the host on the X display. An audio thread plays 256-sample blocks at
// 48 kHz in real time for the whole run. Each measurement opens the editor afresh, lets it
// settle for a second (the first paint and the pictures' caches), then runs the host's message
// loop for the given time and reads the processor time that the whole process used meanwhile
// (user and system, every thread: the editor's timers and painting run on the message thread,
// the notes on the audio thread), and that of those two threads alone, and how often per
// second the message thread was woken from its sleep (each timer's message and each X event
// that finds it asleep wakes it: on a virtual machine a wake-up costs as much as a small
// paint). The X server's own work is not counted. Situations take turns within each run, so that a change of the
// machine's load falls on all of them alike; each figure is the median of the runs, with
// their range. It measures, it asserts nothing.

#include "support/BenchSupport.h"
#include "tools/vst3host/Vst3Host.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sys/resource.h>
#include <time.h>

namespace juce
{
// JUCE's own message loop (MessageManager::runDispatchLoop) runs this with false: it sleeps until
// an event arrives and dispatches it. runDispatchLoopUntil asks without sleeping and then sleeps
// for a millisecond, a thousand wake-ups a second that no host's loop makes.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
constexpr double rate = brolk::bench::sampleRate;
constexpr int blockSize = 256;

/** A skip for ctest: the program needs an X display. */
constexpr int exitNoDisplay = 77;

double secondsOf (const timespec& t)
{
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

double clockSeconds (clockid_t clock)
{
    timespec now {};
    clock_gettime (clock, &now);
    return secondsOf (now);
}

double processSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    const auto of = [] (const timeval& t) { return (double) t.tv_sec + (double) t.tv_usec * 1.0e-6; };
    return of (usage.ru_utime) + of (usage.ru_stime);
}

/**
    The host's audio thread: 256-sample blocks at 48 kHz in real time, and while notes are
    asked for, a note every half second (held for a quarter of a second), as a producer
    auditions a bass line.
*/
class AudioThread
{
public:
    explicit AudioThread (juce::AudioPluginInstance& instanceToPlay)
        : instance (instanceToPlay),
          thread ([this] { run(); })
    {
        pthread_getcpuclockid (thread.native_handle(), &cpuClock);
    }

    ~AudioThread()
    {
        running = false;
        thread.join();
    }

    double cpuSeconds() const { return clockSeconds (cpuClock); }

    std::atomic<bool> playNotes { false };

private:
    void run()
    {
        const auto channels = juce::jmax (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
        juce::AudioBuffer<float> block (channels, blockSize);
        juce::MidiBuffer midi;
        const auto blocksPerNote = (int) (0.5 * rate / blockSize);
        const auto period = std::chrono::duration<double> ((double) blockSize / rate);
        auto deadline = std::chrono::steady_clock::now();
        auto noteOn = false;

        for (long n = 0; running; ++n)
        {
            block.clear();
            midi.clear();
            const auto phase = (int) (n % blocksPerNote);

            if (phase == 0 && playNotes)
            {
                midi.addEvent (juce::MidiMessage::noteOn (1, 36 + (int) (n / blocksPerNote) % 12, (juce::uint8) 100), 0);
                noteOn = true;
            }
            else if (phase == blocksPerNote / 2 && noteOn)
            {
                midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
                noteOn = false;
            }

            instance.processBlock (block, midi);

            deadline += std::chrono::duration_cast<std::chrono::steady_clock::duration> (period);
            std::this_thread::sleep_until (deadline);
        }
    }

    juce::AudioPluginInstance& instance;
    std::atomic<bool> running { true };
    clockid_t cpuClock {};
    std::thread thread;
};

struct Situation
{
    const char* name;
    int sizeId; // 0: no editor
    bool notes;
    bool hidden = false; // the host's window unmapped after the editor opened
};

/** Processor time per second of the message loop, in percent of one core, and how often per
    second the message thread went to sleep and was woken again. */
struct Figures
{
    double process = 0.0, messageThread = 0.0, audioThread = 0.0, wakeUps = 0.0;
};

/** The times the calling thread has given up the processor to wait (each wait ends in a
    wake-up: a timer's message, an X event). */
long threadWaits()
{
    rusage usage {};
    getrusage (RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

/** The editor opens at the size the per-user settings name: the bench writes them first. */
void chooseEditorSize (int sizeId)
{
    const auto settings = juce::File (std::getenv ("VDQ_DATA_ROOT")).getChildFile ("user/Vornalis/Vornalis Brolk/plugin.settings");
    settings.getParentDirectory().createDirectory();
    settings.replaceWithText ("<settings><gui size=\"" + juce::String (sizeId) + "\" show_expanded_view=\"1\"/></settings>");
}

/** Runs the host's message loop for a while, as a host runs it: asleep until the next event. */
void runMessageLoopFor (double seconds)
{
    auto finished = false;
    juce::Timer::callAfterDelay ((int) (seconds * 1000.0), [&finished] { finished = true; });

    while (! finished)
        juce::dispatchNextMessageOnSystemQueue (false);
}

Figures measure (juce::AudioPluginInstance& instance, AudioThread& audio, const Situation& situation, double seconds,
                 juce::String& editorSize)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    audio.playNotes = situation.notes;

    if (situation.sizeId > 0)
    {
        chooseEditorSize (situation.sizeId);
        editor.reset (instance.createEditorIfNeeded());

        if (editor == nullptr)
            return {};

        editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        editor->setVisible (true);
    }

    // The first paint and the pictures made for the size are not what an open editor costs.
    runMessageLoopFor (1.0);

    if (editor != nullptr)
        editorSize = juce::String (editor->getWidth()) + " x " + juce::String (editor->getHeight());

    if (editor != nullptr && situation.hidden)
    {
        brolk::host::mapWindow (editor->getPeer()->getNativeHandle(), false);
        runMessageLoopFor (0.2);
    }

    const auto wallStart = std::chrono::steady_clock::now();
    const auto processStart = processSeconds();
    const auto messageStart = clockSeconds (CLOCK_THREAD_CPUTIME_ID);
    const auto audioStart = audio.cpuSeconds();
    const auto waitsStart = threadWaits();

    runMessageLoopFor (seconds);

    const auto wall = std::chrono::duration<double> (std::chrono::steady_clock::now() - wallStart).count();
    const Figures figures { 100.0 * (processSeconds() - processStart) / wall,
                            100.0 * (clockSeconds (CLOCK_THREAD_CPUTIME_ID) - messageStart) / wall,
                            100.0 * (audio.cpuSeconds() - audioStart) / wall, (double) (threadWaits() - waitsStart) / wall };

    editor.reset();
    runMessageLoopFor (0.2);
    return figures;
}

juce::String medianAndRange (std::vector<double> values, int decimals = 1)
{
    std::sort (values.begin(), values.end());
    const auto text = [decimals] (double value) { return decimals > 0 ? juce::String (value, decimals) : juce::String (juce::roundToInt (value)); };
    return text (values[values.size() / 2]).paddedLeft (' ', 5) + " (" + text (values.front()) + " to " + text (values.back()) + ")";
}

juce::String argument (int argc, char** argv, const char* name, const juce::String& fallback)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (juce::String (argv[i]) == name)
            return argv[i + 1];

    return fallback;
}
} // namespace

int main (int argc, char** argv)
{
    const auto seconds = juce::jmax (0.1, argument (argc, argv, "--seconds", "5").getDoubleValue());
    const auto runs = juce::jmax (1, argument (argc, argv, "--runs", "5").getIntValue());
    const auto only = argument (argc, argv, "--only", {});

    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
    {
        std::printf ("brolk_editor_cost needs an X display: run it under xvfb-run -a\n");
        return exitNoDisplay;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    brolk::host::installHostXErrorHandler();

    const auto builtBundle = juce::File (BROLK_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory();
    const auto bundle = juce::File::getCurrentWorkingDirectory().getChildFile (argument (argc, argv, "--bundle", builtBundle.getFullPathName()));
    juce::String error;
    auto instance = brolk::host::loadBundle (bundle, rate, blockSize, error);

    if (instance == nullptr || ! instance->hasEditor())
    {
        std::printf ("The instrument did not load: %s\n", error.toRawUTF8());
        return 1;
    }

    instance->setRateAndBufferSizeDetails (rate, blockSize);
    instance->prepareToPlay (rate, blockSize);

    const Situation situations[] = {
        { "no editor, nothing playing", 0, false },
        { "no editor, a note every 0.5 s", 0, true },
        { "Medium, nothing playing", 3, false },
        { "Medium, a note every 0.5 s", 3, true },
        { "Very Large, nothing playing", 5, false },
        { "Very Large, a note every 0.5 s", 5, true },
        { "Medium hidden, nothing playing", 3, false, true },
        { "Medium hidden, a note every 0.5 s", 3, true, true },
    };
    constexpr auto count = std::size (situations);

    std::vector<std::vector<Figures>> figures (count);
    std::vector<juce::String> sizes (count);

    {
        AudioThread audio (*instance);

        for (int run = 0; run < runs; ++run)
            for (size_t s = 0; s < count; ++s)
                if (juce::String (situations[s].name).containsIgnoreCase (only))
                    figures[s].push_back (measure (*instance, audio, situations[s], seconds, sizes[s]));
    }

    instance->releaseResources();

    std::printf ("The open editor's cost: processor time per second, in %% of one core (median of %d runs of %.1f s, and their range)\n",
                 runs, seconds);
    std::printf ("%s, %d cores, load average %.1f when it ended\n", juce::SystemStats::getCpuModel().toRawUTF8(),
                 juce::SystemStats::getNumCpus(), [] {
                     double load[1] {};
                     return getloadavg (load, 1) == 1 ? load[0] : -1.0;
                 }());
    std::printf ("%-34s %-12s %-22s %-22s %-22s %-22s %-22s\n", "situation", "window", "whole process", "message thread", "audio thread",
                 "other threads", "message thread wakes/s");

    for (size_t s = 0; s < count; ++s)
    {
        if (figures[s].empty())
            continue;

        std::vector<double> process, message, audio, others, wakeUps;

        for (const auto& f : figures[s])
        {
            process.push_back (f.process);
            message.push_back (f.messageThread);
            audio.push_back (f.audioThread);
            others.push_back (f.process - f.messageThread - f.audioThread);
            wakeUps.push_back (f.wakeUps);
        }

        std::printf ("%-34s %-12s %-22s %-22s %-22s %-22s %-22s\n", situations[s].name, sizes[s].isEmpty() ? "-" : sizes[s].toRawUTF8(),
                     medianAndRange (process).toRawUTF8(), medianAndRange (message).toRawUTF8(), medianAndRange (audio).toRawUTF8(),
                     medianAndRange (others).toRawUTF8(), medianAndRange (wakeUps, 0).toRawUTF8());
    }

    return 0;
}
