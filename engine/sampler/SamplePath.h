#pragma once

#include "framework/core/VDQFileChecks.h"

#include <juce_core/juce_core.h>

#include <memory>

/**
    The file that a sample path from a preset, the host state or the editor names, or an empty
    juce::File() when the path must not be opened.

    Absolute paths stand as they are; relative ones lie below <sampleRoot>/Factory. A backslash
    separates names only in a path written on Windows (a drive letter, a UNC prefix, or no '/'
    at all), which thus reads the same here; in any other path it is a character of a name, as
    Linux allows ("AC\DC.wav"), and the path is tried as written before it is tried with its
    backslashes as separators. A path that names no usable file here (saved on another machine
    or in another layout) is re-rooted into this machine's samples folder after its "Factory/"
    or "User/" part.

    Only a regular, readable file with one of the sample loader's extensions
    (halvorand::getSampleFileExtensions) is returned, and a relative or re-rooted path must
    stay inside sampleRoot: "../" cannot leave it. One link rule holds for every path named
    below the Factory or User folder, however it is written (absolute, relative or re-rooted):
    it must lie there with every symbolic link resolved, a dangling one too (the User folder is
    shared by all users, who may plant links in it). Absolute paths outside those folders
    follow their links.
*/
juce::File resolveSamplePath (const juce::String& path, const juce::File& sampleRoot);

/**
    The file that a path names before any re-rooting, whether or not it exists: absolute paths
    as they are, relative ones below <sampleRoot>/Factory, backslashes read as resolveSamplePath
    reads them first. Empty when the path has none of the
    loader's extensions, when it breaks resolveSamplePath's rules for where a file may lie (links
    resolved, dangling ones too), and when it names nothing as written while its re-rooted form
    names something here that may not be opened: such a path is refused, not missing.
*/
juce::File namedSampleFile (const juce::String& path, const juce::File& sampleRoot);

/**
    Why resolveSamplePath gives nothing for a path, in the words the loader uses for the same
    faults: not a regular file, not audio that it reads, outside the samples folder, or led out
    of its samples folder by a symbolic link; else that the file cannot be read (permission
    denied) or does not exist, which are not refusals (see namedSampleFile). For the user to
    read.
*/
juce::String getSamplePathRefusal (const juce::String& path, const juce::File& sampleRoot);

/** The reason given for a sample file that the system does not let this user read, or whose
    read fails ("The sample file cannot be read: permission denied."). */
juce::String getUnreadableSampleRefusal (int errorNumber);

/**
    Opens a sample file once, for the loader to read through: without blocking, and only when
    the opened file is a regular one (a name swapped for a FIFO after resolveSamplePath would
    otherwise block the caller for good). A file named below the Factory or User folder is
    opened only when it lies there with every link resolved, through that resolved path and
    without following a link at its name, so that a link swapped in after the check cannot
    lead out either. Null, with the reason in refusal, when the file may not be read. Any thread.
*/
std::unique_ptr<VDQ::RegularFileInputStream> openSampleFile (const juce::File& file, const juce::File& sampleRoot, juce::String& refusal);
