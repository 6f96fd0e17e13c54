/*
 * Picks the stream that holds a media file's cover picture. It walks the container's streams,
 * keeping only attached pictures with a non-empty picture packet. It then classes each one as a
 * front cover, another cover, or not a cover at all. A front cover ends the search at once;
 * otherwise the first candidate found is returned.
 */
#include "media/CoverPicture.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <QFileInfo>
#include <QString>

namespace {

// The picture type ID3 and FLAC readers put in "comment".
const char* const FrontCoverType = "Cover (front)";

QString TagOf(const AVStream* stream, const char* key)
{
    const AVDictionaryEntry* entry = av_dict_get(stream->metadata, key, nullptr, 0);
    // A missing tag yields an empty string, which never matches the front-cover type.
    return entry ? QString::fromUtf8(entry->value) : QString();
}

// Matroska attachments carry their file name; "cover.*" is the front cover,
// "cover_land.*" and the like further covers.
bool AttachmentIsCover(const QString& fileName, bool& front)
{
    // completeBaseName drops only the last suffix: "Cover.JPG" gives "cover" (front), while
    // "cover_land.png" gives "cover_land", still a cover but not front.
    const QString base = QFileInfo(fileName).completeBaseName().toLower();
    front = base == QLatin1String("cover");
    return base.startsWith(QLatin1String("cover"));
}

} // namespace

bool IsAttachedPicture(const AVStream* stream)
{
    return stream && stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
           (stream->disposition & AV_DISPOSITION_ATTACHED_PIC);
}

int CoverStreamIndex(const AVFormatContext* context)
{
    if (!context)
        return -1;
    int first = -1;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream* stream = context->streams[i];
        // A stream flagged as an attached picture whose packet is empty has no picture to offer.
        if (!IsAttachedPicture(stream) || stream->attached_pic.size <= 0)
            continue;
        bool front =
            TagOf(stream, "comment").compare(QLatin1String(FrontCoverType), Qt::CaseInsensitive) == 0;
        const QString attachmentName = TagOf(stream, "filename");
        // When a file name is present, AttachmentIsCover overwrites front, so for these streams
        // the name alone decides and the comment tag no longer counts.
        if (!attachmentName.isEmpty() && !AttachmentIsCover(attachmentName, front))
            continue;
        if (front)
            return static_cast<int>(i);
        // For example, with non-front covers at streams 2 and 4 and no front one, the result is 2.
        if (first < 0)
            first = static_cast<int>(i);
    }
    return first;
}
