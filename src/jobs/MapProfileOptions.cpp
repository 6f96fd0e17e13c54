/*
 * Builds the input and output option records of one engine task from a row's job record, a profile
 * and a probe of the source. MapTaskOptions resets both records and sets the file names, trim
 * start, library tags, frame hook and trim length around the context overload of
 * MapProfileOptions. That overload opens the catalogue and settings of GlobalObject, reads the
 * source's video facts and passes everything to the INI overload. The INI overload applies the
 * target keyword, then takes the audio-only path when the profile has no video encoder, or else
 * the video path with its bit rate, frame rate, container keyword, zoom and audio values.
 */
#include "jobs/MapProfileOptions.h"

#include "app/GlobalObject.h"
#include "app/IniFile.h"
#include "app/ProfileCatalogue.h"
#include "engine/options/OptionRecords.h"
#include "jobs/MapProfileOptionsAudio.h"
#include "jobs/MapProfileOptionsCodecs.h"
#include "jobs/MapProfileOptionsGeometry.h"
#include "jobs/MapProfileOptionsMetadata.h"
#include "jobs/MapProfileOptionsTargets.h"
#include "jobs/MapProfileOptionsValues.h"
#include "jobs/TlvFilesRecord.h"
#include "platform/NumberText.h"
#include "probe/AVProbe.h"

#include <stdexcept>

namespace {

void ApplyVideoBitRate(const QString& text, const TSourceVideo& source, TOutputOptions& output)
{
    int kilobits = 0;
    // Positive integer text other than AsSource sets the chosen rate, and a zero or negative
    // integer leaves the record alone; any other text, non-numbers included, copies the source's
    // rate, which may be 0 or -1 when unknown.
    if (text != AsSource && TryStrToInt(text, kilobits)) {
        if (kilobits > 0)
            output.VideoBitrate = KilobitsToBits(kilobits);
    } else {
        output.VideoBitrate = source.BitRate;
    }
}

void ApplyFrameRate(const QString& text, TOutputOptions& output)
{
    // The rate stays text, so "29.97" reaches the engine as written; AsSource, non-number or
    // non-positive text leaves the record's rate.
    if (text != AsSource && IsNumberText(text) && NumberTextValue(text) > 0)
        output.FrameRate = text;
}

TRowCrop RowCropOf(const TlvFilesRecord& row)
{
    return {row.CropTop, row.CropLeft, row.CropBottom, row.CropRight};
}

const TGlobalObject& Context()
{
    // Without GlobalObject the caller gets std::logic_error instead of a null dereference.
    if (!GlobalObject)
        throw std::logic_error("MapProfileOptions: the application context does not exist");
    return *GlobalObject;
}

} // namespace

TSourceVideo ReadSourceVideo(TAVProbe& probe)
{
    TSourceVideo source;
    source.VideoStreamCount = probe.VideoStreamCount();
    // With no video stream the size and bit rate stay -1; callers decide on VideoStreamCount
    // alone.
    if (source.VideoStreamCount < 1)
        return source;
    TVideoStreamInfo info;
    probe.GetVideoStreamInfo(probe.VideoStreamIndex(), info);
    // A video stream the container declares but never sends a picture in (a
    // radio recording's program) has no size even after decoding on: another
    // video stream with one stands in for it, and without one there is no
    // video to convert, as when there is no video stream at all.
    for (int i = 0; (info.Width <= 0 || info.Height <= 0) && i < probe.StreamCount(); ++i)
        if (i != probe.VideoStreamIndex() && probe.IsVideoStream(i))
            probe.GetVideoStreamInfo(i, info);
    // Setting the count to 0 makes the mapping disable video, just as for a file with no video
    // stream.
    if (info.Width <= 0 || info.Height <= 0) {
        source.VideoStreamCount = 0;
        return source;
    }
    source.Width = info.Width;
    source.Height = info.Height;
    // The bit rate comes from the stream that gave the size, which may be a video stream other
    // than the probe's chosen one.
    source.BitRate = info.BitRate;
    return source;
}

void MapProfileOptions(const IniFile& catalogue, const IniFile& settings, const TlvFilesRecord& ARow,
                       int AFormatCode, TOutputOptions& AOutputOptions, const TSourceVideo& ASource,
                       TInputOptions& AInputOptions)
{
    const QString section = FormatSectionName(AFormatCode);
    const QString format = catalogue.ReadString(section, "Format", "null");
    const QString sizeText = settings.ReadString(section, "paraVideoSize", "null");
    // Applied before the encoder check, so audio-only profiles get the target keyword too.
    ApplyTargetKeyword(format, sizeText, AOutputOptions);

    const QString videoEncoder = settings.ReadString(section, "paraVideoEncoder", QString());
    // A missing or blank encoder setting marks an audio-only profile; returning here skips the
    // video values, the zoom and the video path's audio.
    if (videoEncoder.trimmed().isEmpty()) {
        ApplyAudioOnlyValues(settings, section, AOutputOptions, AInputOptions);
        return;
    }

    ApplyVideoEncoder(videoEncoder, format, AOutputOptions);
    // A source without usable video keeps the encoder but has video disabled, and skips bit rate,
    // frame rate, container keyword and zoom.
    if (ASource.VideoStreamCount < 1) {
        AOutputOptions.DisableVideo = true;
    } else {
        ApplyVideoBitRate(settings.ReadString(section, "paraVideoBitRate", "512"), ASource, AOutputOptions);
        ApplyFrameRate(settings.ReadString(section, "paraFrameRate", "29.97"), AOutputOptions);
        ApplyContainerKeyword(format, AOutputOptions);
        const TFrameSize frame =
            OutputFrameSize(sizeText, AOutputOptions.VideoCodec, ASource.Width, ASource.Height);
        ApplyZoom(ARow.Zoom, ASource.Width, ASource.Height, frame, RowCropOf(ARow), AOutputOptions);
    }
    ApplyVideoPathAudioValues(settings, section, AOutputOptions);
}

void MapProfileOptions(const TlvFilesRecord& ARow, int AFormatCode, TOutputOptions& AOutputOptions,
                       TAVProbe& AProbe, TInputOptions& AInputOptions)
{
    const TGlobalObject& context = Context();
    // Both files are opened anew on every call, that is once per row mapped.
    const IniFile catalogue(context.FormatFile());
    const IniFile settings(context.SettingsFile());
    MapProfileOptions(catalogue, settings, ARow, AFormatCode, AOutputOptions, ReadSourceVideo(AProbe),
                      AInputOptions);
}

void MapTaskOptions(const TlvFilesRecord& ARow, int AFormatCode, const QString& ADestination,
                    TAVProbe& AProbe, TInputOptions& AInputOptions, TOutputOptions& AOutputOptions)
{
    AInputOptions = TInputOptions();
    AInputOptions.FileName = ARow.FileName;
    // A negative start time leaves the input's default; zero is written.
    if (ARow.StartTime >= 0)
        AInputOptions.StartTime = ARow.StartTime;
    AOutputOptions = TOutputOptions();
    AOutputOptions.FileName = ADestination;

    MapProfileOptions(ARow, AFormatCode, AOutputOptions, AProbe, AInputOptions);
    ApplyLibraryTags(AOutputOptions);

    AOutputOptions.CustomHook = true;
    // A zero or negative trim length leaves the output's recording time at its default.
    if (ARow.TrimDuration > 0)
        AOutputOptions.RecordingTime = ARow.TrimDuration;
}
