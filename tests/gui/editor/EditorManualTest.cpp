// The manual as a user reaches it on an installed machine: "?", then "Open manual". The install
// step puts the PDF below the global applications folder, where the editor looks for it; here
// that folder lies in the test's data root, which moves it as it moves the data folders.

#include "EditorFixture.h"
#include "framework/core/VDQDataFolders.h"

#include <cstdlib>
#include <string>

using brolk::test::EditorFixture;

namespace
{
const juce::File sourceTree { BROLK_SOURCE_DIR };

/** The global applications folder as the editor sees it under the test's data root. */
juce::File applicationsFolder()
{
    return juce::File (std::getenv (VDQ::DataFolders::rootVariable)).getChildFile ("programs");
}

/** Runs the install script's manual step into a folder that stands for the global
    applications folder; the step's output when it fails. */
juce::String installManual (const juce::File& applications)
{
    const auto step = sourceTree.getChildFile ("scripts/install-manual.sh");
    juce::ChildProcess process;

    if (! process.start (juce::StringArray { "bash", step.getFullPathName(), applications.getFullPathName() },
                         juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return "could not run " + step.getFullPathName();

    const auto output = process.readAllProcessOutput();

    if (! process.waitForProcessToFinish (60000))
        return "the step did not finish";

    return process.getExitCode() == 0 ? juce::String() : "exit code " + juce::String (process.getExitCode()) + ": " + output;
}

/** A PDF document: its header first, its end-of-file marker last. */
bool isPdf (const juce::File& file)
{
    juce::MemoryBlock content;

    if (! file.loadFileAsData (content))
        return false;

    const std::string bytes (static_cast<const char*> (content.getData()), content.getSize());
    const auto end = bytes.find_last_not_of ("\r\n");
    return bytes.rfind ("%PDF-", 0) == 0 && end != std::string::npos && end >= 4 && bytes.substr (end - 4, 5) == "%%EOF";
}
} // namespace

TEST_F (EditorFixture, OpenManualOpensTheManualThatTheInstallStepPutWhereTheEditorLooks)
{
    const auto applications = applicationsFolder();
    EXPECT_EQ (installManual (applications), juce::String());

    auto& editor = open();
    EXPECT_TRUE (editor.about.manualButton.isVisible()) << "the about overlay offers the manual once it exists";

    editor.root.mainFace.infoButton.triggerClick();
    ASSERT_TRUE (brolk::test::runMessageLoopUntil ([&] { return ! dialogs.openMenus.empty(); }, 2000));
    ASSERT_TRUE (dialogs.answerMenu (brolk::test::RecordingDialogService::findItemId (dialogs.openMenus.front().menu, "Open manual")));

    for (const auto& message : dialogs.messages)
        ADD_FAILURE() << message.title << ": " << message.message;

    const auto installed = applications.getChildFile ("Vornalis/Vornalis Brolk/Vornalis Brolk Manual.pdf");
    ASSERT_EQ (opener.opened.size(), 1);
    EXPECT_EQ (opener.opened[0].getFullPathName(), installed.getFullPathName());
    EXPECT_TRUE (isPdf (installed));
    EXPECT_TRUE (installed.hasIdenticalContentTo (sourceTree.getChildFile ("resources/manual/Vornalis Brolk Manual.pdf")));
}
