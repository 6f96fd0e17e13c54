/*
 * Builds the library fixtures on demand into one cache folder whose name is a hash of every
 * recipe, so changing a recipe leads to a fresh folder. A source is made in one of two ways. Most
 * are ffmpeg command lines whose "{name}" arguments become paths of helper files (cover pictures,
 * a plain MP3, the audiobook's metadata text), and those helpers are made first. The others are
 * MP3s whose ID3v2.4 tag MakeCrafted writes byte by byte in front of the plain MP3.
 * LibrarySourcePath finds the recipe, makes the helpers and then lets CachedTestFile make the
 * source.
 */
#include "LibrarySources.h"

#include "FileBytes.h"
#include "TestMedia.h"

#include <QCryptographicHash>
#include <QDir>
#include <QRegularExpression>
#include <QStringList>

#include <stdexcept>

namespace {

// Latin accents, Japanese and an en dash, so the title tests non-ASCII tag text in every
// container.
const QString Title = QString::fromUtf8("Ünïcødé 日本語 – Test");

// Rows must stay in TLibrarySource order, because LibrarySourceFacts indexes this vector by the
// enum's value.
const std::vector<TLibrarySourceFacts>& FactsTable()
{
    // clang-format off
    static const std::vector<TLibrarySourceFacts> table = {
        //  id                                  name               file                tags   cover    stream chapters video
        {TLibrarySource::FlacPictureBlock,   "flac_picture",    "album.flac",        true,  "png",   1,  false, false},
        {TLibrarySource::Mp3Id3v23Jpeg,      "mp3_id3v23",      "album_v23.mp3",     true,  "mjpeg", 1,  false, false},
        {TLibrarySource::Mp3Id3v24Bmp,       "mp3_id3v24",      "album_v24.mp3",     true,  "bmp",   1,  false, false},
        {TLibrarySource::M4aCoverChapters,   "m4a_chapters",    "book.m4a",          true,  "mjpeg", 2,  true,  false},
        {TLibrarySource::OggComments,        "ogg_comments",    "album.ogg",         true,  "",     -1,  false, false},
        {TLibrarySource::TaggedH264Mp4,      "h264_mp4",        "holiday.mp4",       true,  "png",   2,  false, true},
        {TLibrarySource::MkvCoverAttachment, "mkv_attachment",  "holiday.mkv",       true,  "mjpeg", 3,  false, true},
        {TLibrarySource::DamagedCover,       "damaged_cover",   "damaged_cover.mp3", false, "png",   1,  false, false},
        {TLibrarySource::AbsurdTags,         "absurd_tags",     "absurd_tags.mp3",   false, "",     -1,  false, false},
    };
    // clang-format on
    return table;
}

// ---- ffmpeg recipes; "{name}" stands for a helper file of the cache folder

QStringList TagArguments()
{
    QStringList arguments;
    // One -metadata pair per tag, for example "-metadata" "track=7/12", in the order of
    // LibraryTags().
    for (const auto& [key, value] : LibraryTags())
        arguments << "-metadata" << key + "=" + value;
    return arguments;
}

// Without the container's and encoders' version tags.
const QStringList Bitexact = {"-fflags", "+bitexact", "-flags:a", "+bitexact", "-flags:v", "+bitexact"};

// A 440 Hz sine at 44.1 kHz from the lavfi generator, lasting the given number of seconds; it is
// the first input of each audio-only recipe.
QStringList Sound(int seconds)
{
    return {"-f", "lavfi", "-i",
            QStringLiteral("sine=frequency=440:sample_rate=44100:duration=%1").arg(seconds)};
}

// Two seconds of the testsrc2 pattern at 160x90 and 25 fps, the picture of both video sources.
QStringList Picture()
{
    return {"-f", "lavfi", "-i", "testsrc2=size=160x90:rate=25:duration=2"};
}

// The last input as the front cover.
QStringList CoverFrom(const QString& inputIndex, const QString& outputVideoIndex)
{
    // Maps the input's video and copies it unchanged as output video stream outputVideoIndex,
    // marked as an attached picture. The index counts only video streams, so it is 1 in the MP4,
    // where the H.264 picture is video 0.
    return {"-map",
            inputIndex + ":v",
            "-c:v:" + outputVideoIndex,
            "copy",
            "-disposition:v:" + outputVideoIndex,
            "attached_pic",
            "-metadata:s:v:" + outputVideoIndex,
            "comment=Cover (front)"};
}

// A source and its ffmpeg command; WithHelperPaths resolves the "{name}" arguments before the
// command runs.
struct TRecipe
{
    TLibrarySource Id;
    QStringList Arguments; // empty: a file made byte by byte (MakeCrafted)
};

const std::vector<TRecipe>& Recipes()
{
    static const std::vector<TRecipe> recipes = [] {
        // The encoder is bound to output video 0 only, so a cover mapped as another video stream
        // keeps its copy setting.
        const QStringList h264 = {"-c:v:0", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"};
        std::vector<TRecipe> r;
        // Input 1 is the PNG. Only input 0 is mapped as sound, and CoverFrom adds the picture as
        // the FLAC's cover.
        r.push_back({TLibrarySource::FlacPictureBlock,
                     Sound(2) + QStringList{"-i", "{cover.png}", "-map", "0:a", "-c:a", "flac"} +
                         CoverFrom("1", "0") + TagArguments() + Bitexact + QStringList{"-f", "flac"}});
        // -id3v2_version 3 makes the mp3 muxer write the tags and the JPEG APIC frame as ID3v2.3.
        r.push_back({TLibrarySource::Mp3Id3v23Jpeg, Sound(2) +
                                                        QStringList{"-i", "{cover.jpg}", "-map", "0:a",
                                                                    "-c:a", "libmp3lame", "-b:a", "128k"} +
                                                        CoverFrom("1", "0") + TagArguments() + Bitexact +
                                                        QStringList{"-id3v2_version", "3", "-f", "mp3"}});
        r.push_back({TLibrarySource::Mp3Id3v24Bmp, Sound(2) +
                                                       QStringList{"-i", "{cover.bmp}", "-map", "0:a", "-c:a",
                                                                   "libmp3lame", "-b:a", "128k"} +
                                                       CoverFrom("1", "0") + TagArguments() + Bitexact +
                                                       QStringList{"-id3v2_version", "4", "-f", "mp3"}});
        // Input 1 is the text from BookMetadataText, which supplies both the tags and the three
        // chapters, so TagArguments is not added. The cover is input 2.
        r.push_back({TLibrarySource::M4aCoverChapters,
                     Sound(3) +
                         QStringList{"-i", "{book.ffmeta}", "-i", "{cover.jpg}", "-map", "0:a",
                                     "-map_metadata", "1", "-map_chapters", "1", "-c:a", "aac"} +
                         CoverFrom("2", "0") + Bitexact + QStringList{"-f", "ipod"}});
        // No cover is given, which matches the empty codec and the -1 stream in the facts table.
        r.push_back({TLibrarySource::OggComments, Sound(2) + QStringList{"-map", "0:a", "-c:a", "libvorbis"} +
                                                      TagArguments() + Bitexact + QStringList{"-f", "ogg"}});
        // The inputs are the picture (0), the sound (1) and the PNG (2); the cover becomes output
        // video 1, after the H.264 stream.
        r.push_back({TLibrarySource::TaggedH264Mp4,
                     Picture() + Sound(2) + QStringList{"-i", "{cover.png}", "-map", "0:v", "-map", "1:a"} +
                         h264 + QStringList{"-c:a", "aac"} + CoverFrom("2", "1") + TagArguments() + Bitexact +
                         QStringList{"-f", "mp4"}});
        // The pictures go in as Matroska attachments rather than streams. Each -metadata:s:t:N
        // sets the MIME type and file name of attachment N, and cover.jpg is the second
        // attachment.
        r.push_back({TLibrarySource::MkvCoverAttachment,
                     Picture() + Sound(2) + QStringList{"-map", "0:v", "-map", "1:a"} + h264 +
                         QStringList{"-c:a", "libvorbis", "-attach", "{logo.png}", "-metadata:s:t:0",
                                     "mimetype=image/png", "-metadata:s:t:0", "filename=logo.png", "-attach",
                                     "{cover.jpg}", "-metadata:s:t:1", "mimetype=image/jpeg",
                                     "-metadata:s:t:1", "filename=cover.jpg"} +
                         TagArguments() + Bitexact + QStringList{"-f", "matroska"}});
        // Empty arguments route these two sources to MakeCrafted instead of ffmpeg.
        r.push_back({TLibrarySource::DamagedCover, {}});
        r.push_back({TLibrarySource::AbsurdTags, {}});
        return r;
    }();
    return recipes;
}

// Helper files: the pictures and the audiobook's tags and chapters.
struct THelper
{
    QString FileName;
    QStringList Arguments; // ffmpeg; empty for the written text
};

// Every name a recipe writes in braces must appear here; HelperPath throws for any other name.
const std::vector<THelper>& Helpers()
{
    // plain.mp3 drops all metadata and writes neither an ID3v2 tag nor a Xing header, so a tag
    // crafted in front of it is the file's only tag.
    static const std::vector<THelper> helpers = {
        {"cover.png",
         {"-f", "lavfi", "-i", "testsrc2=size=128x128", "-frames:v", "1", "-f", "image2", "-c:v", "png"}},
        {"cover.jpg",
         {"-f", "lavfi", "-i", "testsrc2=size=128x128", "-frames:v", "1", "-f", "image2", "-c:v", "mjpeg",
          "-q:v", "3"}},
        {"cover.bmp",
         {"-f", "lavfi", "-i", "testsrc2=size=96x96", "-frames:v", "1", "-f", "image2", "-c:v", "bmp"}},
        {"logo.png",
         {"-f", "lavfi", "-i", "color=c=red:size=32x32", "-frames:v", "1", "-f", "image2", "-c:v", "png"}},
        {"plain.mp3",
         {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=2", "-c:a", "libmp3lame",
          "-map_metadata", "-1", "-fflags", "+bitexact", "-flags:a", "+bitexact", "-id3v2_version", "0",
          "-write_xing", "0", "-f", "mp3"}},
        {"book.ffmeta", {}},
    };
    return helpers;
}

// The ffmetadata text: the header line, one key=value line per library tag, then one [CHAPTER]
// block per chapter on a millisecond time base; the second chapter becomes START=1000 and
// END=2000.
QByteArray BookMetadataText()
{
    QByteArray text = ";FFMETADATA1\n";
    for (const auto& [key, value] : LibraryTags())
        text += key.toUtf8() + "=" + value.toUtf8() + "\n";
    for (const TLibraryChapter& chapter : LibraryChapters())
        text += QStringLiteral("[CHAPTER]\nTIMEBASE=1/1000\nSTART=%1\nEND=%2\ntitle=%3\n")
                    .arg(qRound64(chapter.Start * 1000))
                    .arg(qRound64(chapter.End * 1000))
                    .arg(chapter.Title)
                    .toUtf8();
    return text;
}

// ---- ID3v2.4 tags written byte by byte, for what no tagger writes

QByteArray Syncsafe(int size)
{
    // Splits size into four 7-bit groups, most significant first, with each byte's top bit clear;
    // 300 becomes 00 00 02 2C. Bits from 2^28 up are dropped.
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[3 - i] = char((size >> (7 * i)) & 0x7f);
    return bytes;
}

QByteArray Id3Frame(const char* id, const QByteArray& data)
{
    // A four-character ID, then the syncsafe size of the data alone, two zero flag bytes, then the
    // data.
    return QByteArray(id) + Syncsafe(int(data.size())) + QByteArray(2, '\0') + data;
}

QByteArray Utf8Text(const QByteArray& text)
{
    // In ID3v2.4 a leading byte of 3 marks the text as UTF-8.
    return QByteArray(1, '\x03') + text;
}

QByteArray Id3Tag(const QByteArray& frames)
{
    // The ten-byte header holds "ID3", version 4.0 and no flags, then the syncsafe size of the
    // frames, which does not count the header.
    return QByteArray("ID3\x04\x00\x00", 6) + Syncsafe(int(frames.size())) + frames;
}

// Declared here because MakeCrafted calls HelperPath, which is defined further down together with
// Folder.
QString Folder();
QString HelperPath(const QString& fileName);

// Builds the damaged-cover tag for DamagedCover and the absurd tags for any other id. Writes the
// tag to part, followed by the bytes of plain.mp3.
void MakeCrafted(TLibrarySource id, const QString& part)
{
    QByteArray frames;
    if (id == TLibrarySource::DamagedCover) {
        // Half of this PNG goes into the APIC frame below. The frame size is computed from the
        // shortened data, so the tag stays well formed and only the picture is broken.
        const QByteArray png = ReadFileBytes(HelperPath("cover.png"));
        frames += Id3Frame("TIT2", Utf8Text("Damaged Cover"));
        frames += Id3Frame("TPE1", Utf8Text("Clarvix Artist"));
        // The picture cut off in the middle of its pixels.
        frames += Id3Frame("APIC", Utf8Text(QByteArray("image/png\0\x03\0", 12) + png.left(png.size() / 2)));
    } else {
        // The stored title is "Nul", a NUL byte, then "Rest", so a reader that stops at the NUL
        // sees only AbsurdTitleBeforeNul().
        frames += Id3Frame("TIT2", Utf8Text(AbsurdTitleBeforeNul().toUtf8() + QByteArray("\0Rest", 5)));
        frames += Id3Frame("TPE1", Utf8Text("Clarvix Artist"));
        // The comment frame holds the encoding byte, the language "eng", an empty description
        // ended by its NUL, then 1 MiB of 'x'. Its syncsafe size still fits in 28 bits.
        frames += Id3Frame("COMM", Utf8Text(QByteArray("eng\0", 4) + QByteArray(AbsurdCommentBytes, 'x')));
    }
    // The crafted tag comes first because an ID3v2 tag is read from the start of the file.
    WriteFileBytes(part, Id3Tag(frames) + ReadFileBytes(HelperPath("plain.mp3")));
}

// Hashes each helper's name and arguments (joined with 0x1F), the metadata text, and each recipe's
// file name and arguments with the placeholders unresolved. The folder name therefore never
// depends on paths inside that folder. The first 12 hex digits of the SHA-1 name the folder.
QString RecipesHash()
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const THelper& helper : Helpers())
        hash.addData((helper.FileName + helper.Arguments.join('\x1f')).toUtf8());
    hash.addData(BookMetadataText());
    for (const TRecipe& recipe : Recipes())
        hash.addData((LibrarySourceFacts(recipe.Id).FileName + recipe.Arguments.join('\x1f')).toUtf8());
    // The crafted tags: bump when MakeCrafted changes.
    hash.addData("crafted-1");
    return QString::fromLatin1(hash.result().toHex().left(12));
}

