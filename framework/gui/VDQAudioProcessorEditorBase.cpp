/*
 * Base editor that connects a VDQAudioProcessorBase to shared panels. The constructor adds the
 * about, MIDI-mappings, MIDI-learn, input-calibration and hint-bubble panels as hidden children of
 * mainContainer. It routes slider and image-button set-up through controlFactory, so each control
 * gets the context menu, MIDI learn and hints, and then builds the options menu and starts the
 * tick timer. Each tick manages the tooltip window and shows or updates the MIDI-learn overlay.
 * Scaling works either through a transform of mainContainer or through its own scale, and the
 * editor's size follows the design size times the scale. While the host window is hidden, dialogs
 * are closed, the timer stops and mainContainer is hidden; showing the window reverses this.
 */
#include "VDQAudioProcessorEditorBase.h"

#include "VDQDialogService.h"

VDQAudioProcessorEditorBase::VDQAudioProcessorEditorBase (VDQAudioProcessorBase& processorToUse, const juce::String& maker,
                                                          const juce::String& product, const juce::String& version,
                                                          const juce::String& build)
    : juce::AudioProcessorEditor (processorToUse),
      processorBase (processorToUse),
      presetMenu (&processorToUse, processorToUse.getPresetManager()),
      about (maker, product, version, build),
      midiLearn (&processorToUse.getMidiMappingsModel()),
      settings (PluginSettings::getDefaultFile()),
      windowWatcher (
          *this, [this] (bool shown) { windowShownOrHidden (shown); }, VDQ::OnScreenWatcher::Rule::notInHiddenWindow)
{
    // Opaque because paint fills every pixel that the container does not cover with black.
    setOpaque (true);
    addAndMakeVisible (mainContainer);

    about.format = getWrapperTypeName();
    mainContainer.addChildComponent (about);

    midiMappings.grid.model = &processorToUse.getMidiMappingsModel();
    mainContainer.addChildComponent (midiMappings);

    // Cancelling the overlay disarms learning in the processor as well.
    midiLearn.onCancel = [this] { processorBase.cancelMidiLearn(); };
    mainContainer.addChildComponent (midiLearn);

    inputCalibration.listener = this;
    mainContainer.addChildComponent (inputCalibration);

    hintBubble.setColour (juce::BubbleComponent::backgroundColourId, juce::Colour (0xff000000));
    hintBubble.setColour (juce::BubbleComponent::outlineColourId, juce::Colour (0xffffffff));
    mainContainer.addChildComponent (hintBubble);

    tempoBox.setTooltip ("Host BPM Sync");
    tempoBox.tempoListener = this;

    // The factory's callbacks capture this, so controls built through it report MIDI learn and
    // hints to this editor.
    controlFactory.setUpSlider = [this] (VDQSlider& slider, juce::Component* parent, juce::LookAndFeel* look,
                                         juce::Slider::SliderStyle style) { setUpSlider (slider, parent, look, style); };

    controlFactory.setUpImageButton = [this] (VDQSimpleImageButton& button, juce::Component* parent, const juce::Image& normal,
                                              const juce::Image& over, const juce::Image& down) {
        if (parent != nullptr)
            button.setButtonImages (*parent, normal, over, down);

        // The flag's value at set-up time is copied into the button.
        button.contextMenuEnabled = contextMenuEnabled;
        button.contextMenu.onMidiLearn = [this] (juce::VDQMidiMapping mapping) { startMidiLearn (mapping); };
        button.contextMenu.midiLearnEnabled = true;
        button.hintManager = this;
    };

    popupMenuLookAndFeel.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xdc2a2a2a));
    popupMenuLookAndFeel.setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xff464646));

    // The menu must exist before buildOptionsMenu, which dereferences it.
    optionsMenu = std::make_unique<juce::PopupMenu>();
    optionsMenu->setLookAndFeel (&popupMenuLookAndFeel);
    buildOptionsMenu();

    scaleBox.setLookAndFeel (&popupMenuLookAndFeel);
    scaleBox.onChange = [this] { setScaleById (scaleBox.getSelectedId()); };

    startTimer (tickIntervalMs);
}

VDQAudioProcessorEditorBase::~VDQAudioProcessorEditorBase()
{
    // The timer stops first so that no tick reaches editorTick during teardown, and dialogs close
    // while their owners still exist.
    stopTimer();
    processorBase.setEditorShowing (false);
    closeWindows();

    // popupMenuLookAndFeel is a member, so the box and menu must stop using it before it is
    // destroyed.
    scaleBox.setLookAndFeel (nullptr);
    optionsMenu->setLookAndFeel (nullptr);
}

