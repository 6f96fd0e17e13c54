// A packet of an output stream through the stream's bit-stream filters and
// into the container. A filter that fails passes the packet on unfiltered
// (or, with "xerror", ends the task); the container's refusal always ends it.

#include "engine/loop/LoopStages.h"
#include "media/FFmpegException.h"
#include "media/MediaHelpers.h"

extern "C" {
#include <libavcodec/bsf.h>
}

#include <algorithm>

namespace {

// After a reopen, the first packet with a dts sets a shift that keeps dts rising. A last dts of
// 500 and a new dts of 10 give a shift of 491, so the packet is muxed at 501. The shift only
// grows, and it moves both pts and dts of every later packet.
void Mux(TLoopContext& loop, TOutputStream& ost, AVPacket* packet)
{
    TMuxedStream& muxed = *loop.WorkOf(ost).Muxed;
    if (muxed.Reopened && packet->dts != AV_NOPTS_VALUE) {
        muxed.Reopened = false;
        if (muxed.LastDts != AV_NOPTS_VALUE)
            muxed.ReopenShift = std::max(muxed.ReopenShift, muxed.LastDts + 1 - packet->dts);
    }
    if (muxed.ReopenShift != 0) {
        if (packet->dts != AV_NOPTS_VALUE)
            packet->dts += muxed.ReopenShift;
        if (packet->pts != AV_NOPTS_VALUE)
            packet->pts += muxed.ReopenShift;
    }
    // LastDts keeps the shifted value. EndTime is the furthest start seen so far (pts, or dts when
    // there is none) plus the packet's duration.
    if (packet->dts != AV_NOPTS_VALUE)
        muxed.LastDts = packet->dts;
    const int64_t start = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    if (start != AV_NOPTS_VALUE) {
        const int64_t end = start + std::max<int64_t>(packet->duration, 0);
        if (muxed.EndTime == AV_NOPTS_VALUE || end > muxed.EndTime)
            muxed.EndTime = end;
    }
    const int result = av_interleaved_write_frame(loop.Files.Output(ost.FileIndex), packet);
    // A refusal by the container throws and ends the task, so PacketsWritten counts only the
    // packets it accepted.
    if (result < 0)
        throw FFmpegException(ErrorText(QStringLiteral("av_interleaved_write_frame()"), result));
    ++muxed.PacketsWritten;
}

QString FilterFailure(const TOutputStream& ost, const AVBSFContext* filter, int error)
{
    // Stream copies have no encoder, so the message names the codec "copy".
    const AVCodecContext* encoder = ost.EncodingNeeded ? ost.Encoder() : nullptr;
    const char* codecName = encoder && encoder->codec ? encoder->codec->name : "copy";
    return ErrorText(QString::asprintf("%s failed for stream %d, codec %s", filter->filter->name,
                                       ost.Stream->index, codecName),
                     error);
}

// There is one reusable packet per filter position, added when first needed. A failed allocation
// stays in the list as null and throws each time that position is used.
AVPacket* BsfPacket(TLoopContext& loop, size_t position)
{
    while (loop.BsfPackets.size() <= position)
        loop.BsfPackets.emplace_back(av_packet_alloc());
    if (!loop.BsfPackets[position])
        throw FFmpegException("Out of memory");
    return loop.BsfPackets[position].get();
}

// The packet through the filters from `position` on, then into the container.
void FilterFrom(TLoopContext& loop, TOutputStream& ost, AVPacket* packet, size_t position)
{
    const TBitStreamFilterChain& chain = ost.Codec->Bsfs;
    if (position >= chain.size()) {
        Mux(loop, ost, packet);
        return;
    }
    AVBSFContext* filter = chain[position].get();
    AVPacket* input = BsfPacket(loop, position);
    av_packet_unref(input);
    int result = av_packet_ref(input, packet);
    if (result >= 0)
        result = av_bsf_send_packet(filter, input);
    // The filter refused the packet. After RaiseOrLog, which may throw, the original packet goes
    // on unfiltered to the next position.
    if (result < 0) {
        av_packet_unref(input);
        loop.RaiseOrLog(FilterFailure(ost, filter, result));
        FilterFrom(loop, ost, packet, position + 1);
        return;
    }
    // The filter now holds its own reference, so the caller's packet is released. Each packet the
    // filter gives back, possibly none or several, passes through the rest of the chain
    // recursively.
    av_packet_unref(packet);
    for (;;) {
        result = av_bsf_receive_packet(filter, input);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
            return;
        if (result < 0) {
            loop.RaiseOrLog(FilterFailure(ost, filter, result));
            return;
        }
        FilterFrom(loop, ost, input, position + 1);
    }
}

} // namespace

void WriteFrame(TLoopContext& loop, TOutputStream& ost, AVPacket* packet)
{
    // Streams without a codec entry, or without filters, go straight to the container.
    if (!ost.Codec || ost.Codec->Bsfs.empty()) {
        Mux(loop, ost, packet);
        return;
    }
    FilterFrom(loop, ost, packet, 0);
}
