/*
 * Implements the overlays declared in VDQOverlays.h, sharing three helpers: a veil that leaves the
 * pen white for the text drawn after it, a centred line, and black-and-grey button colours.
 * AboutComponent builds the manual's path, shows its button only when that file exists, and opens
 * the file through FileOpener, whose callback may come after the overlay is gone.
 * InputCalibrationComponent shows its progress bar only while the overlay is visible and an
 * OnScreenWatcher reports it in a window. VDQMidiMappingsComponent holds a VDQMidiMappingGrid in a
 * viewport, and the grid sets its own height from its rows. VDQMidiLearnComponent shows one
 * detected result, and its timer then hides it.
 */
#include "VDQOverlays.h"

#include "VDQDialogService.h"
#include "VDQFileOpener.h"
#include "framework/core/VDQDataFolders.h"

namespace VDQ::Overlay
{
juce::Colour veilColour()
{
    return juce::Colour (0xff000000).withAlpha (0.8f);
}

juce::Rectangle<int> lineArea (double y, double height, int width)
{
    // The casts truncate, so lineArea (52.8, 40.4, 300) gives (0, 52, 300, 40).
    return { 0, (int) y, width, (int) height };
}

namespace
{
void drawVeil (juce::Graphics& g)
{
    // The pen is left white, so every overlay draws its text after the veil and does not set a
    // colour of its own.
    g.fillAll (veilColour());
    g.setColour (juce::Colour (0xffffffff));
}

void drawLine (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area)
{
    // The last argument lets text that is too wide be shortened with an ellipsis rather than
    // overflow.
    g.drawText (text, area, juce::Justification::centred, true);
}

void styleOverlayButton (juce::Button& button)
{
    button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff000000));
    button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffc0c0c0));
}
} // namespace
} // namespace VDQ::Overlay

using namespace VDQ::Overlay;

//==============================================================================
AboutComponent::AboutComponent (const juce::String& makerName, const juce::String& productName, const juce::String& versionText,
                                const juce::String& buildText)
    : maker (makerName), product (productName), version (versionText), build (buildText)
{
    styleOverlayButton (manualButton);
    manualButton.addListener (this);
    // Added hidden; setManualLocation shows it once the manual file is found.
    addChildComponent (manualButton);
}

AboutComponent::~AboutComponent()
{
    manualButton.removeListener (this);
}

void AboutComponent::setManualLocation (const juce::String& productName, const juce::String& folder1, const juce::String& folder2)
{
    const auto fileName = productName + " Manual.pdf";
    auto folder = VDQ::DataFolders::getApplicationsFolder();

    // Each name is one entry below the maker's folder, whatever separators it holds.
    if (folder != juce::File())
    {
        folder = folder.getChildFile (juce::File::createLegalFileName (maker));

        if (folder1.isNotEmpty() && folder2.isNotEmpty())
            folder = folder.getChildFile (juce::File::createLegalFileName (folder1))
                         .getChildFile (juce::File::createLegalFileName (folder2));
        else
            folder = folder.getChildFile (juce::File::createLegalFileName (productName));
    }

    // If no applications folder is found, manualFile becomes the empty File, which does not exist,
    // so the button stays hidden.
    manualFile = folder != juce::File() ? folder.getChildFile (juce::File::createLegalFileName (fileName)) : juce::File();
    manualButton.setVisible (manualFile.getFullPathName().isNotEmpty() && manualFile.existsAsFile());
}

void AboutComponent::openManual()
{
    // Checked again here because the file may have been removed after setManualLocation looked for
    // it.
    if (! manualFile.existsAsFile())
    {
        VDQ::DialogService::getDefault().showMessage (*this, juce::MessageBoxIconType::WarningIcon, "Warning", "Help file does not exist!");
        return;
    }

    // Where no program opens PDF files the user is told where the manual lies.
    VDQ::FileOpener::getDefault().open (manualFile, [about = juce::Component::SafePointer<AboutComponent> (this), manual = manualFile] (bool opened) {
        // The SafePointer is null if the overlay was deleted before the opener answered; then
        // nothing is shown. The path is captured by value, so the message does not read a member
        // of a deleted object.
        if (! opened && about != nullptr)
            VDQ::DialogService::getDefault().showMessage (*about, juce::MessageBoxIconType::InfoIcon, manualNotOpenedTitle,
                                                          makeManualNotOpenedMessage (manual));
    });
}

juce::String AboutComponent::makeManualNotOpenedMessage (const juce::File& manual)
{
    return "No program could open the manual. You find it here:\n\n" + manual.getFullPathName();
}

juce::StringArray AboutComponent::getLines() const
{
    // With format left empty, the last line starts with a space before "64-bit".
    return { product, "Orvell Audio Works", version + " (" + build + ")", format + " " + "64-bit" };
}

juce::Rectangle<int> AboutComponent::getLineArea (int index) const
{
    const auto h = (double) getHeight() * (double) scale;
    const auto step = h * 0.13;
    return lineArea (step * (index + 1), h * 0.1, getWidth());
}

