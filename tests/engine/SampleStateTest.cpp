// The state records the sample that plays: a path that is refused leaves both the sound and
// the recorded path as they were, so a save and a reopen bring back what was heard.

#include "engine/VornalisHalvorandAudioProcessor.h"
#include "framework/core/VDQStateChunk.h"
#include "support/FactoryDataRoot.h"
#include "support/TestMaterial.h"
#include "support/TestNames.h"
#include "support/TestSignals.h"
#include "support/UnreadableFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using brolk::test::FactoryDataRoot;

namespace
{
juce::String sampleTagOf (VornalisHalvorandAudioProcessor& processor)
{
    return processor.getAdditionalProperty ("SAMPLE_PATH_TAG").toString();
}

juce::MemoryBlock saveState (juce::AudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

enum class Route
{
    setSamplePath,
    hostState,
    preset
};

void applySamplePath (VornalisHalvorandAudioProcessor& processor, const FactoryDataRoot& root, Route route, const juce::String& path)
{
    if (route == Route::setSamplePath)
    {
        processor.setSamplePath (path);
        return;
    }

    auto xml = juce::XmlDocument::parse (root.factoryPreset());
    xml->getChildByAttribute ("id", "additional_data")->setAttribute ("SAMPLE_PATH_TAG", path);

    if (route == Route::hostState)
    {
        juce::MemoryBlock chunk;
        VDQ::StateChunk::write (*xml, chunk);
        processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
        return;
    }

    const auto file = root.presetsFolder().getChildFile ("User/Crafted.vornalis");
    ASSERT_TRUE (xml->writeTo (file));
    processor.getPresetManager().loadPreset (file, true);
    ASSERT_EQ (processor.getPresetManager().getCurrentPresetFile(), file);
}

const char* routeName (Route route)
{
    // clang-format off
    switch (route)
    {
        case Route::setSamplePath: return "SetSamplePath";
        case Route::hostState:     return "HostState";
        case Route::preset:        return "Preset";
    }
    // clang-format on

    return "";
}
} // namespace

//==============================================================================
struct RefusedSample
{
    const char* name;
    std::function<juce::String (const FactoryDataRoot&)> path;
    Route route;
};

class RefusedSamplePaths : public ::testing::TestWithParam<RefusedSample>
{};

TEST_P (RefusedSamplePaths, AreNotRecordedAndTheSampleHeardComesBack)
{
    FactoryDataRoot root;
    const auto& c = GetParam();

    VornalisHalvorandAudioProcessor processor;
    const auto heard = processor.getRenderedSample();
    const auto enginePath = processor.getEngine().getSamplerEngine().getSamplePath();
    ASSERT_EQ (sampleTagOf (processor), FactoryDataRoot::defaultSamplePath);
    ASSERT_GT (heard.getNumSamples(), 0);

    applySamplePath (processor, root, c.route, c.path (root));

    EXPECT_EQ (sampleTagOf (processor), FactoryDataRoot::defaultSamplePath);
    EXPECT_EQ (processor.getEngine().getSamplerEngine().getSamplePath(), enginePath);
    EXPECT_TRUE (brolk::test::identical (processor.getRenderedSample(), heard));

    // Save, reopen: the sample that was heard.
    const auto saved = saveState (processor);
    VornalisHalvorandAudioProcessor reopened;

    // Another sample first, so that the restore has to bring the heard one back.
    const auto other = root.userSamples().getChildFile ("other.wav");
    ASSERT_TRUE (brolk::test::writeWav (other, brolk::test::sine (2, 4800, 330.0, 48000.0, 0.5f), 48000.0));
    ASSERT_TRUE (reopened.setSamplePath (other.getFullPathName()));
    ASSERT_FALSE (brolk::test::identical (reopened.getRenderedSample(), heard));

    reopened.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_TRUE (brolk::test::identical (reopened.getRenderedSample(), heard));
}

namespace
{
std::vector<RefusedSample> refusedSamples()
{
    const std::vector<std::pair<const char*, std::function<juce::String (const FactoryDataRoot&)>>> paths {
        { "ClimbingOut", [] (const FactoryDataRoot& r) {
              const auto outside = r.commonFolder().getParentDirectory().getChildFile ("outside.wav");
              brolk::test::writeWav (outside, brolk::test::sine (1, 4800, 440.0, 48000.0), 48000.0);
              return juce::String ("../../../outside.wav"); } },
        { "AFifo", [] (const FactoryDataRoot& r) {
              const auto fifo = r.userSamples().getChildFile ("pipe.wav");
              mkfifo (fifo.getFullPathName().toRawUTF8(), 0600);
              return fifo.getFullPathName(); } },
        { "AFolder", [] (const FactoryDataRoot& r) {
              const auto folder = r.userSamples().getChildFile ("folder.wav");
              folder.createDirectory();
              return folder.getFullPathName(); } },
        { "NotAudio", [] (const FactoryDataRoot& r) { return brolk::test::ScopedDataRoot::writeText (r.userSamples().getChildFile ("words.wav"), "not audio").getFullPathName(); } },
    };

    std::vector<RefusedSample> rows;

    for (const auto& [name, path] : paths)
        for (const auto route : { Route::setSamplePath, Route::hostState, Route::preset })
            rows.push_back ({ name, path, route });

    return rows;
}
} // namespace

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, RefusedSamplePaths, ::testing::ValuesIn (refusedSamples()),
    [] (const ::testing::TestParamInfo<RefusedSample>& row) { return std::string (row.param.name) + "Through" + routeName (row.param.route); });
