#pragma once

#include "support/PresetTestProcessor.h"
#include "support/ScopedDataRoot.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A preset tree in a fresh data folder, for the tests of the preset menus and dialogs.
namespace brolk::test
{

/** The test processor; its preset XML can be withheld, so that writing a preset fails as it
    does when the processor cannot give its state. */
class PresetTreeProcessor : public PresetTestProcessor
{
public:
    std::unique_ptr<juce::XmlElement> createPresetXml() override;

    bool withholdPresetXml = false;
};

/**
    A processor with the product's preset extension and default name, and this tree:

        Presets/Init.vornalis                     (the default preset)
        Presets/Factory/_01 Bass/Bass A, Bass B   (factory presets)
        Presets/Factory/_02 Leads/Lead A
        Presets/Factory/Empty/
        Presets/Factory/a.vornalis, notes.txt, Other Root.vornalis (another product's)
        Presets/VDQ Collaborators/Collab, Presets/VDQ Community/Comm
        Presets/User/Bank 1/Mine
*/
struct PresetTree
{
    PresetTree();

    /** Writes the processor's present state as a preset file (a factory preset: with "type"
        "factory"), creating its folders. */
    juce::File writePreset (const juce::File& file, bool isFactory = false);

    /** How often the processor has loaded the file. */
    int loadsOf (const juce::File& file) const;

    ScopedDataRoot root;
    PresetTreeProcessor processor;
    juce::PresetManagerModel& model = processor.getPresetManager();
    juce::File presets = root.presetsFolder();
    juce::File factory = presets.getChildFile ("Factory");
    juce::File user = presets.getChildFile ("User");
    juce::File init, bassA, bassB, leadA, plainA, collab, comm, mine;
};

/** The item of a menu's top level with this text, or null. */
const juce::PopupMenu::Item* findMenuItem (const juce::PopupMenu& menu, const juce::String& text);

/** The sub-menu of a menu's top level under this text (an empty menu when there is none). */
const juce::PopupMenu& subMenuOf (const juce::PopupMenu& menu, const juce::String& text);

} // namespace brolk::test
