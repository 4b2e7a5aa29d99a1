#pragma once

#include "LookSamples.h"

#include "framework/core/PresetManagerModel.h"
#include "framework/gui/PresetMenuComponent.h"
#include "framework/gui/VDQDialogService.h"
#include "framework/gui/VornalisPresetMenuComponent.h"

#include <memory>
#include <vector>

namespace brolk::screenshot
{

/**
    What the preset samples share: a small preset tree in a temporary data folder (removed
    again when the sample goes), a processor and a preset model of the product's extension
    over it, and a dialog service that keeps what the preset components ask to show instead
    of showing it. The real components ask; the sample paints what they asked for.
*/
class PresetSampleSetting
{
public:
    PresetSampleSetting();
    ~PresetSampleSetting();

    /** A dialog service that shows nothing and keeps every request. */
    class CapturingDialogs : public VDQ::DialogService
    {
    public:
        CapturingDialogs();

        struct Message
        {
            juce::MessageBoxIconType icon;
            juce::String title, message;
        };

        std::vector<juce::PopupMenu> menus;
        std::vector<VDQ::AlertRequest> alerts;
        std::vector<Message> messages;

        /** Nothing is shown, so nothing closes: the requests stay to be painted. */
        void closeWindowsOf (juce::Component&) override {}

    protected:
        void launchMenu (juce::Component&, const juce::PopupMenu&, const juce::PopupMenu::Options&, std::function<void (int)>) override;
        void launchAlert (juce::Component&, const VDQ::AlertRequest&, std::function<void (const VDQ::AlertAnswer&)>) override;
        void launchMessage (juce::Component&, juce::MessageBoxIconType, const juce::String&, const juce::String&) override;
        void launchChooser (juce::Component&, const VDQ::FileChooserRequest&, std::function<void (const juce::Array<juce::File>&)>) override;

    private:
        VDQ::DialogService::ScopedDefault installed;
    };

    /** A preset file in the tree (its root tag is the processor's). */
    juce::File writePreset (const juce::String& relativePath, bool isFactory);

    class Processor;

    juce::File dataRoot;
    juce::String previousDataRoot;
    bool hadDataRoot = false;
    std::unique_ptr<Processor> processor;
    std::unique_ptr<juce::PresetManagerModel> model;
    CapturingDialogs dialogs;
};

//==============================================================================
/**
    The maker's preset bar: its name in the font of an unchanged and of a modified preset, the
    menu that a press on the name opens (with the factory folder opened), and the save menu,
    drawn with the product's popup look.
*/
class PresetBarSamples : public SampleSheet,
                         private PresetSampleSetting
{
public:
    PresetBarSamples();
    ~PresetBarSamples() override;

    void paint (juce::Graphics&) override;

private:
    /** A bar whose name fills it, as a subclass lays it out. */
    class Bar : public VornalisPresetMenuComponent
    {
    public:
        using VornalisPresetMenuComponent::VornalisPresetMenuComponent;
        void resized() override { nameLabel.setBounds (getLocalBounds().reduced (12, 0)); }
        void paint (juce::Graphics&) override;
    };

    /** Draws a menu's top level as the product's popup look does, one item highlighted. */
    void drawMenu (juce::Graphics&, const juce::PopupMenu&, juce::Point<int> origin, int width, int highlightedIndex) const;
    static int menuHeight (const juce::PopupMenu&);

    static constexpr int itemHeight = 36, separatorHeight = 12, menuBorder = 10;

    RemakeDefaultLookAndFeel look;
    std::unique_ptr<Bar> plainBar, modifiedBar;
    juce::PopupMenu presetMenu, saveMenu;
};

/**
    The preset dialogs as the system's dialog service builds them: the maker's "New preset"
    dialog with Type and Genre, its overwrite question and the save warning; the framework's
    delete question, "New preset" dialog with a bank, import dialog and import report. The
    product's default look is installed as the desktop's while the sample lives, as the
    product's editor does.
*/
class PresetDialogSamples : public SampleSheet,
                            private PresetSampleSetting
{
public:
    PresetDialogSamples();
    ~PresetDialogSamples() override;

    void paint (juce::Graphics&) override;

private:
    void addRow (const juce::String& heading, const std::vector<std::pair<VDQ::AlertRequest, juce::String>>& alerts);

    RemakeDefaultLookAndFeel look;
    std::unique_ptr<PresetMenuComponent> frameworkMenu;
    std::unique_ptr<VornalisPresetMenuComponent> makersBar;
    std::vector<std::unique_ptr<juce::AlertWindow>> windows;
    std::vector<std::pair<juce::Rectangle<int>, juce::String>> headings;
    int nextRowTop = 0, widest = 0;
};

} // namespace brolk::screenshot
