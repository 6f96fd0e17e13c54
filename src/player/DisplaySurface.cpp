#include "player/DisplaySurface.h"

#include <mutex>

namespace {

std::mutex& FactoryLock()
{
    static std::mutex lock;
    return lock;
}

TDisplaySurfaceFactory& InstalledFactory() // --- protected by FactoryLock()
{
    static TDisplaySurfaceFactory factory;
    return factory;
}

} // namespace

void SetDisplaySurfaceFactory(TDisplaySurfaceFactory factory)
{
    std::lock_guard<std::mutex> guard(FactoryLock());
    InstalledFactory() = std::move(factory);
}

std::unique_ptr<IDisplaySurface> CreateDisplaySurface(QObject* window, TDisplayEventQueue& events)
{
    TDisplaySurfaceFactory factory;
    {
        std::lock_guard<std::mutex> guard(FactoryLock());
        factory = InstalledFactory();
    }
    return factory ? factory(window, events) : nullptr;
}
