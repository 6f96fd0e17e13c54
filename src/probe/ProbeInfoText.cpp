/*
 * Builds the text that describes a probed media file: a table of raw tag identifiers and their
 * shown names, a block of metadata lines, number formatters, and the one-line summary of a stream.
 * StreamLine reads an AVStream and a codec context made from it. It appends, in a fixed order, the
 * index, id, language, reduced time base, codec description, aspect, rates, start and duration.
 * RateText and FractionalSecondsText do its number formatting. No state is kept between calls.
 */
#include "probe/ProbeInfoText.h"

#include "media/CoverPicture.h"
#include "media/MediaHelpers.h"
#include "probe/StreamCodecContext.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/mathematics.h>
#include <libavutil/rational.h>
}

#include <cmath>
#include <cstdlib>

const std::array<TMetadataKeyName, 22> MetadataKeyNames = {{
    {"TALB", "album"},     {"TAL", "album"},      {"TCOM", "composer"},   {"TCON", "genre"},
    {"TCO", "genre"},      {"TCOP", "copyright"}, {"TDRL", "date"},       {"TENC", "encoder"},
    {"TEN", "encoder"},    {"TSOA", "albumsort"}, {"TSOP", "authorsort"}, {"TIT2", "title"},
    {"TT2", "title"},      {"TLAN", "language"},  {"TPE1", "artist"},     {"TP1", "artist"},
    {"TPOS", "disc"},      {"TPUB", "publisher"}, {"TRCK", "track"},      {"TRK", "track"},
    {"TSOT", "titlesort"}, {"TYER", "year"},
}};

QString ShownMetadataKey(const QString& key)
{
    // A linear scan with an exact, case-sensitive comparison; "tit2" matches nothing and comes
    // back unchanged.
    for (const TMetadataKeyName& name : MetadataKeyNames)
        if (key == QLatin1String(name.Key))
            return QString::fromLatin1(name.Shown);
    return key;
}

void AppendMetadataBlock(QStringList& lines, const AVDictionary* metadata, const QString& indent)
{
    const int count = av_dict_count(metadata);
    if (count == 0)
        return;
    // A lone "language" tag gives no block, since the language already appears in parentheses on
    // the stream's line.
    if (count == 1 && av_dict_get(metadata, "language", nullptr, AV_DICT_MATCH_CASE))
        return;
    lines << indent + QStringLiteral("Metadata:");
    const AVDictionaryEntry* entry = nullptr;
    // An empty key with AV_DICT_IGNORE_SUFFIX matches every entry, so passing the previous entry
    // walks the whole dictionary in order.
    while ((entry = av_dict_get(metadata, "", entry, AV_DICT_IGNORE_SUFFIX))) {
        if (qstrcmp(entry->key, "language") == 0)
            continue;
        const QString key = ShownMetadataKey(QString::fromUtf8(entry->key));
        lines << QStringLiteral("%1  %2: %3")
                     .arg(indent, key.leftJustified(16), QString::fromUtf8(entry->value));
    }
}

QString RateText(double value, const char* word)
{
    // Rounding to hundredths picks the form: 29.97 gives 2997, not a multiple of 100, so ", 29.97
    // fps"; 25 gives 2500, so ", 25 fps"; 90000 gives 9000000, a multiple of 100000, so ", 90k
    // tbn".
    const long long hundredths = std::llround(value * 100);
    if (hundredths % 100 != 0)
        return QString::asprintf(", %3.2f %s", value, word);
    if (hundredths % 100000 != 0)
        return QString::asprintf(", %1.0f %s", value, word);
    return QString::asprintf(", %1.0fk %s", value / 1000, word);
}

QString FractionalSecondsText(qint64 microseconds)
{
    // The sign is written once, so a start just before zero reads "-0.023220".
    const char* sign = microseconds < 0 ? "-" : "";
    const unsigned long long magnitude =
        microseconds < 0 ? 0ULL - static_cast<unsigned long long>(microseconds) : microseconds;
    return QString::asprintf("%s%llu.%.6llu", sign, magnitude / 1000000, magnitude % 1000000);
}

