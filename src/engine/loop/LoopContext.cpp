/*
 * Sets up and tears down a task's loop state. The constructor allocates the reusable frames and
 * packets and sizes the per-file and per-stream tables. It then links each output stream record to
 * a shared entry for its container stream. The lookups map stream records to their work entries.
 * RaiseOrLog chooses between throwing and logging on ExitOnError.
 */
#include "engine/loop/LoopContext.h"

#include "media/FFLogger.h"
#include "media/FFmpegException.h"

extern "C" {
#include <libavutil/time.h>
}

double TMuxedStream::EndTimeSeconds() const
{
    // A stream with nothing written yet reports 0 s. Otherwise EndTime 90000 in a 1/90000 time
    // base gives 1.0 s.
    if (EndTime == AV_NOPTS_VALUE)
        return 0;
    return double(EndTime) * av_q2d(Stream->time_base);
}

TLoopContext::TLoopContext(TCustomFFmpeg& task)
    : Task(task), Opts(task.Opts()), Files(task.Files), DecodedFrame(av_frame_alloc()),
      PreprocessPicture(av_frame_alloc()), ReadPacket(av_packet_alloc()), EncodedPacket(av_packet_alloc())
{
    // If any allocation fails, construction throws.
    if (!DecodedFrame || !PreprocessPicture || !ReadPacket || !EncodedPacket)
        throw FFmpegException("Out of memory");
    NoPacket.assign(Files.InputCount(), 0);
    TrailerWritten.assign(Files.OutputCount(), 0);
    InputWork.resize(Files.InputStreams.size());
    OutputWork.resize(Files.OutputStreams.size());
    for (size_t i = 0; i < Files.OutputStreams.size(); ++i) {
        const AVStream* stream = Files.OutputStreams[i]->Stream;
        TMuxedStream* muxed = nullptr;
        // Records that point at the same AVStream, as in join mode, find and reuse the existing
        // entry.
        for (TMuxedStream& known : MuxedStreams)
            if (known.Stream == stream)
                muxed = &known;
        if (!muxed) {
            // MuxedStreams is a deque, so push_back leaves the pointers already stored in
            // OutputWork valid.
            MuxedStreams.push_back(TMuxedStream{});
            muxed = &MuxedStreams.back();
            muxed->Stream = stream;
        }
        OutputWork[i].Muxed = muxed;
    }
}

TLoopContext::~TLoopContext()
{
    // The cached scaler and the channel layouts are owned by this context and are released here.
    sws_freeContext(FromRgbScaler);
    for (TOutputStreamWork& work : OutputWork)
        av_channel_layout_uninit(&work.ResamplerLayout);
    for (TInputStreamWork& work : InputWork) {
        av_channel_layout_uninit(&work.ConverterLayout);
        av_channel_layout_uninit(&work.DecodedLayout);
    }
}

int TLoopContext::InputStreamIndex(const TInputStream& ist) const
{
    // The flat index is the file's first stream index plus the stream's index within the file:
    // IstIndex 3 and Index 1 give entry 4.
    return Files.InputFileRecords[ist.FileIndex].IstIndex + ist.Index;
}

TOutputStreamWork& TLoopContext::WorkOf(const TOutputStream& ost)
{
    // A linear search by address; a record that is not in Files.OutputStreams throws.
    for (size_t i = 0; i < Files.OutputStreams.size(); ++i)
        if (Files.OutputStreams[i].get() == &ost)
            return OutputWork[i];
    throw FFmpegException("output stream record not found");
}

void TLoopContext::Log(TLogLevel level, const QString& message) const
{
    DefaultLogger()->Log(&Task, level, message);
}

void TLoopContext::RaiseOrLog(const QString& message) const
{
    // With ExitOnError the error ends the task; otherwise it is only logged.
    if (Opts.ExitOnError)
        throw FFmpegException(message);
    Log(llError, message);
}

int64_t LoopClockNow()
{
    return av_gettime_relative();
}

AVMediaType OutputStreamType(const TOutputStream& ost)
{
    return ost.Stream->codecpar->codec_type;
}
