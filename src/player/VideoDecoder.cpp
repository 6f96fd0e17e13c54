// The playback's video decoding thread: packets from the video queue become
// YUV 4:2:0 pictures at the even size below the coded size, pass through the
// owner's hook, and wait in the two picture slots with the time they are due.

#include "player/Playback.h"
#include "player/TCustomPlayer.h"

#include "media/StreamParameters.h"

extern "C" {
#include <libavutil/imgutils.h>
}

#include <chrono>
#include <climits>
#include <cmath>

namespace {

constexpr auto PausedSleep = std::chrono::milliseconds(10);
constexpr double NoSyncThreshold = 10.0;  // seconds: beyond it the clocks are not compared
constexpr double MinSyncThreshold = 0.01; // seconds

} // namespace

class TVideoDecoder
{
public:
    explicit TVideoDecoder(TPlayback& playback)
        : P(playback), Player(playback.FPlayer), Decoder(playback.FVideoDecoder.get()), Frame(av_frame_alloc())
    {
    }
    void Run();

private:
    // 1: a picture to show in Frame, -1: the queue was aborted.
    int NextPicture();
    // Takes a picture the decoder gives; true when one came.
    bool ReceivePicture();
    void Flush();
    bool Skipped();
    // In stream time base units; NaN when the picture has no time.
    double ChooseTimestamp();
    int OutputPicture(double pts, int64_t pos);
    bool WaitForSlot(TPictureSlot& slot, int width, int height, std::unique_lock<std::mutex>& lock);
    void CopyIntoOverlay(AVFrame* overlay, int width, int height);
    void RunHook(AVFrame* overlay, int width, int height, double pts);
    double TargetTime(double pts); // with PictureLock held

    TPlayback& P;
    TCustomPlayer& Player;
    AVCodecContext* Decoder;
    FramePtr Frame;
    SwsContextPtr ToOverlay;
    int64_t LastDts = INT64_MIN, LastReorderedPts = INT64_MIN;
    int FaultyDts = 0, FaultyPts = 0;
    double SkipCounter = 0;
    bool Draining = false; // the decoder was handed the end of the input
};

void RunVideoDecoder(TPlayback& playback)
{
    TVideoDecoder(playback).Run();
}

void TVideoDecoder::Run()
{
    if (!Frame)
        return;
    for (;;) {
        while (P.FPaused.load() && !P.FVideoQueue.Aborted() && !P.FPausedAtSeek.load() &&
               P.FDecodeWhilePaused.load() == 0)
            std::this_thread::sleep_for(PausedSleep);
        if (NextPicture() < 0)
            break;
        if (!P.FFlushSeen.load()) {
            // Decoded from before a seek whose flush marker is still ahead in
            // the queue: it would only be discarded at display.
            av_frame_unref(Frame.get());
            continue;
        }
        if (P.FAfterSeek.load()) {
            P.FAfterSeek = false;
            P.FPausedAtSeek = false;
        }
        const double pts = ChooseTimestamp() * av_q2d(P.FVideoStream->time_base);
        const int64_t pos = Frame->pkt_pos;
        const int output = OutputPicture(pts, pos);
        av_frame_unref(Frame.get());
        if (output < 0)
            break;
        {
            // A seek the reader has just carried out is not answered by a
            // picture from before it.
            std::lock_guard<std::mutex> guard(P.FrameShownLock);
            if (P.FFlushSeen.load())
                Player.FFrameShown.Set();
        }
        P.EndReported = false;
        if (Player.FSeeking.load() && !P.FSeekPending.load())
            Player.FSeeking = false;
        const int whilePaused = P.FDecodeWhilePaused.load();
        if (whilePaused > 1) {
            P.FDecodeWhilePaused = 0;
            Player.SetState(psPause);
        } else if (whilePaused == 1) {
            P.FDecodeWhilePaused = 2;
        }
    }
}

