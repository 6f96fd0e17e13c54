#include "player/SubtitleBlend.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

uint32_t Yuva(int a, int y, int u, int v)
{
    return uint32_t(a) << 24 | uint32_t(y) << 16 | uint32_t(u) << 8 | uint32_t(v);
}

// A small YUV 4:2:0 picture with its planes filled with one value each.
struct TSmallPicture
{
    TSmallPicture(int width, int height, uint8_t y, uint8_t u, uint8_t v)
        : Width(width), Height(height), Y(size_t(width * height), y),
          U(size_t(((width + 1) / 2) * ((height + 1) / 2)), u), V(U.size(), v)
    {
        Planes = {Y.data(), U.data(), V.data()};
        Linesizes = {width, (width + 1) / 2, (width + 1) / 2};
    }
    uint8_t LumaAt(int x, int y) const { return Y[size_t(y * Width + x)]; }
    uint8_t UAt(int cx, int cy) const { return U[size_t(cy * Linesizes[1] + cx)]; }
    uint8_t VAt(int cx, int cy) const { return V[size_t(cy * Linesizes[2] + cx)]; }

    int Width, Height;
    std::vector<uint8_t> Y, U, V;
    std::array<uint8_t*, 3> Planes{};
    std::array<int, 3> Linesizes{};
};

// A rectangle of one palette entry.
struct TOneColourRect
{
    TOneColourRect(int x, int y, int w, int h, uint32_t yuva) : Pixels(size_t(w * h), 0), Palette{yuva}
    {
        Rect.x = x;
        Rect.y = y;
        Rect.w = w;
        Rect.h = h;
        Rect.nb_colors = 1;
        Rect.type = SUBTITLE_BITMAP;
        Rect.data[0] = Pixels.data();
        Rect.data[1] = reinterpret_cast<uint8_t*>(Palette.data());
        Rect.linesize[0] = w;
    }
    std::vector<uint8_t> Pixels;
    std::array<uint32_t, 1> Palette;
    AVSubtitleRect Rect{};
};

} // namespace

// The coefficients are rounded, not truncated: green, magenta and the dark
// blue tell 517, 101 and 74 from 516, 100 and 73.
TEST(SubtitlePalette, ConvertsRgbaToStudioRangeYuvaWithTheRoundedCoefficients)
{
    struct Case
    {
        uint32_t Argb;
        uint32_t Yuva;
    };
    const Case cases[] = {
        {0xFFFFFFFF, Yuva(0xFF, 235, 128, 128)}, // white
        {0xFF000000, Yuva(0xFF, 16, 128, 128)},  // black
        {0x80FF0000, Yuva(0x80, 81, 90, 240)},   // red, half transparent
        {0xFF00FF00, Yuva(0xFF, 145, 54, 34)},   // green
        {0x000000FF, Yuva(0x00, 41, 240, 110)},  // blue, invisible
        {0xFFFF00FF, Yuva(0xFF, 107, 202, 222)}, // magenta
        {0xFF000007, Yuva(0xFF, 17, 131, 127)},  // a dark blue
    };
    for (const Case& c : cases)
        EXPECT_EQ(PaletteEntryToYuva(c.Argb), c.Yuva) << std::hex << c.Argb;
}

TEST(SubtitlePalette, ConvertsEveryEntryOfARectangleInPlace)
{
    TOneColourRect rect(0, 0, 2, 2, 0xFFFFFFFF);
    ConvertPaletteToYuva(rect.Rect);
    EXPECT_EQ(rect.Palette[0], Yuva(0xFF, 235, 128, 128));
}

// Red over a black picture, at several opacities: luma and the 2x2 chroma
// block follow the blending formulas exactly.
TEST(SubtitleBlending, BlendsLumaPerPixelAndChromaPerBlockByAlpha)
{
    struct Case
    {
        int Alpha;
        int Y, U, V;
    };
    const Case cases[] = {
        {255, 81, 90, 240},
        {128, 48, 108, 184}, // ((255-128)*16 + 128*81)/255; ((128<<2)*127 + 4*90*128)/(255<<2)
        {0, 16, 128, 128},
    };
    for (const Case& c : cases) {
        TSmallPicture picture(4, 4, 16, 128, 128);
        TOneColourRect rect(0, 0, 2, 2, Yuva(c.Alpha, 81, 90, 240));
        BlendSubtitleRect(picture.Planes.data(), picture.Linesizes.data(), 4, 4, rect.Rect);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                EXPECT_EQ(picture.LumaAt(x, y), c.Y) << "alpha " << c.Alpha;
        EXPECT_EQ(picture.UAt(0, 0), c.U) << "alpha " << c.Alpha;
        EXPECT_EQ(picture.VAt(0, 0), c.V) << "alpha " << c.Alpha;
        // Outside the rectangle nothing changes.
        EXPECT_EQ(picture.LumaAt(2, 2), 16);
        EXPECT_EQ(picture.UAt(1, 1), 128);
    }
}

