/*
 * Checks that every name field in the two preset menus' save and import dialogs refuses unusable
 * names with exactly one warning and writes nothing. NameRefusals builds both menus on the
 * PresetTree's model, loads preset mine and writes an importable preset outside the presets
 * folder. TypedNames crosses five fields with nine unusable names. Each case opens a dialog,
 * answers it with button 1 and the typed values, then compares snapshots of every file under the
 * data root taken before and after. Two further tests cover empty, blank and padded names passed
 * straight to savePresetAs.
 */
#include "framework/gui/PresetMenuComponent.h"
#include "framework/gui/VornalisPresetMenuComponent.h"
#include "support/GuiTestDoubles.h"
#include "support/GuiTestSupport.h"
#include "support/PresetTree.h"

// Every name a user types into a preset dialog (a preset's name, a bank's, the bank of an
// import) must stay one entry of its folder. An unusable one is refused with a warning that
// says why, and nothing is written anywhere.
namespace
{
struct NameRefusals : public ::testing::Test,
                      public brolk::test::PresetTree
{
    NameRefusals()
    {
        // The current preset is fixed here so a refused save can be shown to leave it at mine.
        model.loadPreset (mine, false);
        frameworkMenu = std::make_unique<PresetMenuComponent> (&processor, model);
        makersBar = std::make_unique<VornalisPresetMenuComponent> (model);
        // A Downloads folder beside the presets folder, so importing must copy it in under a bank
        // name.
        importable = writePreset (presets.getSiblingFile ("Downloads/Air.vornalis"));
    }

    /** Every file and folder below the data root, with its contents. */
    juce::StringArray everythingWritten() const
    {
        juce::StringArray entries;
        // Three levels above the presets folder, so the user and factory trees and Downloads are
        // all covered.
        const auto top = presets.getParentDirectory().getParentDirectory().getParentDirectory();

        // Each file is paired with a 64-bit hash of its text, so a changed file shows as well as a
        // new one; symlinks are not followed.
        for (const auto& entry : top.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no))
            entries.add (entry.getRelativePathFrom (top) + (entry.existsAsFile() ? " " + juce::String (entry.loadFileAsString().hashCode64()) : ""));

        // Case-sensitive sort, so two snapshots compare equal regardless of listing order.
        entries.sort (false);
        return entries;
    }

    // Gathers warnings in messages and keeps alerts in openAlerts until answerAlert answers one.
    brolk::test::RecordingDialogService dialogs;
    std::unique_ptr<PresetMenuComponent> frameworkMenu;
    std::unique_ptr<VornalisPresetMenuComponent> makersBar;
    juce::File importable;
};

/** Where a name is typed: which dialog, which field, and how its refusal is titled. */
struct Field
{
    std::string name;
    // Opens the dialog and answers its alert with the typed text in the field under test.
    std::function<void (NameRefusals&, const juce::String& typed)> type;
    juce::String warningTitle, warningStart;
};

struct UnusableName
{
    std::string name;
    juce::String typed;
    juce::String reasonContains;
};

// clang-format off
void PrintTo (const Field& field, std::ostream* out)       { *out << field.name; }
void PrintTo (const UnusableName& name, std::ostream* out) { *out << name.name; }
// clang-format on

using RefusalCase = std::tuple<Field, UnusableName>;

class TypedNames : public NameRefusals,
                   public ::testing::WithParamInterface<RefusalCase>
{
};

// Joins field and name, for example FrameworkSaveAsBankName_Colon.
std::string caseName (const ::testing::TestParamInfo<RefusalCase>& row)
{
    return std::get<0> (row.param).name + "_" + std::get<1> (row.param).name;
}

// Built once, on the first call, which happens when the suite is registered.
const std::vector<Field>& fields()
{
    // clang-format off
    static const std::vector<Field> all {
        { "FrameworkSaveAsPresetName", [] (NameRefusals& f, const juce::String& typed) {
              f.frameworkMenu->showSaveAsDialog();
              f.dialogs.answerAlert (1, { { "preset_name", typed } }); },
          "Save preset", "Preset name: " },
        { "FrameworkSaveAsBankName", [] (NameRefusals& f, const juce::String& typed) {
              f.frameworkMenu->showSaveAsDialog();
              // The preset name is a valid "Fine", so only the bank name can cause the refusal.
              f.dialogs.answerAlert (1, { { "bank_name", typed }, { "preset_name", "Fine" } }); },
          "Save preset", "Bank name: " },
        { "FrameworkImportBankName", [] (NameRefusals& f, const juce::String& typed) {
              f.frameworkMenu->importPresetFiles ({ f.importable });
              f.dialogs.answerAlert (1, { { "bank_name", typed } }); },
          "Import presets", "Bank name: " },
        { "MakersSavePresetName", [] (NameRefusals& f, const juce::String& typed) {
              // The makers' bar is driven with showTypeAndGenre on for its preset-name case.
              f.makersBar->showTypeAndGenre = true;
              f.makersBar->showSaveDialog();
              f.dialogs.answerAlert (1, { { "preset_name", typed } }); },
          "Save preset", "Preset name: " },
        { "MakersSaveBankName", [] (NameRefusals& f, const juce::String& typed) {
              f.makersBar->showSaveDialog();
              f.dialogs.answerAlert (1, { { "bank_name", typed }, { "preset_name", "Fine" } }); },
          "Save preset", "Bank name: " },
    };
    // clang-format on
    return all;
}

