#pragma once

#include <QImage>
#include <QPoint>

// The editors' previews outline the stored crop on the frame: a solid green
// rectangle (red 0, green 128, blue 0), unfilled, its 2-pixel line centred on
// the edges from `topLeft` to `bottomRight` (so each edge covers the pixel
// rows or columns just before and at its coordinate), clipped to the frame.
// Corners given the wrong way round are swapped. Works on Format_BGR888
// frames only (RequireEffectFrame).
void DrawCropFrame(QImage& frame, QPoint topLeft, QPoint bottomRight);

// The corners the crop and trim previews use for margins cut off a frame:
// (left, top) to (width - right, height - bottom).
inline void DrawCropMargins(QImage& frame, int left, int top, int right, int bottom)
{
    DrawCropFrame(frame, QPoint(left, top), QPoint(frame.width() - right, frame.height() - bottom));
}
