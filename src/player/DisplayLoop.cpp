// The display thread's part of a playback: when a picture is due, which are
// dropped, and how the due one (or the waveform) becomes the image the
// display surface paints.

#include "player/Playback.h"
#include "player/SubtitleBlend.h"
#include "player/TCustomPlayer.h"

extern "C" {
#include <libavutil/time.h>
}

#include <atomic>
#include <cmath>

namespace {

// The fallback display size, used only when neither the player's screen size nor the stream's
// coded size is positive.
constexpr int DefaultDisplayWidth = 640;
constexpr int DefaultDisplayHeight = 480;
// Refresh drops a picture that has no successor queued only when the clock is more than this past
// the time the next picture is due.
constexpr double HopelesslyLate = 0.5; // seconds behind the next picture's time

// Frees the AVFrame that owns a ScalerImage's pixels once the last QImage sharing them is gone.
void FreeImageFrame(void* frame)
{
    auto* owned = static_cast<AVFrame*>(frame);
    av_frame_free(&owned);
}

// An image the scaler may write into with its vector code: rows aligned and
// padded by the library, owned by the image.
QImage ScalerImage(int width, int height)
{
    // The frame's buffer is allocated with 64-byte alignment, and its first plane is wrapped with
    // the frame's own linesize, so a row may be longer than width * 4. Any failure returns a null
    // QImage, which callers test with isNull.
    AVFrame* frame = av_frame_alloc();
    if (!frame)
        return {};
    frame->format = AV_PIX_FMT_BGRA;
    frame->width = width;
    frame->height = height;
    if (av_frame_get_buffer(frame, 64) < 0) {
        av_frame_free(&frame);
        return {};
    }
    return QImage(frame->data[0], width, height, frame->linesize[0], QImage::Format_RGB32, FreeImageFrame, frame);
}

} // namespace

// The size comes from the player's screen size, else the coded size rounded down to even (1281x721
// gives 1280x720), else 640x480. The result is always true.
bool TPlayback::OpenDisplay(bool forced)
{
    int width = FPlayer.ScreenWidth();
    int height = FPlayer.ScreenHeight();
    if (width <= 0 || height <= 0) {
        width = CodedWidth() & ~1;
        height = CodedHeight() & ~1;
    }
    if (width <= 0 || height <= 0) {
        width = DefaultDisplayWidth;
        height = DefaultDisplayHeight;
    }
    // An unforced call with an unchanged size returns before the surface is told. Redisplay forces
    // the call so that SetAreaSize reaches the surface again.
    if (!forced && FDisplayOpen && FDisplayWidth == width && FDisplayHeight == height)
        return true;
    FDisplayWidth = width;
    FDisplayHeight = height;
    FDisplayOpen = true;
    if (IDisplaySurface* surface = FPlayer.FSurface.get())
        surface->SetAreaSize(QSize(width, height));
    return true;
}

// The size is also stored in the player, because OpenDisplay reads the player's screen size before
// anything else. While paused, Refresh(false) redraws the current picture at the new size without
// dequeuing it.
void TPlayback::ResizeDisplay(int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    FDisplayWidth = width;
    FDisplayHeight = height;
    FDisplayOpen = true;
    FPlayer.SetScreenWidth(width);
    FPlayer.SetScreenHeight(height);
    if (IDisplaySurface* surface = FPlayer.FSurface.get())
        surface->SetAreaSize(QSize(width, height));
    if (FPaused.load())
        Refresh(false);
}

