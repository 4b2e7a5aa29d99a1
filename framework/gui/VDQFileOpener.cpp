#include "VDQFileOpener.h"

namespace VDQ
{

namespace
{
FileOpener* installedDefault = nullptr;
}

FileOpener& FileOpener::getDefault()
{
    if (installedDefault != nullptr)
        return *installedDefault;

    static SystemFileOpener system;
    return system;
}

FileOpener::ScopedDefault::ScopedDefault (FileOpener& opener)
    : previous (installedDefault)
{
    installedDefault = &opener;
}

FileOpener::ScopedDefault::~ScopedDefault()
{
    installedDefault = previous;
}

} // namespace VDQ