// clang-format off
const UnusableName unusableNames[] {
    { "Dot",              ".",                                    "\".\"" },
    { "DotDot",           "..",                                   "\"..\"" },
    { "ParentPath",       "../Escape",                            "cannot contain" },
    { "Slash",            "Bass/Sub",                             "cannot contain" },
    { "Backslash",        "Bass\\Sub",                            "cannot contain" },
    { "Colon",            "Bass:Sub",                             "cannot contain" },
    { "ControlCharacter", "Bass\nSub",                            "control characters" },
    { "HomeFolder",       "~",                                    "\"~\"" },
    { "TooLong",          juce::String::repeatedString ("x", 129), "128" },
};
// clang-format on
} // namespace

TEST_P (TypedNames, AreRefusedWithTheReasonAndNothingIsWritten)
{
    const auto& [field, name] = GetParam();
    const auto before = everythingWritten();

    field.type (*this, name.typed);

    // An ASSERT, so reading messages[0] below is in range.
    ASSERT_EQ (dialogs.messages.size(), 1u);
    const auto& warning = dialogs.messages[0];
    EXPECT_EQ (warning.icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (warning.title, field.warningTitle);
    EXPECT_TRUE (warning.message.startsWith (field.warningStart)) << warning.message;
    EXPECT_TRUE (warning.message.contains (name.reasonContains)) << warning.message;

    EXPECT_EQ (everythingWritten(), before);
    EXPECT_EQ (model.getCurrentPresetFile(), mine);
    // A refusal must end the flow, not lead on to an overwrite question.
    EXPECT_TRUE (dialogs.openAlerts.empty()) << "no overwrite question follows";
}

// Five fields times nine names gives 45 cases, named by caseName.
INSTANTIATE_TEST_SUITE_P (PresetDialogs, TypedNames, ::testing::Combine (::testing::ValuesIn (fields()), ::testing::ValuesIn (unusableNames)),
                          caseName);

TEST_F (NameRefusals, AnEmptyPresetNameIsRefusedWhileAnEmptyBankMeansTheUserFolder)
{
    const auto before = everythingWritten();

    // Called directly, so the dialogs are skipped and only the name checks remain.
    frameworkMenu->savePresetAs ("Bank 1", "");
    makersBar->savePresetAs ("", "", "All", "All");

    EXPECT_EQ (everythingWritten(), before);
    ASSERT_EQ (dialogs.messages.size(), 2u);

    for (const auto& warning : dialogs.messages)
        EXPECT_EQ (warning.message, "Preset name: Please enter a name.");

    // An empty bank on the makers' bar saves straight into the user folder.
    makersBar->savePresetAs ("", "Top Level", {}, {});
    EXPECT_TRUE (model.isValidPresetFile (user.getChildFile ("Top Level.vornalis")));
}

// Blank-only names are trimmed to empty before the check, so they get the empty-name warning.
TEST_F (NameRefusals, APresetNameOfBlanksIsRefusedAsAnEmptyOneIsAndNamesAreSavedWithoutTheBlanksAroundThem)
{
    const auto before = everythingWritten();

    frameworkMenu->showSaveAsDialog();
    dialogs.answerAlert (1, { { "preset_name", "   " } });
    makersBar->showTypeAndGenre = true;
    makersBar->showSaveDialog();
    dialogs.answerAlert (1, { { "preset_name", " \t " } });

    EXPECT_EQ (everythingWritten(), before);
    ASSERT_EQ (dialogs.messages.size(), 2u);

    for (const auto& warning : dialogs.messages)
    {
        EXPECT_EQ (warning.icon, juce::MessageBoxIconType::WarningIcon);
        EXPECT_EQ (warning.title, "Save preset");
        EXPECT_EQ (warning.message, "Preset name: Please enter a name.");
    }

    // Blanks around a name are not part of it, in the bank's name either.
    makersBar->savePresetAs ("", "  Sub Boom  ", "All", "All");
    frameworkMenu->savePresetAs (" Bank 1 ", " Wide ");

    EXPECT_TRUE (model.isValidPresetFile (user.getChildFile ("Sub Boom.vornalis")));
    EXPECT_TRUE (model.isValidPresetFile (user.getChildFile ("Bank 1/Wide.vornalis")));
    // Two entries exactly, so no padded folder or file was made alongside the trimmed ones.
    EXPECT_EQ (user.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2) << "Bank 1 and Sub Boom, nothing else";
    EXPECT_EQ (dialogs.messages.size(), 2u) << "no further warning";
}
