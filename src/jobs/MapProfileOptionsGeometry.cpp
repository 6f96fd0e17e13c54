/*
 * Works out the frame size and the zoom of one task's video. OutputFrameSize turns the settings'
 * size text into a frame, asking the user when the text cannot be read. ApplyZoom turns the row's
 * zoom mode and crop into the engine's crop fields, frame size, aspect ratio and filter text, with
 * LetterboxPads, PanScanCrop and CenterPlacement doing the arithmetic. Picture sides and offsets
 * are rounded down to even numbers.
 */
#include "jobs/MapProfileOptionsGeometry.h"

#include "engine/options/OptionRecords.h"
#include "jobs/MapProfileOptionsValues.h"
#include "platform/DialogService.h"
#include "platform/NumberText.h"

#include <algorithm>
#include <cmath>

namespace {

// The sizes the H.263 encoder takes as they are.
const QString H263Sizes = QStringLiteral("704x576,352x288,176x144,160x120,128x96");

const TFrameSize DefaultFrameSize{320, 240};

int Even(int value)
{
    // Rounds toward zero to an even number: 7 gives 6, -3 gives -2.
    return (value / 2) * 2;
}

int TruncToInt(double value)
{
    return int(std::trunc(value));
}

// Half the free space, made even (so two bands may lose up to 3 pixels together).
int EvenHalf(int space)
{
    // For example, 10 free pixels give 4 per band and 7 give 2.
    return (space / 4) * 2;
}

TFrameSize H263FrameSize(TFrameSize size)
{
    // The width alone picks the size: 400x300 becomes 704x576, 320x240 becomes 352x288, and
    // anything 176 wide or less stays as it is.
    if (size.Width > 352)
        return {704, 576};
    if (size.Width > 176)
        return {352, 288};
    return size;
}

QString SizeText(int width, int height)
{
    return QString::number(width) + QLatin1Char('x') + QString::number(height);
}

QString RatioText(int width, int height)
{
    return QString::number(width) + QLatin1Char(':') + QString::number(height);
}

void SetEngineCrop(TOutputOptions& output, const TEngineCrop& crop)
{
    output.CropTop = crop.Top;
    output.CropBottom = crop.Bottom;
    output.CropLeft = crop.Left;
    output.CropRight = crop.Right;
}

TEngineCrop EngineCropOf(const TRowCrop& crop)
{
    return {crop.Top, crop.Bottom, crop.Left, crop.Right};
}

} // namespace

TFrameSize OutputFrameSize(const QString& sizeText, const QString& videoCodec, int sourceWidth,
                           int sourceHeight)
{
    const TFrameSize source{sourceWidth, sourceHeight};
    if (sizeText == AsSource)
        return source;

    const qsizetype x = sizeText.indexOf(QLatin1Char('x'));
    // The 'x' needs at least one character on each side; "x240" or "320x", like text without an
    // 'x', ends at the question below.
    if (x >= 1 && x < sizeText.size() - 1) {
        const QString width = sizeText.left(x);
        const QString height = sizeText.mid(x + 1);
        // A side that is not an integer takes the source's side, so "320xabc" on a 640x360 source
        // gives 320x360.
        TFrameSize size{IsInteger(width) ? StrToInt(width) : sourceWidth,
                        IsInteger(height) ? StrToInt(height) : sourceHeight};
        // The codec name is compared without case; a size text not among the H.263 sizes is moved
        // onto one by its width.
        if (videoCodec.toLower() == QLatin1String("h263") && !H263Sizes.contains(sizeText))
            size = H263FrameSize(size);
        return size;
    }

    const TMsgResult answer =
        Dialogs().MessageBox(QStringLiteral("Error output Video Size.Use the default size 320x240?"),
                             QStringLiteral("Warning"), TMsgIcon::Question, TMsgButtons::YesNo);
    // Answering No keeps the source's size.
    return answer == TMsgResult::Yes ? DefaultFrameSize : source;
}

