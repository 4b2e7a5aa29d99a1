#include "SamplePath.h"
#include "SampleFile.h"
#include "SampleFolders.h"

#include "framework/core/VDQFileChecks.h"

#include <cerrno>
#include <filesystem>
#include <vector>

namespace
{
bool isOpenableAudioFile (const juce::File& file)
{
    if (file == juce::File() || ! file.hasFileExtension (halvorand::getSampleFileExtensions()))
        return false;

    // Devices and pipes exist and may carry any name: only a regular file is read.
    return VDQ::isRegularFile (file) && ! VDQ::isReadDenied (file);
}

/**
    Below folder by name, and still below it once every symbolic link is resolved. The samples
    folder and its Factory and User folders are the installer's and may themselves be links;
    what lies below them is checked against the deepest of them that the path names, since the
    User folder is writable by every local user, who could plant a link there that leads out.
*/
bool liesInside (const juce::File& file, const juce::File& folder, const juce::File& sampleRoot)
{
    if (folder == juce::File() || ! file.isAChildOf (folder))
        return false;

    return VDQ::resolvesInsideInstalled (file, folder, { sampleRoot.getChildFile ("Factory"), sampleRoot.getChildFile ("User") });
}

/** The shared folder (Factory or User) that a file is named below, however its path was
    written; File() for a file outside both. */
juce::File sharedFolderOf (const juce::File& file, const juce::File& sampleRoot)
{
    if (sampleRoot == juce::File())
        return {};

    for (const auto& folder : { halvorand::SampleFolders::getFactory (sampleRoot), halvorand::SampleFolders::getUser (sampleRoot) })
        if (file.isAChildOf (folder))
            return folder;

    return {};
}

/** A file that a path may name here, with the folder it must stay inside: the samples folder
    for a relative path, the shared folder for a path named below one. An absolute path outside
    the shared folders is not confined. */
struct Candidate
{
    juce::File file, folder;
    bool confined = true;

    bool keepsInside (const juce::File& sampleRoot) const
    {
        return ! confined || liesInside (file, folder, sampleRoot);
    }
};

/**
    The files that one reading of a path may name, in the order they are tried: the path as
    written (absolute, or below the factory folder), then re-rooted into this machine's samples
    folder after its "Factory/" or "User/" part, for a path saved on another machine or in
    another layout. The samples folder's own sub-folders come first: a user account or a pack
    folder that happens to be called "User" or "Factory" further up the path must not win. A
    re-rooting that climbs out of its folder ("User/../..") names nothing.
*/
std::vector<Candidate> candidatesOfReading (const juce::String& path, const juce::File& sampleRoot)
{
    using Folders = halvorand::SampleFolders;
    const auto factory = Folders::getFactory (sampleRoot);
    const auto user = Folders::getUser (sampleRoot);

    std::vector<Candidate> candidates;

    if (juce::File::isAbsolutePath (path))
    {
        const juce::File file (path);
        const auto shared = sharedFolderOf (file, sampleRoot);
        candidates.push_back ({ file, shared, shared != juce::File() });
    }
    else
    {
        candidates.push_back ({ factory.getChildFile (path), sampleRoot, true });
    }

    if (sampleRoot == juce::File())
        return candidates;

    const auto below = [] (const char* name) { return juce::String (name) + "/"; };

    for (const auto& [marker, folder] : { std::pair { below (Folders::rootName) + below (Folders::factoryName), factory },
                                          std::pair { below (Folders::rootName) + below (Folders::userName), user },
                                          std::pair { below (Folders::factoryName), factory },
                                          std::pair { below (Folders::userName), user } })
    {
        if (! path.contains (marker))
            continue;

        if (const auto file = folder.getChildFile (path.fromFirstOccurrenceOf (marker, false, false)); file.isAChildOf (folder))
            candidates.push_back ({ file, folder, true });
    }

    return candidates;
}

/** A path written on Windows: one that starts with a drive letter ("C:\\...", "D:/...") or a UNC
    prefix ("\\\\server\\..."), or one without any slash ("Pack\\Kick.wav"). */
bool isWindowsPath (const juce::String& path)
{
    const auto driveLetter = path.length() >= 3 && juce::CharacterFunctions::isLetter (path[0]) && path[1] == ':'
                             && (path[2] == '\\' || path[2] == '/');
    return driveLetter || path.startsWith ("\\\\") || ! path.containsChar ('/');
}

/**
    The ways a path is read, in the order they are tried. A backslash separates names only in a
    path written on Windows; on Linux it is a character of a name ("AC\\DC.wav", names from
    archives made on Windows), so any other path is read as written first, and with its
    backslashes as separators only after that.
*/
juce::StringArray readingsOf (const juce::String& rawPath)
{
    const auto path = rawPath.trim();
    const auto withSlashes = path.replaceCharacter ('\\', '/');

    if (withSlashes == path || isWindowsPath (path))
        return { withSlashes };

    return { path, withSlashes };
}

/** The files that a path may name, every reading's in turn (see readingsOf); the first is the
    file that the path names before any re-rooting. None for an empty path. */
std::vector<Candidate> candidatesFor (const juce::String& rawPath, const juce::File& sampleRoot)
{
    std::vector<Candidate> candidates;

    if (rawPath.trim().isEmpty())
        return candidates;

    for (const auto& reading : readingsOf (rawPath))
        for (auto& candidate : candidatesOfReading (reading, sampleRoot))
            candidates.push_back (std::move (candidate));

    return candidates;
}

/** Why a candidate may not be opened; empty when it may, and when nothing is at its name yet. */
juce::String refusalOf (const Candidate& candidate, const juce::File& sampleRoot)
{
    const auto& file = candidate.file;

    if (! candidate.keepsInside (sampleRoot))
    {
        // A loop of links names no file at all.
        if (VDQ::resolvedFile (file) == juce::File())
            return "The sample is not a regular file.";

        return file.isAChildOf (candidate.folder) ? "The sample leads out of its samples folder through a symbolic link."
                                                  : "The sample lies outside the samples folder.";
    }

    // Whether something is there, asked as the open will be, for the process's effective user
    // (JUCE's File::exists asks access(), which answers for the real one): what lies in a
    // folder that this user may not enter cannot be told from nothing yet.
    if (std::error_code error; ! VDQ::isRegularFile (file))
        return std::filesystem::exists (file.getFullPathName().toStdString(), error) ? "The sample is not a regular file." : juce::String();

    // A file that this user may not read (yet) is not refused: see namedSampleFile.
    return file.hasFileExtension (halvorand::getSampleFileExtensions()) ? juce::String() : "The sample cannot be read as audio.";
}
} // namespace

