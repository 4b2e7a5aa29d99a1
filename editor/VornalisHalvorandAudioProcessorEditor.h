#pragma once

#include "HalvorandRemakeComponent.h"
#include "editor/look/RemakeDefaultLookAndFeel.h"
#include "framework/gui/VDQAudioProcessorEditorBase.h"
#include "framework/gui/VDQDialogService.h"

#include <memory>

class VornalisHalvorandAudioProcessor;

/**
    The instrument's window. It sets the framework's editor up for this product (five GUI
    sizes from 0.6 to 1.0 applied as one transform, no repaint on every tick, tooltips after
    2000 ms, the product's look as the desktop's default) and shows the root component in the
    content area, compact (900 x 700 design pixels) or expanded (1200 x 1003).

    It carries the panels' requests: the info menu, the size list, the view toggle, a chosen
    sample (imported and loaded), and hands every rendering of the sample to both waveform
    views. Every 33 ms it feeds the width page's stereo scope with a copy of the engine's scope
    ring and shows the loaded sample's path in both sample selectors (marked when the sample
    named does not play), and tells, once, why the sample of a restored project or preset does
    not play (see VornalisHalvorandAudioProcessor::takeRestoredSampleRefusal).

    The view and the GUI size are read from the settings file when the editor opens, and each is
    written to it the moment the user changes it.

    Message thread only; the rendered-sample callback it installs may be called on any thread
    and only posts to the message thread.
*/
class VornalisHalvorandAudioProcessorEditor : public VDQAudioProcessorEditorBase,
                                              public juce::AudioProcessorValueTreeState::Listener
{
public:
    VornalisHalvorandAudioProcessorEditor (VornalisHalvorandAudioProcessor& processor, juce::AudioProcessorValueTreeState& parameters);
    ~VornalisHalvorandAudioProcessorEditor() override;

    /** Compact or expanded: the design size, the root's layout and the "EDIT" button follow,
        and the settings remember it (written at once when it is not the view they hold). */
    void setExpanded (bool shouldBeExpanded);
    bool isExpanded() const noexcept { return expanded; }

    /** The size and the view from the settings (size 3 and expanded when missing). */
    void restoreEditorState();

    /** The view the settings hold: expanded unless they say otherwise. */
    bool isExpandedInSettings();

    /** "Open manual", a separator, and the greyed host format and version. */
    void buildInfoMenu();

    /** Shows the info menu at a button. */
    void showInfoMenu (VDQImageButton* button);

    /** Opens the list of GUI sizes where the hidden size chooser lies, or closes it when open. */
    void toggleSizeList();
    bool isSizeListOpen() const noexcept { return sizeListOpen; }

    /** A sample chosen in a selector or dropped on a waveform view: copied into the user
        samples folder when it lies outside the sample folders, then loaded. A failed copy or a
        refused file keeps the sample that is loaded and says why in an alert over the editor
        (the engine's reason: see VornalisHalvorandAudioProcessor::getSampleRefusal); the copy
        of a refused file is removed, so a refused import leaves nothing in the user folder. */
    void loadChosenSample (const juce::String& path);

    /** The alert that tells why a sample was not loaded. */
    static VDQ::AlertRequest makeSampleRefusal (const juce::String& reason);

    void resized() override;
    void editorTick() override;
    void setUpSlider (VDQSlider& slider, juce::Component* parent, juce::LookAndFeel* look, juce::Slider::SliderStyle style) override;
    void buttonClicked (juce::Button*) override {}
    void parameterChanged (const juce::String&, float) override {}

    /** The build time as the about text shows it: minutes since 1 January 1970 (the compiler's
        date and time taken as local time) in lower-case hexadecimal. */
    static juce::String makeBuildText (const char* date, const char* time);

    /** The design sizes of the two views (the root leaves the expanded window's lowest two
        rows black). */
    static constexpr int compactWidth = 900, compactHeight = 700;
    static constexpr int expandedWidth = 1200, expandedHeight = 1003;
    static constexpr int expandedRootHeight = 1001;

    static constexpr const char* expandedViewKey = "show_expanded_view";
    static constexpr int openManualItemId = 1;

    VornalisHalvorandAudioProcessor& audioProcessor;
    bool expanded = true;
    std::unique_ptr<RemakeDefaultLookAndFeel> defaultLookAndFeel;
    HalvorandRemakeComponent root;
    juce::PopupMenu infoMenu;
    juce::AudioProcessorValueTreeState& parameters;

private:
    struct RenderHandOver;

    void installRenderHandOver();

    /** The alert of makeSampleRefusal, over the editor. */
    void showSampleRefusal (const juce::String& reason);

    std::shared_ptr<RenderHandOver> renderHandOver;
    bool sizeListOpen = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornalisHalvorandAudioProcessorEditor)
};
