#include "PresetManagerModel.h"
#include "VDQDataFolders.h"
#include "VDQFileChecks.h"
#include "VDQXmlReading.h"

namespace juce
{

PresetManagerModel::PresetManagerModel (PreseteableProcessor& owner, String product, String maker)
    : productName (std::move (product)), makerName (std::move (maker)), processor (owner)
{
}

//==============================================================================
File PresetManagerModel::getPresetsFolder() const
{
    return VDQ::DataFolders::getCommonFolder (makerName, productName).getChildFile ("Presets");
}

// clang-format off
File PresetManagerModel::getFactoryPresetsFolder() const { return getPresetsFolder().getChildFile ("Factory"); }
File PresetManagerModel::getUserFolder() const           { return getPresetsFolder().getChildFile ("User"); }
// clang-format on

File PresetManagerModel::getDefaultPresetFile() const
{
    return getPresetsFolder().getChildFile (defaultPresetName + "." + fileExtension);
}

StringArray PresetManagerModel::getUserBankNames() const
{
    StringArray names;
    const auto userFolder = getUserFolder();

    // A bank that leads out of the user folder (a link that another user planted) is no bank:
    // nothing could be saved into it.
    for (const auto& folder : userFolder.findChildFiles (File::findDirectories, false, "*"))
        if (VDQ::resolvesInside (folder, userFolder))
            names.add (folder.getFileName());

    // The file system gives no order; menus and dialogs must not shuffle between runs.
    names.sortNatural();
    return names;
}

bool PresetManagerModel::isSafeFileName (const String& name)
{
    return name.trim().isNotEmpty() // blanks alone would be a blank entry of every menu
           && name != "." && name != ".."
           && ! File::isAbsolutePath (name) // on Linux this includes names beginning with '~'
           && File::createLegalFileName (name) == name;
}

File PresetManagerModel::getUserBankFolder (const String& bankName) const
{
    const auto userFolder = getUserFolder();

    if (bankName.isNotEmpty() && ! isSafeFileName (bankName))
        return {};

    const auto folder = bankName.isEmpty() ? userFolder : userFolder.getChildFile (bankName);

    if (! folder.isDirectory())
        folder.createDirectory();

    // The user folder is shared by all users: a bank that is a link out of it would send this
    // user's presets elsewhere.
    if (bankName.isNotEmpty() && ! VDQ::resolvesInside (folder, userFolder))
        return {};

    return folder;
}

File PresetManagerModel::getUserPresetFile (const String& bankName, const String& presetName) const
{
    if (! isSafeFileName (presetName))
        return {};

    const auto bank = getUserBankFolder (bankName);

    if (bank == File())
        return {};

    return bank.getChildFile (presetName + "." + fileExtension);
}

//==============================================================================
File PresetManagerModel::getCurrentPresetFile() const
{
    const SpinLock::ScopedLockType sl (currentPresetFileLock);
    return currentPresetFile;
}

void PresetManagerModel::setCurrentPresetFile (const File& file)
{
    if (file.getFullPathName().isNotEmpty())
        replaceCurrentPresetFile (file);
}

void PresetManagerModel::replaceCurrentPresetFile (const File& file)
{
    // The old path is released outside the lock.
    auto old = file;
    {
        const SpinLock::ScopedLockType sl (currentPresetFileLock);
        std::swap (currentPresetFile, old);
    }
}

bool PresetManagerModel::isCurrentPreset (const File& file) const
{
    return file.getFullPathName() == getCurrentPresetFile().getFullPathName();
}

bool PresetManagerModel::staysInsidePresetsFolder (const File& file) const
{
    // The folders below Presets/User are writable by every local user, who may have replaced a
    // bank or a file with a link: a file named below the presets folder must also lie there
    // once every link is resolved.
    // The installer's folders themselves may be links (a folder on another disk); what lies
    // below them is measured against the deepest of them that the path names.
    const auto presetsFolder = getPresetsFolder();

    if (! file.isAChildOf (presetsFolder))
        return true;

    return VDQ::resolvesInsideInstalled (file, presetsFolder, { getUserFolder(), getFactoryPresetsFolder() });
}

std::unique_ptr<XmlElement> PresetManagerModel::parseIfPresetFile (const File& file) const
{
    // parseCompleteXml opens only a regular file of a sensible size: a FIFO or a device named
    // like a preset would block the caller (a host restoring a project, a menu being built).
    if (! file.hasFileExtension (fileExtension))
        return {};

    return VDQ::parseCompleteXml (file);
}

bool PresetManagerModel::isValidPresetFile (const File& file) const
{
    const auto xml = parseIfPresetFile (file);
    return xml != nullptr && xml->getTagName() == processor.getPresetIdentifier();
}

bool PresetManagerModel::isFactoryPreset (const File& file) const
{
    const auto xml = parseIfPresetFile (file);
    return xml != nullptr && xml->getNumAttributes() > 0 && xml->getAttributeValue (0) == "factory";
}

//==============================================================================
void PresetManagerModel::loadPreset (const File& file, bool force)
{
    if (! isValidPresetFile (file))
        return;

    if (onPresetLoad)
        onPresetLoad (file);

    if (isCurrentPreset (file) && ! force)
        return;

    // The file may have changed since it was checked; a load that fails leaves all as it was.
    if (! processor.loadPresetFromFile (file, false))
        return;

    notifyListeners (file.getFullPathName());

    replaceCurrentPresetFile (file);
    modified = false;
}

std::unique_ptr<XmlElement> PresetManagerModel::createPresetXml() const
{
    auto xml = processor.createPresetXml();

    // A preset that this model would refuse to load is not written (and not reported as saved).
    if (xml == nullptr || xml->getTagName() != processor.getPresetIdentifier())
        return {};

    return xml;
}

bool PresetManagerModel::savePreset (const File& file, const std::map<String, String>& rootAttributes)
{
    if (! file.isAChildOf (getPresetsFolder()) || ! staysInsidePresetsFolder (file))
        return false;

    const auto xml = createPresetXml();

    if (xml == nullptr)
        return false;

    xml->removeAttribute ("type");

    for (const auto& [name, value] : rootAttributes)
        xml->setAttribute (name, value);

    if (! xml->writeTo (file))
        return false;

    notifyPresetListChanged();
    return true;
}

bool PresetManagerModel::overwriteCurrentPreset()
{
    // Only a preset is overwritten: whatever else the current file might name stays untouched.
    const auto current = getCurrentPresetFile();

    if (! isValidPresetFile (current) || ! staysInsidePresetsFolder (current))
        return false;

    const auto xml = createPresetXml();

    if (xml == nullptr || ! xml->writeTo (current))
        return false;

    modified = false;
    return true;
}

bool PresetManagerModel::renameCurrentPreset (const String& newName)
{
    const auto current = getCurrentPresetFile();

    if (! current.existsAsFile() || ! isSafeFileName (newName) || ! staysInsidePresetsFolder (current))
        return false;

    const auto folder = current.getParentDirectory();
    const auto target = folder.getChildFile (newName + "." + fileExtension);

    // moveFileTo would delete an existing target: another preset must never be lost to a rename.
    if (target.exists() || ! target.isAChildOf (folder) || ! current.moveFileTo (target))
        return false;

    // The file holds the preset as last saved; the live parameters may hold unsaved edits,
    // so only the recorded path changes.
    const auto wasModified = isCurrentPresetModified();
    processor.loadPresetFromFile (target, true);
    replaceCurrentPresetFile (target);
    modified = wasModified;

    notifyListeners (target.getFullPathName());
    notifyPresetListChanged();
    return true;
}

void PresetManagerModel::notifyCurrentPresetChanged()
{
    notifyListeners (getCurrentPresetFile().getFullPathName());
}

void PresetManagerModel::notifyPresetListChanged()
{
    callListeners ([] (Listener& listener) { listener.presetListChanged(); });
}

void PresetManagerModel::notifyListeners (const String& presetPath)
{
    callListeners ([&presetPath] (Listener& listener) { listener.currentPresetChanged (presetPath); });
}

void PresetManagerModel::addListener (Listener* listener)
{
    const ScopedLock sl (listenersLock);
    listeners.add (listener);
}

void PresetManagerModel::removeListener (Listener* listener)
{
    const ScopedLock sl (listenersLock);
    listeners.remove (listener);
}

void PresetManagerModel::callListeners (const std::function<void (Listener&)>& call)
{
    // In the order the listeners were added (JUCE's own call runs backwards). A listener may
    // remove itself or another one while being told: only those still registered are called.
    // The lock makes a removal on another thread wait for the call: a view that is being
    // destroyed is never told. No caller holds the processor's state lock while telling, so
    // the two are never taken in both orders.
    const ScopedLock sl (listenersLock);
    const auto snapshot = listeners.getListeners();

    for (auto* listener : snapshot)
        if (listeners.contains (listener))
            call (*listener);
}

} // namespace juce
