/*
 * Tests FrameToBitmap, which fills a TFrameToBitmap's BGR888 QImage from a frame. The frame comes
 * as plane pointers, line sizes, a pixel format, then height and width, in that order. A BGR24
 * picture whose rows already take a multiple of 4 bytes is copied straight across. Anything else
 * goes through a scaler context that writes into the converter's own buffer, and both are kept for
 * later calls until ResetFrameToBitmap clears them. The tests check the pixels, the reuse and
 * growth of that buffer, the alignment of the scaler's output, and the refusal of empty sizes or
 * an unknown format.
 */
#include "media/FrameToBitmap.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

// A BGR24 picture whose every byte differs from its neighbours, with the given line size.
struct TBgrPicture
{
    TBgrPicture(int width, int height, int lineSize) : Width(width), Height(height), LineSize(lineSize)
    {
        // Rows may carry padding beyond Width * 3; it is filled as well and must not reach the
        // bitmap.
        Bytes.resize(static_cast<size_t>(lineSize) * height);
        for (size_t i = 0; i < Bytes.size(); ++i)
            Bytes[i] = static_cast<uint8_t>(i * 7 + 3);
        // Only plane 0 is set, in the four-entry pointer and line-size arrays the converter takes;
        // the other planes stay null and 0.
        Data[0] = Bytes.data();
        Linesize[0] = lineSize;
    }
    const uint8_t* Row(int row) const { return Bytes.data() + static_cast<size_t>(row) * LineSize; }

    int Width, Height, LineSize;
    std::vector<uint8_t> Bytes;
    const uint8_t* Data[4] = {};
    int Linesize[4] = {};
};

// Compares only the first Width * 3 bytes of each row, since the bitmap's row padding can differ
// from the picture's.
void ExpectSamePixels(const QImage& bitmap, const TBgrPicture& picture)
{
    ASSERT_EQ(bitmap.format(), QImage::Format_BGR888);
    ASSERT_EQ(bitmap.width(), picture.Width);
    ASSERT_EQ(bitmap.height(), picture.Height);
    for (int row = 0; row < picture.Height; ++row)
        EXPECT_EQ(0, std::memcmp(bitmap.constScanLine(row), picture.Row(row), picture.Width * 3))
            << "row " << row;
}

TEST(FrameToBitmapTest, ABgrPictureOfEvenSizeIsCopiedAsItIs)
{
    TFrameToBitmap converter;
    const TBgrPicture picture(4, 2, 12); // 4 * 3 bytes: already 4-byte aligned rows

    // Height 2 is passed before width 4.
    ASSERT_TRUE(FrameToBitmap(converter, picture.Data, picture.Linesize, AV_PIX_FMT_BGR24, 2, 4));

    ExpectSamePixels(converter.Bitmap, picture);
    EXPECT_EQ(converter.ScaleContext, nullptr) << "no conversion on the direct path";
    EXPECT_EQ(converter.Buffer, nullptr);
}

TEST(FrameToBitmapTest, ABgrPictureOfOddWidthGoesThroughTheScaler)
{
    TFrameToBitmap converter;
    // 3 pixels × 3 bytes = 9, which is not a multiple of 4, so the direct path is not taken and
    // the bitmap's rows pad to 12.
    const TBgrPicture picture(3, 2, 9);

    ASSERT_TRUE(FrameToBitmap(converter, picture.Data, picture.Linesize, AV_PIX_FMT_BGR24, 2, 3));

    ExpectSamePixels(converter.Bitmap, picture);
    EXPECT_NE(converter.ScaleContext, nullptr);
    EXPECT_NE(converter.Buffer, nullptr);
    EXPECT_EQ(converter.Bitmap.bytesPerLine(), 12) << "bitmap rows are 4-byte aligned";
}