void AboutComponent::paint (juce::Graphics& g)
{
    drawVeil (g);
    // The font is 5 % of the scaled height, so 20 for a height of 400.
    g.setFont (juce::Font ((float) ((double) getHeight() * (double) scale * 0.05)));

    const auto lines = getLines();

    for (int i = 0; i < lines.size(); ++i)
        drawLine (g, lines[i], getLineArea (i));
}

void AboutComponent::resized()
{
    const auto h = (double) getHeight() * (double) scale;

    // A size given in either field is used as is, and a zero in the other field stays zero.
    // Otherwise the button is 10 % of the width by 7 % of the scaled height.
    if (buttonWidth != 0.0f || buttonHeight != 0.0f)
        manualButton.centreWithSize ((int) buttonWidth, (int) buttonHeight);
    else
        manualButton.centreWithSize ((int) (getWidth() * 0.1), (int) (h * 0.07));

    // centreWithSize has centred it horizontally; only y is replaced, with 72.8 % of the scaled
    // height (291 for 400).
    manualButton.setTopLeftPosition (manualButton.getX(), (int) (h * 0.13 * 5.6));
}

void AboutComponent::mouseDown (const juce::MouseEvent&)
{
    // Any click on the veil dismisses the overlay. Clicks on the manual button go to the button
    // and do not reach this method.
    setVisible (false);
}

void AboutComponent::buttonClicked (juce::Button* button)
{
    if (button == &manualButton)
        openManual();
}

//==============================================================================
InputCalibrationComponent::InputCalibrationComponent()
    : windowWatcher (
        *this, [this] (bool) { showOrHideProgressBar(); }, VDQ::OnScreenWatcher::Rule::notInHiddenWindow)
{
    progressBar.setColour (juce::ProgressBar::backgroundColourId, juce::Colour (0xff808080));
    progressBar.setColour (juce::ProgressBar::foregroundColourId, juce::Colour (0xff555555).darker (0.4f));
    addChildComponent (progressBar);
    // Sets the bar's first state, since visibilityChanged is not called for the state the
    // component is built in.
    showOrHideProgressBar();

    styleOverlayButton (cancelButton);
    cancelButton.addListener (this);
    addAndMakeVisible (cancelButton);
}

InputCalibrationComponent::~InputCalibrationComponent()
{
    cancelButton.removeListener (this);
}

void InputCalibrationComponent::paint (juce::Graphics& g)
{
    const auto h = (double) getHeight();
    drawVeil (g);
    g.setFont (juce::Font ((float) (h * 0.05)));
    // The text sits at 26 % of the height. The done flag switches it to the completion text
    // without any other change.
    drawLine (g, done ? doneMessage : message, lineArea (h * 0.13 * 2.0, h * 0.1, getWidth()));
}

void InputCalibrationComponent::resized()
{
    const auto w = (double) getWidth(), h = (double) getHeight();

    progressBar.centreWithSize ((int) (w * 0.5), (int) (h * 0.07));
    // The bar's top is at 41.6 % of the height, between the text and the Cancel row at 72.8 %.
    progressBar.setTopLeftPosition (progressBar.getX(), (int) (h * 0.13 * 3.2));

    // buttonScale widens the button only; its height stays 7 % of the overlay's height.
    cancelButton.centreWithSize ((int) (w * 0.1 * (double) buttonScale), (int) (h * 0.07));
    cancelButton.setTopLeftPosition (cancelButton.getX(), (int) (h * 0.13 * 5.6));
}

void InputCalibrationComponent::buttonClicked (juce::Button* button)
{
    if (button != &cancelButton)
        return;

    // The listener hears of the cancel before the overlay hides. If there is no listener, the
    // overlay just hides.
    if (listener != nullptr)
        listener->inputCalibrationCancelled();

    setVisible (false);
}

void InputCalibrationComponent::timerCallback()
{
    // A one-shot hide: the timer is stopped so it does not fire again while the overlay is hidden.
    setVisible (false);
    stopTimer();
}

void InputCalibrationComponent::visibilityChanged()
{
    showOrHideProgressBar();
}

void InputCalibrationComponent::showOrHideProgressBar()
{
    // The overlay starts hidden and is shown now and then; the editor keeps it for its whole
    // life, shown or not, and may sit in a window that the host hides.
    progressBar.setVisible (isVisible() && windowWatcher.isInWindow());
}

//==============================================================================
VDQMidiMappingGrid::VDQMidiMappingGrid() = default;
VDQMidiMappingGrid::~VDQMidiMappingGrid() = default;

void VDQMidiMappingGrid::resized()
{
    const auto width = getWidth();
    // For example, a width of 1000 gives rows 20 high on a 23-pixel step. Five rows need 115
    // pixels, so the height is 200; ten rows give 230.
    const auto rowHeight = (int) ((double) width * 0.02);
    const auto step = rowHeight + rowGap;
    const auto height = juce::jmax (minimumHeight, step * rows.size());

    if (getHeight() != height)
        setSize (width, height); // calls resized again, which then finds the height it wants

    for (int i = 0; i < rows.size(); ++i)
        rows[i]->setBounds (0, i * step, width, rowHeight);
}

