/*
 * Builds two sample sheets that show the real preset components' bar, menus and dialogs over a
 * throwaway preset tree. PresetSampleSetting points the data-root environment variable at a fresh
 * temporary folder and writes an Init preset, six factory presets and three user presets there. It
 * also keeps a CapturingDialogs service, which stores the menus and alerts the components ask for
 * instead of showing them. PresetBarSamples triggers the bar's preset and save menus, then paints
 * the stored menus itself with the popup look. PresetDialogSamples turns the stored alert requests
 * into alert windows and lays them out as children of the sheet, row by row. When the setting is
 * destroyed it deletes the tree and restores or unsets the variable.
 */
#include "PresetSamples.h"

#include "editor/look/ProductResources.h"
#include "framework/core/VDQDataFolders.h"
#include "framework/gui/PresetMenuSupport.h"

#include <cstdlib>

namespace brolk::screenshot
{
namespace
{
const juce::Colour rim { 0xff484a54 };
const juce::Colour lightText { 0xffdbdcde };
// titleHeight is the band left above the first row, margin is the left inset and the gap between
// windows, and captionHeight is the height of every caption rectangle.
constexpr int titleHeight = 48;
constexpr int margin = 24;
constexpr int captionHeight = 22;
} // namespace

//==============================================================================
/** The least a preset model needs of a processor: a state to write and the tag to check. */
class PresetSampleSetting::Processor : public juce::PreseteableProcessor
{
public:
    // Loading always reports success without reading the file; the preset XML is an empty element
    // whose tag matches the one writePreset gives every file and the identifier returned below.
    bool loadPresetFromFile (juce::File, bool) override { return true; }
    std::unique_ptr<juce::XmlElement> createPresetXml() override { return std::make_unique<juce::XmlElement> ("vornalis_brolk"); }
    juce::String getPresetIdentifier() override { return "vornalis_brolk"; }
};

// The ScopedDefault member is built from this object in the initialiser list, so the service is
// handed over for exactly as long as the member lives.
PresetSampleSetting::CapturingDialogs::CapturingDialogs()
    : installed (*this)
{
}

void PresetSampleSetting::CapturingDialogs::launchMenu (juce::Component&, const juce::PopupMenu& menu, const juce::PopupMenu::Options&,
                                                        std::function<void (int)>)
{
    // The result callback is dropped, so no item is ever picked; menus are kept in call order,
    // which PresetBarSamples relies on to read index 0 as the preset menu and 1 as the save menu.
    menus.push_back (menu);
}

void PresetSampleSetting::CapturingDialogs::launchAlert (juce::Component&, const VDQ::AlertRequest& request,
                                                         std::function<void (const VDQ::AlertAnswer&)>)
{
    // The answer callback is dropped; requests are kept in call order, and PresetDialogSamples
    // reads them back by index with at().
    alerts.push_back (request);
}

void PresetSampleSetting::CapturingDialogs::launchMessage (juce::Component&, juce::MessageBoxIconType icon, const juce::String& title,
                                                           const juce::String& message)
{
    messages.push_back ({ icon, title, message });
}

// Choosers are neither kept nor answered: the callback is never called.
void PresetSampleSetting::CapturingDialogs::launchChooser (juce::Component&, const VDQ::FileChooserRequest&,
                                                           std::function<void (const juce::Array<juce::File>&)>)
{
}

PresetSampleSetting::PresetSampleSetting()
{
    // The tree lives in a folder of its own for as long as the sample, so that the tool
    // neither reads nor writes the machine's preset folders.
    if (const auto* previous = std::getenv (VDQ::DataFolders::rootVariable))
    {
        // The flag tells an unset variable apart from one set to any value, so the destructor can
        // put back exactly what it found.
        hadDataRoot = true;
        previousDataRoot = previous;
    }

    // The name is one not yet taken in the temporary folder, so two runs at once do not share a
    // tree.
    dataRoot = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("brolk-screenshot-presets", {});
    dataRoot.createDirectory();
    // Set before the processor and model are created, so they are built with the temporary root
    // already in place.
    setenv (VDQ::DataFolders::rootVariable, dataRoot.getFullPathName().toRawUTF8(), 1);

    processor = std::make_unique<Processor>();
    model = std::make_unique<juce::PresetManagerModel> (*processor, "Vornalis Brolk", "Vornalis");
    model->setFileExtension ("vornalis");
    model->setDefaultPresetName ("Init");

    // Init sits at the top of the presets folder, outside Factory and User, and is not marked as
    // factory.
    writePreset ("Init.vornalis", false);

    for (const auto* name : { "_01 Drums/808 - Halves", "_01 Drums/808 - Long Tail", "_01 Drums/Kick Punch", "_02 Bass/Sub Boom",
                              "_02 Bass/Reese Growl", "Plucks/Glass Pluck" })
        writePreset ("Factory/" + juce::String (name) + ".vornalis", true);

    for (const auto* name : { "Bank 1/Late Night", "Bank 1/Wobble", "Drums/Snappy" })
        writePreset ("User/" + juce::String (name) + ".vornalis", false);
}

PresetSampleSetting::~PresetSampleSetting()
{
    // The model is reset before the processor because it was built on a reference to it; both go
    // before the folder is deleted and the variable is restored.
    model.reset();
    processor.reset();
    dataRoot.deleteRecursively();

    if (hadDataRoot)
        setenv (VDQ::DataFolders::rootVariable, previousDataRoot.toRawUTF8(), 1);
    else
        unsetenv (VDQ::DataFolders::rootVariable);
}

juce::File PresetSampleSetting::writePreset (const juce::String& relativePath, bool isFactory)
{
    // Paths are relative to the model's presets folder; for "Factory/_02 Bass/Sub Boom.vornalis"
    // the folder Factory/_02 Bass is created first.
    const auto file = model->getPresetsFolder().getChildFile (relativePath);
    file.getParentDirectory().createDirectory();

    juce::XmlElement xml ("vornalis_brolk");

    // The type attribute is the only thing that sets a factory preset apart from a user one in
    // these files.
    if (isFactory)
        xml.setAttribute ("type", "factory");

    xml.writeTo (file);
    return file;
}

//==============================================================================
void PresetBarSamples::Bar::paint (juce::Graphics& g)
{
    g.setColour (rim);
    // Inset by half a pixel so the one-pixel line falls on pixel centres inside the bounds.
    g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (0.5f), 4.0f, 1.0f);
}