TPads LetterboxPads(int pictureWidth, int pictureHeight, TFrameSize frame)
{
    // Unknown or absurd sizes get no bands rather than a division by zero.
    if (pictureWidth <= 0 || pictureHeight <= 0 || frame.Width <= 0 || frame.Height <= 0)
        return {};
    if (pictureWidth == frame.Width && pictureHeight == frame.Height)
        return {};
    // Example: 1920x1080 into 720x576 gives r = 2.667 and r2 = 1.875; the picture is wider, so h
    // is about 405, made 404, and each band is EvenHalf(172) = 86.
    const double r = double(pictureWidth) / frame.Width;
    const double r2 = double(pictureHeight) / frame.Height;
    TPads pads;
    // A sliver of a picture (4098x2) still keeps the smallest even size, never none.
    if (r > r2) {
        const int h = std::max(2, Even(TruncToInt(pictureHeight / r)));
        pads.Top = pads.Bottom = EvenHalf(frame.Height - h);
    } else if (r < r2) {
        const int w = std::max(2, Even(TruncToInt(pictureWidth / r2)));
        pads.Left = pads.Right = EvenHalf(frame.Width - w);
    }
    return pads;
}

TEngineCrop PanScanCrop(int sourceWidth, int sourceHeight, TFrameSize frame, const TRowCrop& crop)
{
    const int width = sourceWidth - crop.Left - crop.Right;
    const int height = sourceHeight - crop.Top - crop.Bottom;
    // A crop that leaves no picture is passed on as it is.
    if (width <= 0 || height <= 0)
        return EngineCropOf(crop);
    const bool frameKnown = frame.Width > 0 && frame.Height > 0;
    const double proportions = double(width) / height;
    const double fourToThree = 4.0 / 3.0;

    TEngineCrop result;
    // Example: 1920x1080 into 640x480 keeps 1080 * 640 / 480 = 1440 columns, so 240 go on each
    // side; with an unknown frame nothing is cut beyond the row's crop.
    if (proportions > fourToThree) {
        const double kept = frameKnown ? double(height) * frame.Width / frame.Height : width;
        const int perSide = std::max(0, TruncToInt((width - kept) / 2));
        // The row's left crop is added to the per-side amount, and the even sum is used for both
        // sides.
        result.Left = result.Right = Even(perSide + crop.Left);
    } else if (proportions < fourToThree) {
        // Example: 720x576 into 640x480 keeps 720 * 480 / 640 = 540 rows, so 18 go at the top and
        // 18 at the bottom.
        const double kept = frameKnown ? double(width) * frame.Height / frame.Width : height;
        const int perSide = std::max(0, TruncToInt((height - kept) / 2));
        result.Top = result.Bottom = Even(perSide + crop.Top);
    }
    // A picture of exactly 4:3 gets an all-zero crop.
    return result;
}

TCenterPlacement CenterPlacement(int pictureWidth, int pictureHeight, TFrameSize frame)
{
    // Unknown sizes place a picture of the frame's own size at 0,0.
    if (pictureWidth <= 0 || pictureHeight <= 0 || frame.Width <= 0 || frame.Height <= 0)
        return {frame.Width, frame.Height, 0, 0};
    // Whole-number arithmetic, so a picture of the frame's proportions is not
    // made a pixel smaller by rounding.
    qint64 width = pictureWidth;
    qint64 height = pictureHeight;
    // Only a picture larger than the frame is scaled down, keeping its proportions, while a
    // smaller one keeps its size; 1920x1080 in 640x480 gives 640x360 at X 0, Y 60.
    if (pictureWidth > frame.Width || pictureHeight > frame.Height) {
        if (qint64(pictureWidth) * frame.Height >= qint64(pictureHeight) * frame.Width) {
            width = frame.Width;
            height = qint64(pictureHeight) * frame.Width / pictureWidth;
        } else {
            height = frame.Height;
            width = qint64(pictureWidth) * frame.Height / pictureHeight;
        }
    }
    TCenterPlacement place;
    place.Width = std::max(2, Even(int(width)));
    place.Height = std::max(2, Even(int(height)));
    place.X = EvenHalf(frame.Width - place.Width);
    place.Y = EvenHalf(frame.Height - place.Height);
    return place;
}

