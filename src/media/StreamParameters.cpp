/*
 * Finds the picture and sound parameters that the stream information search left unknown, by
 * decoding ahead. CompleteStreamParameters opens a single-threaded decoder for each such stream
 * and reads packets. DecodeForParameters hands each packet to its stream's decoder until a first
 * frame fills the codec parameters, then frees that decoder; every decoder is freed under
 * CodecLock. The Usable checks and SourceStreamProblem guard later setup of the scaler and the
 * resampler.
 */
#include "media/StreamParameters.h"

#include "media/CodecLock.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/time.h>
}

#include <vector>

namespace {

// The resampler refuses more channels than this.
constexpr int MaxResamplerChannels = 64;
// A demuxer that asks to be read again later is given this many tries of 10 ms.
constexpr int ReadRetries = 500;

// A stream counts as unknown only if it is video or audio, is not entirely discarded, and lacks a
// positive size or rate, a channel count or a format. For example, a video stream with width 1920
// and height 0 is unknown.
bool ParametersUnknown(const AVStream& stream)
{
    if (stream.discard == AVDISCARD_ALL)
        return false;
    const AVCodecParameters& p = *stream.codecpar;
    switch (p.codec_type) {
    case AVMEDIA_TYPE_VIDEO:
        return p.width <= 0 || p.height <= 0 || p.format < 0;
    case AVMEDIA_TYPE_AUDIO:
        return p.sample_rate <= 0 || p.ch_layout.nb_channels <= 0 || p.format < 0;
    default:
        return false;
    }
}

// Decoders are opened and freed under CodecLock, like every other one.
struct TLockedDecoderRelease
{
    void operator()(AVCodecContext* decoder) const
    {
        TCodecLockGuard lock;
        avcodec_free_context(&decoder);
    }
};
using LockedDecoderPtr = std::unique_ptr<AVCodecContext, TLockedDecoderRelease>;

struct TPendingStream
{
    AVStream* Stream = nullptr;
    LockedDecoderPtr Decoder;
    bool Completed = false;
};

// Returns null when the codec has no decoder, or when the context cannot be made, filled or
// opened. On each of these returns the unique_ptr frees a half-made context under CodecLock.
LockedDecoderPtr OpenDecoderFor(const AVStream& stream)
{
    const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
    if (!codec)
        return nullptr;
    LockedDecoderPtr decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), stream.codecpar) < 0)
        return nullptr;
    // One thread gives the first picture without the frame threads' delay.
    decoder->thread_count = 1;
    decoder->pkt_timebase = stream.time_base;
    TCodecLockGuard lock;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return nullptr;
    return decoder;
}

// The frame's parameters into the stream's; false when the frame has none either.
bool TakeFrameParameters(AVCodecParameters& p, const AVFrame& frame)
{
    if (p.codec_type == AVMEDIA_TYPE_VIDEO) {
        if (frame.width <= 0 || frame.height <= 0 || frame.format < 0)
            return false;
        p.width = frame.width;
        p.height = frame.height;
        p.format = frame.format;
        // A sample aspect ratio the stream already has is kept; the frame's is used only when the
        // stream's is unset or not positive.
        if (p.sample_aspect_ratio.num <= 0)
            p.sample_aspect_ratio = frame.sample_aspect_ratio;
        return true;
    }
    if (frame.sample_rate <= 0 || frame.ch_layout.nb_channels <= 0 || frame.format < 0)
        return false;
    if (av_channel_layout_copy(&p.ch_layout, &frame.ch_layout) < 0)
        return false;
    p.sample_rate = frame.sample_rate;
    p.format = frame.format;
    return true;
}

// Hands the packet (null: the end) to the stream's decoder and takes the
// parameters of the first frame that has them.
void DecodeForParameters(TPendingStream& pending, const AVPacket* packet, AVFrame* frame)
{
    // A refused packet is what damaged streams give; the next one may decode.
    avcodec_send_packet(pending.Decoder.get(), packet);
    // Stops at the first frame that yields parameters. Frames that lack them are unreferenced and
    // the next one is tried.
    while (!pending.Completed && avcodec_receive_frame(pending.Decoder.get(), frame) >= 0) {
        pending.Completed = TakeFrameParameters(*pending.Stream->codecpar, *frame);
        av_frame_unref(frame);
    }
    if (pending.Completed)
        pending.Decoder.reset();
}

} // namespace