PresetBarSamples::PresetBarSamples()
    : SampleSheet ("Maker's preset bar", 760, 330)
{
    // The product gives both states the same font; here the changed one is set in bold, so
    // that the picture shows the switch.
    const auto regular = halvorand::gui::ProductResources::createTextFont (19.52f);
    // Both fonts have the same height, so only the weight differs between the two bars.
    const auto bold = juce::Font (halvorand::gui::ProductResources::createBoldTypeface()).withHeight (19.52f);

    auto makeBar = [&] (juce::Rectangle<int> bounds, const juce::String& text) {
        auto bar = std::make_unique<Bar> (*model);
        bar->setNameFonts (regular, bold);
        bar->nameLabel.setColour (juce::Label::textColourId, lightText);
        bar->setBounds (bounds);
        addAndMakeVisible (*bar);
        // The caption sits 4 px under the bar and is as wide as it: the plain bar at y 60, 35
        // high, gets its caption at y 99.
        caption (bounds.translated (0, bounds.getHeight() + 4).withHeight (captionHeight), text);
        return bar;
    };

    plainBar = makeBar ({ margin, titleHeight + 12, 300, 35 }, "an unchanged preset");
    modifiedBar = makeBar ({ margin, titleHeight + 92, 300, 35 }, "a changed user preset (bold here)");

    // The plain bar shows a factory preset as it was loaded; the other bar follows the model
    // to a user preset that has been changed since.
    model->loadPreset (model->getPresetsFolder().getChildFile ("Factory/_01 Drums/808 - Halves.vornalis"), false);
    // Both bars follow the same model, which ends on Wobble marked as modified. The plain bar's
    // label is therefore set by hand to the factory name in the regular font, while updateNameFont
    // lets the other bar pick its font from the model.
    model->loadPreset (model->getPresetsFolder().getChildFile ("User/Bank 1/Wobble.vornalis"), false);
    model->setCurrentPresetModified (true);
    plainBar->nameLabel.setText ("808 - Halves", juce::dontSendNotification);
    plainBar->nameLabel.setFont (regular);
    modifiedBar->updateNameFont();

    // The menus exactly as the bar asks for them.
    modifiedBar->showPresetMenu();
    modifiedBar->showSaveMenu (nullptr, 195.0f);

    // If the bar did not ask for exactly two menus, both stay empty and are drawn as borders only,
    // 20 px high.
    if (dialogs.menus.size() == 2)
    {
        presetMenu = dialogs.menus[0];
        saveMenu = dialogs.menus[1];
    }

    // For a menu of five items and one separator, the height is 20 + 5 × 36 + 12 = 212, so the
    // caption starts at y 60 + 212 + 6 = 278.
    caption ({ 350, 60 + menuHeight (presetMenu) + 6, 195, captionHeight }, "a press on the name");
    caption ({ margin, 210 + menuHeight (saveMenu) + 6, 240, captionHeight }, "the save menu");
}

