// Picture options of the next video streams: size, rate, aspect, filters,
// crop bands, pixel format and quantiser matrices.

#include "engine/options/OptionValues.h"
#include "engine/component/TCustomFFmpeg.h"
#include "media/FFLogger.h"
#include "media/FFmpegException.h"
#include "platform/NumberText.h"

extern "C" {
#include <libavutil/parseutils.h>
#include <libavutil/pixdesc.h>
}

namespace {

const char* const VerticalCropMessage =
    "Vertical crop dimensions are outside the range of the original image.\n"
    "Remember to crop first and scale second.";
const char* const HorizontalCropMessage =
    "Horizontal crop dimensions are outside the range of the original image.\n"
    "Remember to crop first and scale second.";

// One crop band. The frame size shrinks with it, since it holds the size of
// the last opened input until "s" gives the output size.
void SetCropBand(const void* sender, int value, int& band, int& frameSide, const char* outOfRange,
                 const char* side)
{
    // Zero or negative bands are ignored. A band must be smaller than the side's current length.
    // For example, with a height of 576, a top band of 16 leaves 560; a bottom band of 560 then
    // throws.
    if (value <= 0)
        return;
    if (value >= frameSide)
        throw FFmpegException(outOfRange);
    DefaultLogger()->Log(
        sender, llWarning,
        QStringLiteral("Crop%1 is deprecated in favor of the crop avfilter").arg(QLatin1String(side)));
    band = value;
    frameSide -= value;
}

} // namespace

// An empty value keeps the current size. The library parser takes WxH or a size name it knows.
void TCustomFFmpeg::SetFrameSize(const QString& size)
{
    if (size.isEmpty())
        return;
    int width = 0;
    int height = 0;
    if (av_parse_video_size(&width, &height, size.toUtf8().constData()) < 0)
        throw FFmpegException("Incorrect frame size");
    FOpts.FrameWidth = width;
    FOpts.FrameHeight = height;
}

// An empty value keeps the current rate; the parsed value is stored as an exact fraction.
void TCustomFFmpeg::SetFrameRate(const QString& rate)
{
    if (rate.isEmpty())
        return;
    AVRational parsed{0, 0};
    if (av_parse_video_rate(&parsed, rate.toUtf8().constData()) < 0)
        throw FFmpegException("Incorrect frame rate");
    FOpts.FrameRate = parsed;
}

// "W:H" divides the two integers, so "16:9" gives about 1.778. Any other text is read as a float.
// A zero height, unreadable text or a zero result throws, so "4:0" and "0" are rejected.
void TCustomFFmpeg::SetAspectRatio(const QString& ratio)
{
    if (ratio.isEmpty())
        return;
    double value = 0;
    const qsizetype colon = ratio.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        const int width = StrToIntDef(ratio.left(colon), 0);
        const int height = StrToIntDef(ratio.mid(colon + 1), 0);
        value = height > 0 ? static_cast<double>(width) / height : 0;
    } else if (!TryStrToFloat(ratio, value)) {
        value = 0;
    }
    if (value == 0)
        throw FFmpegException("Incorrect aspect ratio specification.");
    FOpts.FrameAspectRatio = static_cast<float>(value);
}

// An empty chain keeps the current filters.
void TCustomFFmpeg::SetVideoFilters(const QString& filters)
{
    if (!filters.isEmpty())
        FOpts.VideoFilters = filters;
}

void TCustomFFmpeg::SetCropTop(int band)
{
    SetCropBand(this, band, FOpts.TopBand, FOpts.FrameHeight, VerticalCropMessage, "Top");
}

void TCustomFFmpeg::SetCropBottom(int band)
{
    SetCropBand(this, band, FOpts.BottomBand, FOpts.FrameHeight, VerticalCropMessage, "Bottom");
}

void TCustomFFmpeg::SetCropLeft(int band)
{
    SetCropBand(this, band, FOpts.LeftBand, FOpts.FrameWidth, HorizontalCropMessage, "Left");
}

void TCustomFFmpeg::SetCropRight(int band)
{
    SetCropBand(this, band, FOpts.RightBand, FOpts.FrameWidth, HorizontalCropMessage, "Right");
}

// "list" only logs the table and leaves the pixel format unchanged.
void TCustomFFmpeg::SetPixelFormat(const QString& value)
{
    if (value == QLatin1String("list")) {
        // The header line (index -1), then the formats of the older
        // generation's table, 0 to 66.
        char line[128];
        for (int index = -1; index <= 66; ++index) {
            av_get_pix_fmt_string(line, sizeof line, static_cast<AVPixelFormat>(index));
            DefaultLogger()->Log(this, llInfo, QString::fromUtf8(line).trimmed());
        }
        return;
    }
    const AVPixelFormat format = av_get_pix_fmt(value.toUtf8().constData());
    if (format == AV_PIX_FMT_NONE)
        throw FFmpegException(QStringLiteral("Unknown pixel format requested: %1").arg(value));
    FOpts.FramePixFmt = format;
}

// The matrix is replaced by a zeroed one before parsing, so it stays set even when a syntax error
// throws. It needs 64 comma-separated values, and text after the 64th is not checked. For example,
// "8,16" reads 16 at index 1, finds no comma and reports coeff 1.
void TCustomFFmpeg::SetQuantMatrix(std::optional<TQuantMatrix>& matrix, const QString& value)
{
    matrix = TQuantMatrix{};
    TNumberScanner scanner(value);
    for (int index = 0;; ++index) {
        (*matrix)[index] = static_cast<quint16>(scanner.ReadDecimal());
        if (index == 63)
            break;
        if (!scanner.SkipPast(','))
            throw FFmpegException(
                QStringLiteral("Syntax error in matrix \"%1\" at coeff %2").arg(value).arg(index));
    }
}
