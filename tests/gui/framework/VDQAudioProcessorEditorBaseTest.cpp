/*
 * Exercises the editor base class through TestEditor, a minimal derived editor that passes fixed
 * strings to the base and records its resized calls and its double-click/ctrl hook. The EditorBase
 * fixture gives the main container a 900 by 700 design size, and every expected pixel size follows
 * as that size times the chosen scale. The tests cover what construction sets up, the tooltip
 * window that lives only while the pointer is over the editor, and the two scaling modes with
 * their scale options. They also cover the hooks that hosts and products use, the MIDI-learn and
 * hint overlays, and the preset commands of the options menu, which are answered through
 * RecordingDialogService.
 */
#include "framework/gui/VDQAudioProcessorEditorBase.h"
#include "support/GuiTestDoubles.h"
#include "support/GuiTestSupport.h"
#include "support/HostsXConnection.h"
#include "support/MessageQueue.h"
#include "support/PresetTestProcessor.h"
#include "support/ScopedDataRoot.h"

namespace
{
/** A framework editor as a product would derive it, counting what the base calls. */
class TestEditor : public VDQAudioProcessorEditorBase
{
public:
    explicit TestEditor (VDQAudioProcessorBase& processorToEdit)
        : VDQAudioProcessorEditorBase (processorToEdit, "Vornalis", "Vornalis Brolk", "1.0.0", "1c9e2f4")
    {
    }

    // Counts the call, then lets the base lay out, so the count tracks how often the base resizes
    // the editor without changing the layout.
    void resized() override
    {
        ++resizes;
        VDQAudioProcessorEditorBase::resized();
    }

    // Replaces the product hook with a record of each component it is called with.
    void componentDoubleOrCtrlClicked (juce::Component* clicked) override { doubleOrCtrlClicks.add (clicked); }

    int resizes = 0;
    juce::Array<juce::Component*> doubleOrCtrlClicks;
};

/** The test processor, telling whether an editor says it is showing. */
struct ShowingProcessor : public brolk::test::PresetTestProcessor
{
    // Reads the processor's editorShowing flag, which the editor is expected to set as it is
    // shown, hidden or destroyed.
    bool isEditorShowing() const noexcept { return editorShowing.load(); }
};

struct EditorBase : public ::testing::Test
{
    EditorBase()
    {
        // The scale tests compute from this size: 1.5 gives 1350 by 1050, 0.75 gives 675 by 525,
        // and 0.6 gives 540 by 420.
        editor.mainContainer.width = 900;
        editor.mainContainer.mainHeight = 700;
    }

    // Members are built in declaration order and destroyed in reverse. So dataRoot is in place
    // before the processor and editor exist and outlives both, and the editor goes before the
    // processor it edits.
    brolk::test::ScopedDataRoot dataRoot;
    ShowingProcessor processor;
    TestEditor editor { processor };
};
} // namespace

//==============================================================================
TEST_F (EditorBase, ConstructionLeavesTheEditorWithoutASizeUntilAScaleIsChosen)
{
    // The editor has no size and a scale of -1 until setGuiScale is called; the base does not size
    // the editor on its own.
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int>());
    EXPECT_EQ (editor.getGuiScale(), -1.0f);
    EXPECT_EQ (editor.resizes, 0);

    EXPECT_TRUE (editor.mainContainer.isVisible());
    EXPECT_EQ (editor.mainContainer.getParentComponent(), &editor);

    // Each overlay lives in mainContainer and stays hidden until needed, so it scales with the
    // content.
    for (auto* overlay : std::initializer_list<juce::Component*> { &editor.about, &editor.midiMappings, &editor.midiLearn,
                                                                   &editor.inputCalibration, &editor.hintBubble })
    {
        EXPECT_EQ (overlay->getParentComponent(), &editor.mainContainer);
        EXPECT_FALSE (overlay->isVisible());
    }

    // Offered to the product, placed by none.
    EXPECT_EQ (editor.presetMenu.getParentComponent(), nullptr);
    EXPECT_EQ (editor.tempoBox.getParentComponent(), nullptr);
    EXPECT_EQ (editor.scaleBox.getParentComponent(), nullptr);
    EXPECT_EQ (editor.tempoBox.getTooltip(), "Host BPM Sync");
    EXPECT_EQ (editor.tooltipWindow, nullptr) << "no pointer over it yet";
}

