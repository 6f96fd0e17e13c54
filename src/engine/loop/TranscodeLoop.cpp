// The packet loop of a task: which input to read next, reading and
// re-timing packets, the recording-time and file-size limits, switching
// inputs in join mode, and the end of the loop with flushing, trailers, the
// final report and closing the codecs.

#include "engine/loop/LoopStages.h"
#include "engine/component/TCustomFFmpeg.h"
#include "media/CodecLock.h"
#include "media/FFmpegException.h"
#include "media/MediaHelpers.h"

extern "C" {
#include <libavutil/time.h>
}

#include <QFile>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// This value means RecordingTime is unset, and PastRecordingTime then never stops a stream.
constexpr int64_t NoRecordingLimit = std::numeric_limits<int64_t>::max();

// MaxFrames is indexed by media type. A type outside that table, including a negative unknown
// type, has no frame limit.
int FrameLimitOf(const TLoopContext& loop, const TOutputStream& ost)
{
    const int type = OutputStreamType(ost);
    if (type < 0 || type >= int(loop.Opts.MaxFrames.size()))
        return std::numeric_limits<int>::max();
    return loop.Opts.MaxFrames[type];
}

bool FrameLimitReached(const TLoopContext& loop, const TOutputStream& ost)
{
    return ost.FrameNumber >= FrameLimitOf(loop, ost);
}

// The input to read next, or -1 when none can be (all at their end, every
// stream past the recording time, a frame limit reached).
int ChooseInput(TLoopContext& loop)
{
    TFileTables& files = loop.Files;
    // In join mode, input JoinIndex owns output streams JoinIndex*SegmentStreams up to the next
    // segment; e.g. with 2 streams per segment, input 1 owns streams 2 and 3. A frame limit on any
    // of them ends reading; otherwise that input is always read next.
    if (loop.Task.Joined) {
        const int first = loop.JoinIndex * loop.SegmentStreams;
        for (int i = first; i < first + loop.SegmentStreams && i < int(files.OutputStreams.size()); ++i)
            if (FrameLimitReached(loop, loop.Ost(i)))
                return -1;
        return loop.JoinIndex;
    }

    // Otherwise the file of the stream that lags most is chosen: the smallest input pts with
    // InputSync, else the smallest output end time. Streams past the recording time, or whose file
    // returned EAGAIN, are skipped. Files at their end do not compete, yet their streams' frame
    // limits still end the loop.
    int chosen = -1;
    double smallestInputTime = 1e100, smallestOutputTime = 1e100;
    for (size_t i = 0; i < files.OutputStreams.size(); ++i) {
        const TOutputStream& ost = loop.Ost(int(i));
        const TInputStream& ist = loop.Ist(ost.SourceIndex);
        if (ist.IsPastRecordingTime || loop.NoPacket[ist.FileIndex])
            continue;
        const double outputTime = loop.OutputWork[i].Muxed->EndTimeSeconds();
        const double inputTime = double(ist.Pts);
        if (!files.InputFileRecords[ist.FileIndex].EofReached) {
            if (inputTime < smallestInputTime) {
                smallestInputTime = inputTime;
                if (loop.Opts.InputSync)
                    chosen = ist.FileIndex;
            }
            if (outputTime < smallestOutputTime) {
                smallestOutputTime = outputTime;
                if (!loop.Opts.InputSync)
                    chosen = ist.FileIndex;
            }
        }
        if (FrameLimitReached(loop, ost))
            return -1;
    }
    return chosen;
}

bool FileSizeLimitReached(const TLoopContext& loop)
{
    // LimitFileSize 0 means no limit. Only the write position of the first output is compared.
    if (loop.Opts.LimitFileSize == 0 || loop.Files.OutputCount() == 0)
        return false;
    AVIOContext* io = loop.Files.Output(0)->pb;
    return io && avio_tell(io) > loop.Opts.LimitFileSize;
}

