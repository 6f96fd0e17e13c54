#include "probe/AVProbe.h"

#include "media/CodecLock.h"
#include "media/CoverPicture.h"
#include "media/FFLogger.h"
#include "media/FFmpegException.h"
#include "media/FFmpegLoader.h"
#include "media/FileHelpers.h"
#include "media/MediaHelpers.h"
#include "media/StreamParameters.h"
#include "media/UnicodeProtocol.h"
#include "probe/ContainerTags.h"
#include "probe/ProbeInfoText.h"
#include "probe/StreamCodecContext.h"

extern "C" {
#include <libavutil/mathematics.h>
}

#include <QFileInfo>
#include <QStringList>
#include <limits>
#include <vector>

namespace {

const QString FileNotLoaded = QStringLiteral("file not loaded.");

// The libraries report 64-bit rates; the records hold 32-bit ones.
qint32 ClampToInt32(int64_t value)
{
    // Saturates instead of wrapping: 3,000,000,000 gives 2,147,483,647, and values in range pass
    // unchanged.
    if (value > std::numeric_limits<qint32>::max())
        return std::numeric_limits<qint32>::max();
    if (value < std::numeric_limits<qint32>::min())
        return std::numeric_limits<qint32>::min();
    return static_cast<qint32>(value);
}

qint64 KnownOrMinusOne(int64_t value)
{
    // AV_NOPTS_VALUE is the libraries' marker for an unknown time, so a file without a known
    // duration reports -1.
    return value == AV_NOPTS_VALUE ? -1 : value;
}

} // namespace

TCustomAVProbe::TCustomAVProbe(QObject* owner) : TFFBaseComponent(ProbeLibraries, owner) {}

TCustomAVProbe::~TCustomAVProbe()
{
    // An owned context is closed here; an attached one is only forgotten.
    Close();
}

void TCustomAVProbe::CheckLibraries() const
{
    const TFFmpegLoader& loader = FFLoader();
    if (!loader.IsLoaded(libAVCodec))
        throw FFmpegException("LibAVCodec not loaded.");
    if (!loader.IsLoaded(libAVFormat))
        throw FFmpegException("LibAVFormat not loaded.");
    if (!loader.IsLoaded(libAVUtil))
        throw FFmpegException("LibAVUtil not loaded.");
    if (!loader.IsLoaded(libSwScale))
        throw FFmpegException("LibSwScale not loaded.");
}

bool TCustomAVProbe::Open(const QString& fileName, const QString& forcedFormat)
{
    // Checked before Close, so a missing library throws while the previous file is still open.
    CheckLibraries();
    Close();

    const AVInputFormat* format = nullptr;
    // An empty name lets the library detect the format. An unknown name fails before anything is
    // opened, and it is only stored, not logged.
    if (!forcedFormat.isEmpty()) {
        format = av_find_input_format(forcedFormat.toUtf8().constData());
        if (!format) {
            SetLastErrMsg(QStringLiteral("Unknown input format: %1").arg(forcedFormat));
            return false;
        }
    }

    // Set before opening. On failure Close finds no context and clears the flag again.
    FOwnsContext = true;
    AVFormatContext* context = nullptr;
    const int opened = OpenInputFile(&context, FileNameToURL(fileName), format, nullptr);
    if (opened < 0) {
        // Open failures are stored and logged at error level, with ErrorText's message for the
        // code.
        ReportError(llError, ErrorText(fileName, opened));
        Close();
        return false;
    }
    // The owning pointer takes the context before the search, so a failing search's Close frees
    // it.
    FOwnedContext.reset(context);
    FFormatContext = context;

    int found;
    {
        // The search opens decoders to read the codec parameters.
        TCodecLockGuard codecLock;
        found = avformat_find_stream_info(context, nullptr);
    }
    // A failed search closes the file again, so the probe is either fully open or empty.
    if (found < 0) {
        SetLastErrMsg(QStringLiteral("%1: could not find codec parameters").arg(fileName));
        Close();
        return false;
    }
    // What the search could not tell (nothing decoded yet) the first decoded frames tell.
    CompleteStreamParameters(context, nullptr);

    // FForcedFormat is set only on success; the Close at the start has already cleared it on every
    // failure path.
    CollectInfo();
    FForcedFormat = forcedFormat;
    return true;
}

void TCustomAVProbe::Attach(AVFormatContext* context)
{
    CheckLibraries();
    Close();
    // Not owned: Close will forget this context but never free it.
    FOwnsContext = false;
    FFormatContext = context;
    CollectInfo();
}