TEST_F (EditorBase, HasItsTooltipWindowWhileThePointerIsOverIt)
{
    BROLK_REQUIRE_DISPLAY();
    brolk::test::HostsXConnection user;
    // Starts the real pointer at (1200, 950), outside the 900 by 700 editor placed at the origin.
    user.movePointer ({ 1200, 950 });

    editor.setGuiScale (1.0f, false);
    editor.setTopLeftPosition (0, 0);
    editor.setVisible (true);
    editor.addToDesktop (0);
    ASSERT_TRUE (user.waitUntilMapped (editor));

    // Calls the timer directly instead of waiting for it, so the test decides when the editor
    // looks at the pointer.
    editor.timerCallback();
    EXPECT_EQ (editor.tooltipWindow, nullptr) << "the pointer is elsewhere";

    user.movePointer ({ 300, 200 });
    // Runs the editor's timer check while the message loop runs, until the window appears or the
    // 2000 limit passes.
    ASSERT_TRUE (brolk::test::runMessageLoopUntil (
        [this] {
            editor.timerCallback();
            return editor.tooltipWindow != nullptr;
        },
        2000))
        << "no tooltip window with the pointer over the editor";
    // The window is a child of the editor, is not opaque, and stays hidden until a tooltip is due.
    EXPECT_EQ (editor.tooltipWindow->getParentComponent(), &editor);
    EXPECT_FALSE (editor.tooltipWindow->isOpaque());
    EXPECT_FALSE (editor.tooltipWindow->isVisible());

    user.movePointer ({ 1200, 950 });
    EXPECT_TRUE (brolk::test::runMessageLoopUntil (
        [this] {
            editor.timerCallback();
            return editor.tooltipWindow == nullptr;
        },
        2000))
        << "the tooltip window outlives the pointer's visit";

    // Taken off the desktop before the fixture destroys the editor.
    editor.removeFromDesktop();
}

TEST_F (EditorBase, PerComponentScalingSizesTheEditorOnceForTheSameScaleUnlessForced)
{
    // 900 times 1.5 is 1350 and 700 times 1.5 is 1050, with one resized call.
    editor.setGuiScale (1.5f, false);
    EXPECT_EQ (editor.getWidth(), 1350);
    EXPECT_EQ (editor.getHeight(), 1050);
    EXPECT_EQ (editor.resizes, 1);

    // The same scale again does nothing at all, not even sizing the editor; forced, it does.
    editor.setSize (10, 10);
    editor.setGuiScale (1.5f, false);
    EXPECT_EQ (editor.getWidth(), 10);

    editor.setGuiScale (1.5f, true);
    EXPECT_EQ (editor.getWidth(), 1350);
    EXPECT_EQ (editor.getHeight(), 1050);
}

TEST_F (EditorBase, PerComponentScalingLaysTheContentOutAtTheScale)
{
    // In this mode the scale goes onto each component: mainContainer and main take 0.75 and the
    // editor's pixel size with no transform, and the menu font shrinks from 25 to 18.75.
    editor.setGuiScale (0.75f, false);

    EXPECT_EQ (editor.getBounds().getWidth(), 675);
    EXPECT_EQ (editor.getBounds().getHeight(), 525);
    EXPECT_EQ (editor.mainContainer.getBounds(), juce::Rectangle<int> (0, 0, 675, 525));
    EXPECT_EQ (editor.mainContainer.getScale(), 0.75f);
    EXPECT_EQ (editor.mainContainer.main.getScale(), 0.75f);
    EXPECT_EQ (editor.mainContainer.main.getBounds(), juce::Rectangle<int> (0, 0, 675, 525));
    EXPECT_TRUE (editor.mainContainer.getTransform().isIdentity());
    EXPECT_FLOAT_EQ (editor.popupMenuLookAndFeel.menuFontHeight, 25.0f * 0.75f);
}

