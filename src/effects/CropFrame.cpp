/*
 * Draws the crop outline as four 2-pixel bands: top, bottom, left and right. Each band is clipped
 * to the frame and then written byte by byte into the frame's scanlines, so any part of the
 * outline off the frame is simply skipped.
 */
#include "effects/CropFrame.h"

#include "effects/EffectFrame.h"

#include <QRect>
#include <algorithm>
#include <cstdint>

namespace {

constexpr uint8_t FrameBlue = 0;
constexpr uint8_t FrameGreen = 128;
constexpr uint8_t FrameRed = 0;

// Bytes are written in blue, green, red order, the order a Format_BGR888 pixel is laid out.
// Clipping first keeps the pointer inside the scanline. An area wholly off the frame clips to an
// empty rectangle, and the loops then run zero times.
void FillClipped(QImage& frame, const QRect& area)
{
    const QRect clipped = area.intersected(frame.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        uint8_t* pixel = frame.scanLine(y) + clipped.left() * 3;
        for (int x = clipped.left(); x <= clipped.right(); ++x, pixel += 3) {
            pixel[0] = FrameBlue;
            pixel[1] = FrameGreen;
            pixel[2] = FrameRed;
        }
    }
}

} // namespace

void DrawCropFrame(QImage& frame, QPoint topLeft, QPoint bottomRight)
{
    RequireEffectFrame(frame);
    const int left = std::min(topLeft.x(), bottomRight.x());
    const int right = std::max(topLeft.x(), bottomRight.x());
    const int top = std::min(topLeft.y(), bottomRight.y());
    const int bottom = std::max(topLeft.y(), bottomRight.y());
    // Each line is two pixels: the one before the edge and the one at it.
    const int spanWidth = right - left + 2;
    const int spanHeight = bottom - top + 2;
    FillClipped(frame, QRect(left - 1, top - 1, spanWidth, 2));
    FillClipped(frame, QRect(left - 1, bottom - 1, spanWidth, 2));
    FillClipped(frame, QRect(left - 1, top - 1, 2, spanHeight));
    FillClipped(frame, QRect(right - 1, top - 1, 2, spanHeight));
}