void ApplyZoom(const QString& zoom, int sourceWidth, int sourceHeight, TFrameSize frame, const TRowCrop& crop,
               TOutputOptions& output)
{
    // Cleared first, so modes without a crop and an unknown zoom leave none; an unknown zoom also
    // leaves an empty filter and the frame size and aspect ratio as they were.
    SetEngineCrop(output, {});
    const int croppedWidth = sourceWidth - crop.Left - crop.Right;
    const int croppedHeight = sourceHeight - crop.Top - crop.Bottom;
    QString filter;

    // The picture, after any row crop, is sized to the whole frame whatever its proportions.
    if (zoom == QLatin1String("full")) {
        if (crop.Present())
            SetEngineCrop(output, EngineCropOf(crop));
        output.FrameSize = SizeText(frame.Width, frame.Height);
        output.AspectRatio = RatioText(frame.Width, frame.Height);
    } else if (zoom == QLatin1String("lbox")) {
        // Fitted by what is left after the crop, so a cropped picture keeps its proportions too.
        const TPads pads = LetterboxPads(croppedWidth, croppedHeight, frame);
        // With a 1920x1080 source and a 720x576 frame the fitted picture is 720x404, and the pad
        // text is pad=720:576:0:86.
        const int fittedWidth = frame.Width - pads.Left - pads.Right;
        const int fittedHeight = frame.Height - pads.Top - pads.Bottom;
        const QString pad =
            QStringLiteral("pad=%1:%2:%3:%4").arg(frame.Width).arg(frame.Height).arg(pads.Left).arg(pads.Top);
        output.AspectRatio = RatioText(fittedWidth, fittedHeight);
        // Without a crop the frame size is the fitted size and the pad filter adds the bands; with
        // one, the filter crops, scales and pads by itself and FrameSize is not touched.
        if (!crop.Present()) {
            output.FrameSize = SizeText(fittedWidth, fittedHeight);
            filter = pad;
        } else {
            // The crop filter of the installed library takes width:height:x:y.
            filter = QStringLiteral("crop=%1:%2:%3:%4,scale=%5:%6,")
                         .arg(croppedWidth)
                         .arg(croppedHeight)
                         .arg(crop.Left)
                         .arg(crop.Top)
                         .arg(fittedWidth)
                         .arg(fittedHeight) +
                     pad;
        }
    } else if (zoom == QLatin1String("pan")) {
        // The crop trims the source toward the frame's proportions, and the result fills the whole
        // frame.
        SetEngineCrop(output, PanScanCrop(sourceWidth, sourceHeight, frame, crop));
        output.FrameSize = SizeText(frame.Width, frame.Height);
        output.AspectRatio = RatioText(frame.Width, frame.Height);
    } else if (zoom == QLatin1String("center")) {
        if (crop.Present())
            SetEngineCrop(output, EngineCropOf(crop));
        // The cropped picture is fitted, FrameSize is its size, and the pad filter centres it in
        // the frame on black; the aspect ratio is the frame's.
        const TCenterPlacement place = CenterPlacement(croppedWidth, croppedHeight, frame);
        output.FrameSize = SizeText(place.Width, place.Height);
        output.AspectRatio = RatioText(frame.Width, frame.Height);
        filter = QString::asprintf("pad=%d:%d:%d:%d:black", frame.Width, frame.Height, place.X, place.Y);
    }
    // "full" and "pan" leave the filter empty.
    output.VideoFilters = filter;
}
