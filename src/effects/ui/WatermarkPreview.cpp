/*
 * Turns the preview settings' slider percentages into pixel positions for one frame size, then
 * draws the effects and a crop outline at them. DrawWatermarkPreview takes the settings by value,
 * so writing the positions into its copy leaves the caller's settings untouched.
 */
#include "effects/ui/WatermarkPreview.h"

#include "effects/ApplyFrameEffects.h"
#include "effects/CropFrame.h"

#include <cmath>

int PreviewPixel(int size, int percent)
{
    // Example: a width of 1920 at 33 percent gives 633.6, which truncates to 633.
    return static_cast<int>(std::trunc(double(size) * double(percent) / 100.0));
}

TWatermarkPreviewPositions PreviewPositions(QSize frame, const TWatermarkPreviewSettings& settings)
{
    return {PreviewPixel(frame.width(), settings.TextHorzPos),
            PreviewPixel(frame.height(), settings.TextVertPos),
            PreviewPixel(frame.width(), settings.ImageHorzPos),
            PreviewPixel(frame.height(), settings.ImageVertPos)};
}

void DrawWatermarkPreview(QImage& frame, TWatermarkPreviewSettings settings,
                          const TWatermarkPreviewPositions& positions)
{
    settings.Effects.TextX = positions.TextX;
    settings.Effects.TextY = positions.TextY;
    settings.Effects.ImageX = positions.ImageX;
    settings.Effects.ImageY = positions.ImageY;
    ApplyFrameEffects(frame, settings.Effects);
    // Example: every margin 10 on a 640×480 frame outlines from (11, 11) to (628, 468).
    DrawCropFrame(frame, QPoint(settings.CropLeft + 1, settings.CropTop + 1),
                  QPoint(frame.width() - settings.CropRight - 2, frame.height() - settings.CropBottom - 2));
}
