#include "VornalisHalvorandAudioProcessorEditor.h"

#include "engine/VornalisHalvorandAudioProcessor.h"
#include "framework/gui/OnScreenWatcher.h"
#include "framework/gui/VDQDialogService.h"

#include <cstdio>
#include <ctime>

/**
    The renderings on their way to the message thread. Renders come from the engine's worker,
    from hosts' threads and from the message thread, sometimes many in a row (automation of the
    sample region): only the newest waits here, and one message at a time carries it over. It
    is shared with the posted messages, which may run after the editor is gone; they check the
    editor's SafePointer before they touch it.
*/
struct VornalisHalvorandAudioProcessorEditor::RenderHandOver
{
    juce::CriticalSection lock;
    juce::AudioBuffer<float> newest;
    bool waiting = false;
    bool posted = false;

    /** Takes the waiting rendering, if any. Message thread. */
    bool take (juce::AudioBuffer<float>& destination, bool fromPostedMessage)
    {
        const juce::ScopedLock sl (lock);

        if (fromPostedMessage)
            posted = false;

        if (! waiting)
            return false;

        destination = std::move (newest);
        newest = {};
        waiting = false;
        return true;
    }
};

//==============================================================================
VornalisHalvorandAudioProcessorEditor::VornalisHalvorandAudioProcessorEditor (VornalisHalvorandAudioProcessor& processorToUse,
                                                                              juce::AudioProcessorValueTreeState& parameterTree)
    : VDQAudioProcessorEditorBase (processorToUse, "Vornalis", "Vornalis Brolk", "1.0.0", makeBuildText (__DATE__, __TIME__)),
      audioProcessor (processorToUse),
      root (parameterTree, controlFactory, processorToUse),
      parameters (parameterTree),
      renderHandOver (std::make_shared<RenderHandOver>())
{
    repaintEveryTick = false;
    transformScaling = true;

    addScaleOption ({ 1, "Mini", 0.6f });
    addScaleOption ({ 2, "Small", 0.7f });
    addScaleOption ({ 3, "Medium", 0.8f });
    addScaleOption ({ 4, "Large", 0.9f });
    addScaleOption ({ 5, "Very Large", 1.0f });

    mainContainer.width = compactWidth;
    mainContainer.mainHeight = compactHeight;
    mainContainer.top.setVisible (false);
    mainContainer.bottomBar.setVisible (false);

    defaultLookAndFeel = std::make_unique<RemakeDefaultLookAndFeel>();

    // The framework's preset dialogs (load, delete, import from the options menu) would
    // otherwise bring looks of their own in JUCE's colours: without one they take the
    // desktop's, which is the product's while the editor is open.
    presetMenu.useDefaultLookAndFeel = true;

    root.onSampleChosen = [this] (juce::String path) { loadChosenSample (path); };
    root.onInfoButtonClicked = [this] (VDQImageButton* button) { showInfoMenu (button); };
    root.onResizeButtonClicked = [this] { toggleSizeList(); };
    root.onToggleExpanded = [this] { setExpanded (! expanded); };

    // The size chooser itself is never shown: its place is where the size list opens, in the
    // desktop's look.
    root.mainFace.scaleBox = &scaleBox;
    scaleBox.setLookAndFeel (nullptr);
    root.mainFace.addChildComponent (scaleBox);
    root.mainFace.resized();

    root.addMouseListener (this, true);
    mainContainer.main.addAndMakeVisible (root);

    about.setManualLocation (audioProcessor.getName(), {}, {});

    restoreEditorState();
    root.resized();
    buildInfoMenu();

    defaultLookAndFeel->installAsDesktopDefault();
    setTooltipDelay (2000);

    installRenderHandOver();
}

VornalisHalvorandAudioProcessorEditor::~VornalisHalvorandAudioProcessorEditor()
{
    // First: once this returns no rendering reaches the editor (a call in progress is waited
    // for, and posted ones find the editor gone).
    audioProcessor.onSampleRendered = nullptr;

    root.removeMouseListener (this);
}

