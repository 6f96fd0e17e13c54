/*
 * Maps a profile's video encoder name onto the output record. Names in the plain list pass as they
 * are, mpeg2video also sets the DVD target type, and libx264 gets a preset picked from the
 * profile's Format keyword. Any other name leaves VideoCodec unset.
 */
#include "jobs/MapProfileOptionsCodecs.h"

#include "engine/options/OptionRecords.h"

namespace {

const int TargetDvd = 3;

} // namespace

const QStringList& PlainVideoEncoders()
{
    static const QStringList encoders = {"mpeg4",     "libxvid", "mpeg1video", "msmpeg4",  "msmpeg4v1",
                                         "msmpeg4v2", "huffyuv", "dvvideo",    "rawvideo", "h263p",
                                         "h263",      "rv10",    "rv20",       "ljpeg",    "mjpeg",
                                         "svq1",      "zlib",    "wmv1",       "wmv2"};
    return encoders;
}

QString H264PresetFor(const QString& format)
{
    // Case is ignored, so "PSP" picks libx264-psp; any keyword outside the three takes
    // libx264-mp4.
    const QString keyword = format.toLower();
    if (keyword == QLatin1String("psp"))
        return QStringLiteral("libx264-psp");
    if (keyword == QLatin1String("ipod"))
        return QStringLiteral("libx264-ipod");
    if (keyword == QLatin1String("ps3"))
        return QStringLiteral("libx264-ps3");
    return QStringLiteral("libx264-mp4");
}

void ApplyVideoEncoder(const QString& encoder, const QString& format, TOutputOptions& output)
{
    if (PlainVideoEncoders().contains(encoder)) {
        output.VideoCodec = encoder;
    } else if (encoder == QLatin1String("mpeg2video")) {
        output.VideoCodec = encoder;
        output.TargetType = TargetDvd;
    } else if (encoder == QLatin1String("libx264")) {
        output.VideoCodec = encoder;
        output.VideoPreset = H264PresetFor(format);
    }
}