// The requested size and the write slot are read under PictureLock. The frame is allocated outside
// it, then put in place under OverlayLock. Allocated is set and PictureChanged is notified, so a
// waiter on the slot can go on. If allocation fails, Overlay is null but Allocated is still set,
// and ShowPicture skips a null overlay.
void TPlayback::AllocatePicture()
{
    OpenDisplay(false);
    int width, height, slotIndex;
    {
        std::lock_guard<std::mutex> guard(PictureLock);
        width = FRequestedWidth;
        height = FRequestedHeight;
        slotIndex = FPictWrite;
    }
    TPictureSlot& slot = FPictures[size_t(slotIndex)];
    FramePtr overlay(av_frame_alloc());
    if (overlay) {
        overlay->format = AV_PIX_FMT_YUV420P;
        overlay->width = width;
        overlay->height = height;
        if (av_frame_get_buffer(overlay.get(), 0) < 0)
            overlay.reset();
    }
    {
        std::lock_guard<std::mutex> guard(slot.OverlayLock);
        slot.Overlay = std::move(overlay);
    }
    std::lock_guard<std::mutex> guard(PictureLock);
    slot.Width = width;
    slot.Height = height;
    slot.PixelFormat = AV_PIX_FMT_YUV420P;
    slot.Allocated = true;
    PictureChanged.notify_all();
}

// The picture queue is a ring of two slots (FPictRead, FPictSize, indices mod 2). Each pass looks
// at the head picture. With an empty queue it redisplays when not advancing. If the head is not
// yet due, it returns without a position report. A late head is dropped and the loop continues.
// Otherwise the head is shown, and with advance it is dequeued.
void TPlayback::Refresh(bool advance)
{
    bool dropped = false;
    if (HasVideo()) {
        for (;;) {
            // FAfterSeek is read again on every pass, so after a seek every queued picture is
            // discarded until the flag clears.
            const bool discardOld = FAfterSeek.load();
            std::unique_lock<std::mutex> lock(PictureLock);
            if (FPictSize == 0) {
                lock.unlock();
                if (!advance)
                    Display();
                break;
            }
            TPictureSlot& slot = FPictures[size_t(FPictRead)];
            const double now = Now();
            if (now < slot.TargetClock)
                return;
            FCurrentPts = slot.Pts;
            FCurrentPtsDrift = slot.Pts - now;
            FCurrentPos = slot.Pos;
            double nextTarget;
            if (FPictSize > 1)
                nextTarget = std::max(FPictures[size_t((FPictRead + 1) % 2)].TargetClock, slot.TargetClock);
            else
                nextTarget = slot.TargetClock + FDecoderVideoClock.load() - slot.Pts;
            // Being late, unless the source is live, raises FSkipFactor by 5%. The picture is then
            // dropped if another one is queued, if it is more than 0.5 s late, or just after a
            // seek. With one picture queued and nextTarget 10.04, now 10.3 still shows it, while
            // now 10.6 drops it.
            if ((now > nextTarget && !FLiveCapture) || discardOld) {
                FSkipFactor *= 1.05;
                if (FPictSize > 1 || now > nextTarget + HopelesslyLate || discardOld) {
                    FPictRead = (FPictRead + 1) % 2;
                    --FPictSize;
                    PictureChanged.notify_all();
                    dropped = true;
                    FPlayer.FStatistics.PictureDropped();
                    continue;
                }
            }
            const double shownPts = slot.Pts;
            // FShownSlot lets Display find this picture again after it has left the queue.
            FShownSlot = FPictRead;
            lock.unlock();
            DropOldSubtitles();
            Display();
            if (advance) {
                FPlayer.FStatistics.PictureShown(shownPts - MasterClock());
                lock.lock();
                FPictRead = (FPictRead + 1) % 2;
                --FPictSize;
                PictureChanged.notify_all();
            }
            break;
        }
    } else if (HasAudio()) {
        Display();
    }
    // A call that dropped any picture sends no position report.
    if (!dropped)
        FPlayer.ReportPosition(*this);
}

