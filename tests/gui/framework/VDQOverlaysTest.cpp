/*
 * Tests the about, input calibration, MIDI mappings and MIDI learn overlays. They check where each
 * overlay lays out its lines and buttons as fractions of its size, what a snapshot of it paints,
 * and how buttons, clicks and timers hide it or call back. The three layout suites are
 * parameterised over the same two sizes. They judge painting by counting bright pixels in bands of
 * the snapshot: more than 20 means text is there, zero means the band is empty.
 */
#include "framework/core/VDQDataFolders.h"
#include "framework/gui/VDQOverlays.h"
#include "support/GuiTestDoubles.h"
#include "support/GuiTestSupport.h"
#include "support/ScopedDataRoot.h"

#include <cstdlib>

namespace
{
// A pixel counts as text when its brightness is above 0.7, so the dark veil painted behind the
// text never counts.
bool isWhiteText (juce::Colour c)
{
    return c.getBrightness() > 0.7f;
}

// The tests use this count both ways: a count above 20 shows a band holds text, and a count of 0
// shows it is empty.
int whitePixels (const juce::Image& image, juce::Rectangle<int> area)
{
    return brolk::test::countPixels (image, area, isWhiteText);
}

// One size for the layout suites. The name also labels the images kept from each case.
struct Size
{
    std::string name;
    int width, height;
};

// Prints only the name, so test output shows a readable size instead of the raw fields.
std::ostream& operator<< (std::ostream& out, const Size& s) { return out << s.name; }

// Shared by the about, input calibration and MIDI learn layout suites.
const auto overlaySizes = ::testing::Values (Size { "VeryLarge900x700", 900, 700 }, Size { "Mini540x420", 540, 420 });
} // namespace

//==============================================================================
// The about overlay.
namespace
{
class AboutLayout : public ::testing::TestWithParam<Size>
{};
} // namespace

TEST_P (AboutLayout, PlacesItsLinesAndButtonInProportionToItsHeight)
{
    const auto& size = GetParam();
    AboutComponent about ("Vornalis", "Vornalis Brolk", "1.0.0", "1c9e2f4");
    about.format = "VST3";
    about.setBounds (0, 0, size.width, size.height);

    // The expected values are double products truncated with (int). At a height of 700, line i
    // sits at (int)(700 × 0.13 × (i + 1)), which gives 91, 182, 273 and 364, each 70 high.
    const auto h = (double) size.height;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (about.getLineArea (i), juce::Rectangle<int> (0, (int) (h * 0.13 * (i + 1)), size.width, (int) (h * 0.1))) << "line " << i;

    // The button sits at row 5.6 of the 0.13 grid. That is 700 × 0.13 × 5.6 = 509.6, so 509, or
    // 305 at a height of 420. Its width is 90 or 54.
    EXPECT_EQ (about.manualButton.getY(), (int) (h * 0.13 * 5.6));
    EXPECT_EQ (about.manualButton.getWidth(), (int) (size.width * 0.1));
    EXPECT_EQ (about.manualButton.getHeight(), (int) (h * 0.07));
    // A pixel of slack allows for rounding when the button is centred.
    EXPECT_NEAR (about.manualButton.getBounds().getCentreX(), size.width / 2, 1);

    // The second line is fixed text that is not among the constructor arguments. The third joins
    // the version and the last argument in parentheses, and the fourth adds "64-bit" to the format
    // set above.
    EXPECT_EQ (about.getLines(), juce::StringArray ({ "Vornalis Brolk", "Orvell Audio Works", "1.0.0 (1c9e2f4)", "VST3 64-bit" }));

    // A dark veil with white text on the four lines and nothing between them.
    const auto image = brolk::test::snapshot (about);
    brolk::test::keepImageIfAsked (image, "about-" + size.name);
    // The corner lies outside every line, so it shows only the veil colour, within a tolerance of
    // 2.
    EXPECT_TRUE (brolk::test::isNear (image.getPixelAt (2, 2), juce::Colour (0xcc000000), 2));

    for (int i = 0; i < 4; ++i)
        EXPECT_GT (whitePixels (image, about.getLineArea (i)), 20) << "line " << i;

    const auto gap = juce::Rectangle<int> (0, about.getLineArea (0).getBottom() + 1, size.width,
                                           about.getLineArea (1).getY() - about.getLineArea (0).getBottom() - 2);
    EXPECT_EQ (whitePixels (image, gap), 0);
}