TEST_F (EditorBase, TransformScalingKeepsTheContentInDesignPixelsUnderOneTransform)
{
    editor.transformScaling = true;
    // The editor becomes 540 by 420 while getGuiScale stays 1. The content keeps its 900 by 700
    // design size, one 0.6 scale transform on mainContainer maps it onto the window, and the menu
    // font keeps 25.
    editor.setGuiScale (0.6f, false);

    EXPECT_EQ (editor.getWidth(), 540);
    EXPECT_EQ (editor.getHeight(), 420);
    EXPECT_EQ (editor.getGuiScale(), 1.0f);
    EXPECT_EQ (editor.getTransformScale(), 0.6f);
    EXPECT_EQ (editor.mainContainer.getBounds(), juce::Rectangle<int> (0, 0, 900, 700));
    EXPECT_EQ (editor.mainContainer.getScale(), 1.0f);
    EXPECT_TRUE (editor.mainContainer.getTransform() == juce::AffineTransform::scale (0.6f));
    EXPECT_FLOAT_EQ (editor.popupMenuLookAndFeel.menuFontHeight, 25.0f);

    // On screen the content covers the window (to the pixel that the truncated size leaves).
    const auto shown = editor.getLocalArea (&editor.mainContainer, editor.mainContainer.getLocalBounds().toFloat());
    EXPECT_NEAR (shown.getWidth(), 540.0f, 1e-3);
    EXPECT_NEAR (shown.getHeight(), 420.0f, 1e-3);
}

TEST_F (EditorBase, ScaleOptionsFillTheChooserAndAnUnknownIdFallsBackToFullSize)
{
    // Ids 1 and 2 are named, while id 0 and the unnamed id 7 stay out of the chooser. The second
    // id 2 replaces the scale 0.7 with 0.75.
    editor.addScaleOption ({ 1, "Mini", 0.6f });
    editor.addScaleOption ({ 2, "Small", 0.7f });
    editor.addScaleOption ({ 0, "Hidden", 0.5f });
    editor.addScaleOption ({ 7, {}, 0.9f });
    editor.addScaleOption ({ 2, "Small again", 0.75f });

    EXPECT_EQ (editor.scaleBox.getNumItems(), 3) << "named options with an id other than 0 only";
    EXPECT_FLOAT_EQ (editor.getScaleOption (2).scale, 0.75f) << "the same id replaces the option";

    // Option 1 scales 900 to 540 and is stored as guiSize 1 in the settings.
    editor.setScaleById (1);
    EXPECT_EQ (editor.getWidth(), 540);
    EXPECT_EQ (editor.settings.getGuiSize(), 1);

    // 42 matches no option, so the default with id -1 and scale 1.0 applies and the width returns
    // to 900.
    editor.setScaleById (42);
    EXPECT_EQ (editor.getWidth(), 900) << "the default option has scale 1.0";
    EXPECT_EQ (editor.getScaleOption (42).id, -1);

    // The chooser's change applies the size.
    editor.scaleBox.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (editor.getWidth(), 540);
}

TEST_F (EditorBase, PlacesComponentsFromDesignCoordinatesAtItsScale)
{
    // At 1.5 each design coordinate is multiplied before rounding: x 10.3 becomes 15.45 and lands
    // at 15, and the height 5 becomes 7.5 and lands at 8.
    editor.setGuiScale (1.5f, false);
    juce::Component child;

    editor.setScaledBounds (child, 10.3f, 0.0f, 20.0f, 5.0f);
    EXPECT_EQ (child.getBounds(), juce::Rectangle<int> (15, 0, 31, 8));

    editor.setScaledSize (child, 3, 5);
    EXPECT_EQ (child.getBounds(), juce::Rectangle<int> (0, 0, 4, 8)) << "4.5 and 7.5 round to the even neighbours";
}

//==============================================================================
namespace
{
struct WrapperCase
{
    std::string name;
    juce::AudioProcessor::WrapperType type;
    juce::String text;
};
// gtest prints a parameter with PrintTo, so the case is named by its label rather than by its
// fields.
void PrintTo (const WrapperCase& c, std::ostream* out)
{
    *out << c.name;
}
} // namespace