//==============================================================================
void VornalisHalvorandAudioProcessorEditor::installRenderHandOver()
{
    audioProcessor.onSampleRendered = [handOver = renderHandOver, editor = juce::Component::SafePointer<juce::Component> (this)] (
                                          juce::AudioBuffer<float> rendered) {
        const auto onMessageThread = juce::MessageManager::existsAndIsCurrentThread();
        auto post = false;

        {
            const juce::ScopedLock sl (handOver->lock);
            handOver->newest = std::move (rendered);
            handOver->waiting = true;

            if (! onMessageThread && ! handOver->posted)
                post = handOver->posted = true;
        }

        const auto deliver = [handOver, editor] (bool fromPostedMessage) {
            juce::AudioBuffer<float> buffer;

            if (handOver->take (buffer, fromPostedMessage))
                if (auto* target = dynamic_cast<VornalisHalvorandAudioProcessorEditor*> (editor.getComponent()))
                    target->root.showRenderedSample (buffer);
        };

        if (onMessageThread)
            deliver (false);
        else if (post)
            juce::MessageManager::callAsync ([deliver] { deliver (true); });
    };
}

void VornalisHalvorandAudioProcessorEditor::loadChosenSample (const juce::String& path)
{
    // Either way the sample that is loaded stays, and the user is told why nothing changed.
    if (const auto refusal = audioProcessor.importSample (path))
        showSampleRefusal (*refusal);
}

void VornalisHalvorandAudioProcessorEditor::showSampleRefusal (const juce::String& reason)
{
    auto request = makeSampleRefusal (reason);
    request.centreAround = this;
    VDQ::DialogService::getDefault().showAlert (*this, request, [] (const VDQ::AlertAnswer&) {});
}

VDQ::AlertRequest VornalisHalvorandAudioProcessorEditor::makeSampleRefusal (const juce::String& reason)
{
    VDQ::AlertRequest request;
    request.title = "Load Sample";
    request.message = reason.isNotEmpty() ? reason : "The sample cannot be read as audio.";
    request.icon = juce::MessageBoxIconType::WarningIcon;
    request.withButton ("OK", 1, { juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey) });
    return request;
}

//==============================================================================
void VornalisHalvorandAudioProcessorEditor::setExpanded (bool shouldBeExpanded)
{
    expanded = shouldBeExpanded;

    // The view that the settings hold, applied as the editor opens, is no choice: only another
    // is written, at once, so that the next editor opened, of any instance, opens in it.
    if (shouldBeExpanded != isExpandedInSettings())
    {
        settings.getGuiTree().setProperty (expandedViewKey, shouldBeExpanded, nullptr);
        settings.saveGuiValue (expandedViewKey);
    }

    mainContainer.width = shouldBeExpanded ? expandedWidth : compactWidth;
    mainContainer.mainHeight = shouldBeExpanded ? expandedHeight : compactHeight;
    setScaleById (scaleBox.getSelectedId());

    root.expanded = shouldBeExpanded;
    root.mainFace.editButton.setToggleState (shouldBeExpanded, juce::dontSendNotification);

    // The content is laid out again even where the window kept its size.
    resized();
    root.resized();
}

void VornalisHalvorandAudioProcessorEditor::restoreEditorState()
{
    const auto id = settings.getGuiSize();
    scaleBox.setSelectedId (id, juce::sendNotification);
    setScaleById (id);

    setExpanded (isExpandedInSettings());
}

bool VornalisHalvorandAudioProcessorEditor::isExpandedInSettings()
{
    const auto stored = settings.getGuiTree().getProperty (expandedViewKey);
    return stored.isVoid() ? true : (bool) stored;
}

void VornalisHalvorandAudioProcessorEditor::buildInfoMenu()
{
    infoMenu.clear();
    juce::PopupMenu::Item manual ("Open manual");
    manual.itemID = openManualItemId;
    manual.action = [this] { about.openManual(); };
    infoMenu.addItem (std::move (manual));
    infoMenu.addSeparator();

    juce::PopupMenu::Item version (getWrapperTypeName() + " " + "64-bit" + " v" + "1.0.0");
    version.itemID = -1;
    version.isEnabled = false;
    version.isTicked = false;
    version.colour = juce::Colour (0xff808080);
    infoMenu.addItem (version);
}

void VornalisHalvorandAudioProcessorEditor::showInfoMenu (VDQImageButton* button)
{
    buildInfoMenu();

    auto options = juce::PopupMenu::Options();

    if (button != nullptr)
        options = options.withTargetComponent (button);

    // The chosen item's own action runs through the dialog service while the editor lives.
    VDQ::DialogService::getDefault().showMenu (*this, infoMenu, options, [] (int) {});
}

