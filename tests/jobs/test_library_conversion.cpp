// A person's music and video library through Start: each audio profile and
// the iPod and QuickTime video profiles convert every tagged source, and
// ffprobe reads back from each output the tags, the cover and the chapters
// the output's container can hold.

#include "RunTesting.h"

#include "support/FfprobeFacts.h"
#include "support/LibrarySources.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSize>

#include <cmath>

namespace {

// Where a container keeps the file's tags, in ffprobe's view.
enum class TTagPlace {
    File,        // the format's tags
    SoundStream, // the sound stream's (Vorbis comments)
    None,        // a raw stream without tags
};

struct TProfileCase
{
    int Code;
    const char* Name;
    TTagPlace Tags;
    QStringList Keys; // the tags the container holds; empty: every one of LibraryTags()
    bool Cover;       // the container holds a cover
    bool Chapters;    // the container's chapters are checked
    bool Id3v23;      // ID3v2.3 at the start and ID3v1 at the end
    QSize Frame;      // a video profile's frame (a source's video stays video); empty: an audio profile
};

const QStringList RiffInfoKeys = {"title", "artist", "album", "track", "date", "genre", "comment"};
const QStringList QuickTimeKeys = {"title", "artist", "album", "date", "genre", "comment"};

// clang-format off
const std::vector<TProfileCase> Profiles = {
    //  code name           tags                   keys           cover  chapters id3v23 frame
    {500, "MP3",         TTagPlace::File,        {},            true,  false,   true,  {}},
    {501, "AAC",         TTagPlace::None,        {},            false, false,   false, {}},
    {502, "M4A",         TTagPlace::File,        {},            true,  true,    false, {}},
    {503, "WMA",         TTagPlace::File,        {},            false, false,   false, {}},
    {504, "WAV",         TTagPlace::File,        RiffInfoKeys,  false, false,   false, {}},
    {505, "OGG",         TTagPlace::SoundStream, {},            false, false,   false, {}},
    {506, "AC3",         TTagPlace::None,        {},            false, false,   false, {}},
    {0,   "iPod MPEG-4", TTagPlace::File,        {},            true,  true,    false, {320, 240}},
    {1,   "iPod H.264",  TTagPlace::File,        {},            true,  true,    false, {320, 240}},
    {300, "MOV",         TTagPlace::File,        QuickTimeKeys, false, false,   false, {640, 480}},
};
// clang-format on

const std::vector<TLibrarySource> TaggedSources = {
    TLibrarySource::FlacPictureBlock,   TLibrarySource::Mp3Id3v23Jpeg, TLibrarySource::Mp3Id3v24Bmp,
    TLibrarySource::M4aCoverChapters,   TLibrarySource::OggComments,   TLibrarySource::TaggedH264Mp4,
    TLibrarySource::MkvCoverAttachment,
};

QJsonArray Streams(const QJsonObject& facts)
{
    return facts["streams"].toArray();
}

bool IsCover(const QJsonValue& stream)
{
    return stream["codec_type"].toString() == "video" && stream["disposition"]["attached_pic"].toInt() == 1;
}

QJsonObject TagsOf(const QJsonObject& facts, TTagPlace place)
{
    if (place == TTagPlace::File)
        return facts["format"]["tags"].toObject();
    for (const QJsonValue& stream : Streams(facts))
        if (stream["codec_type"].toString() == "audio")
            return stream["tags"].toObject();
    return {};
}

QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void ExpectTags(const QJsonObject& facts, const TProfileCase& profile)
{
    const QJsonObject tags = TagsOf(facts, profile.Tags);
    for (const auto& [key, value] : LibraryTags())
        if (profile.Keys.isEmpty() || profile.Keys.contains(key))
            EXPECT_EQ(tags[key].toString(), value) << key.toStdString();
}

void ExpectCover(const QJsonObject& facts, const TProfileCase& profile, const TLibrarySourceFacts& source)
{
    QStringList covers;
    for (const QJsonValue& stream : Streams(facts))
        if (IsCover(stream))
            covers << stream["codec_name"].toString();
    if (!profile.Cover || source.CoverCodec.isEmpty()) {
        EXPECT_TRUE(covers.isEmpty()) << covers.join(',').toStdString();
        return;
    }
    // JPEG and PNG are copied; any other picture becomes a JPEG.
    const QString expected = source.CoverCodec == "png" ? "png" : "mjpeg";
    EXPECT_EQ(covers, QStringList{expected});
}

// A source's video stays the output's only video, at the profile's frame;
// a cover never becomes one.
void ExpectVideo(const QJsonObject& facts, const TProfileCase& profile, const TLibrarySourceFacts& source)
{
    std::vector<QJsonValue> videos;
    for (const QJsonValue& stream : Streams(facts))
        if (stream["codec_type"].toString() == "video" && !IsCover(stream))
            videos.push_back(stream);
    if (profile.Frame.isEmpty() || !source.Video) {
        EXPECT_TRUE(videos.empty()) << "the output has a video stream";
        return;
    }
    ASSERT_EQ(videos.size(), 1u);
    EXPECT_EQ(videos[0]["width"].toInt(), profile.Frame.width());
    EXPECT_EQ(videos[0]["height"].toInt(), profile.Frame.height());
    EXPECT_GT(videos[0]["nb_frames"].toString().toInt(), 1) << "a whole video, not one picture";
}

void ExpectChapters(const QJsonObject& facts, const std::vector<TLibraryChapter>& expected)
{
    const QJsonArray chapters = facts["chapters"].toArray();
    ASSERT_EQ(chapters.size(), qsizetype(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        const QJsonValue chapter = chapters[qsizetype(i)];
        EXPECT_EQ(chapter["tags"]["title"].toString(), expected[i].Title) << i;
        EXPECT_NEAR(chapter["start_time"].toString().toDouble(), expected[i].Start, 0.05) << i;
        EXPECT_NEAR(chapter["end_time"].toString().toDouble(), expected[i].End, 0.05) << i;
    }
}

class LibraryConversion : public ConversionRunTest
{
protected:
    void UseProfile(int code)
    {
        Boxes.SetFormatCode(QString::number(code));
        Boxes.LoadProfileWithDefaults();
        IniFile(SettingsFile).WriteInteger("settings", "FormatCode", code);
    }

    // Converts the rows with the current profile; the outputs in row order.
    std::vector<QString> ConvertRows()
    {
        Host.View.OpenFolder = false;
        TConversionRun run(Engine, Host);
        EXPECT_TRUE(StartAndFinish(run));
        for (const TTestRow& row : Host.Rows)
            EXPECT_EQ(row.Progress, QString("100%")) << row.Record.FileName.toStdString();
        return run.TaskDestinations();
    }
};

} // namespace

TEST_F(LibraryConversion, EveryProfileKeepsTheTagsCoverAndChaptersItsContainerHolds)
{
    for (const TProfileCase& profile : Profiles) {
        SCOPED_TRACE(profile.Name);
        UseProfile(profile.Code);
        Host.Rows.clear();
        for (TLibrarySource source : TaggedSources)
            Host.AddRow(LibrarySourcePath(source), true);
        const std::vector<QString> outputs = ConvertRows();
        ASSERT_EQ(outputs.size(), TaggedSources.size());

        for (size_t i = 0; i < TaggedSources.size(); ++i) {
            const TLibrarySourceFacts& source = LibrarySourceFacts(TaggedSources[i]);
            SCOPED_TRACE(source.Name.toStdString());
            const QJsonObject facts = FfprobeFacts(outputs[i]);
            EXPECT_FALSE(StreamCodec(facts, "audio").isEmpty()) << "the sound is converted";
            if (profile.Tags != TTagPlace::None)
                ExpectTags(facts, profile);
            ExpectCover(facts, profile, source);
            ExpectVideo(facts, profile, source);
            if (profile.Chapters && source.Chapters)
                ExpectChapters(facts, LibraryChapters());
            if (profile.Id3v23) {
                const QByteArray bytes = Bytes(outputs[i]);
                EXPECT_TRUE(bytes.startsWith(QByteArray("ID3\x03", 4))) << "ID3v2.3 first";
                EXPECT_EQ(bytes.mid(bytes.size() - 128, 3), QByteArray("TAG")) << "ID3v1 last";
            }
        }
    }
}

// An audiobook trimmed to 1.5 s - 2.5 s keeps the chapters inside the trim,
// moved to the output's time line.
TEST_F(LibraryConversion, TrimmedAudiobookKeepsTheChaptersInsideTheTrim)
{
    UseProfile(502);
    Host.AddRow(LibrarySourcePath(TLibrarySource::M4aCoverChapters), true);
    Host.Rows[0].Record.StartTime = 1500000;
    Host.Rows[0].Record.TrimDuration = 1000000;
    const std::vector<QString> outputs = ConvertRows();
    ASSERT_EQ(outputs.size(), 1u);

    const std::vector<TLibraryChapter>& all = LibraryChapters();
    ExpectChapters(FfprobeFacts(outputs[0]), {{0.0, 0.5, all[1].Title}, {0.5, 1.0, all[2].Title}});
}
