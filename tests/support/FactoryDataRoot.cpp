/*
 * Copies the committed factory content into the common folder, then creates the empty user sample
 * and user preset folders that the copy lacks.
 */
#include "FactoryDataRoot.h"

namespace brolk::test
{

FactoryDataRoot::FactoryDataRoot()
{
    commonFolder().createDirectory();
    juce::File (BROLK_FACTORY_CONTENT).copyDirectoryTo (commonFolder());
    userSamples().createDirectory();
    presetsFolder().getChildFile ("User").createDirectory();
}

juce::File FactoryDataRoot::elsewhere() const
{
    // Taken from the common folder's grandparent, so "elsewhere" sits beside the common folder's
    // parent rather than inside it.
    auto folder = commonFolder().getParentDirectory().getParentDirectory().getChildFile ("elsewhere");
    folder.createDirectory();
    return folder;
}

} // namespace brolk::test