PresetBarSamples::~PresetBarSamples() = default;

int PresetBarSamples::menuHeight (const juce::PopupMenu& menu)
{
    // The border is counted once at the top and once at the bottom; only top-level items are
    // counted, since submenus are never walked.
    auto height = 2 * menuBorder;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        height += it.getItem().isSeparator ? separatorHeight : itemHeight;

    return height;
}

void PresetBarSamples::drawMenu (juce::Graphics& g, const juce::PopupMenu& menu, juce::Point<int> origin, int width, int highlightedIndex) const
{
    const auto height = menuHeight (menu);
    const auto border = menuBorder;

    // The saved state puts the origin back after drawing, so each drawMenu call places its menu
    // independently.
    juce::Graphics::ScopedSaveState state (g);
    g.setOrigin (origin);
    // The look's drawing calls are made through a non-const reference, which this const method
    // only gets by casting.
    auto& drawing = const_cast<RemakeDefaultLookAndFeel&> (look);
    drawing.drawPopupMenuBackground (g, width, height, RemakeDefaultLookAndFeel::MenuWindowKind::translucent);

    auto y = border;
    auto index = 0;

    // The index counts separators too, so highlightedIndex 1 is the second row of whatever kind it
    // is.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next(); ++index)
    {
        const auto& item = it.getItem();
        const auto h = item.isSeparator ? separatorHeight : itemHeight;
        drawing.drawPopupMenuItem (g, { border, y, width - 2 * border, h }, item.isSeparator, item.isEnabled, index == highlightedIndex,
                                   item.isTicked, item.subMenu != nullptr, item.text, {}, nullptr, nullptr);
        y += h;
    }
}

void PresetBarSamples::paint (juce::Graphics& g)
{
    SampleSheet::paint (g);

    drawMenu (g, saveMenu, { margin, 210 }, 240, 1);

    // The preset menu with its factory folder open beside it, and a sub-folder of that.
    drawMenu (g, presetMenu, { 350, 60 }, 195, 1);

    // The factory submenu is found by its item text; if no such item with a submenu exists, only
    // the two menus are drawn. It is placed at x 548, just right of the preset menu's right edge
    // at 350 + 195.
    for (juce::PopupMenu::MenuItemIterator it (presetMenu); it.next();)
    {
        if (it.getItem().text == "Factory Presets" && it.getItem().subMenu != nullptr)
        {
            const auto& factory = *it.getItem().subMenu;
            drawMenu (g, factory, { 548, 96 }, 190, 0);
        }
    }
}

