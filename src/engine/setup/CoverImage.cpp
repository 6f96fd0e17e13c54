/*
 * Turns the picture of an attached-picture stream into a cover an output can write. DecodePicture
 * first decodes it to prove it is whole. ReadCoverImage then keeps the original packet and
 * parameters for MJPEG or PNG; any other format goes through JpegReadyPicture, which makes a
 * full-range 4:2:0 frame, and EncodeJpeg, which encodes a single JPEG. Every codec open and free
 * goes through TLockedCodec and so holds the codec lock. Any failure gives no cover and a reason
 * in `problem`.
 */
#include "engine/setup/CoverImage.h"

#include "media/CodecLock.h"
#include "media/MediaHelpers.h"
#include "media/StreamParameters.h"

namespace {

// The quantiser of a converted cover: a JPEG close to the original.
constexpr int CoverQuantiser = 2;

// Opens and, when the context goes, closes the codec under the codec lock.
struct TLockedCodec
{
    CodecContextPtr Context;
    // The context is freed under the lock whether or not it was opened. After the reset, the
    // member's own destruction finds null and does nothing.
    ~TLockedCodec()
    {
        TCodecLockGuard lock;
        Context.reset();
    }
    // Callers check that Context is non-null before calling this.
    int Open(const AVCodec* codec)
    {
        TCodecLockGuard lock;
        return avcodec_open2(Context.get(), codec, nullptr);
    }
};

// The one picture of the stream, decoded; null with the reason when it does not decode.
FramePtr DecodePicture(const AVStream* stream, QString& problem)
{
    const AVCodecParameters* parameters = stream->codecpar;
    const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
    if (!decoder) {
        problem = QStringLiteral("no decoder reads its picture format (%1)")
                      .arg(QString::fromUtf8(avcodec_get_name(parameters->codec_id)));
        return nullptr;
    }
    // The context is wrapped at once, so every return below frees it under the lock.
    TLockedCodec codec{CodecContextPtr(avcodec_alloc_context3(decoder))};
    FramePtr frame(av_frame_alloc());
    if (!codec.Context || !frame || avcodec_parameters_to_context(codec.Context.get(), parameters) < 0) {
        problem = QStringLiteral("out of memory");
        return nullptr;
    }
    codec.Context->thread_count = 1;
    // A damaged picture (a JPEG cut short too) is an error here, not a
    // picture half grey on the device.
    codec.Context->err_recognition |= AV_EF_EXPLODE;
    int result = codec.Open(decoder);
    if (result >= 0)
        result = avcodec_send_packet(codec.Context.get(), &stream->attached_pic);
    if (result >= 0)
        result = avcodec_send_packet(codec.Context.get(), nullptr);
    if (result >= 0)
        result = avcodec_receive_frame(codec.Context.get(), frame.get());
    if (result < 0) {
        problem = ErrorText(QStringLiteral("the picture does not decode"), result);
        return nullptr;
    }
    // A frame that decodes can still be refused here by its size or pixel format.
    if (!UsablePictureParameters(frame->width, frame->height, frame->format)) {
        problem = QStringLiteral("the picture has no usable size or pixel format");
        return nullptr;
    }
    return frame;
}

// The picture at full range in the encoder's planar 4:2:0.
FramePtr JpegReadyPicture(const AVFrame* picture)
{
    // The target frame is the same size as the source and marked as full range, as the JPEG
    // encoder below is set up.
    FramePtr converted(av_frame_alloc());
    if (!converted)
        return nullptr;
    converted->width = picture->width;
    converted->height = picture->height;
    converted->format = AV_PIX_FMT_YUV420P;
    converted->color_range = AVCOL_RANGE_JPEG;
    if (av_frame_get_buffer(converted.get(), 0) < 0)
        return nullptr;
    SwsContextPtr scaler(sws_getContext(
        picture->width, picture->height, static_cast<AVPixelFormat>(picture->format), picture->width,
        picture->height, AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!scaler)
        return nullptr;
    int* sourceTable = nullptr;
    int* targetTable = nullptr;
    int sourceRange = 0, targetRange = 0, brightness = 0, contrast = 0, saturation = 0;
    // Only the target range is changed, to 1 (full); the scaler's tables, brightness, contrast and
    // saturation stay as they were. If the details cannot be read, the scaler keeps its default
    // range.
    if (sws_getColorspaceDetails(scaler.get(), &sourceTable, &sourceRange, &targetTable, &targetRange,
                                 &brightness, &contrast, &saturation) >= 0)
        sws_setColorspaceDetails(scaler.get(), sourceTable, sourceRange, targetTable, 1, brightness, contrast,
                                 saturation);
    // sws_scale returns the number of output rows it wrote. For a 600-row picture anything other
    // than 600 drops the conversion.
    if (sws_scale(scaler.get(), picture->data, picture->linesize, 0, picture->height, converted->data,
                  converted->linesize) != picture->height)
        return nullptr;
    return converted;
}

// The picture as a JPEG, with the parameters of the stream that carries it.
std::optional<TCoverImage> EncodeJpeg(const AVFrame* picture, QString& problem)
{
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    FramePtr converted = JpegReadyPicture(picture);
    // A context is allocated only when an MJPEG encoder was found.
    TLockedCodec codec{CodecContextPtr(encoder ? avcodec_alloc_context3(encoder) : nullptr)};
    if (!encoder || !converted || !codec.Context) {
        problem = QStringLiteral("it cannot be made a JPEG");
        return std::nullopt;
    }
    AVCodecContext* context = codec.Context.get();
    context->width = picture->width;
    context->height = picture->height;
    context->pix_fmt = AV_PIX_FMT_YUV420P;
    context->color_range = AVCOL_RANGE_JPEG;
    // A time base is set because the encoder needs one to open; only one frame is ever sent.
    context->time_base = AVRational{1, 25};
    context->flags |= AV_CODEC_FLAG_QSCALE;
    // Fixed-quality encoding: for example, quantiser 2 times FF_QP2LAMBDA (118) gives 236. The
    // frame carries the same value, because with AV_CODEC_FLAG_QSCALE the encoder reads the
    // quality from each frame.
    context->global_quality = CoverQuantiser * FF_QP2LAMBDA;
    converted->quality = context->global_quality;
    TCoverImage cover;
    cover.Parameters.reset(avcodec_parameters_alloc());
    cover.Packet.reset(av_packet_alloc());
    // Parameters and packet are allocated before opening; if either fails, the result is ENOMEM
    // and the encoder is never opened.
    int result = cover.Parameters && cover.Packet ? codec.Open(encoder) : AVERROR(ENOMEM);
    if (result >= 0)
        result = avcodec_send_frame(context, converted.get());
    if (result >= 0)
        result = avcodec_send_frame(context, nullptr);
    if (result >= 0)
        result = avcodec_receive_packet(context, cover.Packet.get());
    // The parameters are taken from the context after encoding, so they describe the JPEG as it
    // was written.
    if (result >= 0)
        result = avcodec_parameters_from_context(cover.Parameters.get(), context);
    if (result < 0) {
        problem = ErrorText(QStringLiteral("it cannot be made a JPEG"), result);
        return std::nullopt;
    }
    return cover;
}

} // namespace

std::optional<TCoverImage> ReadCoverImage(const AVStream* stream, QString& problem)
{
    // The picture is decoded even when it will be copied unchanged, so a damaged JPEG or PNG
    // yields no cover instead of being passed on.
    const FramePtr picture = DecodePicture(stream, problem);
    if (!picture)
        return std::nullopt;
    std::optional<TCoverImage> cover;
    const AVCodecID codec = stream->codecpar->codec_id;
    if (codec == AV_CODEC_ID_MJPEG || codec == AV_CODEC_ID_PNG) {
        cover.emplace();
        cover->Parameters.reset(avcodec_parameters_alloc());
        cover->Packet.reset(av_packet_clone(&stream->attached_pic));
        if (!cover->Parameters || !cover->Packet ||
            avcodec_parameters_copy(cover->Parameters.get(), stream->codecpar) < 0) {
            problem = QStringLiteral("out of memory");
            return std::nullopt;
        }
    } else {
        cover = EncodeJpeg(picture.get(), problem);
        if (!cover)
            return std::nullopt;
    }
    // The title is looked up with case-sensitive matching; when there is none, the description
    // stays empty.
    const AVDictionaryEntry* title = av_dict_get(stream->metadata, "title", nullptr, AV_DICT_MATCH_CASE);
    if (title)
        cover->Description = QString::fromUtf8(title->value);
    return cover;
}
