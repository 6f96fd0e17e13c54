// The playback's subtitle decoding thread: bitmap subtitles wait, their
// palettes turned into YUVA, in four slots until the display blends them into
// the pictures they belong to. Text subtitles are decoded and not shown.

#include "player/Playback.h"
#include "player/SubtitleBlend.h"
#include "player/TCustomPlayer.h"

#include <chrono>

namespace {

constexpr auto PausedSleep = std::chrono::milliseconds(10);
constexpr int BitmapSubtitle = 0; // AVSubtitle::format of graphics

} // namespace

class TSubtitleDecoder
{
public:
    explicit TSubtitleDecoder(TPlayback& playback) : P(playback), Decoder(playback.FSubtitleDecoder.get()) {}
    void Run();

private:
    TPlayback& P;
    AVCodecContext* Decoder;
};

void RunSubtitleDecoder(TPlayback& playback)
{
    TSubtitleDecoder(playback).Run();
}

void TSubtitleDecoder::Run()
{
    for (;;) {
        while (P.FPaused.load() && !P.FSubtitleQueue.Aborted() && !P.FPausedAtSeek.load())
            std::this_thread::sleep_for(PausedSleep);
        TQueuedPacket taken;
        if (P.FSubtitleQueue.Get(taken, true) != TQueueResult::Got)
            return;
        if (taken.Flush) {
            avcodec_flush_buffers(Decoder);
            continue;
        }
        int slotIndex;
        {
            std::unique_lock<std::mutex> lock(P.SubtitleLock);
            P.SubtitleChanged.wait(lock, [this] {
                return P.FSubSize < int(P.FSubpictures.size()) || P.FSubtitleQueue.Aborted();
            });
            if (P.FSubtitleQueue.Aborted())
                return;
            slotIndex = P.FSubWrite;
        }
        // The slot at the write index is this thread's until it is counted in.
        TSubpictureSlot& slot = P.FSubpictures[size_t(slotIndex)];
        const AVPacket& packet = *taken.Packet;
        slot.Pts = packet.pts != AV_NOPTS_VALUE ? double(packet.pts) * av_q2d(P.FSubtitleStream->time_base) : 0;
        int got = 0;
        if (avcodec_decode_subtitle2(Decoder, &slot.Subtitle, &got, const_cast<AVPacket*>(&packet)) < 0 || !got)
            continue;
        if (slot.Subtitle.format != BitmapSubtitle) {
            avsubtitle_free(&slot.Subtitle);
            continue;
        }
        for (unsigned i = 0; i < slot.Subtitle.num_rects; ++i)
            ConvertPaletteToYuva(*slot.Subtitle.rects[i]);
        std::lock_guard<std::mutex> guard(P.SubtitleLock);
        slot.Holding = true;
        P.FSubWrite = (P.FSubWrite + 1) % int(P.FSubpictures.size());
        ++P.FSubSize;
    }
}
