// Redrawing a paused picture through the hook: the video decoder keeps each
// picture as decoded beside the one the hook drew on, so that an owner whose
// drawing changed while the playback is paused (an editor's slider) sees it
// without a new picture being decoded.

#include "player/Playback.h"
#include "player/TCustomPlayer.h"

#include <cmath>

namespace {

bool SameLayout(const AVFrame* a, const AVFrame* b)
{
    return a->width == b->width && a->height == b->height && a->format == b->format;
}

FramePtr FrameLike(const AVFrame* model)
{
    FramePtr frame(av_frame_alloc());
    if (!frame)
        return frame;
    frame->format = model->format;
    frame->width = model->width;
    frame->height = model->height;
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        frame.reset();
    return frame;
}

} // namespace

void KeepUntouchedPicture(TPictureSlot& slot, bool keep)
{
    const AVFrame* overlay = slot.Overlay.get();
    if (!keep || overlay == nullptr) {
        slot.Untouched.reset();
        return;
    }
    if (!slot.Untouched || !SameLayout(slot.Untouched.get(), overlay))
        slot.Untouched = FrameLike(overlay);
    // Without a copy the picture cannot be drawn again; it still plays.
    if (slot.Untouched && av_frame_copy(slot.Untouched.get(), overlay) < 0)
        slot.Untouched.reset();
}

bool TPlayback::RehookShownPicture(TFrameToBitmap& converter, SwsContextPtr& fromRgb)
{
    // The slot Display shows, as CurrentFrame takes it.
    double pts;
    TPictureSlot* shown;
    {
        std::lock_guard<std::mutex> guard(PictureLock);
        shown = &FPictures[size_t(ShownSlotLocked())];
        pts = shown->Pts;
    }
    TPictureSlot& slot = *shown;
    std::lock_guard<std::mutex> overlayGuard(slot.OverlayLock);
    AVFrame* overlay = slot.Overlay.get();
    const AVFrame* untouched = slot.Untouched.get();
    if (overlay == nullptr || untouched == nullptr || !SameLayout(overlay, untouched) ||
        av_frame_copy(overlay, untouched) < 0)
        return false;
    // The subtitle is blended into the picture at display, again.
    slot.BlendedSubtitlePts.reset();
    if (!FrameToBitmap(converter, overlay->data, overlay->linesize, AV_PIX_FMT_YUV420P, overlay->height,
                       overlay->width))
        return true;
    // A failing handler leaves the picture as decoded, as on the video thread.
    if (!FPlayer.RunHook(&converter.Bitmap, std::llround(pts * 1000000.0) - FStartTime))
        return true;
    SwsContext* scaler = fromRgb.release();
    BitmapToPicture(converter, scaler, overlay->data, overlay->linesize, AV_PIX_FMT_YUV420P, overlay->width,
                    overlay->height);
    fromRgb.reset(scaler);
    return true;
}

bool TCustomPlayer::RedrawPausedPicture()
{
    const std::shared_ptr<TPlayback> playback = LivePlayback();
    if (!playback || !playback->Paused() || !playback->HasVideo() || !Hook() || !OnHook)
        return false;
    if (!playback->RehookShownPicture(FRedrawConverter, FRedrawFromRgb))
        return false;
    FDisplayEvents.Post(TDisplayEventType::Redisplay);
    return true;
}
