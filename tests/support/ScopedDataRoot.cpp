#include "ScopedDataRoot.h"

#include <cstdlib>

namespace brolk::test
{

ScopedDataRoot::ScopedDataRoot()
    : root (juce::File::createTempFile ("brolk-data"))
{
    root.createDirectory();

    if (const auto* value = std::getenv (VDQ::DataFolders::rootVariable))
    {
        previous = value;
        hadPrevious = true;
    }

    setenv (VDQ::DataFolders::rootVariable, root.getFullPathName().toRawUTF8(), 1);
}

ScopedDataRoot::~ScopedDataRoot()
{
    if (hadPrevious)
        setenv (VDQ::DataFolders::rootVariable, previous.toRawUTF8(), 1);
    else
        unsetenv (VDQ::DataFolders::rootVariable);

    root.deleteRecursively();
}

juce::File ScopedDataRoot::commonFolder() const
{
    return VDQ::DataFolders::getCommonFolder ("Vornalis", "Vornalis Brolk");
}

juce::File ScopedDataRoot::writeText (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText (text);
    return file;
}

} // namespace brolk::test
