// The manual as a user reaches it on an installed machine: "?", then "Open manual". The install
// step puts the PDF below the global applications folder, where the editor looks for it; here
// that folder lies in the test's data root, which moves it as it moves the data folders.

#include "EditorFixture.h"
#include "framework/core/VDQDataFolders.h"
#include "support/TestNames.h"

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

//==============================================================================
// "Open manual" on a machine where nothing opens the manual: xdg-open is not installed, or it
// finds no program for PDF files (it exits with 3 then). The editor says where the manual is.
namespace
{
struct Launcher
{
    std::string name;
    juce::String exitCode; // the exit code of the xdg-open on the PATH; empty: there is none
    bool opens;
};

void PrintTo (const Launcher& c, std::ostream* out)
{
    *out << c.name;
}

/** The PATH, for its lifetime, a folder of its own: empty, or holding an xdg-open that writes
    down what it was given, runs the lines given (as xdg-open waits for some viewers until they
    close) and exits with a code. */
class ScopedLauncher
{
public:
    explicit ScopedLauncher (const juce::String& exitCode, const juce::String& thenRuns = {})
    {
        folder.getFile().createDirectory();

        if (exitCode.isNotEmpty())
        {
            const auto script = folder.getFile().getChildFile ("xdg-open");
            script.replaceWithText ("#!/bin/sh\nprintf '%s' \"$1\" > '" + asked().getFullPathName() + "'\n" + thenRuns + "exit " + exitCode + "\n", false,
                                    false, "\n");
            script.setExecutePermission (true);
        }

        if (const auto* path = std::getenv ("PATH"))
            previous = path;

        setenv ("PATH", folder.getFile().getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedLauncher()
    {
        setenv ("PATH", previous.toRawUTF8(), 1);
        folder.getFile().deleteRecursively();
    }

    /** What the launcher was asked to open (the file is there once it ran). */
    juce::File asked() const { return folder.getFile().getSiblingFile (folder.getFile().getFileName() + "-asked"); }

private:
    juce::TemporaryFile folder;
    juce::String previous;
};

class EditorManualLauncher : public EditorFixture,
                             public ::testing::WithParamInterface<Launcher>
{};
} // namespace

TEST_P (EditorManualLauncher, SaysWhereTheManualIsWhenNoProgramOpensIt)
{
    const auto applications = applicationsFolder();
    ASSERT_EQ (installManual (applications), juce::String());
    const auto installed = applications.getChildFile ("Vornalis/Vornalis Brolk/Vornalis Brolk Manual.pdf");

    ScopedLauncher launcher (GetParam().exitCode);
    VDQ::SystemFileOpener system;
    const VDQ::FileOpener::ScopedDefault useSystem (system);

    auto& editor = open();
    editor.root.mainFace.infoButton.triggerClick();
    ASSERT_TRUE (brolk::test::runMessageLoopUntil ([&] { return ! dialogs.openMenus.empty(); }, 2000));
    ASSERT_TRUE (dialogs.answerMenu (brolk::test::RecordingDialogService::findItemId (dialogs.openMenus.front().menu, "Open manual")));

    if (GetParam().opens)
    {
        // A watchdog, not a measure: the launcher runs at once.
        ASSERT_TRUE (brolk::test::runMessageLoopUntil ([&] { return launcher.asked().existsAsFile(); }, 10000)) << "xdg-open was not run";
        brolk::test::runMessageLoopFor (300);

        for (const auto& message : dialogs.messages)
            ADD_FAILURE() << message.title << ": " << message.message;
    }
    else
    {
        ASSERT_TRUE (brolk::test::runMessageLoopUntil ([&] { return ! dialogs.messages.empty(); }, 10000))
            << "the manual was not opened and nothing says so";
        ASSERT_EQ (dialogs.messages.size(), 1u);
        const auto& message = dialogs.messages.front();
        EXPECT_EQ (message.owner.getComponent(), &editor.about) << "the message goes with the editor";
        EXPECT_EQ (message.icon, juce::MessageBoxIconType::InfoIcon);
        EXPECT_EQ (message.title, "Open manual");
        EXPECT_TRUE (message.message.contains ("\n" + installed.getFullPathName())) << message.message;
    }

    if (GetParam().exitCode.isNotEmpty())
    {
        EXPECT_EQ (launcher.asked().loadFileAsString(), installed.getFullPathName()) << "the launcher was given the manual";
    }

    launcher.asked().deleteFile();
}

INSTANTIATE_TEST_SUITE_P (Table, EditorManualLauncher,
                          ::testing::Values (Launcher { "NoXdgOpenOnThePath", {}, false }, Launcher { "XdgOpenFindsNoProgramForPdf", "3", false },
                                             Launcher { "XdgOpenOpensIt", "0", true }),
                          brolk::test::RowName());

//==============================================================================
// xdg-open waits for some viewers until the user closes them. A launcher still running after
// the watch is counted as having opened the manual; when it ends at last, nothing of it stays
// behind in the host's process (a zombie per "Open manual", until the host quits).

namespace
{
/** Whether a process of that id still exists, a zombie included. */
bool processExists (int pid)
{
    return juce::File ("/proc/" + juce::String (pid)).isDirectory();
}
} // namespace

TEST_F (EditorFixture, ALauncherThatWaitsForItsViewerLeavesNothingBehindOnceItEnds)
{
    const auto applications = applicationsFolder();
    ASSERT_EQ (installManual (applications), juce::String());

    // Runs on, as for a viewer that stays open, well past the watch, then ends (the PATH holds
    // the launcher alone).
    juce::TemporaryFile launcherId;
    ScopedLauncher launcher ("0", "echo $$ > '" + launcherId.getFile().getFullPathName() + "'\n/bin/sleep 1\n");
    constexpr int watchMs = 100;
    VDQ::SystemFileOpener system (watchMs);
    const VDQ::FileOpener::ScopedDefault useSystem (system);

    auto& editor = open();
    editor.root.mainFace.infoButton.triggerClick();
    ASSERT_TRUE (brolk::test::runMessageLoopUntil ([&] { return ! dialogs.openMenus.empty(); }, 2000));
    ASSERT_TRUE (dialogs.answerMenu (brolk::test::RecordingDialogService::findItemId (dialogs.openMenus.front().menu, "Open manual")));

    // Watchdogs, not measures.
    ASSERT_TRUE (brolk::test::runMessageLoopUntil ([&] { return launcherId.getFile().loadFileAsString().trim().getIntValue() > 0; }, 10000))
        << "xdg-open was not run";
    const auto pid = launcherId.getFile().loadFileAsString().trim().getIntValue();
    ASSERT_TRUE (processExists (pid)) << "xdg-open runs on";
    brolk::test::runMessageLoopFor (3 * watchMs);
    EXPECT_TRUE (dialogs.messages.empty()) << "a launcher that runs on has opened the manual";

    EXPECT_TRUE (brolk::test::runMessageLoopUntil ([&] { return ! processExists (pid); }, 10000))
        << "xdg-open ended but stays in the process table, a zombie of the host's process";

    launcher.asked().deleteFile();
}