//==============================================================================
PresetDialogSamples::PresetDialogSamples()
    : SampleSheet ("Preset dialogs", 900, 600)
{
    // As the product's editor does: alerts without a look of their own take the desktop's.
    look.installAsDesktopDefault();

    frameworkMenu = std::make_unique<PresetMenuComponent> (processor.get(), *model);
    frameworkMenu->useDefaultLookAndFeel = true; // as in the product's editor
    makersBar = std::make_unique<VornalisPresetMenuComponent> (*model);
    makersBar->showBankSelector = false;
    makersBar->showTypeAndGenre = true;

    auto message = [] (juce::MessageBoxIconType icon, const juce::String& heading, const juce::String& text) {
        VDQ::AlertRequest request;
        request.icon = icon;
        request.title = heading;
        request.message = text;
        request.withButton ("OK", 1);
        return request;
    };

    // A current preset is loaded first, so the delete, save-as and import requests have a file to
    // work on.
    model->loadPreset (model->getPresetsFolder().getChildFile ("User/Bank 1/Wobble.vornalis"), false);
    nextRowTop = titleHeight + 8;

    makersBar->showSaveDialog();
    makersBar->confirmOverwrite();
    // Each of the two calls above adds one alert in order; at() throws if fewer were captured.
    const auto makersNew = dialogs.alerts.at (0), makersOverwrite = dialogs.alerts.at (1);
    addRow ("The maker's preset bar, with the product's settings",
            { { makersNew, "\"Save as new preset...\"" },
              { makersOverwrite, "\"Overwrite current preset\"" },
              { message (juce::MessageBoxIconType::WarningIcon, VDQ::savePresetTitle, VDQ::saveFailedMessage), "a failed save" } });

    // Cleared so that the framework menu's three requests start again at index 0.
    dialogs.alerts.clear();
    frameworkMenu->deleteCurrentPreset();
    frameworkMenu->showSaveAsDialog();
    frameworkMenu->importPresetFiles ({ model->getCurrentPresetFile() });
    addRow ("The framework's preset menu, in the product's editor",
            { { dialogs.alerts.at (0), "delete" },
              { dialogs.alerts.at (1), "save as, with a bank" },
              { dialogs.alerts.at (2), "import" },
              { message (juce::MessageBoxIconType::InfoIcon, "Import presets", VDQ::describeImportResult (3, 1, 1)), "import report" } });

    // x already ends with one margin after the last window, so the sheet keeps two margins on the
    // right.
    setSize (widest + margin, nextRowTop + 8);
}

PresetDialogSamples::~PresetDialogSamples()
{
    // The windows may use looks of the menu and the bar: they go first.
    windows.clear();
    // The bar and menu go before the PresetSampleSetting base, as base classes are destroyed after
    // members, so they never outlive the model they hold.
    makersBar.reset();
    frameworkMenu.reset();
}

void PresetDialogSamples::paint (juce::Graphics& g)
{
    SampleSheet::paint (g);

    g.setColour (lightText);
    g.setFont (font.withHeight (16.0f));

    // Headings are only rectangles and text, not components, so paint draws them.
    for (const auto& [area, text] : headings)
        g.drawText (text, area, juce::Justification::centredLeft);
}

void PresetDialogSamples::addRow (const juce::String& heading, const std::vector<std::pair<VDQ::AlertRequest, juce::String>>& alerts)
{
    headings.emplace_back (juce::Rectangle<int> { margin, nextRowTop, 800, captionHeight }, heading);
    // For the first row, nextRowTop is 56 and the windows start at 56 + 22 + 10 = 88; with a 200
    // px tallest window, the next row starts at 88 + 200 + 22 + 24 = 334.
    const auto top = nextRowTop + captionHeight + 10;
    auto x = margin;
    auto rowHeight = 0;

    for (const auto& [request, text] : alerts)
    {
        auto window = VDQ::createAlertWindow (request);

        // Painted as part of the sheet instead of in a window of its own.
        window->removeFromDesktop();
        window->setTopLeftPosition (x, top);
        addAndMakeVisible (*window);
        caption ({ x, top + window->getHeight() + 4, window->getWidth(), captionHeight }, text);

        x += window->getWidth() + margin;
        rowHeight = juce::jmax (rowHeight, window->getHeight());
        // The vector keeps the windows alive while they are children of the sheet;
        // addAndMakeVisible does not take ownership.
        windows.push_back (std::move (window));
    }

    widest = juce::jmax (widest, x);
    nextRowTop = top + rowHeight + captionHeight + 24;
}

} // namespace brolk::screenshot
