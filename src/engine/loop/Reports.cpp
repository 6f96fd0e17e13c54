// The task's periodic and final progress reports: the report line for the
// log, the figures for the progress event, and the closing summary; and the
// lines of the video statistics file.

#include "engine/loop/LoopStages.h"

#include <algorithm>

namespace {

// Returns the bytes written to the first output so far. It gives 0 when there is no output, when
// the container writes no file (AVFMT_NOFILE), or when there is no I/O context. If avio_size gives
// no positive size, as a non-seekable output may, the current write position from avio_tell is
// used instead.
int64_t FirstOutputSize(const TLoopContext& loop)
{
    if (loop.Files.OutputCount() == 0)
        return 0;
    const AVFormatContext* output = loop.Files.Output(0);
    if ((output->oformat->flags & AVFMT_NOFILE) || !output->pb)
        return 0;
    const int64_t size = avio_size(output->pb);
    return size > 0 ? size : avio_tell(output->pb);
}

TReportStream ReportStreamOf(TLoopContext& loop, const TOutputStream& ost)
{
    TReportStream stream;
    const TMuxedStream& muxed = *loop.WorkOf(ost).Muxed;
    stream.IsVideo = OutputStreamType(ost) == AVMEDIA_TYPE_VIDEO;
    stream.Active = ost.Active;
    stream.Copied = !ost.EncodingNeeded;
    stream.FrameNumber = ost.FrameNumber;
    // Quality is kept as a lambda, so dividing by FF_QP2LAMBDA (118) gives the quantiser, e.g.
    // 2950 / 118 = 25.
    stream.Quantiser = muxed.LastCoded.Quality / double(FF_QP2LAMBDA);
    stream.EndTimeSeconds = muxed.EndTimeSeconds();
    // PSNR figures are taken only from an encoder opened with AV_CODEC_FLAG_PSNR. A copied stream
    // has no encoder and so never has them.
    const AVCodecContext* encoder = ost.EncodingNeeded ? ost.Encoder() : nullptr;
    if (encoder && (encoder->flags & AV_CODEC_FLAG_PSNR)) {
        stream.HasPsnr = true;
        stream.LastErrors = muxed.LastCoded.Errors;
        for (int i = 0; i < 3; ++i)
            stream.TotalErrors[i] = encoder->error[i];
        stream.Width = encoder->width;
        stream.Height = encoder->height;
    }
    return stream;
}

} // namespace

void PrintReport(TLoopContext& loop, bool isLast, int fileIndex)
{
    TCustomFFmpeg& task = loop.Task;
    TReportRequest request;
    request.IsLast = isLast;
    // The loop clock counts microseconds, so dividing the difference by a million gives the
    // seconds since RunLoop set TimerStart.
    request.ElapsedSeconds = double(LoopClockNow() - loop.TimerStart) / 1000000.0;
    request.TotalSize = FirstOutputSize(loop);
    request.QpHist = loop.Opts.QpHist;
    request.HasProgressCallback = bool(task.ProgressCallback);
    request.Verbose = loop.Opts.Verbose;
    request.DupCount = task.Counters.DupCount;
    request.DropCount = task.Counters.DropCount;
    request.DupDropChanged = task.Counters.DupDropChanged;
    const auto isSubtitle = [](const auto& ost) { return OutputStreamType(*ost) == AVMEDIA_TYPE_SUBTITLE; };
    // This is also true when there are no output streams, since all_of is true on an empty range.
    const bool onlySubtitles =
        std::all_of(loop.Files.OutputStreams.begin(), loop.Files.OutputStreams.end(), isSubtitle);
    for (auto& ost : loop.Files.OutputStreams) {
        TReportStream stream = ReportStreamOf(loop, *ost);
        // Subtitles are sparse: after their last cue their time stands still
        // while the conversion goes on, so they give the time only when alone.
        if (!onlySubtitles && isSubtitle(ost))
            stream.EndTimeSeconds = 0;
        request.Streams.push_back(stream);
    }

    const TReportResult report = BuildReport(request, loop.QpHistogram);
    // Nothing is applied when BuildReport made no report, and a final call then writes no closing
    // summary either.
    if (!report.Made)
        return;
    // The dup/drop change is cleared only when BuildReport asks for it, so a change stays pending
    // until a report has shown it.
    if (report.ClearDupDropChanged)
        task.Counters.DupDropChanged = false;
    if (report.LogLine)
        loop.Log(llVerbose, report.Line);
    if (report.CallProgress)
        task.ProgressCallback(&task, fileIndex, task.TotalDuration, report.CurrentDuration, request.TotalSize,
                              float(report.BitRate), float(report.Quality), report.Fps, report.FrameNumber);
    // The summary follows the final report only and uses the task's size counters and the first
    // output's total size.
    if (isLast && loop.Opts.Verbose >= 0)
        loop.Log(llVerbose, SummaryLine(task.Counters.VideoSize, task.Counters.AudioSize,
                                        task.Counters.ExtraSize, request.TotalSize));
}

// Builds one entry of the video statistics file for the packet just coded. It reads ost's encoder
// directly, so the stream must have one, and VideoSize is the running total at the time of the
// call.
void WriteVideoStats(TLoopContext& loop, TOutputStream& ost, int packetSize)
{
    const AVCodecContext* encoder = ost.Encoder();
    const TMuxedStream& muxed = *loop.WorkOf(ost).Muxed;
    TVideoStatsEntry entry;
    entry.FrameNumber = ost.FrameNumber;
    entry.Quantiser = muxed.LastCoded.Quality / double(FF_QP2LAMBDA);
    entry.HasPsnr = encoder->flags & AV_CODEC_FLAG_PSNR;
    entry.LumaError = muxed.LastCoded.Errors[0];
    entry.Width = encoder->width;
    entry.Height = encoder->height;
    entry.PacketSize = packetSize;
    entry.VideoSize = loop.Task.Counters.VideoSize;
    entry.SyncOpts = ost.SyncOpts;
    entry.TimeBaseSeconds = av_q2d(encoder->time_base);
    entry.PictureType = av_get_picture_type_char(muxed.LastCoded.PictureType);
    loop.VideoStats.Append(loop.Opts.VstatsFileName, entry);
}