// Input offsets and scales, and the correction of timestamp jumps of
// containers that allow them.
void CorrectTimestamps(TLoopContext& loop, AVPacket& packet, TInputStream& ist, int fileIndex)
{
    const AVRational streamTimeBase = ist.Stream->time_base;
    // The file offset is kept in microseconds (AV_TIME_BASE) and is converted to the stream's time
    // base before it is added.
    const int64_t offset = av_rescale_q(loop.Files.InputTsOffsets[fileIndex], AV_TIME_BASE_Q, streamTimeBase);
    if (packet.dts != AV_NOPTS_VALUE)
        packet.dts += offset;
    if (packet.pts != AV_NOPTS_VALUE)
        packet.pts += offset;

    // Scales are stored for at most MaxStreamsPerFile streams per file. A higher stream index, or
    // a scale of 0, leaves the timestamps unscaled.
    const double scale = packet.stream_index < MaxStreamsPerFile
                             ? loop.Files.InputTsScales[fileIndex][packet.stream_index]
                             : 0.0;
    if (scale != 0) {
        if (packet.dts != AV_NOPTS_VALUE)
            packet.dts = std::llrint(double(packet.dts) * scale);
        if (packet.pts != AV_NOPTS_VALUE)
            packet.pts = std::llrint(double(packet.pts) * scale);
    }

    // Jump correction needs a dts, a known expected next pts, and a container that declares
    // discontinuities (AVFMT_TS_DISCONT).
    const AVFormatContext* input = loop.Files.Input(fileIndex);
    if (packet.dts == AV_NOPTS_VALUE || ist.NextPts == AV_NOPTS_VALUE ||
        !(input->iformat->flags & AVFMT_TS_DISCONT))
        return;
    const int64_t packetDts = av_rescale_q(packet.dts, streamTimeBase, AV_TIME_BASE_Q);
    const int64_t delta = packetDts - ist.NextPts;
    // A jump is a gap of more than DtsDeltaThreshold seconds either way, or a dts that falls back
    // behind the last pts. E.g. threshold 10 s, NextPts 5 s, dts 20 s: the delta of 15 s exceeds
    // 10 s, so the offset drops by 15 s and this packet moves back to 5 s.
    const bool jumped = double(std::llabs(delta)) > double(loop.Opts.DtsDeltaThreshold) * AV_TIME_BASE ||
                        packetDts + 1 < ist.Pts;
    // With CopyTs the source timestamps are kept even across a jump.
    if (!jumped || loop.Opts.CopyTs)
        return;
    // Lowering the file offset corrects every later packet of the file. The shift below does the
    // same for this packet, which already had the old offset added.
    loop.Files.InputTsOffsets[fileIndex] -= delta;
    if (loop.Opts.Verbose >= 3)
        loop.Log(llVerbose,
                 QString::asprintf("timestamp discontinuity %lld, new offset= %lld", (long long)delta,
                                   (long long)loop.Files.InputTsOffsets[fileIndex]));
    const int64_t shift = av_rescale_q(delta, AV_TIME_BASE_Q, streamTimeBase);
    packet.dts -= shift;
    if (packet.pts != AV_NOPTS_VALUE)
        packet.pts -= shift;
}

bool PastRecordingTime(const TLoopContext& loop, const AVPacket& packet, const TInputStream& ist)
{
    // RecordingTime counts from StartTime, so the limit is their sum; e.g. start 10 s plus
    // recording 5 s stops at pts 15 s. A packet without a pts never ends a stream.
    if (loop.Opts.RecordingTime == NoRecordingLimit || packet.pts == AV_NOPTS_VALUE)
        return false;
    return av_compare_ts(packet.pts, ist.Stream->time_base, loop.Opts.RecordingTime + loop.Opts.StartTime,
                         AV_TIME_BASE_Q) >= 0;
}

QString OutputStreamName(const TOutputStream& ost)
{
    return QString::asprintf("#%d.%d (%s)", ost.FileIndex, ost.Index,
                             qPrintable(StreamTypeName(OutputStreamType(ost))));
}