QString Folder()
{
    // Computed once per process; TestMediaFolder()/library-<hash> holds the helpers and the
    // sources.
    static const QString folder =
        QDir(TestMediaFolder()).filePath(QStringLiteral("library-") + RecipesHash());
    return folder;
}

QString HelperPath(const QString& fileName)
{
    for (const THelper& helper : Helpers()) {
        if (helper.FileName != fileName)
            continue;
        // The helper's name serves as both its file name and its label. Empty arguments mean the
        // metadata text is written directly; any other arguments mean an ffmpeg run.
        return CachedTestFile(Folder(), fileName, fileName, [&](const QString& part) {
            if (helper.Arguments.isEmpty())
                WriteFileBytes(part, BookMetadataText());
            else
                MakeWithFfmpeg(helper.Arguments, part, fileName);
        });
    }
    // Reached only when no helper has the given name.
    throw std::runtime_error("library source: no helper " + fileName.toStdString());
}

QStringList WithHelperPaths(QStringList arguments)
{
    // Anchored at both ends, so only an argument that is wholly "{name}" is replaced; text around
    // the braces is left alone.
    static const QRegularExpression placeholder(QStringLiteral("^\\{(.+)\\}$"));
    for (QString& argument : arguments) {
        const QRegularExpressionMatch match = placeholder.match(argument);
        // Resolving a placeholder makes the helper if it is not cached yet.
        if (match.hasMatch())
            argument = HelperPath(match.captured(1));
    }
    return arguments;
}

} // namespace

