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

} // namespace brolk::test