// The end of input JoinIndex in join mode: flush its decoders and the
// shared encoders, re-open those for the next input and let the next input's
// timestamps continue where this one's output ended. False after the last input.
bool SwitchJoinInput(TLoopContext& loop)
{
    // Passing no packet to OutputPacket drains the decoder. Setting Flushed keeps FinishLoop from
    // draining it a second time.
    TFileTables& files = loop.Files;
    const TInputFileRecord& record = files.InputFileRecords[loop.JoinIndex];
    for (int i = record.IstIndex; i < record.IstIndex + record.NbStreams; ++i) {
        TInputStream& ist = loop.Ist(i);
        if (!ist.DecodingNeeded)
            continue;
        OutputPacket(loop, ist, nullptr);
        if (ist.DecoderContext)
            avcodec_flush_buffers(ist.DecoderContext.get());
        ist.Flushed = true;
    }

    const bool lastInput = loop.JoinIndex + 1 >= files.InputCount();
    // The first segment's output streams hold the encoders that all segments share. They are
    // flushed only where the codec supports encoder flushing. After the last input they are not
    // reopened and are left for CloseLoopCodecs.
    for (int i = 0; i < loop.SegmentStreams; ++i) {
        TOutputStream& ost = loop.Ost(i);
        if (!ost.EncodingNeeded || !ost.Encoder())
            continue;
        AVCodecContext* encoder = ost.Encoder();
        if (encoder->codec && (encoder->codec->capabilities & AV_CODEC_CAP_ENCODER_FLUSH))
            avcodec_flush_buffers(encoder);
        if (lastInput)
            continue;
        const AVCodec* codec = loop.Task.EncoderFor(ost);
        if (!codec)
            throw FFmpegException("Unsupported codec for output stream " + OutputStreamName(ost));
        if (loop.Task.ReopenEncoder(ost, codec) < 0)
            throw FFmpegException("Error while opening codec for output stream " + OutputStreamName(ost) +
                                  " - maybe incorrect parameters such as bit_rate, rate, width or height");
        loop.OutputWork[i].Muxed->Reopened = true;
    }

    // Each later segment takes the sync and frame counters of the segment before it. Going upwards
    // passes the values along the chain; e.g. with 2 streams per segment, streams 2,3 copy 0,1,
    // then 4,5 copy the updated 2,3.
    const int segmentEnd = (loop.JoinIndex + 1) * loop.SegmentStreams;
    for (int i = segmentEnd; i < int(files.OutputStreams.size()); ++i) {
        loop.Ost(i).SyncOpts = loop.Ost(i - loop.SegmentStreams).SyncOpts;
        loop.Ost(i).FrameNumber = loop.Ost(i - loop.SegmentStreams).FrameNumber;
    }

    // Finds the latest output end among this input's streams and deactivates them, so reports then
    // cover only the next input's streams.
    double end = 0;
    for (int i = loop.JoinIndex * loop.SegmentStreams; i < segmentEnd && i < int(files.OutputStreams.size());
         ++i) {
        end = std::max(end, loop.OutputWork[i].Muxed->EndTimeSeconds());
        loop.Ost(i).Active = false;
    }
    if (lastInput)
        return false;
    // The next input's timestamps continue where this output ended; e.g. an end of 12.5 s adds
    // 12,500,000 µs to its offset.
    files.InputTsOffsets[loop.JoinIndex + 1] += std::llrint(end * 1000000);
    ++loop.JoinIndex;
    return true;
}

// The packets the input's opening read ahead come first.
int ReadInputPacket(TInputFile& input, AVPacket& packet)
{
    // Packets read ahead while the input was opened are handed out in order before any new read.
    if (input.ReadAhead.empty())
        return av_read_frame(input.Context.get(), &packet);
    av_packet_move_ref(&packet, input.ReadAhead.front().get());
    input.ReadAhead.pop_front();
    return 0;
}