TEST(FrameToBitmapTest, TheBufferOnlyGrowsAndTheScalerIsKept)
{
    TFrameToBitmap converter;
    auto convertGray = [&](int size) {
        // A 4:2:0 picture in mid grey: each chroma plane is a quarter of the luma's size, with
        // half its line size.
        std::vector<uint8_t> luma(size * size, 128), chroma(size * size / 4, 128);
        const uint8_t* data[4] = {luma.data(), chroma.data(), chroma.data(), nullptr};
        const int linesize[4] = {size, size / 2, size / 2, 0};
        EXPECT_TRUE(FrameToBitmap(converter, data, linesize, AV_PIX_FMT_YUV420P, size, size));
        const QColor centre = converter.Bitmap.pixelColor(size / 2, size / 2);
        // A tolerance of 3 leaves room for rounding in the YUV to RGB conversion.
        EXPECT_NEAR(centre.red(), 128, 3);
        EXPECT_NEAR(centre.green(), 128, 3);
        EXPECT_NEAR(centre.blue(), 128, 3);
    };

    convertGray(16);
    const uint8_t* buffer = converter.Buffer.get();
    const int bufferSize = converter.BufferSize;
    const SwsContext* scaler = converter.ScaleContext;
    convertGray(16);
    EXPECT_EQ(converter.Buffer.get(), buffer) << "a repeated size allocates nothing";
    EXPECT_EQ(converter.ScaleContext, scaler);

    // An 8 × 8 picture needs less than the buffer kept for 16 × 16, so that buffer is reused at
    // its old size while the bitmap follows the new width.
    convertGray(8);
    EXPECT_EQ(converter.Buffer.get(), buffer) << "a smaller picture keeps the buffer";
    EXPECT_EQ(converter.BufferSize, bufferSize);
    EXPECT_EQ(converter.Bitmap.width(), 8);

    convertGray(32);
    EXPECT_GT(converter.BufferSize, bufferSize);

    // Clearing frees the bitmap, the buffer and the scaler together.
    ResetFrameToBitmap(converter);
    EXPECT_TRUE(converter.Bitmap.isNull());
    EXPECT_EQ(converter.Buffer, nullptr);
    EXPECT_EQ(converter.ScaleContext, nullptr);
}

// The scaler's vector code stores whole blocks, past the end of a row and so
// past the last one: widths whose rows are no multiple of its blocks once
// wrote past the conversion buffer. Its destination has rows on 64-byte
// boundaries and a spare row behind the last; the pixels arrive whole.
TEST(FrameToBitmapTest, TheScalerWritesIntoAlignedRowsWithRoomBehindTheLast)
{
    for (const auto& [width, height] : {std::pair{268, 156}, {270, 158}, {2, 2}, {4098, 2}, {175, 97}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        TFrameToBitmap converter;
        // Chroma sizes round halves up, so 175 × 97 gets chroma planes of 88 × 49.
        const int chromaWidth = (width + 1) / 2, chromaHeight = (height + 1) / 2;
        // The extra 64 bytes on each input plane let the scaler read past the last row without
        // leaving the vector.
        std::vector<uint8_t> luma(size_t(width) * height + 64, 200),
            chroma(size_t(chromaWidth) * chromaHeight + 64, 128);
        const uint8_t* data[4] = {luma.data(), chroma.data(), chroma.data(), nullptr};
        const int linesize[4] = {width, chromaWidth, chromaWidth, 0};
        ASSERT_TRUE(FrameToBitmap(converter, data, linesize, AV_PIX_FMT_YUV420P, height, width));

        const int rowBytes = converter.PictureLinesize[0];
        EXPECT_EQ(reinterpret_cast<uintptr_t>(converter.PictureData[0]) % 64, 0u);
        // For width 268 a row needs 804 bytes, so it must take at least 832, the next multiple of
        // 64. The buffer must then hold 157 such rows, one more than the picture has.
        EXPECT_EQ(rowBytes % 64, 0);
        EXPECT_GE(rowBytes, width * 3);
        EXPECT_GE(converter.BufferSize, rowBytes * (height + 1));
        for (const QPoint at : {QPoint(0, 0), QPoint(width - 1, height - 1), QPoint(width / 2, height / 2)}) {
            const QColor pixel = converter.Bitmap.pixelColor(at);
            // Every input pixel has the same luma and neutral chroma, so each sampled pixel,
            // corners included, must come out alike, with red and blue level with each other.
            EXPECT_NEAR(pixel.green(), 218, 6) << at.x() << "," << at.y();
            EXPECT_NEAR(pixel.red(), pixel.blue(), 4) << at.x() << "," << at.y();
        }
    }
}

TEST(FrameToBitmapTest, PicturesThatCannotBeConvertedAreRefused)
{
    TFrameToBitmap converter;
    const TBgrPicture picture(4, 2, 12);
    // Zero height, negative width and no pixel format each make the call fail.
    EXPECT_FALSE(FrameToBitmap(converter, picture.Data, picture.Linesize, AV_PIX_FMT_BGR24, 0, 4));
    EXPECT_FALSE(FrameToBitmap(converter, picture.Data, picture.Linesize, AV_PIX_FMT_BGR24, 2, -4));
    EXPECT_FALSE(FrameToBitmap(converter, picture.Data, picture.Linesize, AV_PIX_FMT_NONE, 2, 4));
}

} // namespace
