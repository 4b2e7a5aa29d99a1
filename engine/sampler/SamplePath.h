#pragma once

#include <juce_core/juce_core.h>

/**
    The file that a sample path from a preset, the host state or the editor names, or an empty
    juce::File() when the path must not be opened.

    Absolute paths stand as they are; relative ones lie below <sampleRoot>/Factory. Backslashes
    count as separators, so a path saved on Windows reads the same here. A path that names no
    usable file here (saved on another machine or in another layout) is re-rooted into this
    machine's samples folder after its "Factory/" or "User/" part.

    Only a regular, readable file with one of the sample loader's extensions
    (halvorand::getSampleFileExtensions) is returned, and a relative or re-rooted path must
    stay inside sampleRoot: "../" cannot leave it, and neither can a symbolic link below the
    Factory or User folder (the User folder is shared by all users: containment is checked
    with every link resolved).
*/
juce::File resolveSamplePath (const juce::String& path, const juce::File& sampleRoot);

/**
    The file that a path names before any re-rooting, whether or not it exists: absolute paths
    as they are, relative ones below <sampleRoot>/Factory. Empty when the path has none of the
    loader's extensions or a relative one would leave sampleRoot (links resolved, as far as
    they exist).
*/
juce::File namedSampleFile (const juce::String& path, const juce::File& sampleRoot);

/**
    Why resolveSamplePath gives nothing for a path that names a file (missing files aside), in
    the words the loader uses for the same faults: not a regular file, not audio that it reads,
    or outside the samples folder. For the user to read.
*/
juce::String getSamplePathRefusal (const juce::String& path, const juce::File& sampleRoot);
