/*
 * Builds a preset folder tree in a fresh data root from the test processor's state and counts how
 * often the processor loaded each file. Menu helpers search only a menu's top level. The processor
 * can withhold its preset XML, but writing the tree never depends on that switch.
 */
#include "PresetTree.h"

#include <algorithm>

namespace brolk::test
{

std::unique_ptr<juce::XmlElement> PresetTreeProcessor::createPresetXml()
{
    // A null result stands for a processor that cannot give its state.
    return withholdPresetXml ? nullptr : PresetTestProcessor::createPresetXml();
}

PresetTree::PresetTree()
{
    // Set before any file is written, so the model knows the extension and default name of the
    // tree below.
    model.setFileExtension ("vornalis");
    model.setDefaultPresetName ("Init");

    init = writePreset (presets.getChildFile ("Init.vornalis"));
    bassA = writePreset (factory.getChildFile ("_01 Bass/Bass A.vornalis"), true);
    bassB = writePreset (factory.getChildFile ("_01 Bass/Bass B.vornalis"), true);
    leadA = writePreset (factory.getChildFile ("_02 Leads/Lead A.vornalis"), true);
    // A folder with no presets in it.
    factory.getChildFile ("Empty").createDirectory();
    plainA = writePreset (factory.getChildFile ("a.vornalis"), true);
    // A text file and a file whose root element is another product's, so the tree also holds files
    // that are not this product's presets.
    ScopedDataRoot::writeText (factory.getChildFile ("notes.txt"), "not a preset");
    ScopedDataRoot::writeText (factory.getChildFile ("Other Root.vornalis"), "<other_product/>");
    collab = writePreset (presets.getChildFile ("VDQ Collaborators/Collab.vornalis"));
    comm = writePreset (presets.getChildFile ("VDQ Community/Comm.vornalis"));
    mine = writePreset (user.getChildFile ("Bank 1/Mine.vornalis"));
}

juce::File PresetTree::writePreset (const juce::File& file, bool isFactory)
{
    file.getParentDirectory().createDirectory();
    // The qualified call skips the override, so tree files are written even while
    // withholdPresetXml is set.
    auto xml = processor.PresetTestProcessor::createPresetXml();

    if (isFactory)
        xml->setAttribute ("type", "factory");

    xml->writeTo (file);
    return file;
}

int PresetTree::loadsOf (const juce::File& file) const
{
    const auto event = "presetLoaded:" + file.getFullPathName().toStdString();
    // Counts the entries of the event log that equal "presetLoaded:" plus the file's full path.
    return (int) std::count (processor.events.begin(), processor.events.end(), event);
}

const juce::PopupMenu::Item* findMenuItem (const juce::PopupMenu& menu, const juce::String& text)
{
    // Without the recursive flag, the iterator walks the top level only; the first item with equal
    // text wins.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == text)
            return &it.getItem();

    return nullptr;
}

const juce::PopupMenu& subMenuOf (const juce::PopupMenu& menu, const juce::String& text)
{
    // One shared empty menu, so a missing item or sub-menu still gives a valid reference.
    static const juce::PopupMenu none;
    const auto* item = findMenuItem (menu, text);
    return item != nullptr && item->subMenu != nullptr ? *item->subMenu : none;
}

} // namespace brolk::test