juce::File resolveSamplePath (const juce::String& path, const juce::File& sampleRoot)
{
    for (const auto& candidate : candidatesFor (path, sampleRoot))
        if (candidate.keepsInside (sampleRoot) && isOpenableAudioFile (candidate.file))
            return candidate.file;

    return {};
}

juce::File namedSampleFile (const juce::String& path, const juce::File& sampleRoot)
{
    const auto candidates = candidatesFor (path, sampleRoot);

    if (candidates.empty())
        return {};

    const auto& named = candidates.front();

    if (! named.file.hasFileExtension (halvorand::getSampleFileExtensions()) || ! named.keepsInside (sampleRoot))
        return {};

    // Where the path names nothing as written, its re-rooted form may name something here that
    // must not be opened (a pipe, a link out): then the path is refused, not missing.
    if (! named.file.exists())
        for (const auto& other : candidates)
            if (refusalOf (other, sampleRoot).isNotEmpty())
                return {};

    return named.file;
}

juce::String getSamplePathRefusal (const juce::String& path, const juce::File& sampleRoot)
{
    if (! juce::File::createFileWithoutCheckingPath (readingsOf (path)[0]).hasFileExtension (halvorand::getSampleFileExtensions()))
        return "The sample cannot be read as audio.";

    const auto candidates = candidatesFor (path, sampleRoot);

    for (const auto& candidate : candidates)
        if (const auto refusal = refusalOf (candidate, sampleRoot); refusal.isNotEmpty())
            return refusal;

    for (const auto& candidate : candidates)
        if (VDQ::isReadDenied (candidate.file))
            return getUnreadableSampleRefusal (EACCES);

    return "The sample file does not exist.";
}

juce::String getUnreadableSampleRefusal (int errorNumber)
{
    return "The sample file cannot be read: " + VDQ::describeSystemError (errorNumber) + ".";
}

std::unique_ptr<VDQ::RegularFileInputStream> openSampleFile (const juce::File& file, const juce::File& sampleRoot, juce::String& refusal)
{
    const auto folder = sharedFolderOf (file, sampleRoot);
    auto stream = folder == juce::File() ? VDQ::openRegularFile (file) : VDQ::openRegularFileInside (file, folder);

    if (stream == nullptr)
    {
        refusal = refusalOf ({ file, folder, folder != juce::File() }, sampleRoot);

        if (refusal.isEmpty())
            refusal = VDQ::isReadDenied (file) ? getUnreadableSampleRefusal (EACCES)
                      : file.exists()          ? "The sample cannot be read as audio."
                                               : "The sample file does not exist.";
    }

    return stream;
}