void RunPackets(TLoopContext& loop)
{
    TCustomFFmpeg& task = loop.Task;
    TFileTables& files = loop.Files;
    AVPacket& packet = *loop.ReadPacket;
    // The stop request is checked again after a pause, so a task stopped while paused reads no
    // further packet.
    while (!task.StopRequested) {
        task.WaitWhilePaused();
        if (task.StopRequested)
            break;

        const int fileIndex = ChooseInput(loop);
        // With no input to read, the loop ends in join mode or when no file is only waiting.
        // Otherwise the EAGAIN marks are cleared and reading retries after 10 ms.
        if (fileIndex < 0) {
            if (task.Joined || loop.NoPacketCount == 0)
                break;
            std::fill(loop.NoPacket.begin(), loop.NoPacket.end(), 0);
            loop.NoPacketCount = 0;
            av_usleep(10000);
            continue;
        }
        if (FileSizeLimitReached(loop))
            break;

        AVFormatContext* input = files.Input(fileIndex);
        const int readResult = ReadInputPacket(files.InputFiles[fileIndex], packet);
        // EAGAIN marks the file, so ChooseInput passes it over until some file yields a packet or
        // the retry clears the marks.
        if (readResult == AVERROR(EAGAIN)) {
            loop.NoPacket[fileIndex] = 1;
            ++loop.NoPacketCount;
            continue;
        }
        // Any other read error counts as the end of the file. Without join mode, shortest ends the
        // loop at the first end. In join mode the next input takes over, and the loop ends after
        // the last one.
        if (readResult < 0) {
            files.InputFileRecords[fileIndex].EofReached = true;
            if (loop.Opts.OptShortest && !task.Joined)
                break;
            if (task.Joined && !SwitchJoinInput(loop))
                break;
            continue;
        }
        std::fill(loop.NoPacket.begin(), loop.NoPacket.end(), 0);
        loop.NoPacketCount = 0;
        if (loop.Opts.DoPktDump)
            av_pkt_dump_log2(nullptr, AV_LOG_INFO, &packet, loop.Opts.DoHexDump,
                             input->streams[packet.stream_index]);

        const TInputFileRecord& record = files.InputFileRecords[fileIndex];
        bool decodeError = false;
        // Packets whose stream index lies past the record's NbStreams are dropped without
        // processing.
        if (packet.stream_index < record.NbStreams) {
            TInputStream& ist = loop.Ist(record.IstIndex + packet.stream_index);
            if (!ist.Discard) {
                CorrectTimestamps(loop, packet, ist, fileIndex);
                // A stream past the recording time is only flagged. Its packet is dropped, and
                // ChooseInput skips the stream from then on.
                if (PastRecordingTime(loop, packet, ist))
                    ist.IsPastRecordingTime = true;
                else if (OutputPacket(loop, ist, &packet) < 0) {
                    const QString message =
                        QString::asprintf("Error while decoding stream #%d.%d (%s)", ist.FileIndex, ist.Index,
                                          qPrintable(StreamTypeName(ist.Stream->codecpar->codec_type)));
                    // A decode error aborts the task when ExitOnError is set; otherwise it is
                    // logged and the progress check is skipped for this packet.
                    if (loop.Opts.ExitOnError)
                        throw FFmpegException(message);
                    if (loop.Opts.Verbose >= 0)
                        loop.Log(llVerbose, message);
                    decodeError = true;
                }
            }
        }
        av_packet_unref(&packet);
        if (decodeError)
            continue;

        const int64_t now = LoopClockNow();
        if (now - loop.LastReport > task.ProgressInterval) {
            loop.LastReport = now;
            PrintReport(loop, false, fileIndex);
        }
    }
}

int OutputsWithTrailers(const TLoopContext& loop)
{
    // A joined output appears once per input in the table but is one file.
    return loop.Task.Joined ? std::min(1, loop.Files.OutputCount()) : loop.Files.OutputCount();
}

// Writes the trailer of output i once. A trailer the container refuses leaves
// a file players cannot read: such an output is closed and deleted instead.
// False when that happened; note receives what was done.
bool FinishOutputFile(TLoopContext& loop, int i, int& result, QString& note)
{
    TOutputFile& output = *loop.Files.OutputFiles[i];
    result = 0;
    // An output without a header gets no trailer. The flag is set before writing, so a refused
    // trailer is never tried again, not even by FinishOutputsAfterFailure.
    if (!output.HeaderWritten || loop.TrailerWritten[i])
        return true;
    loop.TrailerWritten[i] = 1;
    result = av_write_trailer(output.Context.get());
    if (result >= 0)
        return true;
    // The I/O is closed before the file is removed. FileOpened is cleared only when removal
    // succeeded, and result keeps the muxer's error code for the message.
    CloseOutputIO(output.Context.get());
    if (output.FileOpened && QFile::remove(output.FileName)) {
        output.FileOpened = false;
        note = QStringLiteral("\nThe incomplete output was deleted: ") + output.FileName;
    }
    return false;
}

void WriteTrailers(TLoopContext& loop)
{
    // The first refused trailer throws. The outputs after it are then handled by
    // FinishOutputsAfterFailure in RunLoop's handler.
    for (int i = 0; i < OutputsWithTrailers(loop); ++i) {
        int result = 0;
        QString note;
        if (!FinishOutputFile(loop, i, result, note))
            throw FFmpegException(ErrorText(QStringLiteral("av_write_trailer()"), result) + note);
    }
}

bool AnyPacketWritten(const TLoopContext& loop, const AVFormatContext* output)
{
    // Matches this output's streams to the muxing records by stream pointer and looks for one with
    // a written packet.
    for (const TMuxedStream& muxed : loop.MuxedStreams)
        for (unsigned s = 0; s < output->nb_streams; ++s)
            if (muxed.Stream == output->streams[s] && muxed.PacketsWritten > 0)
                return true;
    return false;
}

