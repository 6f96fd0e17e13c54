// The placement rules of the zoom modes, checked as properties over many
// source and frame sizes: what the engine ends up with must fill, fit or
// centre the picture without distortion.
#include "jobs/MapProfileOptionsGeometry.h"

#include "engine/options/OptionRecords.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Two frames are exactly 4:3 (320x240 and 640x480), 176x144 is narrower and the other three are
// wider, so the pan-and-scan test meets frames on both sides of its 4:3 comparison.
const TFrameSize Frames[] = {{320, 240}, {640, 480}, {176, 144}, {720, 480}, {1280, 720}, {480, 320}};
// The sources mix sizes larger and smaller than the frames, portrait pictures and odd dimensions
// such as 175x97. Two of them, 640x480 and 1440x1080, are exactly 4:3 and take the no-crop branch
// of pan and scan when there is no row crop.
const TFrameSize Sources[] = {{1280, 720}, {720, 480}, {640, 480}, {176, 144},   {320, 180}, {1920, 800},
                              {480, 640},  {175, 97},  {352, 288}, {1440, 1080}, {100, 400}};

// Used in SCOPED_TRACE so that a failure names its pair, for example "175x97 into 320x240".
std::string Describe(TFrameSize source, TFrameSize frame)
{
    return std::to_string(source.Width) + "x" + std::to_string(source.Height) + " into " +
           std::to_string(frame.Width) + "x" + std::to_string(frame.Height);
}

// Two proportions agree when the first picture, scaled to the second's width,
// is within `pixels` of its height.
bool SameProportions(double w1, double h1, double w2, double h2, double pixels)
{
    // Cross-scaling keeps the tolerance in pixels rather than ratios: 175x97 against 320x176 gives
    // 97*320/175 = 177.4, which is 1.4 pixels off.
    return std::abs(h1 * w2 / w1 - h2) <= pixels;
}

} // namespace

TEST(ZoomGeometry, LetterboxFitsThePictureWithItsProportionsAndEqualEvenBands)
{
    for (TFrameSize frame : Frames) {
        for (TFrameSize source : Sources) {
            SCOPED_TRACE(Describe(source, frame));
            // For 175x97 into 320x240 the exact height is 177.4, so even bands of 30 or 32 leave
            // 180 or 176, which are 2.6 or 1.4 pixels off.
            const TPads pads = LetterboxPads(source.Width, source.Height, frame);
            EXPECT_EQ(pads.Left, pads.Right);
            EXPECT_EQ(pads.Top, pads.Bottom);
            EXPECT_TRUE(pads.Left % 2 == 0 && pads.Top % 2 == 0);
            // When the source already has the frame's proportions, both pads are zero and this
            // still passes.
            EXPECT_TRUE(pads.Left == 0 || pads.Top == 0) << "bands on one axis only";
            const int width = frame.Width - pads.Left - pads.Right;
            const int height = frame.Height - pads.Top - pads.Bottom;
            EXPECT_GT(width, 0);
            EXPECT_GT(height, 0);
            // Bands lose up to 3 pixels of the free space; the picture takes them.
            EXPECT_TRUE(SameProportions(source.Width, source.Height, width, height, 4.0))
                << width << "x" << height;
        }
    }
}

// Whole-number rounding would make a picture this thin no picture at all:
// a frame size of 320x0 that the engine refuses.
TEST(ZoomGeometry, LetterboxKeepsASliverOfAPictureAtLeastTwoPixelsThick)
{
    // Scaled into 320x240, a 4098x2 source is 320*2/4098 ≈ 0.16 pixels tall and a 2x4098 source is
    // 240*2/4098 ≈ 0.12 pixels wide.
    for (TFrameSize source : {TFrameSize{4098, 2}, TFrameSize{2, 4098}}) {
        SCOPED_TRACE(Describe(source, {320, 240}));
        const TPads pads = LetterboxPads(source.Width, source.Height, {320, 240});
        const int width = 320 - pads.Left - pads.Right;
        const int height = 240 - pads.Top - pads.Bottom;
        EXPECT_GE(std::min(width, height), 2);
        EXPECT_LE(std::min(width, height), 4) << "still the thinnest even size the bands allow";
        // The long axis still fills the frame: 320 across for the wide source and 240 down for the
        // tall one.
        EXPECT_EQ(std::max(width, height), source.Width > source.Height ? 320 : 240);
    }
}