int TVideoDecoder::NextPicture()
{
    for (;;) {
        if (ReceivePicture()) {
            if (!Skipped())
                return 1;
            av_frame_unref(Frame.get());
            continue;
        }
        TQueuedPacket taken;
        if (P.FVideoQueue.Get(taken, true) != TQueueResult::Got)
            return -1;
        if (taken.Flush) {
            Flush();
            continue;
        }
        const AVPacket& packet = *taken.Packet;
        if (!packet.data && packet.size == 0) {
            // The end of the input: the decoder gives what it held back, once.
            if (!Draining) {
                Draining = true;
                avcodec_send_packet(Decoder, nullptr);
                if (ReceivePicture()) {
                    if (!Skipped())
                        return 1;
                    av_frame_unref(Frame.get());
                    continue;
                }
            }
            if (!P.EndReported.load())
                Player.ReportPosition(P);
            continue;
        }
        if (Draining)
            continue; // nothing more until a seek flushes the decoder
        // A damaged packet is dropped; the next one may decode.
        avcodec_send_packet(Decoder, &packet);
    }
}

bool TVideoDecoder::ReceivePicture()
{
    if (avcodec_receive_frame(Decoder, Frame.get()) < 0)
        return false;
    if (Frame->pkt_dts != AV_NOPTS_VALUE) {
        FaultyDts += Frame->pkt_dts <= LastDts ? 1 : 0;
        LastDts = Frame->pkt_dts;
    }
    if (Frame->pts != AV_NOPTS_VALUE) {
        FaultyPts += Frame->pts <= LastReorderedPts ? 1 : 0;
        LastReorderedPts = Frame->pts;
    }
    return true;
}

// The packet's timestamp travels through the decoder's reordering with the
// picture; the decoding timestamp of the packet that gave the picture is the
// other candidate. Whichever has been out of order less often wins.
double TVideoDecoder::ChooseTimestamp()
{
    if (Frame->pts != AV_NOPTS_VALUE && (Frame->pkt_dts == AV_NOPTS_VALUE || FaultyPts < FaultyDts))
        return double(Frame->pts);
    if (Frame->pkt_dts != AV_NOPTS_VALUE)
        return double(Frame->pkt_dts);
    return std::nan("");
}

bool TVideoDecoder::Skipped()
{
    double skipFactor;
    {
        std::lock_guard<std::mutex> guard(P.PictureLock);
        skipFactor = P.FSkipFactor;
    }
    SkipCounter += 1;
    if (SkipCounter >= skipFactor) {
        SkipCounter -= std::max(skipFactor, 1.0);
        return false;
    }
    return true;
}

void TVideoDecoder::Flush()
{
    avcodec_flush_buffers(Decoder);
    Draining = false;
    {
        std::unique_lock<std::mutex> lock(P.PictureLock);
        for (TPictureSlot& slot : P.FPictures)
            slot.TargetClock = 0;
        P.PictureChanged.wait(lock, [this] { return P.FPictSize == 0 || P.FVideoQueue.Aborted(); });
        P.FCurrentPos = -1;
        P.FLastTimedKnown = false;
        P.FLastDelay = 0;
        P.FFrameTimer = TPlayback::Now();
        P.FSkipFactor = 1;
    }
    LastDts = LastReorderedPts = INT64_MIN;
    SkipCounter = 0;
    P.FFlushSeen = true;
}

int TVideoDecoder::OutputPicture(double pts, int64_t pos)
{
    // A picture without a time follows the one before it. A real time of 0
    // counts as a time: the first picture after a rewind is not given the
    // clock of where playback was.
    if (!std::isnan(pts))
        P.FDecoderVideoClock = pts;
    else
        pts = P.FDecoderVideoClock.load();
    const AVRational rate = av_guess_frame_rate(P.FContext.load(), P.FVideoStream, Frame.get());
    double frameDelay = rate.num > 0 && rate.den > 0 ? av_q2d(av_inv_q(rate)) : 0.04;
    frameDelay += Frame->repeat_pict * frameDelay * 0.5;
    P.FDecoderVideoClock = P.FDecoderVideoClock.load() + frameDelay;

    const int width = Frame->width & ~1;
    const int height = Frame->height & ~1;
    if (!UsablePictureParameters(width, height, Frame->format))
        return 0; // a picture the scaler cannot read is not shown

    std::unique_lock<std::mutex> lock(P.PictureLock);
    if (P.FPictSize >= 2 && !P.FRefreshPending.load())
        P.FSkipFactor = std::max(P.FSkipFactor * 0.95, 0.95);
    P.PictureChanged.wait(lock, [this] { return P.FPictSize < 2 || P.FVideoQueue.Aborted(); });
    if (P.FVideoQueue.Aborted())
        return -1;
    TPictureSlot& slot = P.FPictures[size_t(P.FPictWrite)];
    if (!WaitForSlot(slot, width, height, lock))
        return -1;
    lock.unlock();
    bool filled = false;
    {
        std::lock_guard<std::mutex> overlayGuard(slot.OverlayLock);
        if (slot.Overlay) {
            CopyIntoOverlay(slot.Overlay.get(), width, height);
            slot.BlendedSubtitlePts.reset();
            KeepUntouchedPicture(slot, Player.Hook() && Player.OnHook);
            RunHook(slot.Overlay.get(), width, height, pts);
            filled = true;
        }
    }
    if (!filled)
        return 0; // no picture surface: the picture is dropped
    lock.lock();
    slot.Pts = pts;
    slot.Pos = pos;
    slot.SampleAspect = Frame->sample_aspect_ratio;
    P.FPictWrite = (P.FPictWrite + 1) % 2;
    slot.TargetClock = TargetTime(pts);
    ++P.FPictSize;
    return 0;
}

