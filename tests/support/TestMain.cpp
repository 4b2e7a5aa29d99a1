// Every test process works in a folder of its own: HOME and the plug-in's data folders point
// into it, so no test reads or writes the machine's real /opt or home folder.

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdlib>

int main (int argc, char** argv)
{
    const auto sandbox = juce::File::createTempFile ("brolk-test");
    sandbox.createDirectory();
    sandbox.getChildFile ("home").createDirectory();

    setenv ("HOME", sandbox.getChildFile ("home").getFullPathName().toRawUTF8(), 1);
    setenv ("VDQ_DATA_ROOT", sandbox.getChildFile ("data").getFullPathName().toRawUTF8(), 1);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }

    sandbox.deleteRecursively();
    return result;
}