// FCurrentPts is read under PictureLock before SubtitleLock is taken, so this method never holds
// both locks. At most one subtitle is dropped per call, unless the subtitle stream changed; then
// all of them are dropped.
void TPlayback::DropOldSubtitles()
{
    if (FSubtitleIndex.load() < 0)
        return;
    double pts;
    {
        std::lock_guard<std::mutex> guard(PictureLock);
        pts = FCurrentPts;
    }
    std::lock_guard<std::mutex> guard(SubtitleLock);
    const auto dropFirst = [this] {
        TSubpictureSlot& first = FSubpictures[size_t(FSubRead)];
        // Holding tells whether the slot still owns an AVSubtitle that needs avsubtitle_free.
        if (first.Holding) {
            avsubtitle_free(&first.Subtitle);
            first.Holding = false;
        }
        FSubRead = (FSubRead + 1) % int(FSubpictures.size());
        --FSubSize;
        SubtitleChanged.notify_all();
    };
    if (FSubtitleStreamChanged) {
        while (FSubSize > 0)
            dropFirst();
        return;
    }
    if (FSubSize == 0)
        return;
    const TSubpictureSlot& first = FSubpictures[size_t(FSubRead)];
    // Display times are in milliseconds relative to Pts. With Pts 12.0 and end_display_time 2500,
    // the subtitle ends at 14.5, so pts 14.6 drops it.
    const bool ended = pts > first.Pts + first.Subtitle.end_display_time / 1000.0;
    bool nextStarted = false;
    if (FSubSize > 1) {
        const TSubpictureSlot& next = FSubpictures[size_t((FSubRead + 1) % int(FSubpictures.size()))];
        nextStarted = pts > next.Pts + next.Subtitle.start_display_time / 1000.0;
    }
    if (ended || nextStarted)
        dropFirst();
}

void TPlayback::Display()
{
    if (!FDisplayOpen)
        OpenDisplay(false);
    if (HasAudio() && FShowAudio.load() == 1) {
        ShowWaveform();
        return;
    }
    if (HasVideo()) {
        int slotIndex;
        {
            std::lock_guard<std::mutex> guard(PictureLock);
            slotIndex = ShownSlotLocked();
        }
        ShowPicture(FPictures[size_t(slotIndex)]);
    }
}

// The caller holds PictureLock. While pictures are queued, or before any has been shown, this is
// the head slot. Otherwise it is the last shown slot, which has been dequeued but still holds its
// overlay.
int TPlayback::ShownSlotLocked() const
{
    if (FPictSize > 0 || FShownSlot < 0)
        return FPictRead;
    return FShownSlot;
}

// A matching image is reused only while no one else references it. Otherwise the images are
// replaced in turn. The returned image is null if ScalerImage failed.
QImage& TPlayback::DisplayImage(int width, int height)
{
    // An image only this thread still holds can be written without the
    // surface seeing a half-scaled picture (writing a shared one would also
    // make Qt copy it into an unaligned buffer).
    for (QImage& image : FDisplayImages)
        if (image.width() == width && image.height() == height && image.isDetached()) {
            // Qt reads the count relaxed; the painter let go of the image
            // with a release, so acquire before writing its pixels.
            std::atomic_thread_fence(std::memory_order_acquire);
            return image;
        }
    QImage& oldest = FDisplayImages[FNextDisplayImage];
    FNextDisplayImage = (FNextDisplayImage + 1) % FDisplayImages.size();
    // With QImage's implicit sharing, a copy the surface still holds stays valid after this
    // assignment.
    oldest = ScalerImage(width, height);
    return oldest;
}

