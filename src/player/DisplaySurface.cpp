/*
 * One process-wide surface factory lives here, created on first use. SetDisplaySurfaceFactory
 * replaces it, and CreateDisplaySurface copies it out and calls it; with none installed, no
 * surface is made.
 */
#include "player/DisplaySurface.h"

#include "media/InstalledFactory.h"

namespace {

TInstalledFactory<TDisplaySurfaceFactory>& DisplaySurfaceFactory()
{
    static TInstalledFactory<TDisplaySurfaceFactory> factory;
    return factory;
}

} // namespace

void SetDisplaySurfaceFactory(TDisplaySurfaceFactory factory)
{
    DisplaySurfaceFactory().Install(std::move(factory));
}

std::unique_ptr<IDisplaySurface> CreateDisplaySurface(QObject* window, TDisplayEventQueue& events)
{
    const TDisplaySurfaceFactory factory = DisplaySurfaceFactory().Get();
    return factory ? factory(window, events) : nullptr;
}