void TCustomAVProbe::Close()
{
    FForcedFormat.clear();
    // FOwnedContext holds a context only after a successful Open, so it is reset only when the
    // probe owns the current one.
    if (FFormatContext) {
        if (FOwnsContext)
            FOwnedContext.reset();
        FFormatContext = nullptr;
    }
    FOwnsContext = false;
    // With no context left, the cached values all go back to -1.
    CollectInfo();
}

qint64 TCustomAVProbe::ContextFileSize() const
{
    // A context without byte I/O, or one that cannot tell its size, reports 0.
    qint64 reported = 0;
    if (FFormatContext->pb) {
        // avio_size is negative when the size is unknown or fails, and such a size is taken as 0.
        const int64_t size = avio_size(FFormatContext->pb);
        reported = size > 0 ? size : 0;
    }
    if (reported > 0)
        return reported;
    // Falls back to the size on disk, but only when the name is a regular file; otherwise the size
    // is 0.
    const QString name = FileName();
    if (!name.isEmpty() && QFileInfo(name).isFile())
        return FileSizeOf(name);
    return reported;
}

void TCustomAVProbe::CollectInfo()
{
    // -1 everywhere means no file. With a context, the counts start at 0 and each index stays -1
    // until a stream of its kind is found.
    FFileSize = -1;
    FStreamCount = FProgramCount = -1;
    FAudioStreamCount = FVideoStreamCount = FSubtitleStreamCount = -1;
    FAudioStreamIndex = FVideoStreamIndex = FSubtitleStreamIndex = -1;
    FCoverStreamIndex = -1;
    if (!FFormatContext)
        return;

    // With a context the size is never -1: an unknown size gives 0.
    FFileSize = ContextFileSize();
    FStreamCount = static_cast<int>(FFormatContext->nb_streams);
    FProgramCount = static_cast<int>(FFormatContext->nb_programs);
    FAudioStreamCount = FVideoStreamCount = FSubtitleStreamCount = 0;
    FCoverStreamIndex = ::CoverStreamIndex(FFormatContext);
    for (int i = 0; i < FStreamCount; ++i) {
        // A cover counts as no stream: streams [cover, audio] give video count 0 and index -1,
        // audio count 1 and index 1.
        if (IsAttachedPicture(FFormatContext->streams[i]))
            continue;
        switch (FFormatContext->streams[i]->codecpar->codec_type) {
        case AVMEDIA_TYPE_VIDEO:
            ++FVideoStreamCount;
            // Only the first stream of a kind sets the index: audio at 1 and 3 gives count 2,
            // index 1.
            if (FVideoStreamIndex == -1)
                FVideoStreamIndex = i;
            break;
        case AVMEDIA_TYPE_AUDIO:
            ++FAudioStreamCount;
            if (FAudioStreamIndex == -1)
                FAudioStreamIndex = i;
            break;
        case AVMEDIA_TYPE_SUBTITLE:
            ++FSubtitleStreamCount;
            if (FSubtitleStreamIndex == -1)
                FSubtitleStreamIndex = i;
            break;
        // Other kinds (data, attachments) count in FStreamCount only.
        default:
            break;
        }
    }
}

void TCustomAVProbe::ReportError(TLogLevel level, const QString& text)
{
    SetLastErrMsg(text);
    DefaultLogger()->Log(this, level, text);
}

void TCustomAVProbe::GetFileStreamInfo(TFileStreamInfo& info)
{
    // Cleared first, so a failed query leaves a default record, not the previous file's data.
    info = TFileStreamInfo();
    if (!FFormatContext) {
        ReportError(llWarning, FileNotLoaded);
        return;
    }
    const AVDictionary* tags = FFormatContext->metadata;
    // Container times are in AV_TIME_BASE units (microseconds).
    info.StartTime = KnownOrMinusOne(FFormatContext->start_time);
    info.Duration = KnownOrMinusOne(FFormatContext->duration);
    info.BitRate = ClampToInt32(FFormatContext->bit_rate);
    info.Timestamp = ContainerTimestamp(tags);
    info.Year = ContainerYear(tags);
    info.Track = ContainerTrack(tags);
    // A missing tag gives an empty string.
    info.Title = MetadataValue(tags, QStringLiteral("title"), QString());
    info.Author = MetadataValue(tags, QStringLiteral("author"), QString());
    info.Copyright = MetadataValue(tags, QStringLiteral("copyright"), QString());
    info.Comment = MetadataValue(tags, QStringLiteral("comment"), QString());
    info.Album = MetadataValue(tags, QStringLiteral("album"), QString());
    info.Genre = MetadataValue(tags, QStringLiteral("genre"), QString());
}