const std::vector<std::pair<QString, QString>>& LibraryTags()
{
    // The values the tagged sources carry. The M4A gets them through BookMetadataText and the
    // other sources through TagArguments.
    static const std::vector<std::pair<QString, QString>> tags = {
        {"title", Title},
        {"artist", "Clarvix Artist"},
        {"album", "Clarvix Album"},
        {"album_artist", "Clarvix Band"},
        {"track", "7/12"},
        {"disc", "1/2"},
        {"date", "1999"},
        {"genre", "Rock"},
        {"comment", "Converted with care"},
        {"composer", "Clarvix Composer"},
    };
    return tags;
}

const std::vector<TLibraryChapter>& LibraryChapters()
{
    // The chapters run back to back over the audiobook's 3 s of sound, and one title uses
    // non-ASCII text.
    static const std::vector<TLibraryChapter> chapters = {
        {0.0, 1.0, "Chapter One"},
        {1.0, 2.0, QString::fromUtf8("Chapitre deux – été")},
        {2.0, 3.0, "Three"},
    };
    return chapters;
}

// What a reader shows for the AbsurdTags title if it stops at the stored NUL.
QString AbsurdTitleBeforeNul()
{
    return QStringLiteral("Nul");
}

const std::vector<TLibrarySourceFacts>& AllLibrarySources()
{
    return FactsTable();
}

