// One decoded picture into one encoded video output stream: the frame-rate
// synchronisation decides how often it is output (dropping and duplicating
// against the output's frame counter), then it is cropped and scaled when
// there is no filter graph, and encoded; every packet the encoder gives
// back is written, and the preview sees what the encoder got.

#include "engine/loop/LoopStages.h"
#include "engine/loop/VideoSync.h"
#include "media/FFmpegException.h"
#include "media/MediaHelpers.h"
#include "media/StreamParameters.h"

extern "C" {
#include <libavutil/intreadwrite.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>

namespace {

// Tallies one sync decision into the task's counters. A frame count of 0 counts as one drop, and a
// count n above 1 counts as n - 1 duplicates, so 3 adds 2 to DupCount. A count of 1 changes
// nothing, and DupDropChanged is set only in the first two cases.
void CountSyncDecision(TLoopContext& loop, int frameCount)
{
    TLoopCounters& counters = loop.Task.Counters;
    if (frameCount == 0) {
        ++counters.DropCount;
        counters.DupDropChanged = true;
        if (loop.Opts.Verbose > 2)
            loop.Log(llVerbose, QStringLiteral("*** drop!"));
    } else if (frameCount > 1) {
        counters.DupCount += frameCount - 1;
        counters.DupDropChanged = true;
        if (loop.Opts.Verbose > 2)
            loop.Log(llVerbose, QString::asprintf("*** %d dup!", frameCount - 1));
    }
}

int RoundedDownToEven(int value)
{
    // Clearing the lowest bit rounds a non-negative value down to even: 7 gives 6, and 6 stays 6.
    return value & ~1;
}

// The input changed its picture size: crop bands and scaler follow it.
void FollowInputSizeChange(TLoopContext& loop, TOutputStream& ost, const TInputStream& ist,
                           const AVFrame* decoded)
{
    // The cropped size and format are compared with those the current scaler was made for; when
    // all three match, the scaler still fits and is kept.
    const int width = decoded->width - ost.LeftBand - ost.RightBand;
    const int height = decoded->height - ost.TopBand - ost.BottomBand;
    if (width == ost.ResampleWidth && height == ost.ResampleHeight && decoded->format == ost.ResamplePixFmt)
        return;
    const char* formatName = av_get_pix_fmt_name(AVPixelFormat(decoded->format));
    loop.Log(llQuiet, QString::asprintf("Input Stream #%d.%d frame size changed to %dx%d, %s", ist.FileIndex,
                                        ist.Index, width, height, formatName ? formatName : "none"));
    // Each band is scaled in proportion to the original size with integer division and kept even.
    // For example, an original height of 480 with a top band of 40 and a new height of 720 gives
    // 720*40/480 = 60. Without an original size the bands stay as they are.
    if (ost.OriginalHeight > 0 && ost.OriginalWidth > 0) {
        ost.TopBand = RoundedDownToEven(decoded->height * ost.OriginalTopBand / ost.OriginalHeight);
        ost.BottomBand = RoundedDownToEven(decoded->height * ost.OriginalBottomBand / ost.OriginalHeight);
        ost.LeftBand = RoundedDownToEven(decoded->width * ost.OriginalLeftBand / ost.OriginalWidth);
        ost.RightBand = RoundedDownToEven(decoded->width * ost.OriginalRightBand / ost.OriginalWidth);
    }
    ost.ResampleWidth = decoded->width - ost.LeftBand - ost.RightBand;
    ost.ResampleHeight = decoded->height - ost.TopBand - ost.BottomBand;
    ost.ResamplePixFmt = decoded->format;

    // The scaler flags are read from the scale options' sws_flags, starting from SWS_BICUBIC.
    int64_t swsFlags = SWS_BICUBIC;
    av_opt_get_int(loop.Opts.Options.ScaleOptions.get(), "sws_flags", 0, &swsFlags);
    const AVCodecContext* encoder = ost.Encoder();
    // The scaler maps the cropped input size and format onto the encoder's size and pixel format.
    // If it cannot be made, the task ends with an exception.
    ost.ResampleContext.reset(sws_getContext(
        ost.ResampleWidth, ost.ResampleHeight, AVPixelFormat(ost.ResamplePixFmt), encoder->width,
        encoder->height, encoder->pix_fmt, int(swsFlags), nullptr, nullptr, nullptr));
    if (!ost.ResampleContext)
        throw FFmpegException("Cannot get resampling context");
}

// The picture cut by the stream's bands, without copying it; null when that fails.
AVFrame* CroppedPicture(TOutputStreamWork& work, const TOutputStream& ost, const AVFrame* picture)
{
    // The view frame is allocated once per output stream's work and reused. Unref drops the
    // previous picture before a new reference is taken, so the pixels are shared, not copied.
    if (!work.CroppedView)
        work.CroppedView.reset(av_frame_alloc());
    AVFrame* view = work.CroppedView.get();
    av_frame_unref(view);
    if (!view || av_frame_ref(view, picture) < 0)
        return nullptr;
    view->crop_top = size_t(ost.TopBand);
    view->crop_bottom = size_t(ost.BottomBand);
    view->crop_left = size_t(ost.LeftBand);
    view->crop_right = size_t(ost.RightBand);
    // Cropping moves the data pointers and shrinks the width and height. The unaligned flag keeps
    // the exact left band instead of rounding it for alignment.
    if (av_frame_apply_cropping(view, AV_FRAME_CROP_UNALIGNED) < 0)
        return nullptr;
    return view;
}

// The set-up found the input's picture the encoder's size; when the input
// changes it later, it is scaled from then on rather than handed to the
// encoder in a size the encoder was not opened for.
void ScaleWhenInputNoLongerFits(TOutputStream& ost, const AVFrame* picture)
{
    // Nothing is done once scaling is on, or while the cropped picture matches the encoder's
    // width, height and pixel format.
    const AVCodecContext* encoder = ost.Encoder();
    const int width = picture->width - ost.LeftBand - ost.RightBand;
    const int height = picture->height - ost.TopBand - ost.BottomBand;
    if (ost.VideoResample ||
        (width == encoder->width && height == encoder->height && picture->format == encoder->pix_fmt))
        return;
    // The scaled picture is made once, in the encoder's format and size, and is reused for every
    // later picture.
    if (!ost.PictTmp) {
        FramePtr scaled(av_frame_alloc());
        if (!scaled)
            throw FFmpegException("Cannot allocate temp picture, check pix fmt");
        scaled->format = encoder->pix_fmt;
        scaled->width = encoder->width;
        scaled->height = encoder->height;
        if (av_frame_get_buffer(scaled.get(), 0) < 0)
            throw FFmpegException("Cannot allocate temp picture, check pix fmt");
        ost.PictTmp = std::move(scaled);
    }
    // When no original size is known, the encoder's size plus the bands stands for it, so that
    // FollowInputSizeChange has something to scale the bands from.
    if (ost.OriginalWidth <= 0 || ost.OriginalHeight <= 0) {
        ost.OriginalWidth = encoder->width + ost.LeftBand + ost.RightBand;
        ost.OriginalHeight = encoder->height + ost.TopBand + ost.BottomBand;
    }
    // This is a one-way switch: every later call returns at once and the stream stays scaled.
    ost.VideoResample = true;
    ost.ResampleWidth = ost.ResampleHeight = 0; // the scaler is made for the new size
}

// Crop and scale, when the stream asks for them and no filter graph did it already.
// Null when the picture is to be skipped.
AVFrame* PictureForEncoder(TLoopContext& loop, TOutputStream& ost, const TInputStream& ist, AVFrame* picture)
{
    // A filter graph has already done any cropping and scaling, so the picture goes on as it is.
    if (ist.FilterGraph)
        return picture;
    // A damaged stream may decode into a picture the scaler cannot read; it is
    // left out rather than handed to a scaler that would abort.
    if (!UsablePictureParameters(picture->width - ost.LeftBand - ost.RightBand,
                                 picture->height - ost.TopBand - ost.BottomBand, picture->format)) {
        loop.Log(llWarning,
                 QString::asprintf("Input Stream #%d.%d: picture of %dx%d left out, it cannot be scaled",
                                   ist.FileIndex, ist.Index, picture->width, picture->height));
        return nullptr;
    }
    // The order matters. The switch to scaling must come first so that FollowInputSizeChange,
    // which runs only while scaling, builds the scaler for this picture's size.
    ScaleWhenInputNoLongerFits(ost, picture);
    if (ost.VideoResample)
        FollowInputSizeChange(loop, ost, ist, picture);
    AVFrame* result = picture;
    // Cropping comes before scaling, so the scaler reads only the area inside the bands.
    if (ost.VideoCrop) {
        result = CroppedPicture(loop.WorkOf(ost), ost, picture);
        if (!result) {
            loop.RaiseOrLog(QStringLiteral("error cropping picture"));
            return nullptr;
        }
    }
    if (ost.VideoResample) {
        AVFrame* scaled = ost.PictTmp.get();
        // If the encoder still holds a reference to the temp picture from the last send, making it
        // writable gives it a new buffer. The scaler then never writes into a picture that is
        // still being encoded.
        if (av_frame_make_writable(scaled) < 0)
            throw FFmpegException("Cannot allocate temp picture, check pix fmt");
        sws_scale(ost.ResampleContext.get(), result->data, result->linesize, 0, result->height, scaled->data,
                  scaled->linesize);
        // Timestamps and other properties are copied from the decoded picture, because the scaled
        // copy has none of its own.
        av_frame_copy_props(scaled, picture);
        result = scaled;
    }
    return result;
}

// The quality side data is a 32-bit little-endian quality, a picture-type byte and an error-count
// byte, followed by 64-bit errors from byte 8. Fewer than 5 bytes leaves the last values
// unchanged. With a size of 24, only errors 0 and 1 fit.
void ReadCodedFrameStats(TMuxedStream& muxed, const AVPacket& packet)
{
    size_t size = 0;
    const uint8_t* stats = av_packet_get_side_data(&packet, AV_PKT_DATA_QUALITY_STATS, &size);
    if (!stats || size < 5)
        return;
    muxed.LastCoded.Quality = int(AV_RL32(stats));
    muxed.LastCoded.PictureType = AVPictureType(stats[4]);
    const int errorCount = size >= 6 ? stats[5] : 0;
    for (int i = 0; i < 3 && i < errorCount && 8 + 8 * (i + 1) <= int(size); ++i)
        muxed.LastCoded.Errors[i] = AV_RL64(stats + 8 + 8 * i);
}

} // namespace

// Sends one picture, or null to drain the encoder, then writes every packet that comes back.
// Returns the size of the last packet, or 0 when none came.
int EncodeVideo(TLoopContext& loop, TOutputStream& ost, AVFrame* picture)
{
    AVCodecContext* encoder = ost.Encoder();
    const int sent = avcodec_send_frame(encoder, picture);
    // Draining an encoder that is already drained gives AVERROR_EOF, which is not an error when
    // the picture is null.
    if (sent == AVERROR_EOF && !picture)
        return 0; // already drained
    if (sent < 0)
        throw FFmpegException("Video encoding failed");
    TOutputStreamWork& work = loop.WorkOf(ost);
    AVPacket* packet = loop.EncodedPacket.get();
    int lastSize = 0;
    for (;;) {
        const int received = avcodec_receive_packet(encoder, packet);
        // EAGAIN means the encoder wants more input and EOF means it is fully drained; either one
        // ends this call.
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
            break;
        if (received < 0)
            throw FFmpegException("Video encoding failed");
        ReadCodedFrameStats(*work.Muxed, *packet);
        // The pts is kept in the encoder's time base before the rescale below, for the preview's
        // clock in AV_TIME_BASE units.
        const int64_t codedPts = packet->pts;
        // The size is read here, because the bit-stream filters in WriteFrame unref the packet.
        lastSize = packet->size;
        packet->stream_index = ost.Stream->index;
        // Each picture lasts one tick of the encoder's time base; not every encoder says so.
        if (packet->duration <= 0)
            packet->duration = 1;
        av_packet_rescale_ts(packet, encoder->time_base, ost.Stream->time_base);
        // The preview gets the picture handed to the encoder. It is skipped while draining,
        // because the picture is null then.
        if (picture && loop.Task.PreviewFlags() != 0)
            loop.Task.ProcessPreview(picture,
                                     codedPts == AV_NOPTS_VALUE
                                         ? AV_NOPTS_VALUE
                                         : av_rescale_q(codedPts, encoder->time_base, AV_TIME_BASE_Q));
        WriteFrame(loop, ost, packet);
        loop.Task.Counters.VideoSize += lastSize;
        // With a pass log file, the encoder's statistics text is appended after each packet.
        if (ost.LogFile && encoder->stats_out)
            fputs(encoder->stats_out, ost.LogFile.get());
    }
    return lastSize;
}

// Returns the size of the last packet written, or 0 when the picture is dropped, left out or over
// the frame limit.
int OutputVideoFrame(TLoopContext& loop, TOutputStream& ost, TInputStream& ist, AVFrame* picture)
{
    AVCodecContext* encoder = ost.Encoder();
    const TOptionState& opts = loop.Opts;
    // This is the sync input's clock in encoder frames. A pts 2,000,000 µs past a start time of 0,
    // at a 1/25 time base, gives 2 s / 0.04 = 50.
    const double syncIpts =
        (double(ost.SyncIst->Pts - opts.StartTime) / AV_TIME_BASE) / av_q2d(encoder->time_base);
    const bool variableRateFormat = loop.Files.Output(ost.FileIndex)->oformat->flags & AVFMT_VARIABLE_FPS;
    const TVideoSyncDecision decision =
        DecideVideoFrames(syncIpts, ost.SyncOpts, opts.VideoSyncMethod, variableRateFormat);
    // The counter is stored before the frame limit is applied, so a re-timing still moves it.
    ost.SyncOpts = decision.SyncOpts;
    // Method 0 never drops or duplicates, so its decisions are not counted.
    if (opts.VideoSyncMethod != 0)
        CountSyncDecision(loop, decision.FrameCount);

    // MaxFrames caps the copies. With a limit of 100 and 98 frames already output, a decision of 3
    // becomes 2, and at the limit nothing is encoded.
    const int frameCount = std::min(decision.FrameCount, opts.MaxFrames[flVideo] - ost.FrameNumber);
    if (frameCount <= 0)
        return 0;
    AVFrame* toEncode = PictureForEncoder(loop, ost, ist, picture);
    if (!toEncode)
        return 0;

    int lastSize = 0;
    // Each copy is the same picture re-sent with the next pts; a stop request ends the duplicates
    // early.
    for (int i = 0; i < frameCount && !loop.Task.StopRequested; ++i) {
        toEncode->interlaced_frame = picture->interlaced_frame;
        if (encoder->flags & (AV_CODEC_FLAG_INTERLACED_DCT | AV_CODEC_FLAG_INTERLACED_ME))
            toEncode->top_field_first =
                opts.TopFieldFirst == -1 ? picture->top_field_first : opts.TopFieldFirst;
        toEncode->quality = opts.SameQuant ? loop.WorkOf(ist).Quality : encoder->global_quality;
        // Without a motion-estimation threshold, the decoder's picture type is cleared so the
        // encoder chooses its own.
        if (!opts.MeThreshold)
            toEncode->pict_type = AV_PICTURE_TYPE_NONE;
        toEncode->sample_aspect_ratio = encoder->sample_aspect_ratio;
        // The pts is the output counter, one encoder time-base tick per frame.
        toEncode->pts = ost.SyncOpts;
        lastSize = EncodeVideo(loop, ost, toEncode);
        ++ost.SyncOpts;
        ++ost.FrameNumber;
    }
    return lastSize;
}
