// What a task keeps of its sources besides their streams: the tags through a
// metadata map, the cover as an attached picture of the outputs that hold
// one; and what it does with a cover or tags it cannot keep. Checked with
// ffprobe and the task's log.

#include "LoopTesting.h"

#include "support/FfprobeFacts.h"
#include "support/LibrarySources.h"
#include "support/TemporaryFolder.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// The options the profiles' mapping gives an audio output.
const QString KeepTags = QStringLiteral("map_meta_data=0:0");
const QString KeepTagsAsId3v23 = QStringLiteral("map_meta_data=0:0\nid3v2_version=3\nwrite_id3v1=1");

struct TContainerCase
{
    const char* FileName;
    const char* AudioCodec;
    QString ExtOptions;
    bool TagsOnSoundStream; // Vorbis comments
    bool HoldsCover;
};

const std::vector<TContainerCase> AudioContainers = {
    {"out.mp3", "libmp3lame", KeepTagsAsId3v23, false, true},
    {"out.m4a", "aac", KeepTags, false, true},
    {"out.wma", "wmav2", KeepTags, false, false},
    {"out.ogg", "libvorbis", KeepTags, true, false},
};

TConversion AudioConversion(const QString& source, const QString& output, const TContainerCase& container)
{
    TConversion conversion;
    TInputOptions input;
    input.ExtOptions = "vn=1";
    conversion.Inputs.push_back({source, input});
    conversion.OutputFile = output;
    conversion.Output.AudioCodec = container.AudioCodec;
    conversion.Output.DisableVideo = true;
    conversion.Output.DisableSubtitle = true;
    conversion.Output.ExtOptions = container.ExtOptions;
    return conversion;
}

void ExpectSucceeded(const TConversionResult& result)
{
    EXPECT_FALSE(result.Exception) << result.ExceptionMsg.toStdString() << "\n"
                                   << result.LogLines.join("\n").toStdString();
    EXPECT_TRUE(result.Finished);
}

QJsonObject Tags(const QJsonObject& facts, bool onSoundStream)
{
    if (!onSoundStream)
        return facts["format"]["tags"].toObject();
    for (const QJsonValue& stream : facts["streams"].toArray())
        if (stream["codec_type"].toString() == "audio")
            return stream["tags"].toObject();
    return {};
}

// The codecs of the output's streams, covers marked: "mp3", "cover:png".
QStringList StreamKinds(const QJsonObject& facts)
{
    QStringList kinds;
    for (const QJsonValue& stream : facts["streams"].toArray()) {
        const bool cover = stream["disposition"]["attached_pic"].toInt() == 1;
        kinds << (cover ? "cover:" : "") + stream["codec_name"].toString();
    }
    return kinds;
}

bool Logged(const TConversionResult& result, const QString& text)
{
    return std::any_of(result.LogLines.begin(), result.LogLines.end(),
                       [&](const QString& line) { return line.contains(text); });
}

class CoversAndTags : public ::testing::Test
{
protected:
    TTemporaryFolder Folder;
};

} // namespace

// A cover that does not decode and tags no player could want cost the output
// its cover and those tags, with a warning each (about the cover only where
// the container could have held it); the sound and the other tags arrive
// whole, in every audio container.
TEST_F(CoversAndTags, DamagedCoverAndAbsurdTagsLeaveTheSoundAndTheOtherTagsWhole)
{
    for (const TContainerCase& container : AudioContainers) {
        SCOPED_TRACE(container.FileName);
        const auto convert = [&](TLibrarySource source, QString& output) {
            output = Folder.FilePath(LibrarySourceFacts(source).Name + "_" + container.FileName);
            const TConversionResult result =
                RunConversion(AudioConversion(LibrarySourcePath(source), output, container));
            ExpectSucceeded(result);
            return result;
        };
        QString output;
        {
            SCOPED_TRACE("damaged cover");
            const TConversionResult result = convert(TLibrarySource::DamagedCover, output);
            EXPECT_EQ(Logged(result, "The cover of input file #0 is left out"), container.HoldsCover)
                << result.LogLines.join("\n").toStdString();
            const QJsonObject facts = FfprobeFacts(output);
            EXPECT_EQ(StreamKinds(facts).size(), 1) << StreamKinds(facts).join(',').toStdString();
            EXPECT_EQ(Tags(facts, container.TagsOnSoundStream)["title"].toString(), "Damaged Cover");
        }
        {
            SCOPED_TRACE("absurd tags");
            const TConversionResult result = convert(TLibrarySource::AbsurdTags, output);
            EXPECT_TRUE(
                Logged(result, QString("The tag comment of input file #0 is %1 bytes long; it is left out")
                                   .arg(AbsurdCommentBytes)))
                << result.LogLines.join("\n").toStdString();
            const QJsonObject tags = Tags(FfprobeFacts(output), container.TagsOnSoundStream);
            // The libraries read a text tag up to its NUL.
            EXPECT_EQ(tags["title"].toString(), AbsurdTitleBeforeNul());
            EXPECT_EQ(tags["artist"].toString(), "Clarvix Artist");
            EXPECT_FALSE(tags.contains("comment")) << tags["comment"].toString().size();
        }
    }
}

