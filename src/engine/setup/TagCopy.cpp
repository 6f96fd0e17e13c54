#include "engine/setup/TagCopy.h"

#include "media/CoverPicture.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

#include <QByteArray>
#include <QSet>

namespace {

// Keys that describe a container or a stream rather than what it holds.
bool IsTechnicalKey(const char* key)
{
    static const QSet<QByteArray> keys = {
        "encoder",
        "creation_time",
        "major_brand",
        "minor_version",
        "compatible_brands",
        "language",
        "handler_name",
        "vendor_id",
        "duration",
        "bps",
        "number_of_frames",
        "number_of_bytes",
        "_statistics_writing_app",
        "_statistics_writing_date_utc",
        "_statistics_tags",
        "timecode",
        "rotate",
        "filename",
        "mimetype",
    };
    return keys.contains(QByteArray(key).toLower());
}

// The libraries' generic tag names. Matroska keeps its tags in capitals
// ("ARTIST"); written under the generic name, they reach every format's own
// field (an MP3 comment frame, not a user-defined one named "COMMENT").
QByteArray GenericKey(const char* key)
{
    static const QSet<QByteArray> generic = {
        "album",  "album_artist", "artist",    "author",     "comment", "composer", "copyright",
        "date",   "description",  "disc",      "encoded_by", "genre",   "grouping", "language",
        "lyrics", "performer",    "publisher", "synopsis",   "title",   "track",    "year",
    };
    const QByteArray lower = QByteArray(key).toLower();
    return generic.contains(lower) ? lower : QByteArray(key);
}

bool HasDescriptiveTags(const AVDictionary* tags)
{
    const AVDictionaryEntry* entry = nullptr;
    while ((entry = av_dict_get(tags, "", entry, AV_DICT_IGNORE_SUFFIX)))
        if (!IsTechnicalKey(entry->key))
            return true;
    return false;
}

// The sound stream of a file that is one song: one sound stream and no
// video (a cover aside). In a file with more, a stream's tags name the
// stream ("English", "Commentary"), not the file.
const AVStream* OnlySoundStream(const AVFormatContext* input)
{
    const AVStream* sound = nullptr;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream* stream = input->streams[i];
        const AVMediaType type = stream->codecpar->codec_type;
        if (type == AVMEDIA_TYPE_VIDEO && !IsAttachedPicture(stream))
            return nullptr;
        if (type != AVMEDIA_TYPE_AUDIO)
            continue;
        if (sound)
            return nullptr;
        sound = stream;
    }
    return sound;
}

// Copies the entries `take` accepts whose name (in any case) `to` lacks;
// long values are left out with a warning.
template <class TTake>
void CopyEntries(AVDictionary** to, const AVDictionary* from, const QString& where, const TTagWarning& warn,
                 TTake take)
{
    const AVDictionaryEntry* entry = nullptr;
    while ((entry = av_dict_get(from, "", entry, AV_DICT_IGNORE_SUFFIX))) {
        const QByteArray key = GenericKey(entry->key);
        if (!take(entry->key) || av_dict_get(*to, key.constData(), nullptr, 0))
            continue;
        const size_t length = qstrlen(entry->value);
        if (length > static_cast<size_t>(MaxTagValueBytes)) {
            if (warn)
                warn(QStringLiteral("The tag %1 of %2 is %3 bytes long; it is left out")
                         .arg(QString::fromUtf8(entry->key), where)
                         .arg(length));
            continue;
        }
        av_dict_set(to, key.constData(), entry->value, 0);
    }
}

} // namespace

void CopyTags(AVDictionary** to, const AVDictionary* from, const QString& where, const TTagWarning& warn)
{
    CopyEntries(to, from, where, warn, [](const char*) { return true; });
}

void CopyFileTags(AVDictionary** to, const AVFormatContext* input, int inputIndex, const TTagWarning& warn)
{
    CopyTags(to, input->metadata, QStringLiteral("input file #%1").arg(inputIndex), warn);
    if (HasDescriptiveTags(input->metadata))
        return;
    const AVStream* sound = OnlySoundStream(input);
    if (!sound)
        return;
    CopyEntries(to, sound->metadata, QStringLiteral("input stream #%1.%2").arg(inputIndex).arg(sound->index),
                warn, [](const char* key) { return !IsTechnicalKey(key); });
}