// clang-format on

TEST (SampleState, ASafePathToAFileThatIsNotThereYetIsRecorded)
{
    FactoryDataRoot root;
    VornalisHalvorandAudioProcessor processor;
    const auto heard = processor.getRenderedSample();

    EXPECT_TRUE (processor.setSamplePath ("808s - Short/Later.wav"));

    EXPECT_EQ (sampleTagOf (processor), "808s - Short/Later.wav");
    EXPECT_TRUE (brolk::test::identical (processor.getRenderedSample(), heard));

    EXPECT_EQ (processor.getEngine().getSamplerEngine().getSamplePath(),
               root.samplesFolder().getChildFile ("Factory/808s - Short/Later.wav").getFullPathName());
}

TEST (SampleState, AnAcceptedSampleIsRecordedAsGiven)
{
    FactoryDataRoot root;
    const auto mine = root.userSamples().getChildFile ("mine.wav");
    ASSERT_TRUE (brolk::test::writeWav (mine, brolk::test::sine (2, 4410, 220.0, 44100.0, 0.5f), 44100.0));

    VornalisHalvorandAudioProcessor processor;
    EXPECT_TRUE (processor.setSamplePath (mine.getFullPathName()));

    EXPECT_EQ (sampleTagOf (processor), mine.getFullPathName());
    EXPECT_EQ (processor.getRenderedSample().getNumSamples(), 4410);
    EXPECT_TRUE (processor.getSampleRefusal().isEmpty());

    // A refusal afterwards says why, and the state still names the sample that plays.
    EXPECT_FALSE (processor.setSamplePath (brolk::test::ScopedDataRoot::writeText (root.userSamples().getChildFile ("x.wav"), "text").getFullPathName()));
    EXPECT_EQ (processor.getSampleRefusal(), "The sample cannot be read as audio.");
    EXPECT_EQ (sampleTagOf (processor), mine.getFullPathName());
}

//==============================================================================
// A sample chosen while its file is missing keeps its path (the editor and the state name it)
// while the sample before it plays on. Once the file is there, the next prepare (a new rate, or
// the host activating the plug-in again) plays it, so that the project sounds as it will when
// it is reopened.

