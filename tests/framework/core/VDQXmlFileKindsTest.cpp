/*
 * Checks that parseCompleteXml reads a path only when it is, or a symlink resolves to, a regular
 * file no larger than XmlLimits::maximumBytes, and returns null for pipes, devices, folders,
 * missing files and dangling links. Each table row builds its file in a fresh temporary folder
 * that the test removes afterwards. A last test gives the preset manager a pipe named as a preset
 * and checks it is neither taken as valid nor loaded.
 */
#include "framework/core/VDQXmlReading.h"
#include "support/PresetTestProcessor.h"
#include "support/ScopedDataRoot.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// 22 characters; paddedDocument adds blanks after it to reach an exact file size.
const juce::String smallDocument { "<live><groups/></live>" };

struct FileCase
{
    const char* name;
    std::function<juce::File (const juce::File& folder)> make;
    bool readable;
};

std::ostream& operator<< (std::ostream& out, const FileCase& c) { return out << c.name; }

juce::File regularFile (const juce::File& folder)
{
    return brolk::test::ScopedDataRoot::writeText (folder.getChildFile ("Regular.xml"), smallDocument);
}

juce::File fifo (const juce::File& folder)
{
    const auto file = folder.getChildFile ("Pipe.xml");
    ::mkfifo (file.getFullPathName().toRawUTF8(), 0600);
    return file;
}

juce::File symlinkTo (const juce::File& folder, const juce::File& target)
{
    const auto link = folder.getChildFile ("Link.xml");
    // EXPECT rather than ASSERT, since gtest's ASSERT macros only work in functions returning
    // void.
    EXPECT_EQ (::symlink (target.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    return link;
}

/** A well-formed document padded with blanks to the given size. */
juce::File paddedDocument (const juce::File& folder, std::uintmax_t size)
{
    const auto file = folder.getChildFile ("Padded.xml");
    // The stream is closed when out is destroyed at the return, so the bytes are on disk before
    // the caller reads the file.
    juce::FileOutputStream out (file);
    out.writeText (smallDocument, false, false, nullptr);
    // No byte order mark or terminator is written, so the file is 22 bytes of document plus size -
    // 22 blanks; size must be at least 22, or the unsigned subtraction wraps.
    out.writeRepeatedByte (' ', (size_t) (size - (std::uintmax_t) smallDocument.length()));
    return file;
}
} // namespace

class XmlFileReading : public ::testing::TestWithParam<FileCase>
{};

TEST_P (XmlFileReading, ReadsOnlyRegularFilesWithinTheSizeLimit)
{
    // createTempFile only picks an unused name; createDirectory then makes the folder under it.
    const auto folder = juce::File::createTempFile ("xml-reading");
    folder.createDirectory();

    const auto file = GetParam().make (folder);
    const auto xml = VDQ::parseCompleteXml (file);

    EXPECT_EQ (xml != nullptr, GetParam().readable);

    if (xml != nullptr)
    {
        EXPECT_EQ (xml->getTagName(), "live");
    }

    // Reached in every row, since the body uses EXPECT only and nothing ends it early.
    folder.deleteRecursively();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, XmlFileReading,
    ::testing::Values (
        FileCase { "RegularFile", regularFile, true },
        FileCase { "SymlinkToARegularFile", [] (const juce::File& f) { return symlinkTo (f, regularFile (f)); }, true },
        FileCase { "AtTheSizeLimit", [] (const juce::File& f) { return paddedDocument (f, (std::uintmax_t) VDQ::XmlLimits::maximumBytes); }, true },
        FileCase { "OneByteOverTheSizeLimit", [] (const juce::File& f) { return paddedDocument (f, (std::uintmax_t) VDQ::XmlLimits::maximumBytes + 1); }, false },
        FileCase { "Fifo", fifo, false },
        FileCase { "SymlinkToAFifo", [] (const juce::File& f) { return symlinkTo (f, fifo (f)); }, false },
        FileCase { "DanglingSymlink", [] (const juce::File& f) { return symlinkTo (f, f.getChildFile ("Nowhere.xml")); }, false },
        FileCase { "CharacterDevice", [] (const juce::File&) { return juce::File ("/dev/zero"); }, false },
        FileCase { "Folder", [] (const juce::File& f) { return f; }, false },
        FileCase { "Missing", [] (const juce::File& f) { return f.getChildFile ("Missing.xml"); }, false },
        FileCase { "NoFile", [] (const juce::File&) { return juce::File(); }, false }),
    [] (const ::testing::TestParamInfo<FileCase>& param) { return std::string (param.param.name); });
// clang-format on

TEST (XmlFileReading, APresetNamedByAFifoIsNeitherValidNorLoaded)
{
    brolk::test::ScopedDataRoot root;
    brolk::test::PresetTestProcessor processor;
    const auto folder = root.presetsFolder().getChildFile ("User");
    folder.createDirectory();
    // fifo always names the pipe Pipe.xml, so it is renamed to the preset extension the manager
    // looks for.
    const auto pipe = fifo (folder).getSiblingFile ("Pipe.vdqpreset");
    ASSERT_TRUE (folder.getChildFile ("Pipe.xml").moveFileTo (pipe));

    EXPECT_FALSE (processor.getPresetManager().isValidPresetFile (pipe));
    EXPECT_FALSE (processor.getPresetManager().isFactoryPreset (pipe));

    // The current preset is recorded first, so the check below shows that loading the pipe left it
    // unchanged.
    const auto before = processor.getPresetManager().getCurrentPresetFile();
    processor.getPresetManager().loadPreset (pipe, true);
    EXPECT_EQ (processor.getPresetManager().getCurrentPresetFile(), before);
}