// A rectangle on an odd position covers one pixel of its first chroma block:
// that block takes the one pixel's alpha unshifted.
TEST(SubtitleBlending, PartlyCoveredChromaBlocksCountOnlyTheCoveredPixels)
{
    TSmallPicture picture(4, 4, 16, 128, 128);
    TOneColourRect rect(1, 1, 1, 1, Yuva(255, 81, 90, 240));
    BlendSubtitleRect(picture.Planes.data(), picture.Linesizes.data(), 4, 4, rect.Rect);
    EXPECT_EQ(picture.LumaAt(1, 1), 81);
    EXPECT_EQ(picture.LumaAt(0, 0), 16);
    EXPECT_EQ(picture.UAt(0, 0), 90);
    EXPECT_EQ(picture.VAt(0, 0), 240);
}

// Rectangles larger than the picture or outside it are cut and moved in,
// never written past the planes.
TEST(SubtitleBlending, ClipsRectanglesToThePicture)
{
    struct Case
    {
        int X, Y, W, H;
    };
    const Case cases[] = {{10, 10, 8, 8}, {-3, -3, 2, 2}, {3, 3, 2, 2}, {0, 0, 5, 1}};
    for (const Case& c : cases) {
        TSmallPicture picture(5, 3, 16, 128, 128); // odd sizes: edge blocks are partial
        TOneColourRect rect(c.X, c.Y, c.W, c.H, Yuva(255, 235, 128, 128));
        BlendSubtitleRect(picture.Planes.data(), picture.Linesizes.data(), 5, 3, rect.Rect);
        int covered = 0;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                covered += picture.LumaAt(x, y) == 235;
        EXPECT_EQ(covered, std::min(c.W, 5) * std::min(c.H, 3)) << c.X << "," << c.Y;
    }
}

// A paused picture is shown again and again (repaints, resizes): a half
// transparent subtitle is blended into it once, not once per showing, and
// again only into a new picture or for another subtitle.
TEST(SubtitleBlending, ASubtitleIsBlendedIntoAPictureOnce)
{
    TSmallPicture picture(4, 4, 16, 128, 128);
    TOneColourRect rect(0, 0, 2, 2, Yuva(128, 81, 90, 240));
    AVSubtitleRect* rects[] = {&rect.Rect};
    AVSubtitle subtitle{};
    subtitle.num_rects = 1;
    subtitle.rects = rects;
    std::optional<double> blended;

    EXPECT_TRUE(BlendSubtitleOnce(picture.Planes.data(), picture.Linesizes.data(), 4, 4, subtitle, 2.0, blended));
    EXPECT_EQ(picture.LumaAt(0, 0), 48);
    for (int showing = 0; showing < 3; ++showing)
        EXPECT_FALSE(
            BlendSubtitleOnce(picture.Planes.data(), picture.Linesizes.data(), 4, 4, subtitle, 2.0, blended));
    EXPECT_EQ(picture.LumaAt(0, 0), 48);

    // The next subtitle is blended over what the picture holds.
    EXPECT_TRUE(BlendSubtitleOnce(picture.Planes.data(), picture.Linesizes.data(), 4, 4, subtitle, 3.5, blended));
    EXPECT_EQ(picture.LumaAt(0, 0), 64); // ((255-128)*48 + 128*81)/255

    // A new picture in the slot starts without a subtitle.
    TSmallPicture next(4, 4, 16, 128, 128);
    blended.reset();
    EXPECT_TRUE(BlendSubtitleOnce(next.Planes.data(), next.Linesizes.data(), 4, 4, subtitle, 3.5, blended));
    EXPECT_EQ(next.LumaAt(0, 0), 48);
}