const TLibrarySourceFacts& LibrarySourceFacts(TLibrarySource id)
{
    // at() throws std::out_of_range for an id past the table instead of reading beyond it.
    return FactsTable().at(static_cast<size_t>(id));
}

QString LibrarySourcePath(TLibrarySource id)
{
    const TLibrarySourceFacts& facts = LibrarySourceFacts(id);
    // A linear search over the recipes; an id without a recipe falls through to the throw.
    for (const TRecipe& recipe : Recipes()) {
        if (recipe.Id != id)
            continue;
        // The helpers first: the cache's file locks are taken one at a time.
        const QStringList arguments =
            recipe.Arguments.isEmpty() ? QStringList() : WithHelperPaths(recipe.Arguments);
        // Crafted sources run no ffmpeg, but MakeCrafted reads cover.png and plain.mp3, so both
        // are made here, before and outside the source's own cache call.
        if (recipe.Arguments.isEmpty()) {
            HelperPath("cover.png");
            HelperPath("plain.mp3");
        }
        // The facts table gives both the file name in the cache folder and the label.
        return CachedTestFile(Folder(), facts.FileName, facts.Name, [&](const QString& part) {
            if (recipe.Arguments.isEmpty())
                MakeCrafted(id, part);
            else
                MakeWithFfmpeg(arguments, part, facts.Name);
        });
    }
    throw std::runtime_error("library source: no recipe for " + facts.Name.toStdString());
}
