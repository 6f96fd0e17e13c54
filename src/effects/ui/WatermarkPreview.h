#pragma once

#include "effects/FrameEffectParams.h"

#include <QImage>

// What the watermark editor's preview draws on a shown picture, as its
// controls stood when last changed: the effect parameters (positions still
// as slider percentages) and the row's crop margins. The editor copies it to
// the player's video thread, which never reads a control.
struct TWatermarkPreviewSettings
{
    TFrameEffectParams Effects; // TextX/Y and ImageX/Y are filled per frame
    int TextHorzPos = 0;        // percent of the frame width
    int TextVertPos = 0;        // percent of the frame height
    int ImageHorzPos = 0;
    int ImageVertPos = 0;
    int CropLeft = 0;
    int CropTop = 0;
    int CropRight = 0;
    int CropBottom = 0;
};

// The pixel where a position of `percent` along `size` pixels falls:
// trunc(size × percent / 100), computed in floating point.
int PreviewPixel(int size, int percent);

// The pixel positions a picture's preview used.
struct TWatermarkPreviewPositions
{
    int TextX = 0;
    int TextY = 0;
    int ImageX = 0;
    int ImageY = 0;
};

// Where the text and the picture go on a frame of that size: their
// percentages of its width and height.
TWatermarkPreviewPositions PreviewPositions(QSize frame, const TWatermarkPreviewSettings& settings);

// Runs the effect chain with the text and the picture at `positions`, then
// outlines the crop one pixel inside the margins at the top-left and two at
// the bottom-right. Runs on the video thread. A picture that cannot be
// loaded throws EWatermarkPictureError with the frame unchanged.
void DrawWatermarkPreview(QImage& frame, TWatermarkPreviewSettings settings,
                          const TWatermarkPreviewPositions& positions);