// An output that got headers and no picture or sound at all (every packet of
// a damaged source failed to decode) is no conversion: it is deleted and the
// task fails rather than reporting an empty file as done.
void RefuseEmptyOutputs(TLoopContext& loop)
{
    // A stopped task keeps whatever it wrote.
    if (loop.Task.StopRequested)
        return;
    for (int i = 0; i < OutputsWithTrailers(loop); ++i) {
        TOutputFile& output = *loop.Files.OutputFiles[i];
        if (!output.HeaderWritten || output.Context->nb_streams == 0 ||
            AnyPacketWritten(loop, output.Context.get()))
            continue;
        CloseOutputIO(output.Context.get());
        if (output.FileOpened && QFile::remove(output.FileName))
            output.FileOpened = false;
        // This is thrown after the trailers were written, so RunLoop's handler finds nothing
        // pending and rethrows this error unchanged.
        throw FFmpegException(QString::asprintf("Output file #%d is empty, nothing was encoded", i));
    }
}

void CloseLoopCodecs(TLoopContext& loop)
{
    // In join mode only the first segment's streams own encoders; the later segments share them.
    const int encoders = loop.Task.Joined ? loop.SegmentStreams : int(loop.Files.OutputStreams.size());
    for (int i = 0; i < encoders && i < int(loop.Files.OutputStreams.size()); ++i) {
        TOutputStream& ost = loop.Ost(i);
        if (ost.EncodingNeeded && ost.Encoder())
            loop.Task.CloseEncoder(ost);
    }
    for (auto& ist : loop.Files.InputStreams)
        if (ist->DecoderOpened)
            loop.Task.CloseDecoder(*ist);
}

void FinishLoop(TLoopContext& loop)
{
    // Decoders not yet drained are flushed first, so their last frames are written before the
    // trailers close the files.
    for (auto& ist : loop.Files.InputStreams)
        if (ist->DecodingNeeded && !ist->Flushed)
            OutputPacket(loop, *ist, nullptr);
    WriteTrailers(loop);
    // The empty check must follow the trailers. The final report comes before the codecs are
    // closed, because it reads the encoders' PSNR error sums.
    RefuseEmptyOutputs(loop);
    PrintReport(loop, true, -1);
    CloseLoopCodecs(loop);
    loop.VideoStats.Close();
    // Finished stays false for a stopped task, even though the loop ended normally.
    loop.Task.Finished = !loop.Task.StopRequested;
    loop.Files.ClearStreamRecords();
}

// After a failure: an output whose header was written gets its trailer when
// its container still takes one, so that what was converted stays playable;
// one that cannot be finished is deleted rather than left damaged. Returns
// what happened, for the task's failure text.
QString FinishOutputsAfterFailure(TLoopContext& loop)
{
    QString notes;
    for (int i = 0; i < OutputsWithTrailers(loop); ++i) {
        // This is read before FinishOutputFile sets TrailerWritten, to tell a trailer written now
        // from one written earlier.
        const bool pending = loop.Files.OutputFiles[i]->HeaderWritten && !loop.TrailerWritten[i];
        int result = 0;
        QString note;
        if (FinishOutputFile(loop, i, result, note)) {
            if (pending)
                notes += QStringLiteral("\nThe part converted before the failure was kept: ") +
                         loop.Files.OutputFiles[i]->FileName;
        } else
            notes += note;
    }
    return notes;
}

void RunLoop(TCustomFFmpeg& task)
{
    TLoopContext loop(task);
    loop.TimerStart = loop.LastReport = LoopClockNow();
    // The records of the first entry; the container may hold a cover besides them.
    if (task.Joined && task.Files.OutputCount() > 0)
        loop.SegmentStreams =
            int(std::count_if(task.Files.OutputStreams.begin(), task.Files.OutputStreams.end(),
                              [](const auto& ost) { return ost->FileIndex == 0; }));
    try {
        RunPackets(loop);
        FinishLoop(loop);
    } catch (const std::exception& failure) {
        const QString notes = FinishOutputsAfterFailure(loop);
        // When there is nothing to say about the outputs, the original exception goes on
        // unchanged. Otherwise it becomes an FFmpegException carrying its text plus the notes.
        if (notes.isEmpty())
            throw;
        throw FFmpegException(QString::fromUtf8(failure.what()) + notes);
    }
}

} // namespace

void TCustomFFmpeg::Transcode()
{
    SetUpTranscode();
    RunLoop(*this);
}