void VornalisHalvorandAudioProcessorEditor::toggleSizeList()
{
    // The list is the size chooser's: closing it closes no other window of the editor (the
    // system's file chooser leaves the editor open to clicks).
    auto& dialogs = VDQ::DialogService::getDefault();

    if (sizeListOpen)
    {
        dialogs.closeWindowsOf (scaleBox);
        sizeListOpen = false;
        return;
    }

    juce::PopupMenu sizes;

    for (int i = 0; i < scaleBox.getNumItems(); ++i)
    {
        const auto id = scaleBox.getItemId (i);
        sizes.addItem (id, scaleBox.getItemText (i), true, id == scaleBox.getSelectedId());
    }

    // Placed by the look as a combo box's list: under the box, at least as wide, the current
    // size shown.
    juce::Label boxLabel;
    const auto options = scaleBox.getLookAndFeel().getOptionsForComboBoxPopupMenu (scaleBox, boxLabel);

    sizeListOpen = true;
    dialogs.showMenu (scaleBox, sizes, options, [this] (int result) {
        sizeListOpen = false;

        if (result != 0)
            scaleBox.setSelectedId (result, juce::sendNotificationSync);
    });
}

//==============================================================================
void VornalisHalvorandAudioProcessorEditor::resized()
{
    VDQAudioProcessorEditorBase::resized();

    if (expanded)
        setScaledBounds (root, 0.0f, 0.0f, (float) expandedWidth, (float) expandedRootHeight);
    else
        setScaledBounds (root, 0.0f, 0.0f, (float) compactWidth, (float) compactHeight);
}

void VornalisHalvorandAudioProcessorEditor::editorTick()
{
    VDQAudioProcessorEditorBase::editorTick();

    // The scope is fed whichever page or view is shown; it reads the engine's ring only
    // through the engine's copy.
    root.editPanel.widthPage.feedScope ([this] (juce::AudioBuffer<float>& copy) { audioProcessor.getEngine().copyScope (copy); });

    const auto named = audioProcessor.getEngine().getSamplerEngine().getNamedSample();
    root.pushSamplePath (named.path, named.playing);

    // A restored project's sample that does not play is told of once, over the editor, when the
    // user can see it: a host may build the editor a while before it puts it into its window.
    if (VDQ::liesInWindow (*this))
        if (const auto refusal = audioProcessor.takeRestoredSampleRefusal())
            showSampleRefusal (*refusal);
}

void VornalisHalvorandAudioProcessorEditor::setUpSlider (VDQSlider& slider, juce::Component* parent, juce::LookAndFeel* look,
                                                         juce::Slider::SliderStyle style)
{
    VDQAudioProcessorEditorBase::setUpSlider (slider, parent, look, style);
    slider.setValueEditorStyle (70, 30, 16.0f, juce::Justification::centred);
    slider.doubleClickEditsValue = false;
    slider.doubleClickResets = true;
    slider.popupHoverTimeout = -1;
}

//==============================================================================
juce::String VornalisHalvorandAudioProcessorEditor::makeBuildText (const char* date, const char* time)
{
    char month[4] = {};
    int day = 0, year = 0, hours = 0, minutes = 0, seconds = 0;

    if (std::sscanf (date, "%3s %d %d", month, &day, &year) != 3 || std::sscanf (time, "%d:%d:%d", &hours, &minutes, &seconds) != 3)
        return {};

    const juce::String months ("JanFebMarAprMayJunJulAugSepOctNovDec");
    const auto monthIndex = months.indexOf (month);

    if (monthIndex < 0 || monthIndex % 3 != 0)
        return {};

    std::tm local {};
    local.tm_year = year - 1900;
    local.tm_mon = monthIndex / 3;
    local.tm_mday = day;
    local.tm_hour = hours;
    local.tm_min = minutes;
    local.tm_sec = seconds;
    local.tm_isdst = -1; // the system decides whether summer time applied

    const auto secondsSinceEpoch = std::mktime (&local);

    if (secondsSinceEpoch == (std::time_t) -1)
        return {};

    return juce::String::toHexString ((juce::uint32) ((juce::int64) secondsSinceEpoch / 60));
}
