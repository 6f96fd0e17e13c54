#pragma once

// Sources of a music and video library, made at test time: files tagged the
// way players and taggers write them, with covers in each container's own
// form and an audiobook's chapters, plus files whose cover or tags are
// damaged or absurd. Cached beside the other test media.

#include <QString>

#include <utility>
#include <vector>

enum class TLibrarySource {
    FlacPictureBlock,   // FLAC: Vorbis comments, a PNG front cover in a PICTURE block
    Mp3Id3v23Jpeg,      // MP3: ID3v2.3 frames, a JPEG front cover (APIC)
    Mp3Id3v24Bmp,       // MP3: ID3v2.4 frames, a BMP front cover (APIC), which no player shows
    M4aCoverChapters,   // AAC in M4A: iTunes atoms, a JPEG cover (covr), three chapters
    OggComments,        // Vorbis in Ogg: the tags as comments of the sound stream, no cover
    TaggedH264Mp4,      // H.264 160x90 + AAC in MP4: iTunes atoms and a PNG cover (covr)
    MkvCoverAttachment, // H.264 160x90 + Vorbis in Matroska: tags, attachments logo.png and cover.jpg
    DamagedCover,       // MP3: ID3v2.4 title and artist, its PNG cover cut short
    AbsurdTags,         // MP3: ID3v2.4 title with a NUL in it, artist, a comment of 1 MiB
};

struct TLibrarySourceFacts
{
    TLibrarySource Id;
    QString Name;       // for messages
    QString FileName;   // in the cache folder
    bool LibraryTags;   // carries every tag of LibraryTags()
    QString CoverCodec; // the cover picture's codec in ffprobe's words ("png", "mjpeg", "bmp"); "" = none
    int CoverStream;    // stream index of the cover, -1 = none
    bool Chapters;      // carries LibraryChapters()
    bool Video;         // has a video stream (besides any cover)
};

const std::vector<TLibrarySourceFacts>& AllLibrarySources();
const TLibrarySourceFacts& LibrarySourceFacts(TLibrarySource id);
// Full path of the source, made when missing. Throws std::runtime_error.
QString LibrarySourcePath(TLibrarySource id);

// The tags of the tagged sources, by the generic names ffprobe reports.
const std::vector<std::pair<QString, QString>>& LibraryTags();

struct TLibraryChapter
{
    double Start; // seconds
    double End;
    QString Title;
};
// The chapters of the audiobook source; the sound lasts 3 s.
const std::vector<TLibraryChapter>& LibraryChapters();

// What the damaged and absurd sources hold.
inline constexpr int AbsurdCommentBytes = 1024 * 1024;
// The title of AbsurdTags as stored, before its NUL; and as a whole.
QString AbsurdTitleBeforeNul();