namespace {

void AppendRate(QString& line, AVRational rate, const char* word)
{
    if (rate.num != 0 && rate.den != 0)
        line += RateText(av_q2d(rate), word);
}

QString CodecDescription(const AVCodecContext* codec)
{
    if (!codec)
        return {};
    char text[256] = {};
    avcodec_string(text, sizeof text, const_cast<AVCodecContext*>(codec), 0);
    return QString::fromUtf8(text);
}

} // namespace

QString StreamLine(const AVFormatContext* context, int index)
{
    const AVStream* stream = context->streams[index];
    const AVCodecParameters* par = stream->codecpar;
    // The codec context feeds the description and the tbc rate; when it is null the description is
    // empty and tbc is left out.
    const CodecContextPtr codec = StreamCodecContext(stream);

    QString line = QStringLiteral("Stream #%1").arg(index);
    if (context->iformat && (context->iformat->flags & AVFMT_SHOW_IDS))
        line += QString::asprintf("[0x%x]", static_cast<unsigned>(stream->id));
    const QString language = MetadataValue(stream->metadata, QStringLiteral("language"), QString());
    if (!language.isEmpty())
        line += QStringLiteral("(%1)").arg(language);

    // The time base is shown reduced: 2/180000 has divisor 2 and reads ", 1/90000"; a 0/0 base has
    // divisor 0, which becomes 1 so the division below cannot be by zero.
    int divisor = static_cast<int>(av_gcd(stream->time_base.num, stream->time_base.den));
    if (divisor == 0)
        divisor = 1;
    line +=
        QStringLiteral(", %1/%2").arg(stream->time_base.num / divisor).arg(stream->time_base.den / divisor);
    // A cover is one picture for the whole file, not a video: it says so,
    // and has no frame rates to show.
    const bool cover = IsAttachedPicture(stream);
    QString description = CodecDescription(codec.get());
    if (cover && description.startsWith(QLatin1String("Video:")))
        description.replace(0, 6, QStringLiteral("Cover:"));
    line += QStringLiteral(": ") + description;

    const AVRational sar = stream->sample_aspect_ratio;
    // Example: 720x576 with stream aspect 16:15 gives 11520:8640, reduced to DAR 4:3; av_reduce
    // keeps both terms within 1024*1024.
    if (sar.num != 0 && av_cmp_q(sar, par->sample_aspect_ratio) != 0) {
        AVRational dar{0, 1};
        av_reduce(&dar.num, &dar.den, static_cast<int64_t>(par->width) * sar.num,
                  static_cast<int64_t>(par->height) * sar.den, 1024 * 1024);
        line += QString::asprintf(", PAR %d:%d DAR %d:%d", sar.num, sar.den, dar.num, dar.den);
    }

    if (par->codec_type == AVMEDIA_TYPE_VIDEO && !cover) {
        AppendRate(line, stream->avg_frame_rate, "fps");
        AppendRate(line, stream->r_frame_rate, "tbr");
        // tbn is the inverse of the stream time base, so 1/90000 reads ", 90k tbn".
        AppendRate(line, av_inv_q(stream->time_base), "tbn");
        // Demuxed streams carry no codec time base in the current library, so
        // this appears only for a context that sets one.
        if (codec)
            AppendRate(line, av_inv_q(codec->time_base), "tbc");
    }

    // Rescaling needs a time base with neither term zero; without one the start is left out and
    // the duration reads N/A.
    const bool timeBaseUsable = stream->time_base.num != 0 && stream->time_base.den != 0;
    // AV_TIME_BASE_Q counts microseconds: a start of 3600 at 1/90000 becomes 40000 and reads
    // "0.040000".
    if (stream->start_time != AV_NOPTS_VALUE && timeBaseUsable)
        line += QStringLiteral(", StartTime: ") +
                FractionalSecondsText(av_rescale_q(stream->start_time, stream->time_base, AV_TIME_BASE_Q));
    if (stream->duration == AV_NOPTS_VALUE || !timeBaseUsable)
        line += QStringLiteral(", Duration: N/A");
    else
        line += QStringLiteral(", Duration: ") +
                TimeToStr(av_rescale_q(stream->duration, stream->time_base, AV_TIME_BASE_Q));
    return line;
}