// Slot metadata is copied under PictureLock. The aspect and the fitted size are worked out, and
// the overlay is scaled from YUV420P to BGRA. The image is presented centred in the display area.
void TPlayback::ShowPicture(TPictureSlot& slot)
{
    int slotWidth, slotHeight;
    double slotPts;
    AVRational sampleAspect;
    {
        std::lock_guard<std::mutex> guard(PictureLock);
        slotWidth = slot.Width;
        slotHeight = slot.Height;
        slotPts = slot.Pts;
        sampleAspect = slot.SampleAspect;
    }
    if (slotWidth <= 0 || slotHeight <= 0)
        return;

    // The aspect: forced, stretched to the display, or the picture's own.
    double aspect;
    // A positive ratio is forced, a negative one stretches the picture to the display, and zero
    // uses the sample aspect. For example, 720x576 with SAR 16:15 gives 1.0667 * 1.25 = 1.333.
    const float forced = FPlayer.AspectRatio();
    if (forced > 0)
        aspect = forced;
    else if (forced < 0 && FDisplayWidth > 0 && FDisplayHeight > 0)
        aspect = double(FDisplayWidth) / FDisplayHeight;
    else {
        const double pixel = sampleAspect.num > 0 && sampleAspect.den > 0 ? av_q2d(sampleAspect) : 1.0;
        aspect = pixel * slotWidth / slotHeight;
    }
    int height = FDisplayHeight;
    // The picture is first fitted to the display height. For a 800x600 display at 16:9, the width
    // is lround(1066.7) = 1067, made even as 1066. That is wider than 800, so the width becomes
    // 800 and the height 450, and Present gets the rectangle (0, 75, 800, 450).
    int width = int(std::lround(height * aspect)) & ~1;
    if (width > FDisplayWidth) {
        width = FDisplayWidth;
        height = int(std::lround(width / aspect)) & ~1;
    }
    if (width <= 0 || height <= 0)
        return;

    QImage& image = DisplayImage(width, height);
    if (image.isNull())
        return;
    {
        // OverlayLock is held through the blend and the scale, because AllocatePicture replaces
        // Overlay under this same lock.
        std::lock_guard<std::mutex> overlayGuard(slot.OverlayLock);
        AVFrame* overlay = slot.Overlay.get();
        if (!overlay)
            return;
        {
            std::lock_guard<std::mutex> guard(SubtitleLock);
            if (FSubSize > 0) {
                const TSubpictureSlot& subtitle = FSubpictures[size_t(FSubRead)];
                // The subtitle is blended into the overlay itself. BlendedSubtitlePts is passed
                // along; RehookShownPicture resets it after restoring the picture so that the
                // subtitle is blended again.
                if (slotPts >= subtitle.Pts + subtitle.Subtitle.start_display_time / 1000.0)
                    BlendSubtitleOnce(overlay->data, overlay->linesize, slotWidth, slotHeight, subtitle.Subtitle,
                                      subtitle.Pts, slot.BlendedSubtitlePts);
            }
        }
        // The context is released into sws_getCachedContext and the result is taken back, so the
        // smart pointer owns whatever context comes back, reused or new.
        FDisplayScaler.reset(sws_getCachedContext(FDisplayScaler.release(), slotWidth, slotHeight,
                                                  AV_PIX_FMT_YUV420P, width, height, AV_PIX_FMT_BGRA,
                                                  SWS_FAST_BILINEAR, nullptr, nullptr, nullptr));
        if (!FDisplayScaler)
            return;
        // There is one packed BGRA plane, written with the image's own row stride.
        uint8_t* target[4] = {image.bits(), nullptr, nullptr, nullptr};
        const int targetLinesize[4] = {int(image.bytesPerLine()), 0, 0, 0};
        sws_scale(FDisplayScaler.get(), overlay->data, overlay->linesize, 0, slotHeight, target, targetLinesize);
    }
    if (IDisplaySurface* surface = FPlayer.FSurface.get())
        surface->Present(image, QRect((FDisplayWidth - width) / 2, (FDisplayHeight - height) / 2, width, height));
}

void TPlayback::ShowWaveform()
{
    QImage image(FDisplayWidth, FDisplayHeight, QImage::Format_RGB32);
    if (image.isNull())
        return;
    TWaveform::TOutputState output;
    output.Channels = FAudioChannels;
    output.SampleRate = FAudioRate;
    // This is clamped at zero. A negative FLastCallbackUs means no audio callback has run yet,
    // which Draw receives as -1.
    output.BytesNotYetOutput = std::max(0, FAudioBufferSize.load() - FAudioBufferIndex.load());
    const int64_t lastCallback = FLastCallbackUs.load();
    output.SinceLastCallbackUs = lastCallback >= 0 ? av_gettime_relative() - lastCallback : -1;
    FWaveform.Draw(image, output, FPaused.load());
    if (IDisplaySurface* surface = FPlayer.FSurface.get())
        surface->Present(image, QRect(0, 0, FDisplayWidth, FDisplayHeight));
}