class WrapperTypeName : public ::testing::TestWithParam<WrapperCase>
{};

TEST_P (WrapperTypeName, NamesTheHostFormat)
{
    // Types the function does not name, such as LV2 among these cases, come back as "Unknown".
    EXPECT_EQ (VDQAudioProcessorEditorBase::getWrapperTypeName (GetParam().type), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P (Formats, WrapperTypeName,
                          ::testing::Values (WrapperCase { "Undefined", juce::AudioProcessor::wrapperType_Undefined, "Undefined" },
                                             WrapperCase { "VST", juce::AudioProcessor::wrapperType_VST, "VST" },
                                             WrapperCase { "VST3", juce::AudioProcessor::wrapperType_VST3, "VST3" },
                                             WrapperCase { "AudioUnit", juce::AudioProcessor::wrapperType_AudioUnit, "Audio Unit" },
                                             WrapperCase { "AudioUnitV3", juce::AudioProcessor::wrapperType_AudioUnitv3, "Audio Unit v3" },
                                             WrapperCase { "AAX", juce::AudioProcessor::wrapperType_AAX, "AAX" },
                                             WrapperCase { "Standalone", juce::AudioProcessor::wrapperType_Standalone, "Standalone" },
                                             WrapperCase { "Unity", juce::AudioProcessor::wrapperType_Unity, "Unity" },
                                             WrapperCase { "LV2", juce::AudioProcessor::wrapperType_LV2, "Unknown" }),
                          brolk::test::CaseName());

//==============================================================================
TEST_F (EditorBase, SlidersSetUpThroughTheFactoryTakeTheFrameworksBehaviour)
{
    // These are destroyed in reverse order, look before slider, which is why the slider's look and
    // feel is cleared at the end.
    juce::Component page;
    VDQSlider slider;
    juce::LookAndFeel_V4 look;

    // Expected to add the slider to page, set its style and look and feel, and set up its context
    // menu.
    editor.controlFactory.setUpSlider (slider, &page, &look, juce::Slider::RotaryVerticalDrag);

    EXPECT_EQ (slider.getParentComponent(), &page);
    EXPECT_EQ (slider.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ (&slider.getLookAndFeel(), &look);
    EXPECT_FALSE (slider.isAAX) << "the test processor is no AAX instance";
    EXPECT_FALSE (slider.contextMenuEnabled);
    EXPECT_TRUE (slider.contextMenu.midiLearnEnabled);

    // Its MIDI-learn entry arms learning of its parameter on the processor.
    ASSERT_NE (slider.contextMenu.onMidiLearn, nullptr);
    juce::VDQMidiMapping mapping;
    mapping.type = juce::VDQMidiMapping::parameterType;
    mapping.data1 = "paramLevel";
    slider.contextMenu.onMidiLearn (mapping);
    EXPECT_TRUE (processor.isMidiLearnArmed());
    // Disarms, so no learning is left pending when the fixture tears down.
    processor.cancelMidiLearn();

    slider.setLookAndFeel (nullptr);
}

TEST_F (EditorBase, TellsHostsTheIndexOfTheParameterUnderTheMouse)
{
    juce::Slider plain;
    // Only a VDQSlider bound to a parameter yields an index; a plain slider and an unbound one
    // give -1.
    EXPECT_EQ (editor.getControlParameterIndex (plain), -1);

    VDQSlider unbound;
    EXPECT_EQ (editor.getControlParameterIndex (unbound), -1);

    VDQSlider bound;
    // The expected index is the parameter's position in processor.getParameters().
    bound.setParameter (processor.getParameters()[3]);
    EXPECT_EQ (editor.getControlParameterIndex (bound), 3);
}

TEST_F (EditorBase, DoubleClicksAndCtrlReleasesReachTheProductsHook)
{
    using brolk::test::leftButton;
    using brolk::test::mouseEvent;
    juce::Component child;

    // Of the click counts 2, 1 and 3, only the exact double click reaches the hook.
    editor.mouseDown (mouseEvent (child, {}, leftButton(), {}, 2));
    editor.mouseDown (mouseEvent (child, {}, leftButton(), {}, 1));
    editor.mouseDown (mouseEvent (child, {}, leftButton(), {}, 3));
    EXPECT_EQ (editor.doubleOrCtrlClicks.size(), 1) << "only a double click";

    // A release with ctrl held reaches the hook with the clicked component; a plain release does
    // not.
    editor.mouseUp (mouseEvent (child, {}, leftButton (juce::ModifierKeys::ctrlModifier), {}));
    editor.mouseUp (mouseEvent (child, {}, leftButton(), {}));
    ASSERT_EQ (editor.doubleOrCtrlClicks.size(), 2);
    EXPECT_EQ (editor.doubleOrCtrlClicks[1], &child);
}

TEST_F (EditorBase, TellsTheProcessorWhetherItIsShowingUntilItGoes)
{
    // The flag follows visibility, and a second editor on the same processor sets it again.
    editor.setVisible (true);
    EXPECT_TRUE (processor.isEditorShowing());

    editor.setVisible (false);
    EXPECT_FALSE (processor.isEditorShowing());

    auto second = std::make_unique<TestEditor> (processor);
    second->setVisible (true);
    EXPECT_TRUE (processor.isEditorShowing());

    // Destroying the second editor clears the flag even though that editor was last shown.
    second.reset();
    EXPECT_FALSE (processor.isEditorShowing()) << "a closed editor is not showing";
}

//==============================================================================
TEST_F (EditorBase, ShowsTheMidiLearnOverlayWhileLearningAndThenWhatWasLearned)
{
    // Gives the overlays their bounds, so midiLearn can be compared against mainContainer.
    editor.setGuiScale (1.0f, false);

    juce::VDQMidiMapping mapping;
    mapping.type = juce::VDQMidiMapping::parameterType;
    mapping.data1 = "paramLevel";
    // Arms learning for paramLevel; editorTick then shows the overlay with its waiting text.
    processor.startMidiLearn (mapping, {});

    editor.editorTick();
    EXPECT_TRUE (editor.midiLearn.isVisible());
    EXPECT_EQ (editor.midiLearn.getBounds(), editor.mainContainer.getBounds());
    EXPECT_EQ (editor.midiLearn.getText(), "Listening...");

    // Middle C on a keyboard.
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    // Feeds the note to the armed learn. runQueuedMidiCommands applies the queued result at once,
    // runPendingMessages lets posted messages be delivered, and after that learning must be
    // disarmed.
    processor.processMidiMappings (midi);
    processor.runQueuedMidiCommands(); // ahead of the processor's timer
    ASSERT_TRUE (brolk::test::runPendingMessages());
    ASSERT_FALSE (processor.isMidiLearnArmed());

    // The next tick shows the learned kind and number, and note 60 is named C3 in the overlay
    // text.
    editor.editorTick();
    EXPECT_EQ (editor.midiLearn.kind, "Note");
    EXPECT_EQ (editor.midiLearn.number, 60);
    EXPECT_TRUE (editor.midiLearn.getText().contains ("C3")) << editor.midiLearn.getText();
}

TEST_F (EditorBase, AHintShowsItsTextAtTheControlAndAnEmptyOneIsIgnored)
{
    editor.setGuiScale (1.0f, false);
    juce::Component control;
    control.setBounds (100, 200, 60, 40);
    editor.mainContainer.addAndMakeVisible (control);

    // An empty text shows no bubble at all.
    editor.showHint (&control, {});
    EXPECT_FALSE (editor.hintBubble.isVisible());

    editor.showHint (&control, "Turns the sound up");
    EXPECT_TRUE (editor.hintBubble.isVisible());
    // A shown bubble has an expiry time and fits this short text on one line.
    EXPECT_GT (editor.hintBubble.getExpiryTime(), 0u);
    EXPECT_EQ (editor.hintBubble.getTextLayout().getNumLines(), 1);

    // An empty text leaves a shown hint alone.
    editor.showHint (&control, {});
    EXPECT_TRUE (editor.hintBubble.isVisible());
}

//==============================================================================
TEST_F (EditorBase, TheOptionsMenuHoldsThePresetCommandsAndTheSectionsThatAreSwitchedOn)
{
    // describe lists the item texts in menu order, here only the preset section.
    const auto items = brolk::test::RecordingDialogService::describe (*editor.optionsMenu);
    EXPECT_EQ (items, juce::StringArray ({ "Presets", "Load preset...", "Delete current preset...", "Import presets from folder...",
                                           "Open preset folder" }))
        << "live sets and MIDI mappings are off in this processor";

    // "Open preset folder" shows the model's folder in the file browser.
    brolk::test::RecordingFileOpener opener;
    std::map<int, std::function<void()>> actions;
    // Fills actions with the menu's item actions keyed by item id, so a test can run one item
    // directly.
    const auto menu = VDQ::DialogService::withoutActions (*editor.optionsMenu, actions);
    const auto id = brolk::test::RecordingDialogService::findItemId (menu, "Open preset folder");
    ASSERT_EQ (actions.count (id), 1u);
    actions[id]();
    ASSERT_EQ (opener.revealed.size(), 1);
    EXPECT_EQ (opener.revealed[0], processor.getPresetManager().getPresetsFolder());
}

TEST_F (EditorBase, ThePresetCommandsOfTheOptionsMenuOpenThePresetMenusDialogs)
{
    brolk::test::RecordingDialogService dialogs;
    auto& model = processor.getPresetManager();
    // A user preset and the default preset, both written from the processor's current state.
    // Loading the user one makes it current and so the target of the delete.
    const auto mine = brolk::test::ScopedDataRoot::writeText (model.getUserFolder().getChildFile ("Mine.vdqpreset"),
                                                              processor.createPresetXml()->toString());
    const auto defaultPreset = brolk::test::ScopedDataRoot::writeText (model.getDefaultPresetFile(), processor.createPresetXml()->toString());
    model.loadPreset (mine, false);
    ASSERT_TRUE (model.isCurrentPreset (mine));

    std::map<int, std::function<void()>> actions;
    const auto menu = VDQ::DialogService::withoutActions (*editor.optionsMenu, actions);
    // An ASSERT inside this lambda returns from the lambda only, not from the test, so a missing
    // item stops just that step.
    const auto run = [&] (const juce::String& text) {
        const auto id = brolk::test::RecordingDialogService::findItemId (menu, text);
        ASSERT_EQ (actions.count (id), 1u) << text;
        actions[id]();
    };

    // "Load preset...": a chooser of preset files in the presets folder; the chosen one loads.
    run ("Load preset...");
    ASSERT_EQ (dialogs.openChoosers.size(), 1u);
    EXPECT_EQ (dialogs.openChoosers.front().request.title, "Load preset");
    EXPECT_EQ (dialogs.openChoosers.front().request.initialLocation, model.getPresetsFolder());
    // Dismisses the chooser without a choice, so the next command's chooser is the only one open.
    EXPECT_TRUE (dialogs.answerChooser ({}));

    // "Import presets from folder...": a chooser of folders.
    run ("Import presets from folder...");
    ASSERT_EQ (dialogs.openChoosers.size(), 1u);
    EXPECT_EQ (dialogs.openChoosers.front().request.title, "Import presets");
    // The import chooser must allow directories to be picked.
    EXPECT_NE (dialogs.openChoosers.front().request.flags & juce::FileBrowserComponent::canSelectDirectories, 0);
    EXPECT_TRUE (dialogs.answerChooser ({}));

    // "Delete current preset...": the question first; "Yes" deletes the user preset and loads
    // the default one in its place.
    run ("Delete current preset...");
    ASSERT_EQ (dialogs.openAlerts.size(), 1u);
    EXPECT_EQ (dialogs.openAlerts.front().request.title, "Delete preset");
    EXPECT_TRUE (mine.existsAsFile()) << "nothing is deleted before the answer";
    EXPECT_TRUE (dialogs.answerAlert (1));
    EXPECT_FALSE (mine.existsAsFile());
    EXPECT_TRUE (model.isCurrentPreset (defaultPreset));
}