//==============================================================================
void VDQAudioProcessorEditorBase::addScaleOption (const ScaleOption& option)
{
    // An option with an id already present replaces the earlier one. Only named options with a
    // non-zero id go into the box, because a ComboBox item id of 0 cannot be chosen.
    scaleOptions.set (option.id, option);

    if (option.name.isNotEmpty() && option.id != 0)
        scaleBox.addItem (option.name, option.id);
}

VDQAudioProcessorEditorBase::ScaleOption VDQAudioProcessorEditorBase::getScaleOption (int id)
{
    // An unknown id is stored as a default-constructed option, and that option is what gets
    // applied.
    if (! scaleOptions.contains (id))
        scaleOptions.set (id, ScaleOption {});

    return scaleOptions[id];
}

void VDQAudioProcessorEditorBase::setScaleById (int id)
{
    const auto option = getScaleOption (id);
    // The previous size is read before setGuiSize overwrites it, so the comparison below sees the
    // old choice.
    const auto previous = settings.getGuiSize();
    setGuiScale (option.scale, false);
    settings.setGuiSize (option.id);

    // A size applied again (as the editor opens, or as its view changes) is no choice.
    if (saveSettingsOnScaleChange && option.id != previous)
        settings.saveGuiValue (settings.sizeKey);
}

// With transformScaling the whole container is scaled by a transform and guiScale stays 1, so
// layout code works in design units. Otherwise guiScale holds the scale and the container rescales
// itself. force re-applies an unchanged scale.
void VDQAudioProcessorEditorBase::setGuiScale (float scale, bool force)
{
    if (transformScaling)
    {
        transformScale = scale;
        guiScale = 1.0f;
        mainContainer.setTransform (juce::AffineTransform::scale (scale));
    }
    else
    {
        if (scale == guiScale && ! force)
            return;

        guiScale = scale;

        // This skips scaleChanged when the container already has that scale.
        if (! (mainContainer.getScale() == scale))
        {
            mainContainer.setScale (scale);
            mainContainer.scaleChanged (scale);
        }
    }

    const auto designHeight = (float) mainContainer.getDesignHeight();
    // Both modes size the editor as design size times scale: 800 by 600 at 1.5 gives 1200 by 900.
    setSize ((int) ((float) mainContainer.width * scale), (int) (designHeight * scale));
}

void VDQAudioProcessorEditorBase::setScaledBounds (juce::Component& component, float x, float y, float w, float h)
{
    // Floor on left and top and ceil on right and bottom make the bounds cover every pixel of the
    // scaled rectangle. At scale 1.5 with x 3 and w 5, left is floor (4.5) = 4 and right is ceil
    // (12) = 12, so the width is 8.
    const auto left = std::floor (guiScale * x);
    const auto top = std::floor (guiScale * y);
    const auto right = std::ceil (guiScale * w + guiScale * x);
    const auto bottom = std::ceil (guiScale * h + guiScale * y);
    component.setBounds ((int) left, (int) top, (int) (right - left), (int) (bottom - top));
}

// Each side is rounded separately: 800 by 600 at 1.25 gives 1000 by 750.
void VDQAudioProcessorEditorBase::setScaledSize (juce::Component& component, int w, int h)
{
    // Before the first setGuiScale the scale is -1: a size below zero is no size.
    component.setBounds (0, 0, juce::jmax (0, juce::roundToInt ((float) w * guiScale)),
                         juce::jmax (0, juce::roundToInt ((float) h * guiScale)));
}

juce::String VDQAudioProcessorEditorBase::getWrapperTypeName() const
{
    return getWrapperTypeName (processorBase.wrapperType);
}

// Every value without its own case, LV2 included, gives "Unknown".
juce::String VDQAudioProcessorEditorBase::getWrapperTypeName (juce::AudioProcessor::WrapperType type)
{
    switch (type)
    {
        case juce::AudioProcessor::wrapperType_Undefined:
            return "Undefined";
        case juce::AudioProcessor::wrapperType_VST:
            return "VST";
        case juce::AudioProcessor::wrapperType_VST3:
            return "VST3";
        case juce::AudioProcessor::wrapperType_AudioUnit:
            return "Audio Unit";
        case juce::AudioProcessor::wrapperType_AudioUnitv3:
            return "Audio Unit v3";
        case juce::AudioProcessor::wrapperType_AAX:
            return "AAX";
        case juce::AudioProcessor::wrapperType_Standalone:
            return "Standalone";
        case juce::AudioProcessor::wrapperType_Unity:
            return "Unity";
        case juce::AudioProcessor::wrapperType_LV2:
        default:
            return "Unknown";
    }
}