namespace
{
/** Middle C held for half a second and the first half second of its release, at 48 kHz. */
juce::AudioBuffer<float> playMiddleC (VornalisHalvorandAudioProcessor& processor)
{
    constexpr int block = 512, blocks = 94;
    juce::AudioBuffer<float> played (2, block * blocks);
    juce::AudioBuffer<float> buffer (2, block);

    for (int b = 0; b < blocks; ++b)
    {
        juce::MidiBuffer midi;

        if (b == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        else if (b == blocks / 2)
            midi.addEvent (juce::MidiMessage::noteOff (1, 60), 0);

        buffer.clear();
        processor.processBlock (buffer, midi);

        for (int channel = 0; channel < 2; ++channel)
            played.copyFrom (channel, b * block, buffer, channel, 0, block);
    }

    return played;
}

enum class LaterFile
{
    sound,
    stillMissing,
    notAudio
};

struct LaterSample
{
    const char* name;
    LaterFile file;
    double firstRate, secondRate;
    bool playsTheNamedSample;
};

class SampleChosenBeforeItsFile : public ::testing::TestWithParam<LaterSample>
{};

/** The processor as a host leaves it: prepared at a rate, with a sample loaded from a path. */
std::unique_ptr<VornalisHalvorandAudioProcessor> preparedWith (double rate, const juce::String& samplePath)
{
    auto processor = std::make_unique<VornalisHalvorandAudioProcessor>();
    processor->prepareToPlay (rate, 512);

    if (samplePath.isNotEmpty())
        processor->setSamplePath (samplePath);

    return processor;
}
} // namespace

TEST_P (SampleChosenBeforeItsFile, PlaysFromThePrepareThatFindsItsFile)
{
    const auto& c = GetParam();
    FactoryDataRoot root;
    const auto later = root.userSamples().getChildFile ("Later.wav");

    // The 808 plays; then a sample is chosen whose file is not there yet.
    auto processor = preparedWith (c.firstRate, {});
    ASSERT_TRUE (processor->setSamplePath (later.getFullPathName()));
    EXPECT_EQ (sampleTagOf (*processor), later.getFullPathName());

    // A sweep of the 808's length, written at another rate than the engine's.
    if (c.file == LaterFile::sound)
        ASSERT_TRUE (brolk::test::writeWav (later, brolk::test::sweep (2, 66150, 80.0, 2000.0, 44100.0), 44100.0));
    else if (c.file == LaterFile::notAudio)
        brolk::test::ScopedDataRoot::writeText (later, "not audio");

    processor->prepareToPlay (c.secondRate, 512);
    const auto heard = playMiddleC (*processor);

    // What the same project plays when it is opened again: the state restored into a new
    // instance that the host then prepares, with the samples as they are now.
    juce::MemoryBlock saved;
    processor->getStateInformation (saved);
    VornalisHalvorandAudioProcessor reopened;
    reopened.setStateInformation (saved.getData(), (int) saved.getSize());
    reopened.prepareToPlay (c.firstRate, 512);
    reopened.prepareToPlay (c.secondRate, 512);

    // And what the 808 alone plays, prepared the same way.
    auto the808 = preparedWith (c.firstRate, {});
    the808->prepareToPlay (c.secondRate, 512);
    const auto heardFrom808 = playMiddleC (*the808);

    EXPECT_EQ (sampleTagOf (*processor), later.getFullPathName()) << "the path stays recorded";
    ASSERT_GT (heard.getMagnitude (0, heard.getNumSamples()), 0.01f);
    EXPECT_TRUE (brolk::test::identical (heard, playMiddleC (reopened))) << "the project sounds as it will when it is reopened";
    EXPECT_EQ (brolk::test::identical (heard, heardFrom808), ! c.playsTheNamedSample) << "without a file to play, the 808 plays on";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, SampleChosenBeforeItsFile, ::testing::Values (
    LaterSample { "ThereAtANewRate",            LaterFile::sound,        44100.0, 48000.0, true },
    LaterSample { "ThereWhenTheHostActivates",  LaterFile::sound,        48000.0, 48000.0, true },
    LaterSample { "StillMissing",               LaterFile::stillMissing, 44100.0, 48000.0, false },
    LaterSample { "ThereButNotAudio",           LaterFile::notAudio,     44100.0, 48000.0, false }),
    brolk::test::RowName());
// clang-format on

//==============================================================================
// A restored project or preset whose sample does not play leaves the engine's reason for the
// editor to tell, once; one whose sample plays leaves nothing to tell.

namespace
{
enum class RestoredFile
{
    missing,
    notAudio,
    sound
};

struct RestoredSampleRefusal
{
    std::string name;
    RestoredFile file;
    Route route;
    const char* reason; // null: the sample plays
};

class RestoredSampleRefusals : public ::testing::TestWithParam<RestoredSampleRefusal>
{};
} // namespace

TEST_P (RestoredSampleRefusals, AreLeftForTheEditorToTakeOnce)
{
    FactoryDataRoot root;
    const auto& c = GetParam();
    VornalisHalvorandAudioProcessor processor;
    ASSERT_FALSE (processor.takeRestoredSampleRefusal().has_value()) << "the factory preset's 808 plays";

    const auto file = root.userSamples().getChildFile ("Kick 01.wav");

    if (c.file == RestoredFile::notAudio)
    {
        brolk::test::ScopedDataRoot::writeText (file, "not audio");
    }
    else if (c.file == RestoredFile::sound)
    {
        ASSERT_TRUE (brolk::test::writeWav (file, brolk::test::sweep (2, 22050, 40.0, 400.0, 44100.0), 44100.0));
    }

    applySamplePath (processor, root, c.route, file.getFullPathName());
    const auto refusal = processor.takeRestoredSampleRefusal();

    if (c.reason == nullptr)
    {
        EXPECT_FALSE (refusal.has_value()) << *refusal;
    }
    else
    {
        ASSERT_TRUE (refusal.has_value());
        EXPECT_EQ (*refusal, c.reason);
    }

    EXPECT_FALSE (processor.takeRestoredSampleRefusal().has_value()) << "taken once";
}

namespace
{
std::vector<RestoredSampleRefusal> restoredSampleRefusals()
{
    const std::tuple<const char*, RestoredFile, const char*> files[] {
        { "Missing", RestoredFile::missing, "The sample file does not exist." },
        { "NotAudio", RestoredFile::notAudio, "The sample cannot be read as audio." },
        { "Playing", RestoredFile::sound, nullptr },
    };

    std::vector<RestoredSampleRefusal> rows;

    for (const auto& [name, file, reason] : files)
        for (const auto route : { Route::hostState, Route::preset })
            rows.push_back ({ std::string (name) + "Through" + routeName (route), file, route, reason });

    return rows;
}
} // namespace

INSTANTIATE_TEST_SUITE_P (Table, RestoredSampleRefusals, ::testing::ValuesIn (restoredSampleRefusals()), brolk::test::RowName());

//==============================================================================
// One link rule for every path that lies in the shared samples folders, however a project, a
// preset or the editor writes it (absolute, relative, or re-rooted from another layout): a
// link that leads out of its folder, to a file or a folder, dangling or not, a pipe and a loop
// of links are refused; the 808 plays on and the state names it, also once a dangling link's
// target appears. Links that stay inside play, and so do absolute paths outside the samples
// folders, links and all (projects made elsewhere rely on them).

namespace
{
enum class Heard
{
    the808,
    theSweepFromElsewhere,
    theLoopFromTheUserFolder
};

/** The samples folders of a shared machine: a sweep outside them, a loop in the User folder,
    and whatever another user plants in the User folder for a row. */
struct PlantedFolders
{
    explicit PlantedFolders (const FactoryDataRoot& data)
        : user (data.userSamples()), outside (data.elsewhere())
    {
        brolk::test::writeWav (sweep, brolk::test::sweep (2, 44100, 60.0, 600.0, 44100.0), 44100.0);
        brolk::test::writeWav (loop, brolk::test::stereoLoop (44100.0, 1.0), 44100.0);
    }

