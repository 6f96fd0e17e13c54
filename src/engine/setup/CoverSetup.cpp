// Covers: the picture a source carries beside its sound reaches every output
// whose container holds a cover, as an attached picture of its own. It is
// never a stream of the loop: the picture is written once, right after the
// header, and the loop knows nothing of it.

#include "engine/setup/CoverImage.h"
#include "engine/setup/TranscodeSetupSteps.h"

#include "media/CoverPicture.h"
#include "media/FFLogger.h"
#include "media/FFmpegException.h"
#include "media/MediaHelpers.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

// The picture type the players look for.
const char* const FrontCover = "Cover (front)";

bool Id3TagsSwitchedOff(const TOptionState& o)
{
    return std::any_of(o.MuxerPrivateOptions.begin(), o.MuxerPrivateOptions.end(), [](const auto& option) {
        return option.Name == QLatin1String("id3v2_version") && option.Value.trimmed() == QLatin1String("0");
    });
}

// Containers whose writer turns an attached picture into the file's cover:
// MP3 into an ID3v2 picture, MP4 and the iPod's MP4 into the iTunes cover.
// (The QuickTime writer keeps no cover.)
bool HoldsCover(const AVFormatContext* output, const TOptionState& o)
{
    const char* name = output->oformat->name;
    if (std::strcmp(name, "mp3") == 0)
        return !Id3TagsSwitchedOff(o);
    return std::strcmp(name, "mp4") == 0 || std::strcmp(name, "ipod") == 0;
}

int OutputsWithHeaders(const TCustomFFmpeg& task)
{
    return task.Joined ? std::min(1, task.Files.OutputCount()) : task.Files.OutputCount();
}

// The first input's cover that decodes; a damaged one is left out with a warning.
std::optional<TCoverImage> FindCover(TCustomFFmpeg& task)
{
    for (int i = 0; i < task.Files.InputCount(); ++i) {
        const AVFormatContext* input = task.Files.Input(i);
        const int index = CoverStreamIndex(input);
        if (index < 0)
            continue;
        QString problem;
        std::optional<TCoverImage> cover = ReadCoverImage(input->streams[index], problem);
        if (cover)
            return cover;
        DefaultLogger()->Log(
            &task, llWarning,
            QStringLiteral("The cover of input file #%1 is left out: %2").arg(i).arg(problem));
    }
    return std::nullopt;
}

void AddCoverStream(TOutputFile& file, const TCoverImage& cover)
{
    AVFormatContext* output = file.Context.get();
    AVStream* stream = avformat_new_stream(output, nullptr);
    if (!stream || avcodec_parameters_copy(stream->codecpar, cover.Parameters.get()) < 0)
        throw FFmpegException("Could not alloc stream");
    // The writer picks the tag its container uses for the picture's format.
    stream->codecpar->codec_tag = 0;
    stream->disposition = AV_DISPOSITION_ATTACHED_PIC;
    stream->time_base = AVRational{1, 90000};
    av_dict_set(&stream->metadata, "comment", FrontCover, 0);
    if (!cover.Description.isEmpty())
        av_dict_set(&stream->metadata, "title", cover.Description.toUtf8().constData(), 0);
    PacketPtr packet(av_packet_clone(cover.Packet.get()));
    if (!packet)
        throw FFmpegException("av_packet_clone fail");
    packet->stream_index = stream->index;
    packet->pts = packet->dts = 0;
    packet->duration = 0;
    file.PendingCover = std::move(packet);
}

} // namespace

void AddCovers(TCustomFFmpeg& task)
{
    std::optional<TCoverImage> cover;
    bool looked = false;
    for (int k = 0; k < OutputsWithHeaders(task); ++k) {
        TOutputFile& file = *task.Files.OutputFiles[k];
        if (!HoldsCover(file.Context.get(), task.Opts()))
            continue;
        if (!looked) {
            cover = FindCover(task);
            looked = true;
        }
        if (!cover)
            return;
        AddCoverStream(file, *cover);
    }
}

// A writer that refuses the picture costs the output its cover, not its sound.
void WriteCovers(TCustomFFmpeg& task)
{
    for (int k = 0; k < OutputsWithHeaders(task); ++k) {
        TOutputFile& file = *task.Files.OutputFiles[k];
        if (!file.PendingCover)
            continue;
        const PacketPtr packet = std::move(file.PendingCover);
        const int result = av_interleaved_write_frame(file.Context.get(), packet.get());
        if (result < 0)
            DefaultLogger()->Log(
                &task, llWarning,
                ErrorText(QStringLiteral("The cover of output file #%1 is left out").arg(k), result));
    }
}