void VDQAudioProcessorEditorBase::setUpSlider (VDQSlider& slider, juce::Component* parent, juce::LookAndFeel* look,
                                               juce::Slider::SliderStyle style)
{
    VDQSlider::setUp (slider, parent, look, style);
    // The slider is told whether the host is AAX, based on the processor's wrapper type.
    slider.isAAX = processorBase.wrapperType == juce::AudioProcessor::wrapperType_AAX;
    slider.contextMenuEnabled = contextMenuEnabled;
    slider.contextMenu.onMidiLearn = [this] (juce::VDQMidiMapping mapping) { startMidiLearn (mapping); };
    slider.contextMenu.midiLearnEnabled = true;
}

void VDQAudioProcessorEditorBase::startMidiLearn (juce::VDQMidiMapping mapping)
{
    processorBase.startMidiLearn (mapping, {});
}

//==============================================================================
void VDQAudioProcessorEditorBase::showHint (juce::Component* component, const juce::String& text)
{
    // Empty text or a null component shows nothing and leaves any bubble as it is.
    if (text.isEmpty() || component == nullptr)
        return;

    // The default font height is 1.5% of the container's width, e.g. 15 for a width of 1000.
    const auto font = useCustomHintFont ? hintFont : juce::Font (0.015f * (float) mainContainer.getWidth());

    juce::AttributedString attributed;
    attributed.setJustification (juce::Justification::left);
    attributed.setWordWrap (juce::AttributedString::byWord);
    attributed.setLineSpacing (0.0f);
    attributed.append (text, font, juce::Colour (0xffffffff));

    auto area = component->getBounds();

    // For a slider the bubble points at its hit area: the top is trimmed by hitTop (at most the
    // full height, so the area never turns negative) and the right is extended by hitRight.
    if (auto* slider = dynamic_cast<VDQSlider*> (component))
    {
        const auto inset = juce::jmin (slider->hitTop, area.getHeight());
        area = area.withTrimmedTop (inset).withRight (area.getRight() + slider->hitRight);
    }

    hintBubble.showAt (area, attributed);
}

void VDQAudioProcessorEditorBase::updateMidiLearnOverlay()
{
    if (! midiLearn.isVisible())
        return;

    const auto learned = processorBase.getMidiLearnTemplate();

    juce::String noteName;

    // A note name is produced only for a note signal with a number in 0..127 (sharps, octave
    // shown, middle C in octave 3).
    if (learned.signal == juce::VDQMidiMapping::noteSignal && learned.number >= 0 && learned.number < 128)
        noteName = juce::MidiMessage::getMidiNoteName (learned.number, true, true, 3);

    juce::String kind;

    switch (learned.signal)
    {
        case juce::VDQMidiMapping::controllerSignal:
            kind = "CC";
            break;
        case juce::VDQMidiMapping::programChangeSignal:
            kind = "PC";
            break;
        case juce::VDQMidiMapping::noteSignal:
            kind = "Note";
            break;
        default:
            break;
    }

    // Signals other than CC, PC and note are shown with an empty kind.
    midiLearn.showDetected (kind, learned.number, noteName);
}

int VDQAudioProcessorEditorBase::getControlParameterIndex (juce::Component& component)
{
    // The result is -1 when the component is not a parametrizable control or has no parameter.
    if (auto* control = dynamic_cast<VDQParametrizable*> (&component))
        if (auto* parameter = control->getParameter())
            return parameter->getParameterIndex();

    return -1;
}

void VDQAudioProcessorEditorBase::inputCalibrationCancelled()
{
    processorBase.inputCalibrationCancelled();
}

void VDQAudioProcessorEditorBase::tempoChanged (float bpm)
{
    processorBase.tempoChanged ((double) bpm);
}