INSTANTIATE_TEST_SUITE_P (Sizes, AboutLayout, overlaySizes, brolk::test::CaseName());

// Fixes the absolute numbers for 900 × 700 so the arithmetic in the parameterised test is checked
// on its own.
TEST (AboutComponent, At700PixelsTheLinesAreAt91182273And364)
{
    AboutComponent about ("Vornalis", "Vornalis Brolk", "1.0.0", "0");
    about.setBounds (0, 0, 900, 700);

    EXPECT_EQ (about.getLineArea (0).getY(), 91);
    EXPECT_EQ (about.getLineArea (1).getY(), 182);
    EXPECT_EQ (about.getLineArea (2).getY(), 273);
    EXPECT_EQ (about.getLineArea (3).getY(), 364);
    EXPECT_EQ (about.getLineArea (3).getHeight(), 70);
    EXPECT_EQ (about.manualButton.getY(), 509);
}

TEST (AboutComponent, TheManualLiesBelowTheGlobalApplicationsFolderAndTheButtonShowsOnlyWhenItExists)
{
    // While this object lives, the data folders move under a test root, and the applications
    // folder becomes its "programs" child, as the DataFolders test below shows.
    brolk::test::ScopedDataRoot data;
    const auto applications = VDQ::DataFolders::getApplicationsFolder();

    AboutComponent about ("Vornalis", "Vornalis Brolk", "1.0.0", "0");
    // With both folders empty, the manual path is the constructor's first argument, then this
    // name, then "<name> Manual.pdf", under the applications folder.
    about.setManualLocation ("Vornalis Brolk", {}, {});

    EXPECT_EQ (about.manualFile, applications.getChildFile ("Vornalis").getChildFile ("Vornalis Brolk").getChildFile ("Vornalis Brolk Manual.pdf"));
    EXPECT_EQ (about.manualFile.getFileName(), "Vornalis Brolk Manual.pdf");
    EXPECT_EQ (about.manualFile.getParentDirectory().getFileName(), "Vornalis Brolk");
    EXPECT_EQ (about.manualFile.getParentDirectory().getParentDirectory().getFileName(), "Vornalis");
    // No file exists at that path yet, so the button stays hidden.
    EXPECT_FALSE (about.manualButton.isVisible());

    // The file is written first and setManualLocation is called again. Only then does the button
    // appear.
    ASSERT_TRUE (brolk::test::ScopedDataRoot::writeText (about.manualFile, "%PDF-1.4").existsAsFile());
    about.setManualLocation ("Vornalis Brolk", {}, {});
    EXPECT_TRUE (about.manualButton.isVisible());

    // Two folders given together replace the product-name folder. No file exists there, so the
    // button hides again.
    about.setManualLocation ("Vornalis Brolk", "Docs", "English");
    EXPECT_EQ (about.manualFile, applications.getChildFile ("Vornalis/Docs/English/Vornalis Brolk Manual.pdf"));
    EXPECT_FALSE (about.manualButton.isVisible());

    // One folder without the other is ignored, and the default path comes back.
    about.setManualLocation ("Vornalis Brolk", "Docs", {});
    EXPECT_EQ (about.manualFile, applications.getChildFile ("Vornalis/Vornalis Brolk/Vornalis Brolk Manual.pdf"))
        << "one folder alone is not used";
}

TEST (DataFolders, TheApplicationsFolderIsJucesGlobalOneUnlessTheDataRootMovesIt)
{
    // The variable is read, cleared and restored so the folder can be seen without the test root.
    // Later code in the same process still sees the environment as before.
    const juce::String testRoot (std::getenv (VDQ::DataFolders::rootVariable));
    unsetenv (VDQ::DataFolders::rootVariable);
    const auto machines = VDQ::DataFolders::getApplicationsFolder();
    setenv (VDQ::DataFolders::rootVariable, testRoot.toRawUTF8(), 1);

    EXPECT_EQ (machines, juce::File::getSpecialLocation (juce::File::globalApplicationsDirectory));
    // On Linux, JUCE's global applications directory is /usr.
    EXPECT_EQ (machines.getFullPathName(), "/usr");

    brolk::test::ScopedDataRoot data;
    const juce::File root (std::getenv (VDQ::DataFolders::rootVariable));
    EXPECT_EQ (VDQ::DataFolders::getApplicationsFolder(), root.getChildFile ("programs"));
}