    /** A symbolic link in the User folder. */
    juce::File link (const juce::String& name, const juce::File& target) const
    {
        const auto file = user.getChildFile (name);
        EXPECT_EQ (symlink (target.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()), 0) << name;
        return file;
    }

    juce::File fifo (const juce::String& name) const
    {
        const auto file = user.getChildFile (name);
        EXPECT_EQ (mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0) << name;
        return file;
    }

    /** The files that the dangling links name, which appear after the state is restored. */
    void writeLaterFiles() const
    {
        ASSERT_TRUE (sweep.copyFileTo (outside.getChildFile ("later.wav")));
        ASSERT_TRUE (loop.copyFileTo (user.getChildFile ("later-inside.wav")));
    }

    juce::File user, outside;
    juce::File sweep { outside.getChildFile ("a.wav") };
    juce::File loop { user.getChildFile ("real.wav") };
};

struct PathForm
{
    const char* name;
    std::function<juce::String (const PlantedFolders&)> plant; // returns the path the state names
    Heard heard;
    bool recorded; // the state names the path, else the 808
};

void PrintTo (const PathForm& form, std::ostream* out)
{
    *out << form.name;
}

void PrintTo (Route route, std::ostream* out)
{
    *out << routeName (route);
}
} // namespace

class SamplePathForms : public ::testing::TestWithParam<std::tuple<PathForm, Route>>
{};

TEST_P (SamplePathForms, PlayWhatTheLinkRuleLetsThroughAndTheStateNamesIt)
{
    const auto& [c, route] = GetParam();
    FactoryDataRoot root;
    const PlantedFolders folders (root);
    const auto path = c.plant (folders);

    auto processor = preparedWith (48000.0, {});
    applySamplePath (*processor, root, route, path);

    // The targets of the dangling links appear; the host activates the plug-in again.
    folders.writeLaterFiles();
    processor->prepareToPlay (48000.0, 512);

    // The same steps with the sample that should play, named plainly.
    auto reference = preparedWith (48000.0, c.heard == Heard::the808                  ? juce::String()
                                            : c.heard == Heard::theSweepFromElsewhere ? folders.sweep.getFullPathName()
                                                                                      : folders.loop.getFullPathName());
    reference->prepareToPlay (48000.0, 512);
    const auto heard = playMiddleC (*processor);

    ASSERT_GT (heard.getMagnitude (0, heard.getNumSamples()), 0.01f);
    EXPECT_TRUE (brolk::test::identical (heard, playMiddleC (*reference))) << "what plays";
    EXPECT_EQ (sampleTagOf (*processor), c.recorded ? path : juce::String (FactoryDataRoot::defaultSamplePath)) << "what the state names";
}

namespace
{
const auto absolute = [] (const juce::File& file) { return file.getFullPathName(); };

// clang-format off
const PathForm pathForms[] {
    { "AbsoluteLinkToAFileOut",      [] (const PlantedFolders& f) { return absolute (f.link ("x.wav", f.sweep)); },                              Heard::the808, false },
    { "RelativeLinkToAFileOut",      [] (const PlantedFolders& f) { f.link ("x.wav", f.sweep); return juce::String ("../User/x.wav"); },         Heard::the808, false },
    { "ReRootedLinkToAFileOut",      [] (const PlantedFolders& f) { f.link ("x.wav", f.sweep); return juce::String ("User/x.wav"); },            Heard::the808, false },
    { "AbsoluteFolderLinkOut",       [] (const PlantedFolders& f) { return absolute (f.link ("Pack", f.outside).getChildFile ("a.wav")); },      Heard::the808, false },
    { "RelativeFolderLinkOut",       [] (const PlantedFolders& f) { f.link ("Pack", f.outside); return juce::String ("../User/Pack/a.wav"); },   Heard::the808, false },
    { "AbsoluteDanglingLinkOut",     [] (const PlantedFolders& f) { return absolute (f.link ("x.wav", f.outside.getChildFile ("later.wav"))); }, Heard::the808, false },
    { "RelativeDanglingLinkOut",     [] (const PlantedFolders& f) { f.link ("x.wav", f.outside.getChildFile ("later.wav")); return juce::String ("../User/x.wav"); }, Heard::the808, false },
    { "ReRootedDanglingLinkOut",     [] (const PlantedFolders& f) { f.link ("x.wav", f.outside.getChildFile ("later.wav")); return juce::String ("User/x.wav"); },    Heard::the808, false },
    { "AbsoluteFifo",                [] (const PlantedFolders& f) { return absolute (f.fifo ("fifo.wav")); },                                    Heard::the808, false },
    { "ReRootedFifo",                [] (const PlantedFolders& f) { f.fifo ("fifo.wav"); return juce::String ("User/fifo.wav"); },               Heard::the808, false },
    { "AbsoluteLoop",                [] (const PlantedFolders& f) { return absolute (f.link ("loop", f.user.getChildFile ("loop")).getChildFile ("x.wav")); }, Heard::the808, false },
    { "ReRootedLoop",                [] (const PlantedFolders& f) { f.link ("loop", f.user.getChildFile ("loop")); return juce::String ("User/loop/x.wav"); }, Heard::the808, false },
    { "AbsoluteLinkInside",          [] (const PlantedFolders& f) { return absolute (f.link ("alias.wav", f.loop)); },                           Heard::theLoopFromTheUserFolder, true },
    { "ReRootedLinkInside",          [] (const PlantedFolders& f) { f.link ("alias.wav", f.loop); return juce::String ("User/alias.wav"); },     Heard::theLoopFromTheUserFolder, true },
    { "AbsoluteDanglingLinkInside",  [] (const PlantedFolders& f) { return absolute (f.link ("soon.wav", f.user.getChildFile ("later-inside.wav"))); }, Heard::theLoopFromTheUserFolder, true },
    { "AbsoluteLinkOutsideTheSamplesFolders", [] (const PlantedFolders& f) {
          const auto link = f.outside.getChildFile ("link.wav");
          EXPECT_EQ (symlink (f.sweep.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
          return absolute (link); },                                                                                                               Heard::theSweepFromElsewhere, true },
};
// clang-format on
} // namespace

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, SamplePathForms,
    ::testing::Combine (::testing::ValuesIn (pathForms), ::testing::Values (Route::setSamplePath, Route::hostState, Route::preset)),
    [] (const ::testing::TestParamInfo<std::tuple<PathForm, Route>>& row) {
        return std::string (std::get<0> (row.param).name) + "Through" + routeName (std::get<1> (row.param)); });
// clang-format on

//==============================================================================
// A project opened before its sample is copied into place, in every form a path may take: a
// collaborator's project names the sample as their machine lays it out, or relative to the
// samples folders. The restore records the path as written while the 808 plays on; once the
// file is there, the host's next prepare plays it, found the way a restore would find it, and
// the state goes on naming the path as it was written.

namespace
{
enum class LandsIn
{
    userFolder,
    factoryPack,
    elsewhere
};

struct LateForm
{
    const char* name;
    LandsIn landsIn;
    std::function<juce::String (const FactoryDataRoot&)> path; // as the project writes it
};

void PrintTo (const LateForm& form, std::ostream* out)
{
    *out << form.name;
}

juce::File whereTheLateFileLands (const FactoryDataRoot& root, LandsIn landsIn)
{
    // clang-format off
    switch (landsIn)
    {
        case LandsIn::userFolder:  return root.userSamples().getChildFile ("late.wav");
        case LandsIn::factoryPack: return root.factorySamples().getChildFile ("Pack/late.wav");
        case LandsIn::elsewhere:   return root.elsewhere().getChildFile ("late.wav");
    }
    // clang-format on

    return {};
}

const auto written = [] (const char* path) { return [path] (const FactoryDataRoot&) { return juce::String (path); }; };

// clang-format off
const LateForm lateForms[] {
    { "AbsoluteInTheUserFolder",      LandsIn::userFolder,  [] (const FactoryDataRoot& r) { return r.userSamples().getChildFile ("late.wav").getFullPathName(); } },
    { "AbsoluteInAFactoryPack",       LandsIn::factoryPack, [] (const FactoryDataRoot& r) { return r.factorySamples().getChildFile ("Pack/late.wav").getFullPathName(); } },
    { "AbsoluteOutsideTheFolders",    LandsIn::elsewhere,   [] (const FactoryDataRoot& r) { return r.elsewhere().getChildFile ("late.wav").getFullPathName(); } },
    { "RelativeToTheFactoryFolder",   LandsIn::factoryPack, written ("Pack/late.wav") },
    { "RelativeClimbingIntoUser",     LandsIn::userFolder,  written ("../User/late.wav") },
    { "ReRootedUser",                 LandsIn::userFolder,  written ("User/late.wav") },
    { "ReRootedFactory",              LandsIn::factoryPack, written ("Factory/Pack/late.wav") },
    { "ReRootedSamplesUser",          LandsIn::userFolder,  written ("Samples/User/late.wav") },
    { "AnotherMachinesUserFolder",    LandsIn::userFolder,  written ("/home/someone/.local/share/Vornalis/Vornalis Brolk/Samples/User/late.wav") },
    { "AnotherMachinesFactoryFolder", LandsIn::factoryPack, written ("/Library/Audio/Vornalis/Vornalis Brolk/Samples/Factory/Pack/late.wav") },
    { "WindowsUserFolder",            LandsIn::userFolder,  written ("C:\\ProgramData\\Vornalis\\Vornalis Brolk\\Samples\\User\\late.wav") },
    { "WindowsRelativeToTheFactory",  LandsIn::factoryPack, written ("Pack\\late.wav") },
};
// clang-format on
} // namespace

class LateSampleForms : public ::testing::TestWithParam<std::tuple<LateForm, Route>>
{};

TEST_P (LateSampleForms, PlayFromThePrepareAfterTheFileAppearsAndTheStateNamesThePathAsWritten)
{
    const auto& [c, route] = GetParam();
    FactoryDataRoot root;
    const auto path = c.path (root);
    const auto late = whereTheLateFileLands (root, c.landsIn);

    // The project is opened while its sample is missing: the 808 plays on, the path is kept.
    auto processor = preparedWith (48000.0, {});
    const auto heardFrom808 = playMiddleC (*processor);
    applySamplePath (*processor, root, route, path);
    ASSERT_EQ (sampleTagOf (*processor), path) << "recorded while missing";
    ASSERT_FALSE (processor->getEngine().getSamplerEngine().getNamedSample().playing);

    // The sample pack is copied into place; the host activates the plug-in again.
    ASSERT_TRUE (brolk::test::writeWav (late, brolk::test::sweep (2, 66150, 80.0, 2000.0, 44100.0), 44100.0));
    processor->prepareToPlay (48000.0, 512);
    const auto heard = playMiddleC (*processor);

    // The same file named plainly, chosen once it is there.
    auto reference = preparedWith (48000.0, late.getFullPathName());
    reference->prepareToPlay (48000.0, 512);

    EXPECT_FALSE (brolk::test::identical (heard, heardFrom808)) << "the 808 plays on";
    EXPECT_TRUE (brolk::test::identical (heard, playMiddleC (*reference))) << "the late file plays";
    EXPECT_TRUE (processor->getEngine().getSamplerEngine().getNamedSample().playing);
    EXPECT_EQ (sampleTagOf (*processor), path) << "the state names the path as written";

    // Saved and reopened, the project sounds the same.
    VornalisHalvorandAudioProcessor reopened;
    const auto saved = saveState (*processor);
    reopened.setStateInformation (saved.getData(), (int) saved.getSize());
    reopened.prepareToPlay (48000.0, 512);
    EXPECT_EQ (sampleTagOf (reopened), path);
    EXPECT_TRUE (brolk::test::identical (heard, playMiddleC (reopened))) << "as it will when it is reopened";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, LateSampleForms,
    ::testing::Combine (::testing::ValuesIn (lateForms), ::testing::Values (Route::setSamplePath, Route::hostState, Route::preset)),
    [] (const ::testing::TestParamInfo<std::tuple<LateForm, Route>>& row) {
        return std::string (std::get<0> (row.param).name) + "Through" + routeName (std::get<1> (row.param)); });
// clang-format on

//==============================================================================
// A sample whose name holds a backslash, as Linux allows ("AC\DC.wav", names from archives
// made on Windows), in every form a path to it may take: it plays, and the state names it as
// written. Only a path written on Windows reads a backslash as a separator.

namespace
{
juce::File whereTheBackslashNameLies (const FactoryDataRoot& root, LandsIn landsIn)
{
    // clang-format off
    switch (landsIn)
    {
        case LandsIn::userFolder:  return root.userSamples().getChildFile ("AC\\DC.wav");
        case LandsIn::factoryPack: return root.factorySamples().getChildFile ("Pack/AC\\DC.wav");
        case LandsIn::elsewhere:   return root.elsewhere().getChildFile ("AC\\DC.wav");
    }
    // clang-format on

    return {};
}

// clang-format off
const LateForm backslashForms[] {
    { "AbsoluteInTheUserFolder",      LandsIn::userFolder,  [] (const FactoryDataRoot& r) { return whereTheBackslashNameLies (r, LandsIn::userFolder).getFullPathName(); } },
    { "AbsoluteInAFactoryPack",       LandsIn::factoryPack, [] (const FactoryDataRoot& r) { return whereTheBackslashNameLies (r, LandsIn::factoryPack).getFullPathName(); } },
    { "AbsoluteOutsideTheFolders",    LandsIn::elsewhere,   [] (const FactoryDataRoot& r) { return whereTheBackslashNameLies (r, LandsIn::elsewhere).getFullPathName(); } },
    { "RelativeToTheFactoryFolder",   LandsIn::factoryPack, written ("Pack/AC\\DC.wav") },
    { "ReRootedUser",                 LandsIn::userFolder,  written ("User/AC\\DC.wav") },
    { "ReRootedFactory",              LandsIn::factoryPack, written ("Factory/Pack/AC\\DC.wav") },
    { "AnotherMachinesUserFolder",    LandsIn::userFolder,  written ("/home/someone/.local/share/Vornalis/Vornalis Brolk/Samples/User/AC\\DC.wav") },
};
// clang-format on
} // namespace

class BackslashSampleNames : public ::testing::TestWithParam<std::tuple<LateForm, Route>>
{};

TEST_P (BackslashSampleNames, PlayAndTheStateNamesThePathAsWritten)
{
    const auto& [c, route] = GetParam();
    FactoryDataRoot root;
    const auto path = c.path (root);
    const auto sweep = brolk::test::sweep (2, 66150, 80.0, 2000.0, 44100.0);
    ASSERT_TRUE (brolk::test::writeWav (whereTheBackslashNameLies (root, c.landsIn), sweep, 44100.0));

    auto processor = preparedWith (48000.0, {});
    applySamplePath (*processor, root, route, path);

    // The same sound under a plain name.
    const auto plain = root.elsewhere().getChildFile ("plain.wav");
    ASSERT_TRUE (brolk::test::writeWav (plain, sweep, 44100.0));
    auto reference = preparedWith (48000.0, plain.getFullPathName());

    EXPECT_TRUE (processor->getEngine().getSamplerEngine().getNamedSample().playing) << "not taken for a missing file";
    EXPECT_TRUE (brolk::test::identical (playMiddleC (*processor), playMiddleC (*reference))) << "the file plays, not the 808";
    EXPECT_EQ (sampleTagOf (*processor), path) << "the state names the path as written";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, BackslashSampleNames,
    ::testing::Combine (::testing::ValuesIn (backslashForms), ::testing::Values (Route::setSamplePath, Route::hostState, Route::preset)),
    [] (const ::testing::TestParamInfo<std::tuple<LateForm, Route>>& row) {
        return std::string (std::get<0> (row.param).name) + "Through" + routeName (std::get<1> (row.param)); });
// clang-format on

//==============================================================================
// A sample that this user may not read (another user's private file in the shared User folder,
// or one in a folder this user may not enter) is kept as a missing one is: the state names it,
// the editor shows it as missing and says why, and the first prepare that can read it plays it.

namespace
{
enum class Locked
{
    theFile,
    itsFolder
};

const char* lockedName (Locked locked)
{
    return locked == Locked::theFile ? "TheFile" : "ItsFolder";
}

class UnreadableSamples : public ::testing::TestWithParam<std::tuple<Locked, Route>>
{};
} // namespace

TEST_P (UnreadableSamples, AreNamedAsMissingOnesAreAndPlayFromThePrepareThatReadsThem)
{
    const auto& [locked, route] = GetParam();
    FactoryDataRoot root;
    auto processor = preparedWith (48000.0, {});
    const auto the808 = playMiddleC (*processor);

    const auto folder = root.userSamples().getChildFile ("Private");
    const auto file = folder.getChildFile ("Sweep.wav");
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (brolk::test::writeWav (file, brolk::test::sweep (2, 66150, 80.0, 2000.0, 44100.0), 44100.0));
    const auto sweep = playMiddleC (*preparedWith (48000.0, file.getFullPathName()));
    ASSERT_FALSE (brolk::test::identical (sweep, the808));

    brolk::test::UnreadableFile unreadable (locked == Locked::theFile ? file : folder);

    if (! unreadable.isUnreadable())
        GTEST_SKIP() << brolk::test::UnreadableFile::whyReadable;

    applySamplePath (*processor, root, route, file.getFullPathName());

    constexpr const char* reason = "The sample file cannot be read: permission denied.";
    const auto named = processor->getEngine().getSamplerEngine().getNamedSample();
    EXPECT_EQ (sampleTagOf (*processor), file.getFullPathName()) << "the state names it";
    EXPECT_EQ (named.path, file.getFullPathName());
    EXPECT_FALSE (named.playing) << "shown as missing";
    EXPECT_EQ (processor->getSampleRefusal(), reason);

    if (route != Route::setSamplePath)
    {
        EXPECT_EQ (processor->takeRestoredSampleRefusal(), std::optional<juce::String> (reason)) << "the editor says why";
    }

    EXPECT_TRUE (brolk::test::identical (playMiddleC (*processor), the808)) << "the 808 plays on";

    // Saved and opened again while the file still cannot be read: the next save names it too.
    const auto saved = saveState (*processor);
    VornalisHalvorandAudioProcessor reopened;
    reopened.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (sampleTagOf (reopened), file.getFullPathName());

    // Its owner lets others read it; the host activates the plug-in again.
    unreadable.makeReadable();
    processor->prepareToPlay (48000.0, 512);

    EXPECT_TRUE (processor->getEngine().getSamplerEngine().getNamedSample().playing);
    EXPECT_TRUE (brolk::test::identical (playMiddleC (*processor), sweep)) << "the sample plays";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, UnreadableSamples,
    ::testing::Combine (::testing::Values (Locked::theFile, Locked::itsFolder), ::testing::Values (Route::setSamplePath, Route::hostState, Route::preset)),
    [] (const ::testing::TestParamInfo<std::tuple<Locked, Route>>& row) {
        return std::string (lockedName (std::get<0> (row.param))) + "Through" + routeName (std::get<1> (row.param)); });
// clang-format on

//==============================================================================
TEST (SampleState, RenamingAPresetNeitherReloadsNorDecodesItsSample)
{
    FactoryDataRoot root;
    VornalisHalvorandAudioProcessor processor;
    auto& model = processor.getPresetManager();

    const auto file = root.presetsFolder().getChildFile ("User/Mine.vornalis");
    ASSERT_TRUE (model.savePreset (file, {}));
    model.loadPreset (file, false);
    ASSERT_EQ (model.getCurrentPresetFile(), file);

    const auto decoded = processor.getEngine().getSamplerEngine().getSound().getFullBuffer();
    std::atomic<int> renders { 0 };
    processor.onSampleRendered = [&renders] (juce::AudioBuffer<float>) { ++renders; };

    ASSERT_TRUE (model.renameCurrentPreset ("Renamed"));

    EXPECT_EQ (model.getCurrentPresetFile(), file.getSiblingFile ("Renamed.vornalis"));
    EXPECT_EQ (processor.getCurrentPresetPath(), file.getSiblingFile ("Renamed.vornalis").getFullPathName());
    EXPECT_EQ (renders.load(), 0);
    EXPECT_EQ (processor.getEngine().getSamplerEngine().getSound().getFullBuffer(), decoded);
    EXPECT_EQ (sampleTagOf (processor), FactoryDataRoot::defaultSamplePath);

    processor.onSampleRendered = nullptr;
}
