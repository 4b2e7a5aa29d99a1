#pragma once

#include "OnScreenWatcher.h"
#include "PluginSettings.h"
#include "PresetMenuComponent.h"
#include "VDQBubbleMessageComponent.h"
#include "VDQButtons.h"
#include "VDQComponentBase.h"
#include "VDQLookAndFeel.h"
#include "VDQOverlays.h"
#include "VDQSlider.h"
#include "VDQTempoBoxComponent.h"
#include "framework/core/VDQAudioProcessorBase.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

/**
    Base of every editor of the framework: a scaled content area holding the product's root
    panel and the hidden overlays (about, MIDI mappings, MIDI learn, input calibration) with a
    hint bubble; a 33 ms tick; the GUI size (scale options, a chooser, the settings file, and
    either a per-component scale or one transform on the content area); the control factory
    through which pages set up their sliders; and an options menu of preset, live-set and
    MIDI-mapping commands.

    Construction leaves the editor at 0 x 0: the product adds its scale options and calls
    setScaleById before it lays anything out.

    The tooltip window exists while the pointer is over the editor (the tick looks): its
    timers, and JUCE's desktop on its behalf, ask the X server where the pointer is several
    times a second for as long as it exists.

    While the editor's window cannot be seen (a host may unmap it, or its own window around
    it, and keep the editor to show it again) the tick stops, the tooltip window goes and the
    content area is hidden, so that nothing in it paints (and JUCE's window, asked for no
    repaint, checks for none). When the window can be seen again the content area is shown and
    painted whole and the tick runs at once.

    The windows it opened through the dialog service (menus, alerts, messages, file choosers;
    see closeWindows) close, unanswered, when its window cannot be seen any more and when it
    goes; they do not come back with the window. Hiding them instead cannot be had: the system's
    file chooser is a program of its own that can only be ended, JUCE counts a modal window that
    it hides as cancelled, and a modal window left open unseen would keep every other editor of
    the module from taking a click.

    Message thread only.
*/
class VDQAudioProcessorEditorBase : public juce::AudioProcessorEditor,
                                    public juce::Button::Listener,
                                    public juce::Timer,
                                    public InputCalibrationListener,
                                    public ContextualHelpManager,
                                    public VDQTempoBoxComponent::TempoListener
{
public:
    /** A GUI size: its id (the value kept in the settings), its name and its scale. */
    struct ScaleOption
    {
        int id = -1;
        juce::String name;
        float scale = 1.0f;
    };

    /** Set-up functions for controls, bound to this editor. */
    struct ControlFactory
    {
        std::function<void (VDQSlider&, juce::Component* parent, juce::LookAndFeel*, juce::Slider::SliderStyle)> setUpSlider;
        std::function<void (VDQSimpleImageButton&, juce::Component* parent, const juce::Image& normal, const juce::Image& over,
                            const juce::Image& down)>
            setUpImageButton;
    };

    VDQAudioProcessorEditorBase (VDQAudioProcessorBase& processor, const juce::String& maker, const juce::String& product,
                                 const juce::String& version, const juce::String& build);
    ~VDQAudioProcessorEditorBase() override;

    //==============================================================================
    /** Keeps the option under its id (replacing one of the same id); a named option with an id
        other than 0 also becomes an item of the size chooser. */
    void addScaleOption (const ScaleOption& option);

    /** The option of that id (an unknown id gives the default option: id -1, scale 1.0), applied
        with setGuiScale and its id kept as the settings' GUI size; another size than the
        settings held is written to the settings file at once (saveSettingsOnScaleChange), so
        that the next editor opened, of any instance, opens at it. */
    void setScaleById (int id);

    /** The option stored under an id; an unknown id yields (and stores) the default option. */
    ScaleOption getScaleOption (int id);

    /** Transform mode: the content area takes a scale transform and every panel stays in design
        pixels. Otherwise the scale is pushed down the panels (unless it is unchanged and not
        forced). Either way the editor takes the design size times the scale, truncated. */
    virtual void setGuiScale (float scale, bool force);

    /** Places a component from design coordinates at the editor's GUI scale (left and top
        rounded down, right and bottom up). */
    void setScaledBounds (juce::Component& component, float x, float y, float w, float h);

    /** Gives a component the design size times the GUI scale, at the origin. */
    void setScaledSize (juce::Component& component, int w, int h);

    /** The host format of the processor as text ("VST3", "AAX", ...). */
    juce::String getWrapperTypeName() const;
    static juce::String getWrapperTypeName (juce::AudioProcessor::WrapperType type);

    /** The framework's slider set-up: VDQSlider::setUp, the reset modifier of the host format,
        the context-menu flag, MIDI learn through this editor. */
    virtual void setUpSlider (VDQSlider& slider, juce::Component* parent, juce::LookAndFeel* look,
                              juce::Slider::SliderStyle style);

    /** Shows a hint next to a control (an empty text does nothing). */
    void showHint (juce::Component* component, const juce::String& text) override;

    /** While the MIDI-learn overlay is shown, passes it what the processor learned. */
    void updateMidiLearnOverlay();

    /** The index of the parameter bound to a control, or -1 (hosts ask for the one under the
        mouse). */
    int getControlParameterIndex (juce::Component& component) override;

    void inputCalibrationCancelled() override;
    void tempoChanged (float bpm) override;

    /** Called every 33 ms. The base shows the MIDI-learn overlay while learning is armed and
        repaints the editor when repaintEveryTick is set. */
    virtual void editorTick();

    virtual void componentDoubleOrCtrlClicked (juce::Component*) {}

    /** Fills the options menu from the processor's flags. */
    void buildOptionsMenu();

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;
    void buttonClicked (juce::Button*) override {}
    void buttonStateChanged (juce::Button*) override {}

    // clang-format off
    float getGuiScale() const noexcept              { return guiScale; }
    float getTransformScale() const noexcept        { return transformScale; }
    // clang-format on

    static constexpr int tickIntervalMs = 33;

    /** The items of the options menu. */
    static constexpr int loadPresetItemId = 1;
    static constexpr int deletePresetItemId = 2;
    static constexpr int importPresetsItemId = 3;
    static constexpr int openPresetFolderItemId = 4;
    static constexpr int loadLiveSetItemId = 5;
    static constexpr int saveLiveSetItemId = 6;
    static constexpr int clearLiveSetItemId = 7;
    static constexpr int loadMidiMappingsItemId = 8;
    static constexpr int saveMidiMappingsItemId = 9;

protected:
    VDQAudioProcessorBase& processorBase;

public:
    // Declared first so that it outlives the menu and the chooser that use it.
    VDQ::PopupMenuLookAndFeel popupMenuLookAndFeel;

    ControlFactory controlFactory;
    VDQMainContainerComponent mainContainer;
    PresetMenuComponent presetMenu;
    AboutComponent about;
    VDQMidiMappingsComponent midiMappings;
    VDQMidiLearnComponent midiLearn;
    VDQTempoBoxComponent tempoBox;
    PluginSettings settings;
    bool repaintEveryTick = true;
    bool transformScaling = false;
    bool showPresetsMenu = true;
    juce::ComboBox scaleBox;
    std::unique_ptr<juce::PopupMenu> optionsMenu;
    InputCalibrationComponent inputCalibration;
    juce::HashMap<int, ScaleOption> scaleOptions;
    VDQ::BubbleMessageComponent hintBubble;
    float guiScale = -1.0f;
    float transformScale = 1.0f;
    bool contextMenuEnabled = false;
    /** A chosen size is written to the settings file at once, not only kept in memory. */
    bool saveSettingsOnScaleChange = true;
    bool useCustomHintFont = false;
    juce::Font hintFont;

    /** The editor's tooltips: a child of the editor, not opaque; none while the pointer is
        elsewhere or the editor's window cannot be seen. */
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;

    /** How long the mouse rests on a control before its tooltip shows (100 ms at first). */
    void setTooltipDelay (int milliseconds);

    /** Closes at once, unanswered, every window opened through the dialog service for the
        editor, for a component inside it, or for its preset menu or size chooser (which may lie
        elsewhere): menus, alerts, messages and file choosers. Another editor's stay open. */
    void closeWindows();

private:
    void windowShownOrHidden (bool shown);
    void showTooltips (bool shouldShow);

    int tooltipDelayMs = 100;

    VDQ::OnScreenWatcher windowWatcher;

    void startMidiLearn (juce::VDQMidiMapping mapping);
    void chooseLiveSet (bool save);
    void chooseMidiMappings (bool save);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VDQAudioProcessorEditorBase)
};
