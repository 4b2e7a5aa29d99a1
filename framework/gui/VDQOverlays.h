#pragma once

#include "OnScreenWatcher.h"
#include "VDQButtons.h"
#include "VDQComponentBase.h"
#include "framework/core/VDQMidiMappingsModel.h"

#include <functional>

/**
    The framework's full-size overlays. Each draws a black veil at 80 % opacity over the whole
    content area and white centred text laid out in proportion to its own size; they start
    hidden and hide themselves (a click, a Cancel button or a timer).

    Message thread only.
*/
namespace VDQ::Overlay
{
/** The veil's colour: black at 80 % opacity. */
juce::Colour veilColour();

/** A text line of an overlay: the rectangle (0, y, width, height) with the position and the
    height truncated to whole pixels. */
juce::Rectangle<int> lineArea (double y, double height, int width);
} // namespace VDQ::Overlay

//==============================================================================
/** Product, maker, version with build, host format, and an "Open Manual" button shown when
    the manual exists. */
class AboutComponent : public juce::Component,
                       public juce::Button::Listener
{
public:
    AboutComponent (const juce::String& maker, const juce::String& product, const juce::String& version, const juce::String& build);
    ~AboutComponent() override;

    /** The manual is <global applications>/<maker>/<folder 1>/<folder 2> (or /<product> when
        either folder is empty)/<product> Manual.pdf, the applications folder being
        VDQ::DataFolders'. The button shows exactly when it exists. */
    void setManualLocation (const juce::String& productName, const juce::String& folder1, const juce::String& folder2);

    /** Opens the manual with the system's program for it, or warns that it does not exist.
        When no program opens it (no launcher, or none for PDF files), a message over the
        editor says where the manual is. */
    void openManual();

    /** The message that says where the manual is, when no program opened it. */
    static juce::String makeManualNotOpenedMessage (const juce::File& manual);
    static constexpr const char* manualNotOpenedTitle = "Open manual";

    /** The four lines of text, top to bottom. */
    juce::StringArray getLines() const;

    /** Where line i (0..3) is drawn. */
    juce::Rectangle<int> getLineArea (int index) const;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void buttonClicked (juce::Button*) override;
    void buttonStateChanged (juce::Button*) override {}

    juce::String maker, product, version, build;
    juce::String format;
    juce::File manualFile;
    VDQTextButton manualButton { "Open Manual" };
    float buttonWidth = 0.0f, buttonHeight = 0.0f;
    float scale = 1.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutComponent)
};

//==============================================================================
/** What the input calibration overlay tells when it is cancelled. */
class InputCalibrationListener
{
public:
    virtual ~InputCalibrationListener() = default;
    virtual void inputCalibrationCancelled() = 0;
};

/** A progress overlay with "Play instrument, strum chords..." and a Cancel button. Its bar
    runs (JUCE's progress bar animates on a timer of its own for as long as it is visible)
    only while the overlay is shown in a window that can be seen. */
class InputCalibrationComponent : public juce::Component,
                                  public juce::Button::Listener,
                                  public juce::Timer
{
public:
    InputCalibrationComponent();
    ~InputCalibrationComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override {}
    void buttonClicked (juce::Button*) override;
    void buttonStateChanged (juce::Button*) override {}
    void timerCallback() override;
    void visibilityChanged() override;

    float buttonScale = 1.0f;
    double progress = 0.0;
    juce::ProgressBar progressBar { progress };
    VDQTextButton cancelButton { "Cancel" };
    juce::String message { "Play instrument, strum chords..." };
    juce::String doneMessage { "Process complete" };
    bool done = false;
    InputCalibrationListener* listener = nullptr;

private:
    void showOrHideProgressBar();

    VDQ::OnScreenWatcher windowWatcher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InputCalibrationComponent)
};

//==============================================================================
/** The list of MIDI mappings inside the mappings overlay: one row per mapping, or "No MIDI
    mappings" when there are none. */
class VDQMidiMappingGrid : public VDQComponentBase
{
public:
    VDQMidiMappingGrid();
    ~VDQMidiMappingGrid() override;

    /** Keeps the position and width, takes max (200, rows x (row height + 3)) as height and
        stacks the rows; the row height is 2 % of the width. */
    void resized() override;
    void paint (juce::Graphics&) override;

    static constexpr int minimumHeight = 200;
    static constexpr int rowGap = 3;

    std::function<juce::String (const juce::String& parameterID)> parameterName;
    juce::VDQMidiMappingsModel* model = nullptr;
    juce::OwnedArray<juce::Component> rows;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VDQMidiMappingGrid)
};

/** The "MIDI Mappings" overlay: a title over a scrolling grid of the mappings. */
class VDQMidiMappingsComponent : public VDQComponentBase
{
public:
    /** Turns a parameter ID into the name shown for it. */
    class NameProvider
    {
    public:
        virtual ~NameProvider() = default;
        virtual juce::String getParameterDisplayName (const juce::String& parameterID) = 0;
    };

    class GridViewport : public juce::Viewport
    {
    public:
        void paint (juce::Graphics&) override;
    };

    VDQMidiMappingsComponent();
    ~VDQMidiMappingsComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;

    NameProvider* nameProvider = nullptr;
    GridViewport viewport;
    VDQMidiMappingGrid grid;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VDQMidiMappingsComponent)
};

//==============================================================================
/**
    "Listening..." while the processor waits for a MIDI message to learn; then the detected
    message ("Note #60 (C3) detected") for 1500 ms, after which it hides itself.
*/
class VDQMidiLearnComponent : public juce::Component,
                              public juce::Button::Listener,
                              public juce::Timer
{
public:
    explicit VDQMidiLearnComponent (juce::VDQMidiMappingsModel* model);
    ~VDQMidiLearnComponent() override;

    /** Shows what was learned, unless a result is already being shown. */
    void showDetected (const juce::String& kind, int number, const juce::String& noteName);

    /** The line the overlay shows now. */
    juce::String getText() const;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override {}
    void buttonClicked (juce::Button*) override;
    void buttonStateChanged (juce::Button*) override {}
    void timerCallback() override;

    static constexpr int resultDisplayMs = 1500;

    std::function<void()> onCancel;
    juce::String listeningText { "Listening..." };
    juce::String kind;
    int number = -1;
    juce::String noteText;
    bool resultShown = false;
    juce::VDQMidiMappingsModel* model;
    juce::TextButton cancelButton { "Cancel" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VDQMidiLearnComponent)
};