void VDQMidiMappingGrid::paint (juce::Graphics& g)
{
    // The text is painted only when there are no rows.
    if (! rows.isEmpty())
        return;

    g.setColour (juce::Colour (0xffffffff));
    g.setFont (juce::Font ((float) getHeight() * 0.15f));
    // The text box is fixed at y 100 and 50 high, while the font grows with the grid's height (30
    // at the 200 minimum).
    g.drawText ("No MIDI mappings", juce::Rectangle<int> (0, 100, getWidth(), 50), juce::Justification::centred, true);
}

void VDQMidiMappingsComponent::GridViewport::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff555555).withAlpha (0.2f));
}

VDQMidiMappingsComponent::VDQMidiMappingsComponent()
{
    grid.parameterName = [this] (const juce::String& parameterID) {
        // Without a provider, the raw parameter ID is shown.
        return nameProvider != nullptr ? nameProvider->getParameterDisplayName (parameterID) : parameterID;
    };

    addAndMakeVisible (grid);
    // false: the grid is a member of this component, so the viewport must not delete it.
    viewport.setViewedComponent (&grid, false);
    viewport.setScrollBarsShown (true, false);
    viewport.getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xffc0c0c0));
    addAndMakeVisible (viewport);
}

VDQMidiMappingsComponent::~VDQMidiMappingsComponent()
{
    // Detaches the grid before the members are destroyed, so the viewport never refers to a grid
    // that no longer exists.
    viewport.setViewedComponent (nullptr, false);
}

void VDQMidiMappingsComponent::paint (juce::Graphics& g)
{
    drawVeil (g);
    g.setFont (juce::Font ((float) ((double) getHeight() * 0.05)));
    drawLine (g, "MIDI Mappings", { 0, 20, getWidth(), 50 });
}

void VDQMidiMappingsComponent::resized()
{
    // A 50-pixel margin on each side and 90 above and below leaves room for the title drawn at y
    // 20.
    viewport.setBounds (50, 90, getWidth() - 100, getHeight() - 180);
    // The height passed here is a placeholder; grid.resized() then sets the real height from the
    // row count, and the viewport scrolls whatever exceeds its own height.
    grid.setBounds (50, 90, getWidth() - 100, 0);
    grid.resized();
}

void VDQMidiMappingsComponent::mouseDown (const juce::MouseEvent&)
{
    setVisible (false);
}

//==============================================================================
VDQMidiLearnComponent::VDQMidiLearnComponent (juce::VDQMidiMappingsModel* mappingsModel)
    : model (mappingsModel)
{
    styleOverlayButton (cancelButton);
    cancelButton.addListener (this);
    addAndMakeVisible (cancelButton);
}

VDQMidiLearnComponent::~VDQMidiLearnComponent()
{
    cancelButton.removeListener (this);
}

void VDQMidiLearnComponent::showDetected (const juce::String& detectedKind, int detectedNumber, const juce::String& noteName)
{
    // A running timer means a result is on screen, so later detections are dropped until it hides.
    if (isTimerRunning())
        return;

    kind = detectedKind;
    number = detectedNumber;
    noteText = noteName.isNotEmpty() ? "(" + noteName + ")" : juce::String();
    resultShown = true;
    repaint();
    startTimer (resultDisplayMs);
}

juce::String VDQMidiLearnComponent::getText() const
{
    if (! resultShown)
        return listeningText;

    // For example, "Note", 60, "(C3)" gives "Note #60 (C3) detected". Without a note name, two
    // spaces come before "detected".
    return kind + " " + "#" + juce::String (number) + " " + noteText + " " + "detected";
}

void VDQMidiLearnComponent::paint (juce::Graphics& g)
{
    const auto h = (double) getHeight();
    drawVeil (g);
    g.setFont (juce::Font ((float) (h * 0.05)));
    // This overlay's line sits at 36 % of the height, lower than the 26 % used by the calibration
    // overlay.
    drawLine (g, getText(), lineArea (h * 0.18 * 2.0, h * 0.1, getWidth()));
}

void VDQMidiLearnComponent::resized()
{
    const auto w = (double) getWidth(), h = (double) getHeight();
    cancelButton.centreWithSize ((int) (w * 0.1), (int) (h * 0.07));
    cancelButton.setTopLeftPosition (cancelButton.getX(), (int) (h * 0.13 * 5.6));
}

void VDQMidiLearnComponent::buttonClicked (juce::Button* button)
{
    if (button != &cancelButton)
        return;

    if (onCancel != nullptr)
        onCancel();

    setVisible (false);
}

void VDQMidiLearnComponent::timerCallback()
{
    // Called once, resultDisplayMs after showDetected, and stopped at once so the hide happens
    // only once.
    setVisible (false);
    stopTimer();
}
