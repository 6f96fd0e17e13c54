/*
 * Draws bitmap subtitles into planar YUV 4:2:0 pictures. The subtitle decoder converts each
 * rectangle's ARGB palette in place to YUVA once, through PaletteEntryToYuva. The display then
 * calls BlendSubtitleOnce for a picture, which blends every rectangle through BlendSubtitleRect,
 * luma pixel by pixel and chroma by 2x2 block. It records the subtitle time with the picture, so
 * painting the same picture again leaves it as it is.
 */
#include "player/SubtitleBlend.h"

#include <algorithm>

namespace {

// Coefficients x of the conversion as round(x * 1024 + 0.5), ties to even.
constexpr int YR = 263, YG = 517, YB = 101;
constexpr int UR = -152, UG = -298, UB = 450;
constexpr int VR = 450, VG = -377, VB = -74;

int Alpha(uint32_t yuva) { return int(yuva >> 24); }
int Luma(uint32_t yuva) { return int((yuva >> 16) & 0xff); }
int ChromaU(uint32_t yuva) { return int((yuva >> 8) & 0xff); }
int ChromaV(uint32_t yuva) { return int(yuva & 0xff); }

} // namespace

uint32_t PaletteEntryToYuva(uint32_t argb)
{
    const int a = int(argb >> 24);
    const int r = int((argb >> 16) & 0xff);
    const int g = int((argb >> 8) & 0xff);
    const int b = int(argb & 0xff);
    // White (255, 255, 255) gives Y = (224655 + 16896) >> 10 = 235, with U and V of 128. Black
    // gives Y 16, with U and V of 128. U and V use an arithmetic shift, which rounds negative sums
    // down.
    const unsigned y = unsigned(YR * r + YG * g + YB * b + 16896) >> 10;
    const int u = ((UR * r + UG * g + UB * b + 512 - 1) >> 10) + 128;
    const int v = ((VR * r + VG * g + VB * b + 512 - 1) >> 10) + 128;
    return uint32_t(a) << 24 | (y & 0xff) << 16 | uint32_t(u & 0xff) << 8 | uint32_t(v & 0xff);
}

void ConvertPaletteToYuva(AVSubtitleRect& rect)
{
    // A rectangle without a palette plane is left unchanged.
    if (!rect.data[1])
        return;
    auto* palette = reinterpret_cast<uint32_t*>(rect.data[1]);
    for (int i = 0; i < rect.nb_colors; ++i)
        palette[i] = PaletteEntryToYuva(palette[i]);
}

void BlendSubtitleRect(uint8_t* const planes[3], const int linesizes[3], int width, int height,
                       const AVSubtitleRect& rect)
{
    if (!rect.data[0] || !rect.data[1] || width <= 0 || height <= 0)
        return;
    const int w = std::min(rect.w, width);
    const int h = std::min(rect.h, height);
    if (w <= 0 || h <= 0)
        return;
    // A rectangle is cut to the picture and then moved inside it. With width 720, rect.w 100 and
    // rect.x 700, x0 is 620 and the bitmap is drawn from its own left column.
    const int x0 = std::clamp(rect.x, 0, width - w);
    const int y0 = std::clamp(rect.y, 0, height - h);
    const auto* palette = reinterpret_cast<const uint32_t*>(rect.data[1]);
    const auto entry = [&](int x, int y) { // x, y in picture pixels inside the rectangle
        return palette[rect.data[0][ptrdiff_t(y - y0) * rect.linesize[0] + (x - x0)]];
    };

    for (int y = y0; y < y0 + h; ++y) {
        uint8_t* row = planes[0] + ptrdiff_t(y) * linesizes[0];
        for (int x = x0; x < x0 + w; ++x) {
            const uint32_t c = entry(x, y);
            const int a = Alpha(c);
            // An alpha of 255 replaces the pixel with the subtitle's Y, and an alpha of 0 keeps
            // it.
            row[x] = uint8_t(((255 - a) * row[x] + a * Luma(c)) / 255);
        }
    }

    // Chroma by 2x2 blocks of the picture's grid; a block the rectangle only
    // partly covers (an odd edge) counts the pixels it covers.
    for (int cy = y0 / 2; cy <= (y0 + h - 1) / 2; ++cy) {
        const int top = std::max(2 * cy, y0), bottom = std::min(2 * cy + 1, y0 + h - 1);
        uint8_t* rowU = planes[1] + ptrdiff_t(cy) * linesizes[1];
        uint8_t* rowV = planes[2] + ptrdiff_t(cy) * linesizes[2];
        for (int cx = x0 / 2; cx <= (x0 + w - 1) / 2; ++cx) {
            const int left = std::max(2 * cx, x0), right = std::min(2 * cx + 1, x0 + w - 1);
            int alphas = 0, sumU = 0, sumV = 0, covered = 0;
            for (int y = top; y <= bottom; ++y)
                for (int x = left; x <= right; ++x) {
                    const uint32_t c = entry(x, y);
                    alphas += Alpha(c);
                    sumU += ChromaU(c);
                    sumV += ChromaV(c);
                    ++covered;
                }
            // A block covers 1, 2 or 4 pixels, never 3, so the shift averages over the covered
            // pixels. With four pixels of alpha 255, a is 255 and U becomes sumU / 4.
            const int s = covered == 4 ? 2 : covered == 2 ? 1 : 0;
            const int a = alphas >> s;
            rowU[cx] = uint8_t((((rowU[cx] << s) * (255 - a)) + sumU * a) / (255 << s));
            rowV[cx] = uint8_t((((rowV[cx] << s) * (255 - a)) + sumV * a) / (255 << s));
        }
    }
}

bool BlendSubtitleOnce(uint8_t* const planes[3], const int linesizes[3], int width, int height,
                       const AVSubtitle& subtitle, double subtitlePts, std::optional<double>& blendedPts)
{
    // An empty blendedPts never equals a time, so a freshly written picture always gets the
    // subtitle.
    if (blendedPts == subtitlePts)
        return false;
    for (unsigned i = 0; i < subtitle.num_rects; ++i)
        BlendSubtitleRect(planes, linesizes, width, height, *subtitle.rects[i]);
    blendedPts = subtitlePts;
    return true;
}
