#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class VornalisHalvorandAudioProcessor;
class VornalisHalvorandAudioProcessorEditor;

namespace brolk::screenshot
{

/**
    The whole editor on a processor of its own, as a host shows it: compact or expanded, at one
    of the five GUI sizes (1 "Mini" 0.6 to 5 "Very Large" 1.0; 5 draws design pixels, which the
    tool's scale then multiplies). The processor starts from the factory preset and sample;
    the speaker's rings are a moment into their animation.

    In the expanded view a page of the edit panel may be named ("sample", "envelopes",
    "width", "noise", "filter"; the sample page when empty or unknown). For the width page the
    instrument first plays the 808 for a moment with some width, so that the stereo scope shows
    the sound as the editor's tick feeds it.

    The tool works in a data folder of its own (VDQ_DATA_ROOT, unless already set), holding a
    copy of the committed factory content, so that it neither needs an installed instrument
    nor reads or writes the user's settings. There it adds a few example user presets for the
    browser to list, unless asked for none: a fresh installation has none.
*/
class EditorSample : public juce::Component
{
public:
    enum class UserPresets
    {
        examples, // a producer's few, with types and genres (in the tool's own folder only)
        none      // none added: the presets of a fresh installation
    };

    EditorSample (bool expanded, int sizeId, const juce::String& page = {}, UserPresets userPresets = UserPresets::examples);
    ~EditorSample() override;

    VornalisHalvorandAudioProcessorEditor& getEditor() noexcept { return *editor; }

    /** Shows the preset browser in a mode: "all", "type", "genre" or "favorites"; Type and
        Genre with their first category chosen. False for any other name. */
    bool showBrowserMode (const juce::String& name);

    /** Makes a user preset of that name from the state the editor opened with and shows it (in
        the tool's own data folder only). False when the name is no preset name. */
    bool showPreset (const juce::String& name);

    /** Names a sample in the user samples folder that is not there, as a project opened
        without its sample leaves the instrument: the sample before it plays on and the
        selectors mark the name as missing. False when the name is empty or the file exists. */
    bool showMissingSample (const juce::String& name);

    /** Where the preset browser lies, in this component's pixels. */
    juce::Rectangle<int> getBrowserArea() const;

    /** The page names the constructor takes and the modes showBrowserMode takes, in the editor's order. */
    static const juce::StringArray pageNames;
    static const juce::StringArray browserModeNames;

private:
    void playIntoTheScope();

    std::unique_ptr<VornalisHalvorandAudioProcessor> processor;
    std::unique_ptr<VornalisHalvorandAudioProcessorEditor> editor;
};

/** The preset browser of an expanded editor at design size, alone, in one of its modes (see
    EditorSample::showBrowserMode), listing the example user presets or, with
    UserPresets::none, a fresh installation's. */
class BrowserSample : public juce::Component
{
public:
    explicit BrowserSample (const juce::String& mode, EditorSample::UserPresets userPresets = EditorSample::UserPresets::examples);

    EditorSample& getEditorSample() noexcept { return editorSample; }

private:
    EditorSample editorSample;
};

/**
    The expanded editor at a GUI size just after a sample file was refused, with the alert that
    it raised centred over it as the system's dialog service centres it (the alert is a window
    of the desktop: it keeps its size at every GUI size). The file is not audio, or, with
    tooLong, a sample too long for the 192 kHz that the instrument is then prepared at (the
    longest reason there is). Needs a display: alert windows are built on the desktop.
*/
class SampleRefusalSample : public juce::Component
{
public:
    SampleRefusalSample (int sizeId, bool tooLong);
    ~SampleRefusalSample() override;

private:
    EditorSample editorSample;
    std::unique_ptr<juce::AlertWindow> alert;
};

/** Points the plug-in's data folders at a folder of the tool's own when none is set, and puts
    the factory content into the data folder in use when it lacks the samples. Returns whether
    the folder is the tool's own: only then are example user presets and favourites added, so
    that the browser has something to show (a folder that the caller named is left as it is). */
bool useToolDataFolder();

/** Counts the data folder in use as the tool's own while it exists, as if the tool had made it:
    a GUI test draws in its temporary folder what the tool draws in its own (the example user
    presets included). */
class ScopedToolDataFolder
{
public:
    ScopedToolDataFolder();
    ~ScopedToolDataFolder();

private:
    juce::File previous;

    JUCE_DECLARE_NON_COPYABLE (ScopedToolDataFolder)
};

} // namespace brolk::screenshot