TEST(ZoomGeometry, PanAndScanLeavesThePictureInTheFramesProportions)
{
    for (TFrameSize frame : Frames) {
        for (TFrameSize source : Sources) {
            // An empty row crop and two that each set only two of the four fields, so the row crop
            // changes the proportions that the mode compares.
            for (TRowCrop crop : {TRowCrop{}, TRowCrop{0, 8, 0, 8}, TRowCrop{6, 0, 6, 0}}) {
                SCOPED_TRACE(Describe(source, frame) + " row crop " + std::to_string(crop.Left) + "/" +
                             std::to_string(crop.Top));
                const TEngineCrop c = PanScanCrop(source.Width, source.Height, frame, crop);
                EXPECT_EQ(c.Left, c.Right);
                EXPECT_EQ(c.Top, c.Bottom);
                EXPECT_TRUE(c.Left % 2 == 0 && c.Top % 2 == 0);
                EXPECT_TRUE(c.Left == 0 || c.Top == 0) << "one axis only";
                const int width = source.Width - c.Left - c.Right;
                const int height = source.Height - c.Top - c.Bottom;
                ASSERT_GT(width, 0);
                ASSERT_GT(height, 0);

                // The proportions are those of the picture after the row crop, not of the raw
                // source.
                const double proportions =
                    double(source.Width - crop.Left - crop.Right) / (source.Height - crop.Top - crop.Bottom);
                const double frameProportions = double(frame.Width) / frame.Height;
                // The axis is chosen against a fixed 4:3, not against the frame: 720x480 (1.5)
                // counts as wider, so only left and right may be cut, even into 1280x720 (1.78),
                // which would need top and bottom cut. That pair is unreachable, so only the axis
                // is checked.
                const bool wider = proportions > 4.0 / 3.0;
                const bool narrower = proportions < 4.0 / 3.0;
                // The axis cropped follows the 4:3 comparison; the amount reaches the
                // frame's proportions unless that would need the other axis.
                const bool reachable = (wider && proportions >= frameProportions) ||
                                       (narrower && proportions <= frameProportions);
                // A picture that is exactly 4:3 after the row crop, such as 640x480 with the empty
                // crop, gets no engine crop at all.
                if (!wider && !narrower) {
                    EXPECT_EQ(c, TEngineCrop{});
                    continue;
                }
                EXPECT_EQ(wider ? c.Top : c.Left, 0) << "the 4:3 comparison picks the axis";
                // Row crops on the other axis are not the engine's: measure where
                // the engine is given all of them. Truncation and evenness cost at
                // most 2 source pixels per side.
                const bool rowCropOnCroppedAxisOnly = wider ? crop.Top == 0 : crop.Left == 0;
                if (!reachable || !rowCropOnCroppedAxisOnly)
                    continue;
                // For a wider picture, the ideal width is its height at the frame's proportions:
                // 1280x720 uncropped into 176x144 wants 720*176/144 = 880, which means about 200
                // source pixels off each side.
                const double ideal = wider ? double(height) * frame.Width / frame.Height
                                           : double(width) * frame.Height / frame.Width;
                EXPECT_LE(std::abs((wider ? width : height) - ideal), 4.0)
                    << "engine picture " << width << "x" << height;
            }
        }
    }
}

TEST(ZoomGeometry, CenterKeepsThePictureWholeCentredAndNeverEnlarged)
{
    for (TFrameSize frame : Frames) {
        for (TFrameSize source : Sources) {
            SCOPED_TRACE(Describe(source, frame));
            const TCenterPlacement p = CenterPlacement(source.Width, source.Height, frame);
            EXPECT_TRUE(p.Width % 2 == 0 && p.Height % 2 == 0);
            // The picture is never scaled up; the two-pixel floor is the only allowance.
            EXPECT_LE(p.Width, std::max(2, source.Width));
            EXPECT_LE(p.Height, std::max(2, source.Height));
            EXPECT_LE(p.X + p.Width, frame.Width);
            EXPECT_LE(p.Y + p.Height, frame.Height);
            EXPECT_GE(p.X, 0);
            EXPECT_GE(p.Y, 0);
            // Left and right margins may differ by up to 2: 175x97 fits 320x240 as 174x96, and an
            // X of 73 leaves 73 pixels on each side.
            EXPECT_LE(std::abs((frame.Width - p.Width - p.X) - p.X), 2) << "centred across";
            EXPECT_LE(std::abs((frame.Height - p.Height - p.Y) - p.Y), 2) << "centred down";
            const bool fits = source.Width <= frame.Width && source.Height <= frame.Height;
            if (fits) {
                // A source that fits keeps its size, rounded down to even: 175x97 becomes 174x96.
                EXPECT_EQ(p.Width, source.Width / 2 * 2);
                EXPECT_EQ(p.Height, source.Height / 2 * 2);
            } else {
                // 1920x800 into 320x240 is 320 wide and 800*320/1920 ≈ 133.3 tall, so an even
                // height of 132 or 134 passes the 2-pixel proportion check.
                EXPECT_TRUE(p.Width >= frame.Width - 1 || p.Height >= frame.Height - 1) << "fills one axis";
                EXPECT_TRUE(SameProportions(source.Width, source.Height, p.Width, p.Height, 2.0))
                    << p.Width << "x" << p.Height;
            }
        }
    }
}

TEST(ZoomGeometry, AbsurdSizesGiveTextsTheEngineRefusesAndNeverCrash)
{
    // A product of two such sizes does not fit in an int; they are mixed with zero and negative
    // frames and with a row crop of 400 on every side, which is larger than the 640x480 source.
    const int huge = std::numeric_limits<int>::max();
    const TFrameSize frames[] = {{0, 0}, {-320, 240}, {320, -240}, {huge, huge}, {1, 1}, {320, 240}};
    const TFrameSize sources[] = {{-1, -1}, {0, 0}, {huge, 1}, {1, huge}, {640, 480}};
    for (const char* zoom : {"full", "lbox", "pan", "center"}) {
        for (TFrameSize frame : frames) {
            for (TFrameSize source : sources) {
                for (TRowCrop crop : {TRowCrop{}, TRowCrop{400, 400, 400, 400}}) {
                    SCOPED_TRACE(std::string(zoom) + " " + Describe(source, frame));
                    TOutputOptions output;
                    ApplyZoom(zoom, source.Width, source.Height, frame, crop, output);
                    // Only the outcome's form is checked, for every mode and input: an aspect
                    // ratio is written and no crop is negative.
                    EXPECT_FALSE(output.AspectRatio.isEmpty());
                    EXPECT_GE(output.CropTop, 0);
                    EXPECT_GE(output.CropLeft, 0);
                }
            }
        }
    }
}