bool UsablePictureParameters(int width, int height, int pixelFormat)
{
    // The format is range-checked before sws_isSupportedInput, so the scaler is never asked about
    // a value outside the enum. av_image_check_size refuses sizes too large for an image buffer.
    return width > 0 && height > 0 &&
           av_image_check_size(unsigned(width), unsigned(height), 0, nullptr) == 0 && pixelFormat >= 0 &&
           pixelFormat < AV_PIX_FMT_NB && sws_isSupportedInput(AVPixelFormat(pixelFormat));
}

bool UsableSoundParameters(int sampleRate, int channels, int sampleFormat)
{
    return sampleRate > 0 && channels > 0 && channels <= MaxResamplerChannels && sampleFormat >= 0 &&
           sampleFormat < AV_SAMPLE_FMT_NB;
}

QString SourceStreamProblem(const AVCodecContext& decoder, int fileIndex, int streamIndex)
{
    switch (decoder.codec_type) {
    case AVMEDIA_TYPE_VIDEO:
        if (UsablePictureParameters(decoder.width, decoder.height, decoder.pix_fmt))
            return {};
        return QString::asprintf("Video stream #%d.%d has no usable picture size or pixel format", fileIndex,
                                 streamIndex);
    case AVMEDIA_TYPE_AUDIO:
        if (UsableSoundParameters(decoder.sample_rate, decoder.ch_layout.nb_channels, decoder.sample_fmt))
            return {};
        return QString::asprintf(
            "Audio stream #%d.%d has no usable sample rate, channel count or sample format", fileIndex,
            streamIndex);
    default:
        return {};
    }
}

int CompleteStreamParameters(AVFormatContext* input, std::deque<PacketPtr>* readAhead,
                             const TReadAheadLimits& limits)
{
    // Only streams with unknown parameters and a decoder that opens are searched. When there are
    // none, nothing is read and 0 is returned.
    std::vector<TPendingStream> pending;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        AVStream* stream = input->streams[i];
        if (!ParametersUnknown(*stream))
            continue;
        LockedDecoderPtr decoder = OpenDecoderFor(*stream);
        if (decoder)
            pending.push_back({stream, std::move(decoder), false});
    }
    if (pending.empty())
        return 0;

    const auto waiting = [&] {
        for (const TPendingStream& stream : pending)
            if (!stream.Completed)
                return true;
        return false;
    };
    FramePtr frame(av_frame_alloc());
    PacketPtr packet(av_packet_alloc());
    if (!frame || !packet)
        return 0;
    int64_t bytes = 0;
    int packets = 0;
    int retries = 0;
    bool ended = false;
    // The limits count every packet read, including packets of streams that are not searched. With
    // the defaults, reading stops after 64 MiB or 100000 packets, whichever comes first.
    while (waiting() && bytes < limits.Bytes && packets < limits.Packets) {
        const int result = av_read_frame(input, packet.get());
        // EAGAIN is retried after 10 ms sleeps, and the counter resets on each good read. That
        // allows 499 waits in a row, about five seconds, before the 500th EAGAIN falls through as
        // an error and ends reading.
        if (result == AVERROR(EAGAIN) && ++retries < ReadRetries) {
            av_usleep(10000);
            continue;
        }
        if (result < 0) {
            // Only a true end of input lets the decoders be drained below; a read error stops
            // reading without draining them.
            ended = result == AVERROR_EOF;
            break;
        }
        retries = 0;
        ++packets;
        bytes += packet->size;
        for (TPendingStream& stream : pending)
            if (!stream.Completed && stream.Stream->index == packet->stream_index)
                DecodeForParameters(stream, packet.get(), frame.get());
        if (readAhead) {
            // The packet moves into the queue and a fresh one is allocated in its place. If that
            // allocation fails, reading stops and the packets read so far stay queued.
            readAhead->push_back(std::move(packet));
            packet.reset(av_packet_alloc());
            if (!packet)
                break;
        } else {
            av_packet_unref(packet.get());
        }
    }
    // Decoders that hold frames back give them at the end of the input.
    if (ended)
        for (TPendingStream& stream : pending)
            if (!stream.Completed)
                DecodeForParameters(stream, nullptr, frame.get());

    int completed = 0;
    for (const TPendingStream& stream : pending)
        completed += stream.Completed ? 1 : 0;
    return completed;
}