void VDQAudioProcessorEditorBase::editorTick()
{
    // While learning is armed, the overlay is shown once, covering the container in front, with
    // resultShown reset. Once disarmed, the overlay stays visible and reports the detected signal
    // until it is closed.
    if (processorBase.isMidiLearnArmed())
    {
        if (! midiLearn.isVisible())
        {
            midiLearn.setBounds (mainContainer.getBounds());
            midiLearn.toFront (true);
            midiLearn.setVisible (true);
            midiLearn.resultShown = false;
        }
    }
    else
    {
        updateMidiLearnOverlay();
    }

    // repaintEveryTick makes the editor repaint itself on every timer tick.
    if (repaintEveryTick)
        repaint();
}

//==============================================================================
void VDQAudioProcessorEditorBase::buildOptionsMenu()
{
    // Clearing first lets the menu be rebuilt without duplicated items.
    optionsMenu->clear();

    // JUCE lets only items with an id other than 0 be chosen, also those with an action.
    const auto add = [this] (int id, const juce::String& text, std::function<void()> action) {
        juce::PopupMenu::Item item (text);
        item.itemID = id;
        item.action = std::move (action);
        optionsMenu->addItem (std::move (item));
    };

    if (showPresetsMenu)
    {
        optionsMenu->addSectionHeader ("Presets");
        // The preset menu's own dialogs, which answer later and only while it exists.
        add (loadPresetItemId, "Load preset...", [this] { presetMenu.showLoadDialog(); });
        add (deletePresetItemId, "Delete current preset...", [this] { presetMenu.deleteCurrentPreset(); });
        add (importPresetsItemId, "Import presets from folder...", [this] { presetMenu.showImportFolderDialog(); });
        add (openPresetFolderItemId, "Open preset folder", [this] { presetMenu.openPresetFolder(); });
    }

    // The Live and MIDI sections appear only when the processor enables those features.
    if (processorBase.areLiveSetsEnabled())
    {
        optionsMenu->addSectionHeader ("Live");
        add (loadLiveSetItemId, "Load Live Set...", [this] { chooseLiveSet (false); });
        add (saveLiveSetItemId, "Save Live Set...", [this] { chooseLiveSet (true); });
        add (clearLiveSetItemId, "Clear Current Live Set", [this] { processorBase.getLiveModel().clearAllScenes(); });
    }

    if (processorBase.areMidiMappingsEnabled())
    {
        optionsMenu->addSectionHeader ("MIDI");
        add (loadMidiMappingsItemId, "Load MIDI Mappings...", [this] { chooseMidiMappings (false); });
        add (saveMidiMappingsItemId, "Save MIDI Mappings...", [this] { chooseMidiMappings (true); });
    }
}

namespace
{
// The folder is created first so the chooser can open inside it even on first use.
VDQ::FileChooserRequest fileRequest (const juce::String& title, const juce::File& folder, const juce::String& pattern, bool save)
{
    folder.createDirectory();

    VDQ::FileChooserRequest request;
    request.title = title;
    request.initialLocation = folder;
    request.pattern = pattern;
    request.flags = save ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting
                         : juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    return request;
}
} // namespace

void VDQAudioProcessorEditorBase::chooseLiveSet (bool save)
{
    auto& model = processorBase.getLiveModel();
    const auto request = fileRequest (save ? "Save Live Set" : "Load Live Set", model.getLiveSetsFolder(), model.getFileWildcard(), save);

    VDQ::DialogService::getDefault().chooseFiles (*this, request, [this, save] (const juce::Array<juce::File>& files) {
        if (files.isEmpty())
            return;

        auto& live = processorBase.getLiveModel();

        // A cancelled chooser gives no file and nothing happens. When saving, the saved file is
        // loaded back only if the save succeeded; when loading, the chosen file is loaded
        // directly.
        if (! save || live.saveToFile (files.getFirst()))
            live.loadFromFile (files.getFirst());
    });
}

void VDQAudioProcessorEditorBase::chooseMidiMappings (bool save)
{
    auto& model = processorBase.getMidiMappingsModel();
    const auto request = fileRequest (save ? "Save MIDI Mappings" : "Load MIDI Mappings", model.getMappingsFolder(),
                                      model.getFileWildcard(), save);

    VDQ::DialogService::getDefault().chooseFiles (*this, request, [this, save] (const juce::Array<juce::File>& files) {
        if (files.isEmpty())
            return;

        auto& mappings = processorBase.getMidiMappingsModel();

        if (! save || mappings.saveToFile (files.getFirst()))
            mappings.loadFromFile (files.getFirst());
    });
}