AVStream* TCustomAVProbe::QueriedStream(int& index, AVMediaType type)
{
    const bool video = type == AVMEDIA_TYPE_VIDEO;
    if (!FFormatContext) {
        ReportError(llWarning, FileNotLoaded);
        return nullptr;
    }
    // Any negative index picks the cached first stream of the kind: -5 with video at 2 queries
    // stream 2.
    if (index < 0) {
        index = video ? FVideoStreamIndex : FAudioStreamIndex;
        if (index == -1) {
            ReportError(llError,
                        video ? QStringLiteral("no video stream.") : QStringLiteral("no audio stream."));
            return nullptr;
        }
    } else if (index >= FStreamCount) {
        ReportError(llError, QStringLiteral("stream index #%1 is invalid.").arg(index));
        return nullptr;
    }
    AVStream* stream = FFormatContext->streams[index];
    // An explicit index must still name the kind asked for and no attached picture. The cached
    // defaults already meet this.
    if (stream->codecpar->codec_type != type || IsAttachedPicture(stream)) {
        ReportError(llError, video ? QStringLiteral("stream #%1 is not video stream.").arg(index)
                                   : QStringLiteral("stream #%1 is not audio stream.").arg(index));
        return nullptr;
    }
    return stream;
}

void TCustomAVProbe::FillTimes(AVStream* stream, qint64& startTime, qint64& startTimeUS, qint64& duration,
                               qint64& durationUS) const
{
    // A damaged header can leave a zero denominator; rescaling must never divide by it.
    if (stream->time_base.den == 0)
        stream->time_base.den = stream->time_base.num != 0 ? stream->time_base.num : 1;
    // For example 1/0 becomes 1/1 and 0/0 becomes 0/1, written into the stream itself. Below, raw
    // values are always copied; the microsecond ones only when known, so for instance 90000 at
    // 1/90000 gives 1,000,000.
    startTime = stream->start_time;
    if (stream->start_time != AV_NOPTS_VALUE)
        startTimeUS = av_rescale_q(stream->start_time, stream->time_base, AV_TIME_BASE_Q);
    duration = stream->duration;
    if (stream->duration != AV_NOPTS_VALUE)
        durationUS = av_rescale_q(stream->duration, stream->time_base, AV_TIME_BASE_Q);
}

void TCustomAVProbe::GetVideoStreamInfo(int index, TVideoStreamInfo& info)
{
    // Reset first, so every early return leaves an empty record.
    info = TVideoStreamInfo();
    AVStream* stream = QueriedStream(index, AVMEDIA_TYPE_VIDEO);
    if (!stream)
        return;
    const AVCodecParameters* par = stream->codecpar;
    info.Language = MetadataValue(stream->metadata, QStringLiteral("language"), QString());
    // CodecName stays empty when no codec context can be made for the stream.
    if (const CodecContextPtr codec = StreamCodecContext(stream))
        info.CodecName = CodecText(codec.get(), false);
    FillTimes(stream, info.StreamStartTime, info.StartTimeUS, info.StreamDuration, info.DurationUS);
    info.BitRate = ClampToInt32(par->bit_rate);
    info.Height = par->height;
    info.Width = par->width;
    info.PixelFormat = par->format;
    // An unknown aspect (0/1) gives 0; a zero denominator or height gives no ratio at all.
    if (par->sample_aspect_ratio.den != 0 && info.Height != 0)
        info.DisplayAspectRatio =
            static_cast<float>(av_q2d(par->sample_aspect_ratio) * info.Width / info.Height);
    // The stream's frame rate is passed on as a fraction, as the stream gives it.
    info.FrameRateNum = stream->r_frame_rate.num;
    info.FrameRateDen = stream->r_frame_rate.den;
    // A count of 0 or less is unknown, so FrameCount keeps its default.
    if (stream->nb_frames > 0)
        info.FrameCount = stream->nb_frames;
}

void TCustomAVProbe::GetAudioStreamInfo(int index, TAudioStreamInfo& info)
{
    info = TAudioStreamInfo();
    AVStream* stream = QueriedStream(index, AVMEDIA_TYPE_AUDIO);
    if (!stream)
        return;
    const AVCodecParameters* par = stream->codecpar;
    info.Language = MetadataValue(stream->metadata, QStringLiteral("language"), QString());
    if (const CodecContextPtr codec = StreamCodecContext(stream))
        info.CodecName = CodecText(codec.get(), false);
    FillTimes(stream, info.StreamStartTime, info.StartTimeUS, info.StreamDuration, info.DurationUS);
    info.BitRate = ClampToInt32(par->bit_rate);
    // The channel count is taken from the channel layout.
    info.Channels = par->ch_layout.nb_channels;
    info.SampleRate = par->sample_rate;
    info.SampleFormat = par->format;
}

