/*
 * Checks the green outline drawn on a three-byte-per-pixel frame to mark crop margins: where its
 * two-pixel lines fall, how margins of zero and margins beyond the frame are clipped, that the
 * order of the corners does not matter, and that other pixel formats are refused. GreenMap turns a
 * frame into rows of '#' and '.', so a whole outline is compared at once.
 */
#include "effects/CropFrame.h"

#include "effects/EffectTestFrames.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

bool IsFrameGreen(const QImage& frame, int x, int y)
{
    // Assumes three bytes per pixel with no padding between them. The green is (0, 128, 0), so the
    // test holds whichever outer byte is red.
    const uint8_t* pixel = frame.constScanLine(y) + x * 3;
    return pixel[0] == 0 && pixel[1] == 128 && pixel[2] == 0;
}

// Every pixel that is green, as a picture of '#' and '.', row by row.
std::vector<std::string> GreenMap(const QImage& frame)
{
    std::vector<std::string> rows;
    for (int y = 0; y < frame.height(); ++y) {
        std::string row;
        for (int x = 0; x < frame.width(); ++x)
            row += IsFrameGreen(frame, x, y) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

} // namespace

TEST(CropFrame, TwoPixelLinesSitAcrossTheMarginEdges)
{
    QImage frame = SolidFrame(12, 9, 90, 90, 90);
    // Each line covers the pixel before the edge and the edge itself. The x edges 3 and 12 - 4 = 8
    // give columns 2-3 and 7-8, and the y edges 2 and 9 - 3 = 6 give rows 1-2 and 5-6.
    DrawCropMargins(frame, 3, 2, 4, 3); // edges at x 3 and 8, y 2 and 6
    const std::vector<std::string> expected = {
        "............", //
        "..#######...", //
        "..#######...", //
        "..##...##...", //
        "..##...##...", //
        "..#######...", //
        "..#######...", //
        "............", //
        "............", //
    };
    EXPECT_EQ(GreenMap(frame), expected);
    // What the line misses keeps its colour.
    EXPECT_EQ(frame.pixelColor(5, 4), QColor(90, 90, 90));
}

TEST(CropFrame, NoMarginsOutlinesTheFrameEdgeAndSwappedCornersDrawTheSame)
{
    QImage frame = SolidFrame(6, 5, 1, 2, 3);
    // The right and bottom edges fall at 6 and 5, just outside the frame. The pixel before the
    // left and top edges is outside too, so a one-pixel outline is left.
    DrawCropMargins(frame, 0, 0, 0, 0);
    const std::vector<std::string> expected = {
        "######", //
        "#....#", //
        "#....#", //
        "#....#", //
        "######", //
    };
    EXPECT_EQ(GreenMap(frame), expected);

    QImage swapped = SolidFrame(6, 5, 1, 2, 3);
    DrawCropFrame(swapped, QPoint(6, 5), QPoint(0, 0));
    EXPECT_EQ(swapped, frame);
}

TEST(CropFrame, MarginsBeyondTheFrameAreClippedAndOtherFormatsRefused)
{
    QImage frame = SolidFrame(8, 8, 7, 7, 7);
    // Left 20 lies right of 8 - 20 = -12, so the rectangle is inside out. Nothing may land on the
    // centre.
    DrawCropMargins(frame, 20, 20, 20, 20); // corners far outside, crossed
    EXPECT_FALSE(IsFrameGreen(frame, 4, 4));

    QImage rgb32(8, 8, QImage::Format_RGB32);
    EXPECT_THROW(DrawCropMargins(rgb32, 1, 1, 1, 1), std::invalid_argument);
}