// A slot of the picture's size, allocated on the display thread; false when
// the queue was aborted meanwhile.
bool TVideoDecoder::WaitForSlot(TPictureSlot& slot, int width, int height, std::unique_lock<std::mutex>& lock)
{
    if (slot.Allocated && slot.Width == width && slot.Height == height)
        return true;
    slot.Allocated = false;
    P.FRequestedWidth = width;
    P.FRequestedHeight = height;
    Player.FDisplayEvents.Post(TDisplayEventType::AllocatePicture);
    P.PictureChanged.wait(lock, [&] { return slot.Allocated || P.FVideoQueue.Aborted(); });
    return !P.FVideoQueue.Aborted();
}

void TVideoDecoder::CopyIntoOverlay(AVFrame* overlay, int width, int height)
{
    if (Frame->format == AV_PIX_FMT_YUV420P) {
        av_image_copy(overlay->data, overlay->linesize, const_cast<const uint8_t**>(Frame->data), Frame->linesize,
                      AV_PIX_FMT_YUV420P, width, height);
        return;
    }
    // Reading only the even part of the picture leaves an odd last row or column out.
    ToOverlay.reset(sws_getCachedContext(ToOverlay.release(), width, height, AVPixelFormat(Frame->format), width,
                                         height, AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (ToOverlay)
        sws_scale(ToOverlay.get(), Frame->data, Frame->linesize, 0, height, overlay->data, overlay->linesize);
}

void TVideoDecoder::RunHook(AVFrame* overlay, int width, int height, double pts)
{
    if (!Player.Hook() || !Player.OnHook)
        return;
    if (!FrameToBitmap(P.FHookConverter, overlay->data, overlay->linesize, AV_PIX_FMT_YUV420P, height, width)) {
        Player.Fail(QStringLiteral("Cannot initialize the toRGB conversion context"), false);
        return;
    }
    if (!Player.RunHook(&P.FHookConverter.Bitmap, std::llround(pts * 1000000.0) - P.FStartTime))
        return;
    if (!BitmapToPicture(P.FHookConverter, P.FFromRgbScaler, overlay->data, overlay->linesize, AV_PIX_FMT_YUV420P,
                         width, height))
        Player.Fail(QStringLiteral("Cannot initialize the fromRGB conversion context"), false);
}

double TVideoDecoder::TargetTime(double pts)
{
    double delay = pts - P.FLastTimedPts;
    if (!P.FLastTimedKnown || delay <= 0 || delay >= NoSyncThreshold)
        delay = P.FLastDelay;
    else
        P.FLastDelay = delay;
    P.FLastTimedPts = pts;
    P.FLastTimedKnown = true;
    if (P.HasAudio()) {
        const double diff = P.VideoClockLocked() - P.AudioClock();
        if (std::fabs(diff) < NoSyncThreshold) {
            const double threshold = std::max(delay, MinSyncThreshold);
            if (diff <= -threshold)
                delay = 0;
            else if (diff >= threshold)
                delay = 2 * delay;
        }
    }
    P.FFrameTimer += delay;
    return P.FFrameTimer;
}