TEST (AboutComponent, AMissingManualIsReportedAndAnExistingOneIsOpened)
{
    // The test reads the dialogs and file opens that these doubles record, so nothing is shown or
    // launched.
    brolk::test::RecordingDialogService dialogs;
    brolk::test::RecordingFileOpener opener;
    AboutComponent about ("Vornalis", "Vornalis Brolk", "1.0.0", "0");

    // A path that cannot exist, so the click must warn and open nothing.
    about.manualFile = juce::File ("/nonexistent-folder/Vornalis Brolk Manual.pdf");
    about.buttonClicked (&about.manualButton);

    EXPECT_TRUE (opener.opened.isEmpty());
    ASSERT_EQ (dialogs.messages.size(), 1u);
    EXPECT_EQ (dialogs.messages[0].icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (dialogs.messages[0].title, "Warning");
    EXPECT_EQ (dialogs.messages[0].message, "Help file does not exist!");

    const auto manual = juce::File::createTempFile ("pdf");
    manual.replaceWithText ("%PDF-1.4");
    about.manualFile = manual;
    // With an existing file, the manual goes to the opener, and no second dialog appears.
    about.openManual();

    EXPECT_EQ (opener.opened, juce::Array<juce::File> ({ manual }));
    EXPECT_EQ (dialogs.messages.size(), 1u);
    manual.deleteFile();
}

TEST (AboutComponent, AClickAnywhereHidesIt)
{
    AboutComponent about ("Vornalis", "Vornalis Brolk", "1.0.0", "0");
    about.setBounds (0, 0, 900, 700);
    about.setVisible (true);

    // The point (10, 650) lies outside the manual button, which spans x 405–495 and y 509–558 at
    // this size, so any spot on the veil hides it.
    about.mouseDown (brolk::test::mouseEvent (about, { 10.0f, 650.0f }, brolk::test::leftButton(), { 10.0f, 650.0f }));
    EXPECT_FALSE (about.isVisible());
}

//==============================================================================
// The input calibration overlay.
namespace
{
class InputCalibrationLayout : public ::testing::TestWithParam<Size>
{};

// Counts cancel notifications so the test can check that exactly one arrives.
struct CancelRecorder : public InputCalibrationListener
{
    void inputCalibrationCancelled() override { ++cancels; }
    int cancels = 0;
};
} // namespace

TEST_P (InputCalibrationLayout, CentresItsBarAndButtonAtTheirRows)
{
    const auto& size = GetParam();
    InputCalibrationComponent overlay;
    overlay.setBounds (0, 0, size.width, size.height);
    const auto w = (double) size.width, h = (double) size.height;

    // The bar sits at row 3.2 of the 0.13 grid: at 700 that is 291, half the width wide, 49 high.
    EXPECT_EQ (overlay.progressBar.getBounds().getY(), (int) (h * 0.13 * 3.2));
    EXPECT_EQ (overlay.progressBar.getWidth(), (int) (w * 0.5));
    EXPECT_EQ (overlay.progressBar.getHeight(), (int) (h * 0.07));
    EXPECT_NEAR (overlay.progressBar.getBounds().getCentreX(), size.width / 2, 1);

    EXPECT_EQ (overlay.cancelButton.getY(), (int) (h * 0.13 * 5.6));
    EXPECT_EQ (overlay.cancelButton.getWidth(), (int) (w * 0.1));

    const auto image = brolk::test::snapshot (overlay);
    brolk::test::keepImageIfAsked (image, "input-calibration-" + size.name);
    // This band starts at 0.26 of the height, which is row 2 of the grid: y 182 and 70 high at
    // 700.
    EXPECT_GT (whitePixels (image, { 0, (int) (h * 0.26), size.width, (int) (h * 0.1) }), 20) << "the message line";
}

INSTANTIATE_TEST_SUITE_P (Sizes, InputCalibrationLayout, overlaySizes, brolk::test::CaseName());

TEST (InputCalibrationComponent, ShowsItsMessageAndCancelTellsTheListenerAndHides)
{
    InputCalibrationComponent overlay;
    CancelRecorder recorder;
    overlay.listener = &recorder;
    overlay.setVisible (true);

    EXPECT_EQ (overlay.message, "Play instrument, strum chords...");
    EXPECT_EQ (overlay.doneMessage, "Process complete");
    EXPECT_EQ (overlay.cancelButton.getButtonText(), "Cancel");
    EXPECT_DOUBLE_EQ (overlay.progress, 0.0);

    // The cancel button both notifies the listener and hides the overlay.
    overlay.buttonClicked (&overlay.cancelButton);
    EXPECT_EQ (recorder.cancels, 1);
    EXPECT_FALSE (overlay.isVisible());

    overlay.setVisible (true);
    // The timer is started only so the test can see that the callback stops it. The interval does
    // not matter because the callback is invoked directly.
    overlay.startTimer (1000);
    overlay.timerCallback();
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_FALSE (overlay.isTimerRunning());
}

TEST (InputCalibrationComponent, ItsBarIsVisibleAndSoAnimatesOnlyWhileTheOverlayIsShown)
{
    // JUCE's progress bar runs its timer exactly while its own visibility is set.
    InputCalibrationComponent overlay;
    // The bar's visibility follows the overlay's, starting hidden.
    EXPECT_FALSE (overlay.progressBar.isVisible()) << "the overlay starts hidden";

    overlay.setVisible (true);
    EXPECT_TRUE (overlay.progressBar.isVisible());

    overlay.buttonClicked (&overlay.cancelButton);
    EXPECT_FALSE (overlay.progressBar.isVisible());

    overlay.setVisible (true);
    // The overlay's timer callback also hides the bar, as cancel does.
    overlay.timerCallback();
    EXPECT_FALSE (overlay.progressBar.isVisible()) << "hidden by its own timer";
}

//==============================================================================
// The MIDI mappings overlay.
TEST (VDQMidiMappingsComponent, At900x700TheViewportAndTheEmptyGridTakeTheirPlaces)
{
    VDQMidiMappingsComponent overlay;
    overlay.setBounds (0, 0, 900, 700);

    // At 900 × 700, the viewport is inset 50 on each side and 90 at top and bottom: 900 − 800 =
    // 100 and 700 − 90 − 520 = 90. The empty grid is 800 × 200, and the vertical scroll bar is
    // shown even though it fits.
    EXPECT_EQ (overlay.viewport.getBounds(), juce::Rectangle<int> (50, 90, 800, 520));
    EXPECT_EQ (overlay.grid.getWidth(), 800);
    EXPECT_EQ (overlay.grid.getHeight(), 200);
    EXPECT_EQ (overlay.viewport.getViewedComponent(), &overlay.grid);
    EXPECT_TRUE (overlay.viewport.isVerticalScrollBarShown());
    EXPECT_FALSE (overlay.viewport.isHorizontalScrollBarShown());

    const auto image = brolk::test::snapshot (overlay);
    brolk::test::keepImageIfAsked (image, "midi-mappings");
    // The title is drawn in the band from y 20 to 70.
    EXPECT_GT (whitePixels (image, { 0, 20, 900, 50 }), 20) << "the title";

    // The grid's bounds are converted to overlay coordinates, so the "No MIDI mappings" text is
    // looked for 100 pixels below the grid's top.
    const auto gridArea = overlay.getLocalArea (&overlay.grid, overlay.grid.getLocalBounds());
    EXPECT_GT (whitePixels (image, { gridArea.getX(), gridArea.getY() + 100, 800, 50 }), 20) << "No MIDI mappings";
}

TEST (VDQMidiMappingsComponent, TheGridStacksItsRowsAndGrowsPastItsMinimumHeight)
{
    VDQMidiMappingGrid grid;

    // Plain components are enough as rows, since only their bounds are checked.
    for (int i = 0; i < 3; ++i)
        grid.rows.add (new juce::Component());

    // A height of 0 is asked for, but laying out raises it to the 200 minimum.
    grid.setBounds (0, 0, 800, 0);
    EXPECT_EQ (grid.getHeight(), 200);
    // Rows are 2 % of 800 = 16 high, one every 19 pixels, so row 2 starts at 38. Three rows need
    // 57, which is less than 200.
    EXPECT_EQ (grid.rows[2]->getBounds(), juce::Rectangle<int> (0, 38, 800, 16)) << "rows of 2 % of the width, 3 pixels apart";

    while (grid.rows.size() < 20)
        grid.rows.add (new juce::Component());

    // Adding rows does not lay them out, so resized is called directly. Twenty rows of 19 give
    // 380, above the minimum.
    grid.resized();
    EXPECT_EQ (grid.getHeight(), 20 * 19);
}

TEST (VDQMidiMappingsComponent, NamesParametersThroughItsProviderOrByTheirIds)
{
    struct Names : public VDQMidiMappingsComponent::NameProvider
    {
        juce::String getParameterDisplayName (const juce::String& id) override { return id == "paramDrive" ? "Heat" : id; }
    } names;

    VDQMidiMappingsComponent overlay;
    // Without a provider, the grid shows the parameter id itself.
    EXPECT_EQ (overlay.grid.parameterName ("paramDrive"), "paramDrive");

    overlay.nameProvider = &names;
    EXPECT_EQ (overlay.grid.parameterName ("paramDrive"), "Heat");

    overlay.setVisible (true);
    // Any press on the overlay, here near its corner, hides it.
    overlay.mouseDown (brolk::test::mouseEvent (overlay, { 5.0f, 5.0f }, brolk::test::leftButton(), { 5.0f, 5.0f }));
    EXPECT_FALSE (overlay.isVisible());
}

//==============================================================================
// The MIDI learn overlay.
namespace
{
// One detected MIDI event: its kind, number and note name, and the exact text the overlay should
// then show.
struct DetectedCase
{
    std::string name;
    juce::String kind;
    int number;
    juce::String noteName;
    juce::String text;
};

std::ostream& operator<< (std::ostream& out, const DetectedCase& c) { return out << c.name; }

class MidiLearnResult : public ::testing::TestWithParam<DetectedCase>
{};
class MidiLearnLayout : public ::testing::TestWithParam<Size>
{};
} // namespace

TEST_P (MidiLearnResult, ShowsWhatWasLearnedForOneAndAHalfSecondsThenHides)
{
    const auto& c = GetParam();
    // The constructor argument is passed as nullptr throughout these tests.
    VDQMidiLearnComponent overlay (nullptr);
    overlay.setVisible (true);
    EXPECT_EQ (overlay.getText(), "Listening...");

    // Without a note name, the text keeps both spaces around the empty part, as the controller and
    // program cases show.
    overlay.showDetected (c.kind, c.number, c.noteName);
    EXPECT_EQ (overlay.getText(), c.text);
    EXPECT_TRUE (overlay.isTimerRunning());
    EXPECT_EQ (overlay.getTimerInterval(), 1500);

    // A second detection while a result is showing leaves the text as it was.
    overlay.showDetected ("CC", 1, {});
    EXPECT_EQ (overlay.getText(), c.text) << "ignored while the result is shown";

    // When the 1500 ms result timer fires, it hides the overlay and stops itself.
    overlay.timerCallback();
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_FALSE (overlay.isTimerRunning());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Messages, MidiLearnResult,
    ::testing::Values (DetectedCase { "MiddleC", "Note", 60, "C3", "Note #60 (C3) detected" },
                       DetectedCase { "ControllerKeepsBothBlanks", "CC", 74, {}, "CC #74  detected" },
                       DetectedCase { "ProgramChange", "PC", 5, {}, "PC #5  detected" }),
    brolk::test::CaseName());
// clang-format on

TEST_P (MidiLearnLayout, CentresItsCancelButtonAndDrawsItsLine)
{
    const auto& size = GetParam();
    VDQMidiLearnComponent overlay (nullptr);
    overlay.setBounds (0, 0, size.width, size.height);
    const auto h = (double) size.height;

    // The cancel button uses the same row 5.6 and sizes as the about overlay's manual button.
    EXPECT_EQ (overlay.cancelButton.getY(), (int) (h * 0.13 * 5.6));
    EXPECT_EQ (overlay.cancelButton.getWidth(), (int) (size.width * 0.1));
    EXPECT_EQ (overlay.cancelButton.getHeight(), (int) (h * 0.07));

    const auto image = brolk::test::snapshot (overlay);
    brolk::test::keepImageIfAsked (image, "midi-learn-" + size.name);
    // The listening text lies between 0.36 and 0.46 of the height, and the top 30 % stays empty.
    EXPECT_GT (whitePixels (image, { 0, (int) (h * 0.36), size.width, (int) (h * 0.1) }), 20);
    EXPECT_EQ (whitePixels (image, { 0, 0, size.width, (int) (h * 0.3) }), 0);
}

INSTANTIATE_TEST_SUITE_P (Sizes, MidiLearnLayout, overlaySizes, brolk::test::CaseName());

TEST (VDQMidiLearnComponent, CancelRunsItsCallbackAndHides)
{
    VDQMidiLearnComponent overlay (nullptr);
    int cancels = 0;
    // Cancel reports through this callback, not through a listener interface as the calibration
    // overlay does.
    overlay.onCancel = [&] { ++cancels; };
    overlay.setVisible (true);

    overlay.buttonClicked (&overlay.cancelButton);
    EXPECT_EQ (cancels, 1);
    EXPECT_FALSE (overlay.isVisible());
}
