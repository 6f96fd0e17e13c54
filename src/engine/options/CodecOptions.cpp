// Codec names, codec tags and bit-stream filters of the next streams.

#include "engine/component/TCustomFFmpeg.h"
#include "media/FFmpegException.h"

extern "C" {
#include <libavcodec/bsf.h>
#include <libavutil/opt.h>
}

namespace {

// "copy" asks for a stream copy; any other name is looked up when the stream
// is created (old encoder names are mapped there).
void SetCodecName(const QString& name, QString& codecName, bool& streamCopy)
{
    // An empty name changes nothing: neither the stored name nor the copy flag is touched.
    if (name.isEmpty())
        return;
    // The earlier name is dropped here, so "copy" leaves codecName empty with streamCopy set,
    // while any other name is stored as given.
    codecName.clear();
    if (name == QLatin1String("copy"))
        streamCopy = true;
    else
        codecName = name;
}

// The four characters as a little-endian number, first character lowest.
void SetCodecTag(const QString& tag, quint32& codecTag, const char* kind)
{
    // An empty tag keeps the earlier tag; any length other than four characters throws with the
    // stream kind in the message.
    if (tag.isEmpty())
        return;
    if (tag.size() != 4)
        throw FFmpegException(QStringLiteral("%1 tag parameter must be 4 chars").arg(QLatin1String(kind)));
    const QByteArray bytes = tag.toLatin1();
    // Each byte is widened as unsigned so that characters above 127 do not sign-extend; for
    // "abcd", 'a' fills bits 0-7 and 'd' fills bits 24-31.
    codecTag = static_cast<quint32>(static_cast<quint8>(bytes[0])) |
               static_cast<quint32>(static_cast<quint8>(bytes[1])) << 8 |
               static_cast<quint32>(static_cast<quint8>(bytes[2])) << 16 |
               static_cast<quint32>(static_cast<quint8>(bytes[3])) << 24;
}

} // namespace

void TCustomFFmpeg::SetVideoCodec(const QString& name)
{
    SetCodecName(name, FOpts.VideoCodecName, FOpts.VideoStreamCopy);
}

void TCustomFFmpeg::SetAudioCodec(const QString& name)
{
    SetCodecName(name, FOpts.AudioCodecName, FOpts.AudioStreamCopy);
}

void TCustomFFmpeg::SetSubtitleCodec(const QString& name)
{
    SetCodecName(name, FOpts.SubtitleCodecName, FOpts.SubtitleStreamCopy);
}

void TCustomFFmpeg::SetVideoTag(const QString& tag)
{
    SetCodecTag(tag, FOpts.VideoCodecTag, "video");
}

void TCustomFFmpeg::SetAudioTag(const QString& tag)
{
    SetCodecTag(tag, FOpts.AudioCodecTag, "audio");
}

void TCustomFFmpeg::SetSubtitleTag(const QString& tag)
{
    SetCodecTag(tag, FOpts.SubtitleCodecTag, "subtitle");
}

void TCustomFFmpeg::AddBitStreamFilter(TBitStreamFilterChain& chain, const QString& value)
{
    // A value with no filter name before its first "=" is skipped without error.
    if (value.isEmpty() || value.startsWith(QLatin1Char('=')))
        return;
    // Only the first "=" splits: "f=a=1:b=2" gives filter "f" and arguments "a=1:b=2".
    const qsizetype equals = value.indexOf(QLatin1Char('='));
    const QString name = equals < 0 ? value : value.left(equals);
    const QString arguments = equals < 0 ? QString() : value.mid(equals + 1);

    // An unknown name and a failed allocation raise the same exception, which quotes the whole
    // trimmed value.
    const AVBitStreamFilter* filter = av_bsf_get_by_name(name.trimmed().toUtf8().constData());
    AVBSFContext* raw = nullptr;
    if (!filter || av_bsf_alloc(filter, &raw) < 0)
        throw FFmpegException(QStringLiteral("Unknown bitstream filter %1").arg(value.trimmed()));
    // A filter whose arguments are rejected below throws before it is added, so the chain only
    // gains filters that were set up fully.
    BsfContextPtr context(raw);
    // The filter's own settings, "name=value:name=value" after the first "=".
    if (!arguments.trimmed().isEmpty() &&
        (!context->priv_data ||
         av_opt_set_from_string(context->priv_data, arguments.trimmed().toUtf8().constData(), nullptr, "=",
                                ":") < 0))
        throw FFmpegException(QStringLiteral("Invalid arguments \"%1\" for bitstream filter %2")
                                  .arg(arguments, name.trimmed()));
    // Each call appends one filter, so repeated options build the chain in the order they were
    // given.
    chain.push_back(std::move(context));
}