bool TCustomAVProbe::IsVideoStream(int index)
{
    // Unlike the Get* queries, a negative index here is an error, not the first stream.
    if (!FFormatContext) {
        ReportError(llWarning, FileNotLoaded);
        return false;
    }
    if (index < 0 || index >= FStreamCount) {
        ReportError(llError, QStringLiteral("stream index #%1 is invalid.").arg(index));
        return false;
    }
    const AVStream* stream = FFormatContext->streams[index];
    return stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !IsAttachedPicture(stream);
}

bool TCustomAVProbe::IsAudioStream(int index)
{
    if (!FFormatContext) {
        ReportError(llWarning, FileNotLoaded);
        return false;
    }
    if (index < 0 || index >= FStreamCount) {
        ReportError(llError, QStringLiteral("stream index #%1 is invalid.").arg(index));
        return false;
    }
    return FFormatContext->streams[index]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO;
}

QString TCustomAVProbe::FileName() const
{
    if (!FFormatContext || !FFormatContext->url)
        return {};
    // Turns back the URL form that Open makes with FileNameToURL.
    return URLToFileName(FFormatContext->url);
}

QString TCustomAVProbe::FormatName() const
{
    if (!FFormatContext || !FFormatContext->iformat)
        return {};
    // For some formats the short name lists several names, separated by commas.
    return QString::fromUtf8(FFormatContext->iformat->name);
}

QString TCustomAVProbe::InfoText()
{
    if (!FFormatContext) {
        ReportError(llWarning, FileNotLoaded);
        return {};
    }
    TFileStreamInfo file;
    // This cannot report "file not loaded." here, because the context was checked above.
    GetFileStreamInfo(file);
    const AVInputFormat* format = FFormatContext->iformat;

    QStringList lines;
    lines << QStringLiteral("File Name: %1").arg(FileName());
    lines << QStringLiteral("Format Name: %1").arg(FormatName());
    lines << QStringLiteral("Format Long Name: %1")
                 .arg(format && format->long_name ? QString::fromUtf8(format->long_name) : QString());
    lines << QStringLiteral("File Size: %1").arg(SizeToStr(FFileSize));
    // An unknown duration prints N/A, and an unknown start is left out.
    lines << (file.Duration < 0 ? QStringLiteral("Duration: N/A")
                                : QStringLiteral("Duration: %1").arg(TimeToStr(file.Duration)));
    if (file.StartTime >= 0)
        lines << QStringLiteral("StartTime: %1").arg(FractionalSecondsText(file.StartTime));
    // A rate below 1 prints N/A; otherwise kb/s by integer division, so 128,999 gives 128.
    lines << (file.BitRate < 1 ? QStringLiteral("Bit Rate: N/A")
                               : QStringLiteral("Bit Rate: %1 kb/s").arg(file.BitRate / 1000));
    // A time stamp of 0 or less is left out; others are shown in local time.
    if (file.Timestamp > 0)
        lines << QStringLiteral("Time Stamp: %1")
                     .arg(
                         UnixToLocalDateTime(file.Timestamp).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    AppendMetadataBlock(lines, FFormatContext->metadata, QString());

    // Marks streams listed under a program so the last loop lists the rest once. A stream in two
    // programs is listed under each.
    std::vector<bool> shown(FFormatContext->nb_streams, false);
    const auto appendStream = [&](unsigned index) {
        lines << StreamLine(FFormatContext, static_cast<int>(index));
        AppendMetadataBlock(lines, FFormatContext->streams[index]->metadata, QStringLiteral("  "));
        shown[index] = true;
    };
    for (unsigned p = 0; p < FFormatContext->nb_programs; ++p) {
        const AVProgram* program = FFormatContext->programs[p];
        // The transport-stream reader of this library generation names the
        // program's tags "service_provider" and "service_name".
        const QString provider = MetadataValue(
            program->metadata, QStringLiteral("provider_name"),
            MetadataValue(program->metadata, QStringLiteral("service_provider"), QStringLiteral("N/A")));
        const QString name =
            MetadataValue(program->metadata, QStringLiteral("name"),
                          MetadataValue(program->metadata, QStringLiteral("service_name"), QStringLiteral("N/A")));
        // With neither tag present this reads, for example, "Program 1 N/A@N/A".
        lines << QStringLiteral("Program %1 %2@%3").arg(program->id).arg(provider, name);
        AppendMetadataBlock(lines, program->metadata, QStringLiteral("  "));
        for (unsigned j = 0; j < program->nb_stream_indexes; ++j)
            if (program->stream_index[j] < FFormatContext->nb_streams)
                appendStream(program->stream_index[j]);
    }
    for (unsigned i = 0; i < FFormatContext->nb_streams; ++i)
        if (!shown[i])
            appendStream(i);

    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}