//==============================================================================
void VDQAudioProcessorEditorBase::mouseDown (const juce::MouseEvent& e)
{
    // A double click and a click with Ctrl held both go to the same handler, on mouse down and
    // mouse up respectively.
    if (e.getNumberOfClicks() == 2)
        componentDoubleOrCtrlClicked (e.eventComponent);
}

void VDQAudioProcessorEditorBase::mouseUp (const juce::MouseEvent& e)
{
    if (e.mods.isCtrlDown())
        componentDoubleOrCtrlClicked (e.eventComponent);
}

void VDQAudioProcessorEditorBase::visibilityChanged()
{
    // The processor is kept told whether the editor is visible; the destructor reports false.
    processorBase.setEditorShowing (isVisible());
}

void VDQAudioProcessorEditorBase::paint (juce::Graphics& g)
{
    // The main container paints every pixel it covers wholly (its own black, and what lies on
    // it), also under a transform, where JUCE does not leave it out by itself.
    if (mainContainer.isVisible() && mainContainer.isOpaque())
    {
        // The transformed bounds are shrunk inward to whole pixels, so only fully covered pixels
        // are excluded and partly covered edges still get the black fill.
        const auto covered = mainContainer.getBounds().toFloat().transformedBy (mainContainer.getTransform());
        g.excludeClipRegion (juce::Rectangle<int>::leftTopRightBottom ((int) std::ceil (covered.getX()), (int) std::ceil (covered.getY()),
                                                                       (int) std::floor (covered.getRight()), (int) std::floor (covered.getBottom())));
    }

    g.fillAll (juce::Colour (0xff000000));
}

void VDQAudioProcessorEditorBase::resized()
{
    const auto designHeight = mainContainer.getDesignHeight();
    setScaledSize (mainContainer, mainContainer.width, designHeight);
    setScaledSize (midiMappings, mainContainer.width, designHeight);
    // The menu font follows guiScale: 25 at scale 1, 37.5 at 1.5; in transform mode guiScale stays
    // 1.
    popupMenuLookAndFeel.menuFontHeight = 25.0f * guiScale;
}

void VDQAudioProcessorEditorBase::timerCallback()
{
    // Only under the pointer can a tooltip show: elsewhere, the tooltip window would only keep
    // JUCE asking the X server where the pointer is.
    showTooltips (isMouseOverOrDragging (true));
    editorTick();
}

void VDQAudioProcessorEditorBase::setTooltipDelay (int milliseconds)
{
    // The delay is stored so that a tooltip window created later starts with it.
    tooltipDelayMs = milliseconds;

    if (tooltipWindow != nullptr)
        tooltipWindow->setMillisecondsBeforeTipAppears (milliseconds);
}

void VDQAudioProcessorEditorBase::showTooltips (bool shouldShow)
{
    if (! shouldShow)
    {
        // The window is destroyed, not hidden, and is created again when the pointer returns.
        tooltipWindow.reset();
        return;
    }

    if (tooltipWindow == nullptr)
    {
        tooltipWindow = std::make_unique<juce::TooltipWindow> (this, tooltipDelayMs);
        tooltipWindow->setOpaque (false);
    }
}

void VDQAudioProcessorEditorBase::closeWindows()
{
    auto& dialogs = VDQ::DialogService::getDefault();
    // Dialogs owned by the editor close first, then those of its own components that sit outside
    // it.
    dialogs.closeWindowsOf (*this);

    // Its own components that a product may show elsewhere, or that have left the product's
    // panels as the editor goes.
    for (auto* own : { static_cast<juce::Component*> (&presetMenu), static_cast<juce::Component*> (&scaleBox) })
        if (! isParentOf (own))
            dialogs.closeWindowsOf (*own);
}

void VDQAudioProcessorEditorBase::windowShownOrHidden (bool shown)
{
    // On hiding, everything the tick drives is shut down: dialogs, the timer, tooltips and the
    // container.
    if (! shown)
    {
        closeWindows();
        stopTimer();
        showTooltips (false);
        mainContainer.setVisible (false);
        return;
    }

    mainContainer.setVisible (true);
    showTooltips (isMouseOverOrDragging (true));
    // One tick runs at once on showing, so the overlay and tooltips are correct before the first
    // timer interval has passed.
    editorTick();
    startTimer (tickIntervalMs);
}
