/*
 * Checks that a preview built from a row's record brightens the frame and then draws the record's
 * crop as an edge on top. It also checks that a watermark picture that cannot be loaded makes
 * drawing throw and leaves the frame as it was.
 */
#include "jobs/RecordPreview.h"

#include "effects/WatermarkPicture.h"

#include <gtest/gtest.h>

namespace {

QImage GreyFrame(int width, int height)
{
    QImage frame(width, height, QImage::Format_BGR888);
    frame.fill(QColor(100, 100, 100));
    return frame;
}

} // namespace

TEST(RecordPreview, DrawsTheRowsEffectsAndThenItsStoredCrop)
{
    TlvFilesRecord record;
    record.Brightness = 400;
    record.CropLeft = 4;
    record.CropTop = 2;
    record.CropRight = 6;
    record.CropBottom = 8;
    const TRecordPreview preview = RecordPreviewOf(record);
    // Changing the record after the preview is built must not change the drawing, because the
    // preview holds its own copy of the crop.
    record.CropLeft = 0; // the preview keeps what the editor opened with

    QImage frame = GreyFrame(32, 24);
    DrawRecordPreview(frame, preview);
    // With a crop of 4/2/6/8 on a 32x24 frame, the edge lies on columns 4 and 32-6=26 and on rows
    // 2 and 24-8=16, so pixel (15,10) is inside it.
    EXPECT_GT(frame.pixelColor(15, 10).red(), 100);        // brighter inside
    EXPECT_EQ(frame.pixelColor(4, 10), QColor(0, 128, 0)); // the frame is drawn after the colours
    EXPECT_EQ(frame.pixelColor(26, 10), QColor(0, 128, 0));
    EXPECT_EQ(frame.pixelColor(15, 2), QColor(0, 128, 0));
    EXPECT_EQ(frame.pixelColor(15, 16), QColor(0, 128, 0));
}

TEST(RecordPreview, AnUntouchedRowStillShowsTheFrameEdgeAndABrokenPictureChangesNothing)
{
    QImage frame = GreyFrame(16, 12);
    DrawRecordPreview(frame, RecordPreviewOf(TlvFilesRecord()));
    // A record with no crop still draws its edge on the frame's outermost pixels, and the inside
    // stays grey.
    EXPECT_EQ(frame.pixelColor(0, 5), QColor(0, 128, 0));
    EXPECT_EQ(frame.pixelColor(8, 5), QColor(100, 100, 100));

    TlvFilesRecord record;
    record.WaterMarkImage = QStringLiteral("/nonexistent/mark.bmp");
    record.Brightness = 0;
    QImage untouched = GreyFrame(16, 12);
    EXPECT_THROW(DrawRecordPreview(untouched, RecordPreviewOf(record)), EWatermarkPictureError);
    // The throw comes before any pixel changes, so the frame still equals a freshly made grey one.
    EXPECT_EQ(untouched, GreyFrame(16, 12));
}
