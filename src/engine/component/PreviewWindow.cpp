/*
 * Keeps one process-wide factory slot, made on first use as a function-local static, and builds
 * each window from the factory installed at that moment.
 */
#include "engine/component/PreviewWindow.h"

#include "media/InstalledFactory.h"

namespace {

TInstalledFactory<TPreviewWindowFactory>& PreviewWindowFactory()
{
    static TInstalledFactory<TPreviewWindowFactory> factory;
    return factory;
}

} // namespace

void SetPreviewWindowFactory(TPreviewWindowFactory factory)
{
    PreviewWindowFactory().Install(std::move(factory));
}

std::unique_ptr<IPreviewWindow> CreatePreviewWindow()
{
    const TPreviewWindowFactory factory = PreviewWindowFactory().Get();
    return factory ? factory() : nullptr;
}