// The cover is never the video: asked for video, an output of a song gets
// none, and a video's output is made at the video's size, not the size of
// the cover the container lists after it.
TEST_F(CoversAndTags, ACoverIsNeverTheVideoOfAnOutput)
{
    struct TCase
    {
        TLibrarySource Source;
        QStringList Streams;
    };
    const std::vector<TCase> cases = {
        {TLibrarySource::FlacPictureBlock, {"aac", "cover:png"}},
        {TLibrarySource::MkvCoverAttachment, {"h264", "aac", "cover:mjpeg"}},
    };
    for (const TCase& test : cases) {
        const TLibrarySourceFacts& source = LibrarySourceFacts(test.Source);
        SCOPED_TRACE(source.Name.toStdString());
        TConversion c;
        c.Inputs.push_back({LibrarySourcePath(test.Source), TInputOptions{}});
        c.OutputFile = Folder.FilePath(source.Name + ".mp4");
        c.Output.VideoCodec = "libx264";
        c.Output.VideoPreset = "libx264-ipod";
        c.Output.AudioCodec = "aac";
        c.Output.ExtOptions = KeepTags;
        ExpectSucceeded(RunConversion(c));

        const QJsonObject facts = FfprobeFacts(c.OutputFile);
        EXPECT_EQ(StreamKinds(facts), test.Streams);
        for (const QJsonValue& stream : facts["streams"].toArray())
            if (stream["codec_name"].toString() == "h264") {
                EXPECT_EQ(stream["width"].toInt(), 160);
                EXPECT_EQ(stream["height"].toInt(), 90);
            }
        EXPECT_EQ(facts["format"]["tags"]["title"].toString(), LibraryTags().front().second);
    }
}

// Two songs joined into one MP3: one cover, the first one's, and the whole sound.
TEST_F(CoversAndTags, JoinedSongsGetTheFirstOnesCoverOnce)
{
    TConversion c;
    c.Inputs.push_back({LibrarySourcePath(TLibrarySource::Mp3Id3v23Jpeg), TInputOptions{}});
    c.Inputs.push_back({LibrarySourcePath(TLibrarySource::FlacPictureBlock), TInputOptions{}});
    c.OutputFile = Folder.FilePath("joined.mp3");
    c.Output.AudioCodec = "libmp3lame";
    c.Output.DisableVideo = true;
    c.Output.JoinInputs = true;
    c.Output.ExtOptions = KeepTagsAsId3v23;
    ExpectSucceeded(RunConversion(c));

    const QJsonObject facts = FfprobeFacts(c.OutputFile);
    EXPECT_EQ(StreamKinds(facts), (QStringList{"mp3", "cover:mjpeg"}));
    EXPECT_NEAR(facts["format"]["duration"].toString().toDouble(), 4.0, 0.1);
}

// A song keeps its tags on its sound stream in Ogg: they are the file's. In
// a video, a sound stream's title names the stream, never the file.
TEST_F(CoversAndTags, TagsOfASoundStreamStandForTheFileOnlyInASong)
{
    const QString video = GeneratedSource(
        "commentary.mkv", {"-f", "lavfi", "-i", "testsrc2=size=160x90:rate=25:duration=1", "-f", "lavfi",
                           "-i", "sine=duration=1", "-c:v", "mpeg4", "-c:a", "libvorbis", "-map_metadata",
                           "-1", "-metadata:s:a", "title=Commentary", "-fflags", "+bitexact"});
    struct TCase
    {
        QString Source;
        const char* Output;
        QString FileTitle;
    };
    const std::vector<TCase> cases = {
        {LibrarySourcePath(TLibrarySource::OggComments), "song.m4a", LibraryTags().front().second},
        {video, "video.mp4", QString()},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Output);
        TConversion c;
        c.Inputs.push_back({test.Source, TInputOptions{}});
        c.OutputFile = Folder.FilePath(test.Output);
        c.Output.VideoCodec = "mpeg4";
        c.Output.AudioCodec = "aac";
        c.Output.ExtOptions = KeepTags;
        ExpectSucceeded(RunConversion(c));
        const QJsonObject facts = FfprobeFacts(c.OutputFile);
        EXPECT_EQ(facts["format"]["tags"]["title"].toString(), test.FileTitle);
    }
}
