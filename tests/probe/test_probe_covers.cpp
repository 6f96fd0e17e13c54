// Covers: a picture attached to a file is its cover, never its video. The
// probe counts it as no kind of stream, names it, and describes it as a
// cover in its text; the tags stay where the file keeps them.
#include "ProbeTesting.h"

#include "support/LibrarySources.h"

#include <QRegularExpression>
#include <QStringList>

TEST_F(ProbeTest, CoversAreNamedAndNeverCountedAsVideo)
{
    for (const TLibrarySourceFacts& source : AllLibrarySources()) {
        SCOPED_TRACE(source.Name.toStdString());
        ASSERT_TRUE(Probe.Open(LibrarySourcePath(source.Id))) << Probe.LastErrMsg().toStdString();
        EXPECT_EQ(Probe.VideoStreamCount(), source.Video ? 1 : 0);
        EXPECT_EQ(Probe.VideoStreamIndex(), source.Video ? 0 : -1);
        EXPECT_EQ(Probe.CoverStreamIndex(), source.CoverStream);

        const QStringList lines = Probe.InfoText().split(QStringLiteral("\r\n"));
        const QStringList videoLines = lines.filter(QStringLiteral(": Video: "));
        EXPECT_EQ(videoLines.size(), source.Video ? 1 : 0) << videoLines.join('\n').toStdString();
        if (source.CoverStream < 0)
            continue;

        EXPECT_FALSE(Probe.IsVideoStream(source.CoverStream));
        TVideoStreamInfo info;
        {
            TProbeLogRecorder log(&Probe);
            Probe.GetVideoStreamInfo(source.CoverStream, info);
            ASSERT_EQ(log.Messages.size(), 1u);
            EXPECT_EQ(log.Messages[0].Text,
                      QStringLiteral("stream #%1 is not video stream.").arg(source.CoverStream));
        }
        EXPECT_EQ(info.Width, -1);
        // Every attached picture reads as a cover (Matroska's logo too); the cover is among them.
        const QString anyCover = QStringLiteral("^Stream #\\d+(\\[0x[0-9a-f]+\\])?, 1/90000: Cover: ");
        const QStringList covers = lines.filter(QRegularExpression(anyCover));
        EXPECT_EQ(covers.size(), source.Name == "mkv_attachment" ? 2 : 1) << lines.join('\n').toStdString();
        const QString cover = QStringLiteral("^Stream #%1(\\[0x[0-9a-f]+\\])?, 1/90000: Cover: %2")
                                  .arg(source.CoverStream)
                                  .arg(source.CoverCodec);
        EXPECT_EQ(covers.filter(QRegularExpression(cover)).size(), 1) << lines.join('\n').toStdString();
        EXPECT_FALSE(covers.join(' ').contains(QStringLiteral(" tbr"))) << "a cover has no frame rate";
    }
}

// Vorbis comments belong to the sound stream: the text shows them under it.
TEST_F(ProbeTest, CommentsOfASoundStreamAreShownUnderIt)
{
    ASSERT_TRUE(Probe.Open(LibrarySourcePath(TLibrarySource::OggComments)));
    const QString text = Probe.InfoText();
    const qsizetype stream = text.indexOf(QStringLiteral("Stream #0"));
    ASSERT_GE(stream, 0);
    const QString title = QStringLiteral("    title           : ") + LibraryTags().front().second;
    EXPECT_GT(text.indexOf(title), stream) << text.toStdString();
}
